// Fuzzes the whole editor: the program on the scripted host edits a file
// made from the input with keys made from the input, over a drive of its
// own. A key sequence of each of the 63 commands, the application's exit keys,
// typed text, pastes, prompt answers, block file names, Y/N answers, pauses
// and lock keys can come. After every edit run: the text holds no ^Z and, when
// it began without lone CRs and LFs, still none (a stray run-time CR or LF
// sentinel); every position the engine keeps lies inside the text; the text
// is ended by ^Z. After the program: a ^K^D wrote exactly the text in the
// file's form (LF lines, UTF-8), then ^Z where that form has one.
// A fault ends the process with its message (abort), so the fuzzer keeps
// the input.
//
// Input: a flags byte, two bytes that seed the text, a length byte, then one
// byte per key token (some take a parameter byte after them).
// VELL_FUZZ_SHOW=1 prints each input's text length, key script and outcome.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/application.h"
#include "app/program.h"
#include "engine/commands.h"
#include "engine/engine.h"
#include "engine/install_area.h"
#include "engine/work_area.h"
#include "platform/keys.h"
#include "platform/machine.h"
#include "host/scripted_host.h"
#include "platform/text_form.h"

namespace {

namespace fs = std::filesystem;
using namespace vell;

[[noreturn]] void Fault(const std::string& what) {
  std::fprintf(stderr, "editor fuzz: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), left_(size) {}
  bool Done() const { return left_ == 0; }
  uint8_t Byte() {
    if (left_ == 0) return 0;
    --left_;
    return *data_++;
  }

 private:
  const uint8_t* data_;
  size_t left_;
};

// A small deterministic generator for the text.
class Random {
 public:
  explicit Random(uint32_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
  uint32_t Below(uint32_t n) {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return static_cast<uint32_t>(state_ >> 16) % n;
  }

 private:
  uint64_t state_;
};

// The flags byte.
constexpr uint8_t kRawText = 0x01;    // lone CRs and LFs in the text (and typed as literals)
constexpr uint8_t kLargeText = 0x02;  // a text near the TextBuffer's limit
constexpr uint8_t kErrorList = 0x04;  // started with -e and a report of errors in the file
constexpr uint8_t kUnixText = 0x08;   // a text without lone CRs and LFs as a Unix file in UTF-8

// The TextBuffer holds at most this much (a WorkArea of 65504 bytes).
constexpr size_t kTextLimit = 64252;

std::string MakeText(uint8_t flags, uint32_t seed, uint8_t lengthByte) {
  Random r(seed);
  const bool raw = flags & kRawText;
  const size_t length = (flags & kLargeText) ? kTextLimit - lengthByte * 2u : lengthByte * 12u;
  static const std::string_view kWords[] = {"the", "a", "Vell", "word", "x", "if", "(y)", "b2", "end;"};
  std::string text;
  while (text.size() < length) {
    switch (r.Below(raw ? 12 : 10)) {
      case 0: text += "\r\n"; break;
      case 1: text += '\t'; break;
      case 2: text += "  "; break;
      case 3: text += static_cast<char>("\x01\x07\x1b\xe9\xff\x82\x00"[r.Below(7)]); break;
      case 10: text += '\r'; break;
      case 11: text += '\n'; break;
      default:
        text += kWords[r.Below(std::size(kWords))];
        text += ' ';
        break;
    }
  }
  text.resize(length);
  // No line end cut in two: a lone CR or LF is a raw text's alone.
  if (!raw && !text.empty() && text.back() == '\r') text.back() = ' ';
  if (!raw && !text.empty() && text.front() == '\n') text.front() = ' ';
  // The same text held, as a Unix file in UTF-8 has it on disk.
  if (!raw && (flags & kUnixText)) return platform::ToFile(platform::kUnixForm, text);
  return text;
}

// One byte as the scripted host's key notation.
std::string ByteKey(uint8_t b) {
  static const char kHex[] = "0123456789ABCDEF";
  switch (b) {
    case 0x0D: return "<Enter>";
    case 0x09: return "<Tab>";
    case 0x08: return "<Backspace>";
    case 0x1B: return "<Esc>";
    case 0x7F: return "^?";
    case '<': return "<lt>";
    default: break;
  }
  if (b < 0x20) return std::string("^") + static_cast<char>(b + 0x40);
  if (b >= 0x80) return std::string("<0x") + kHex[b >> 4] + kHex[b & 15] + ">";
  return std::string(1, static_cast<char>(b));
}

std::string SequenceKeys(const engine::KeySequence& sequence) {
  std::string keys;
  for (uint8_t i = 0; i < sequence.length; ++i) {
    if (sequence.bytes[i] == 0x00 && i + 1 < sequence.length) {
      keys += platform::FormatKey(platform::keys::Extended(sequence.bytes[++i]));
    } else {
      keys += ByteKey(sequence.bytes[i]);
    }
  }
  return keys;
}

struct CommandKeys {
  engine::Command command;
  std::string keys;
};

// The spare rows of the command list run no command and have no key; here
// the primary table binds them to ^O and a letter, as a key installer may,
// so that each of the 63 rows can be reached.
void BindSpareRows() {
  using namespace engine::key_spelling;
  std::vector<engine::KeySequence> primary;
  char letter = 'A';
#define VELL_FUZZ_PRIMARY(command, handler, primaryKey, secondaryKey) \
  primary.push_back(std::string_view(#handler) == "NoOperation" ? Pair('O', letter++) : primaryKey);
  VELL_COMMANDS(VELL_FUZZ_PRIMARY)
#undef VELL_FUZZ_PRIMARY
  uint8_t* table = engine::installationArea.primaryKeys;
  const size_t size = sizeof engine::installationArea.primaryKeys;
  std::fill(table, table + size, uint8_t{0});
  size_t at = 0;
  for (const engine::KeySequence& k : primary) {
    if (at + 1 + k.length >= size) Fault("the primary key table is full");
    table[at++] = k.length;
    for (uint8_t i = 0; i < k.length; ++i) table[at++] = k.bytes[i];
  }
}

// Every key sequence of the two key tables in force, with its command.
std::vector<CommandKeys> AllCommandKeys() {
  BindSpareRows();
  std::vector<CommandKeys> all;
  for (const uint8_t* table : {engine::installationArea.primaryKeys, engine::installationArea.secondaryKeys}) {
    size_t at = 0;
    for (int command = 0; command < engine::kCommandCount; ++command) {
      engine::KeySequence sequence{table[at], {}};
      for (uint8_t i = 0; i < sequence.length && i < 3; ++i) sequence.bytes[i] = table[at + 1 + i];
      at += 1u + sequence.length;
      if (sequence.length == 1 && sequence.bytes[0] == 0xFF) continue;  // no key
      all.push_back({static_cast<engine::Command>(command), SequenceKeys(sequence)});
      // The notation must say exactly these keys.
      if (platform::ParseScript(all.back().keys).empty()) Fault("no keys for " + all.back().keys);
    }
  }
  std::vector<bool> reached(engine::kCommandCount);
  for (const CommandKeys& k : all) reached[k.command] = true;
  if (std::find(reached.begin(), reached.end(), false) != reached.end()) Fault("a command without a key");
  return all;
}

const std::vector<CommandKeys>& Commands() {
  static const std::vector<CommandKeys> all = AllCommandKeys();
  return all;
}

// What may follow ^P: never ^Z, and CR or LF only in a raw text.
std::string Literal(uint8_t parameter, bool raw) {
  static const char* const kClean[] = {"^A", "^[", "^_", "a", "<0xE9>", "^B", "^G", "<F1>", "^T"};
  static const char* const kRaw[] = {"^M", "^J"};
  const size_t clean = std::size(kClean);
  const size_t n = parameter % (clean + (raw ? std::size(kRaw) : 0));
  return n < clean ? kClean[n] : kRaw[n - clean];
}

// A bracketed paste: a few pieces of text, line ends, tabs and control and
// 8-bit bytes, or one long enough to break a line or fill the text.
std::string PasteToken(uint8_t p, uint8_t q) {
  static const char* const kPieces[] = {"a", "Zz ", " ", "\r", "\t", "\x0b", "\x82", "\xC4", "\x01", "\r\n", "\n", "word"};
  std::string text;
  if (p % 8 == 0) {
    text.assign(static_cast<size_t>(q) * (p % 16 == 0 ? 300 : 2), 'p');  // up to 76 500 bytes
    if (text.empty()) text = "p";
  } else {
    for (int i = 1 + p % 9; i > 0; --i) text += kPieces[static_cast<size_t>(q + i * 7) % std::size(kPieces)];
  }
  static const char kHex[] = "0123456789ABCDEF";
  std::string token = "<paste:";
  for (const char c : text) {
    token += kHex[static_cast<uint8_t>(c) >> 4];
    token += kHex[static_cast<uint8_t>(c) & 15];
  }
  return token + ">";
}

// Printable bytes of the text from `at` on, as keys: a find string that
// matches somewhere.
std::string TextKeys(const std::string& text, size_t at, size_t length) {
  std::string keys;
  for (size_t i = at; i < text.size() && i < at + length; ++i) {
    const auto b = static_cast<uint8_t>(text[i]);
    if (b < 0x20 || b == 0x7F) break;
    keys += ByteKey(b);
  }
  return keys;
}

constexpr size_t kOtherTokens = 23;
constexpr size_t kMaxTokens = 300;

std::string MakeScript(Input& in, const std::string& text, bool raw) {
  const std::vector<CommandKeys>& commands = Commands();
  const size_t kinds = commands.size() + kOtherTokens;
  std::string script, last;
  for (size_t n = 0; n < kMaxTokens && !in.Done(); ++n) {
    const size_t kind = in.Byte() % kinds;
    std::string token;
    if (kind < commands.size()) {
      token = commands[kind].keys;
      // ^P, ^K^P and ^Q^P end in ^P, which becomes the literal prefix when
      // the keys before it went elsewhere (to a question): a safe key follows.
      if (token.size() >= 2 && token.compare(token.size() - 2, 2, "^P") == 0) token += Literal(in.Byte(), raw);
    } else {
      static const char* const kEightBit[] = {"<0xE9>", "<0x82>", "<0xFF>", "<0xC4>", "<0x9A>"};
      static const char* const kOptions[] = {"",   "G",  "N",   "GN",  "U",   "W",  "B",  "L",
                                             "S",  "GNU", "2",  "BGN", "LGN", "WU", "NS", "10"};
      static const char* const kNames[] = {"B", "A", "SUB\\C", "", "..\\X", "B.BAK", "A.TXT", "c:b"};
      static const char* const kControls[] = {"^\\", "^]", "^^", "^O^X", "^K^X", "^Q^X"};
      const uint8_t p = in.Byte();
      switch (kind - commands.size()) {
        case 0: {
          for (int i = 1 + p % 12; i > 0; --i) token += static_cast<char>('a' + (p * 7 + i * 5) % 26);
          break;
        }
        case 1: token = " "; break;
        case 2: token = "<Enter>"; break;
        case 3: token = kEightBit[p % std::size(kEightBit)]; break;
        case 4: token = TextKeys(text, text.size() * p / 256, 1 + in.Byte() % 8) + "<Enter>"; break;
        case 5: token = std::string(kOptions[p % std::size(kOptions)]) + "<Enter>"; break;
        case 6: token = std::string(kNames[p % std::size(kNames)]) + "<Enter>"; break;
        case 7: token = p % 2 ? "Y" : "y"; break;
        case 8: token = "N"; break;
        case 9: token = "<Esc>"; break;
        case 10: token = "^U"; break;
        case 11: token = "<idle:" + std::to_string(1 + p * 4) + ">"; break;
        case 12: token = "<F10>"; break;
        case 13: token = "^K^S"; break;
        case 14: token = "<ScrollLock>"; break;
        case 15: token = p < 16 ? "^K^Q" : "x"; break;  // rare: it ends the program
        case 16: token = "^P" + Literal(p, raw); break;
        case 17:
          for (int i = p % 40; i > 0; --i) token += last;
          break;
        case 18: token = "<time:" + std::to_string(p % 24) + ":" + std::to_string(p % 60) + ">"; break;
        case 19: token = p % 2 ? "<CapsLock>" : "<NumLock>"; break;
        case 20: token = kControls[p % std::size(kControls)]; break;
        case 21: token = PasteToken(p, in.Byte()); break;
        default: token = std::string(1, static_cast<char>('0' + p % 10)); break;
      }
    }
    script += token;
    if (kind - commands.size() != 17) last = token;
  }
  // Leave whatever is waiting (a prompt, a message, a question, the
  // move/resize mode), then save; once more should the first save not end
  // it, at last with the cursor line's edits undone and then the line
  // deleted (a full text may have no room to store it: a line that ended in
  // a lone LF gains a CR). The last save says yes should it ask whether to
  // overwrite a file changed on disk (a block written over the file itself).
  const std::string settle = "^U<Esc>N^U<Esc><Esc>";
  script += settle + settle + settle + "<Enter>" + settle + settle + "^K^D";
  script += settle + "<Enter>^K^D" + settle + "^Q^L^K^D" + settle + "^Q^L^Y^K^D" + settle + "^Q^L^Y^Y^K^DY";
  // A line far longer than the LineBuffer is broken, with its message, each
  // time the cursor reaches its next part: a jump deep into a line of tens of
  // thousands of bytes answers one message for every 242 columns on the way.
  for (int i = 0; i < 300; ++i) script += "<Esc>";
  script += "^K^DY";
  return script;
}

// The bytes around `around`, control and 8-bit bytes in hex.
std::string Shown(std::string_view bytes, size_t around) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string s;
  for (size_t i = around > 20 ? around - 20 : 0; i < bytes.size() && i < around + 20; ++i) {
    const auto b = static_cast<uint8_t>(bytes[i]);
    if (b >= 0x20 && b < 0x7F) s += static_cast<char>(b);
    else s += std::string("\\x") + kHex[b >> 4] + kHex[b & 15];
  }
  return s;
}

// A position's number, whichever kind of position it is.
template <typename Position>
uint16_t Raw(Position p) {
  return static_cast<uint16_t>(p);
}

struct RunRecord {
  bool raw = false;
  int runs = 0;
  int16_t lastCode = 0;
  std::string lastText;
  platform::TextForm form;  // the file's on disk
};

// The checks after one edit run.
void CheckRun(app::Application& app, RunRecord& record) {
  const editor::EditorControlBlock& cb = app.instance;
  const uint16_t length = Raw(cb.textLength);
  const std::string where = "after run " + std::to_string(++record.runs) + ": ";
  record.form = editor::EditorTextForm(app.api, cb);
  if (length > Raw(cb.textLimit)) Fault(where + "textLength beyond textLimit");
  const uint8_t* bytes = app.machine.memory.At(cb.textBuffer, length + 1u);
  const std::string text(reinterpret_cast<const char*>(bytes), length);
  if (bytes[length] != 0x1A) Fault(where + "no ^Z after the text");
  if (const size_t z = text.find('\x1A'); z != std::string::npos) {
    Fault(where + "a ^Z in the text at " + std::to_string(z) + ": " + Shown(text, z));
  }
  if (!record.raw) {
    for (size_t i = 0; i < text.size(); ++i) {
      const bool loneCr = text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n');
      const bool loneLf = text[i] == '\n' && (i == 0 || text[i - 1] != '\r');
      if (loneCr || loneLf) Fault(where + "a lone " + (loneCr ? "CR" : "LF") + " at " + std::to_string(i) + ": " + Shown(text, i));
    }
  }
  auto inside = [&](const char* name, uint32_t textOffset) {
    if (textOffset > length) {
      Fault(where + name + " " + std::to_string(textOffset) + " past the text end " + std::to_string(length));
    }
  };
  inside("cursorOffset", Raw(cb.cursorOffset));
  inside("blockBegin", Raw(cb.blockBegin));
  inside("blockEnd", Raw(cb.blockEnd));

  const engine::Engine e = app.api.CurrentEngine();
  const engine::WorkArea& wa = e.wa;
  auto workArea = [&](const char* name, uint16_t offset, bool zeroIsNone = false) {
    if (zeroIsNone && offset == 0) return;
    const uint16_t start = Raw(engine::kTextStart);
    if (offset < start) Fault(where + name + " " + std::to_string(offset) + " before the text");
    inside(name, offset - start);
  };
  auto lineStart = [&](const char* name, uint16_t offset) {
    workArea(name, offset);
    const size_t at = offset - Raw(engine::kTextStart);
    if (at > 0 && text[at - 1] != '\n') Fault(where + name + " " + std::to_string(at) + " is no line start");
  };
  lineStart("topLine", Raw(wa.topLine));
  lineStart("lineStart", Raw(wa.lineStart));
  workArea("savedPos[0]", Raw(wa.savedPos[0].lineStart));
  workArea("savedPos[1]", Raw(wa.savedPos[1].lineStart));
  static const char* const kMarkers[] = {"placeMarkers[0]", "placeMarkers[1]", "placeMarkers[2]", "placeMarkers[3]"};
  for (int i = 0; i < 4; ++i) workArea(kMarkers[i], Raw(wa.placeMarkers[i]));
  // The search limits are 0 until the first search sets them.
  workArea("searchBegin", Raw(wa.searchBegin), true);
  workArea("searchEnd", Raw(wa.searchEnd), true);

  if (cb.auxBlock.offset != 0xFFFF && !cb.auxBlock.IsNull()) {
    uint32_t at = platform::Linear(cb.auxBlock);
    for (int n = 0; n < 20000 && at + 6 <= platform::Memory::kSize; ++n, at += 6) {
      const uint8_t* r = app.machine.memory.At(at, 6);
      if (r[0] != 1) break;
      inside("an error position", static_cast<uint32_t>(r[1] | r[2] << 8));
      if (r[5] != 1) break;
    }
  }
  record.lastCode = app.lastExitCode;
  record.lastText = text;
}

struct Drive {
  fs::path root;
  Drive() {
    std::string pattern = (fs::temp_directory_path() / "vell-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) Fault("no temporary directory");
    root = pattern;
  }
  ~Drive() {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
};

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void Write(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Drive drive;
  Input in(data, size);
  const uint8_t flags = in.Byte();
  const uint32_t seed = static_cast<uint32_t>(in.Byte() | in.Byte() << 8);
  const uint8_t lengthByte = in.Byte();
  const std::string text = MakeText(flags, seed, lengthByte);
  const std::string script = MakeScript(in, text, flags & kRawText);

  const fs::path work = drive.root / "work";
  std::error_code ignored;
  fs::remove_all(drive.root, ignored);
  fs::create_directories(work / "sub");
  Write(work / "a.txt", text);
  std::vector<std::string> arguments = {"a.txt"};
  if (flags & kErrorList) {
    std::string report;
    for (uint32_t line = 1; line < 40; line += 1 + seed % 7) {
      report += "a.txt:" + std::to_string(line) + ":" + std::to_string(line % 9) + ": error " + std::to_string(line) + "\n";
    }
    Write(work / "errors.txt", report);
    arguments = {"-e", "errors.txt", "a.txt"};
  }

  static const bool show = std::getenv("VELL_FUZZ_SHOW") != nullptr;
  if (show) {
    std::fprintf(stderr, "text %zu bytes%s%s, keys %s\n", text.size(), (flags & kRawText) ? " raw" : "",
                 (flags & kErrorList) ? " with errors" : "", script.c_str());
  }
  platform::DosConfig config;
  config.driveRoots['C'] = drive.root.string();
  config.workingDirectory = work.string();
  platform::ScriptedHost host(script);
  host.pollsAfterEnd = 2000;
  platform::Machine machine(host, arguments, config);
  RunRecord record;
  record.raw = flags & kRawText;
  int code = 0;
  try {
    code = app::RunProgram(machine, nullptr, [&record](app::Application& app) { CheckRun(app, record); });
  } catch (const platform::ScriptEnded&) {
    std::string screen;
    for (int row = 0; row < 25; ++row) screen += "\n  |" + machine.video.RowText(row);
    Fault("the program did not end after the closing keys; it shows" + screen);
  }
  if (show) std::fprintf(stderr, "  %d runs, last exit code %d, program exit code %d\n", record.runs, record.lastCode, code);
  if (record.lastCode == -1) {
    if (code != 0) Fault("^K^D ended with exit code " + std::to_string(code));
    const std::string saved = ReadAll(work / "a.txt");
    const std::string expected =
        platform::ToFile(record.form, record.lastText) + (record.form.endByte ? "\x1A" : "");
    if (saved != expected) {
      size_t at = 0;
      while (at < saved.size() && at < expected.size() && saved[at] == expected[at]) ++at;
      Fault("^K^D wrote " + std::to_string(saved.size()) + " bytes where " + std::to_string(expected.size()) +
            " were due, first difference at " + std::to_string(at));
    }
  }
  return 0;
}
