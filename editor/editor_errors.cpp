// The error list of a compiler's report. Records go into a block obtained
// for them (the 8-byte auxBlock of EditorInit stays for "no list"); the
// message texts stay here, and the errorProc registered for the list writes
// the one asked for, cut to what the status row shows beside "Error N: ",
// into a small buffer in machine memory and returns its address.
#include "editor/editor_errors.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

#include "editor/editor_files.h"
#include "engine/ascii.h"
#include "engine/blocks/error_list.h"

namespace vell::editor {

namespace {

constexpr uint16_t kReadChunk = 0x8000;
// A report larger than this (or a device that never ends) is read this far.
constexpr size_t kMaxReport = 16u << 20;
constexpr uint16_t kMessageBuffer = 256;
constexpr uint32_t kTabStop = 8;
constexpr std::string_view kJoin = "; ";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Digits at `at` as a number (at most 9 of them count); `at` moves past them.
std::optional<uint32_t> Number(std::string_view line, size_t& at) {
  const size_t start = at;
  uint32_t value = 0;
  while (at < line.size() && IsDigit(line[at])) {
    if (at - start < 9) value = value * 10 + static_cast<uint32_t>(line[at] - '0');
    ++at;
  }
  if (at == start) return std::nullopt;
  return value;
}

// "NAME:LINE:COLUMN: TEXT" or "NAME:LINE: TEXT", NAME ending at the first
// colon that such a tail follows.
std::optional<CompilerMessage> ParseLine(std::string_view line) {
  for (size_t colon = line.find(':'); colon != std::string_view::npos; colon = line.find(':', colon + 1)) {
    if (colon == 0) continue;
    size_t at = colon + 1;
    const std::optional<uint32_t> number = Number(line, at);
    if (!number || at >= line.size() || line[at] != ':') continue;
    CompilerMessage message;
    message.file = std::string(line.substr(0, colon));
    message.line = *number;
    ++at;
    size_t afterColumn = at;
    if (const std::optional<uint32_t> column = Number(line, afterColumn);
        column && afterColumn < line.size() && line[afterColumn] == ':') {
      message.column = *column;
      at = afterColumn + 1;
    }
    while (at < line.size() && line[at] == ' ') ++at;
    message.text = std::string(line.substr(at));
    return message;
  }
  return std::nullopt;
}

size_t Utf8Length(uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

bool IsContinuation(uint8_t b) { return (b & 0xC0) == 0x80; }

// The host name of a report in DOS form, as the command line's names are:
// on drive C:, whose current directory is the one vell runs in, whichever
// drive the edited file's own directory has become.
std::string DosForm(std::string_view name) {
  std::string dos = "C:" + std::string(name);
  std::replace(dos.begin(), dos.end(), '/', '\\');
  return dos;
}

// The texts of one list and what its errorProc needs.
struct ErrorTexts {
  Interface* api = nullptr;
  FarPtr buffer;
  std::map<uint16_t, std::string> byNumber;
};

// Writes the text of error `number`, cut so that "Error N: " and the text
// leave the window's last column free, into the buffer.
uint32_t ProvideErrorText(const ErrorTexts& texts, uint16_t number) {
  Interface& api = *texts.api;
  const auto found = texts.byNumber.find(number);
  std::string text = found != texts.byNumber.end() ? found->second : std::string();
  const size_t shown = api.currentWorkArea != 0 ? api.CurrentEngine().wa.lastColumn : 77;
  const size_t prefix = std::string("Error ").size() + std::to_string(number).size() + std::string(": ").size();
  text.resize(std::min(text.size(), shown > prefix ? shown - prefix : 0));
  text.resize(std::min<size_t>(text.size(), kMessageBuffer - 1));
  uint8_t* buffer = api.machine.memory.At(texts.buffer, kMessageBuffer);
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return engine::ErrorTextResult(texts.buffer);
}

FarPtr Obtain(Interface& api, uint32_t bytes) {
  if (std::optional<FarPtr> block = api.machine.heap.Obtain(bytes)) return *block;
  return FarPtr{};
}

}  // namespace

std::vector<CompilerMessage> ParseCompilerMessages(std::string_view report) {
  std::vector<CompilerMessage> messages;
  size_t start = 0;
  while (start < report.size()) {
    size_t end = report.find('\n', start);
    if (end == std::string_view::npos) end = report.size();
    std::string_view line = report.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (std::optional<CompilerMessage> message = ParseLine(line)) messages.push_back(std::move(*message));
    start = end + 1;
  }
  return messages;
}

std::optional<std::string> ReadReportFile(Interface& api, std::string_view dosName) {
  platform::Dos& dos = api.machine.dos;
  const platform::DosHandle file = dos.Open(dosName, platform::dos_access::kRead);
  if (!file.ok()) return std::nullopt;
  std::string report;
  std::vector<uint8_t> chunk(kReadChunk);
  for (;;) {
    uint16_t transferred = 0;
    if (dos.Read(file.handle, chunk.data(), kReadChunk, transferred) != platform::dos_error::kNone) {
      dos.Close(file.handle);
      return std::nullopt;
    }
    report.append(reinterpret_cast<const char*>(chunk.data()), transferred);
    if (transferred == 0 || report.size() >= kMaxReport) break;
  }
  dos.Close(file.handle);
  return report;
}

engine::TextOffset TextOffsetOf(std::string_view text, uint32_t line, uint32_t column, bool pcSet) {
  size_t at = 0;
  for (uint32_t n = 1; n < line; ++n) {
    const size_t lf = text.find('\n', at);
    if (lf == std::string_view::npos) return static_cast<uint16_t>(text.size());
    at = lf + 1;
  }
  const size_t lineStart = at;
  uint32_t col = 1;
  for (; at < text.size(); ++at) {
    const auto b = static_cast<uint8_t>(text[at]);
    if (b == engine::ascii::kCr || b == engine::ascii::kLf) break;
    // A UTF-8 character is one column wide: its continuation bytes take none.
    const bool continuation = !pcSet && IsContinuation(b) && at > 0 && static_cast<uint8_t>(text[at - 1]) >= 0x80;
    const uint32_t width = b == engine::ascii::kTab ? kTabStop - (col - 1) % kTabStop : continuation ? 0 : 1;
    if (column < col + width) break;
    col += width;
  }
  // A line ended by LF alone gets its CR when it is first stored, and a
  // position on its LF then moves on with the LF, where the cursor cannot
  // stand: its last byte stands for its end.
  if (at < text.size() && text[at] == engine::ascii::kLf && at > lineStart) --at;
  return static_cast<uint16_t>(at);
}

std::string ShowableText(std::string_view text) {
  std::string shown;
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<uint8_t>(text[i]);
    if (b < 0x80) {
      shown += b < 0x20 || b == 0x7F ? ' ' : static_cast<char>(b);
      ++i;
      continue;
    }
    const size_t length = Utf8Length(b);
    bool valid = length != 0 && i + length <= text.size();
    uint32_t code = length == 2 ? b & 0x1F : length == 3 ? b & 0x0F : b & 0x07;
    for (size_t k = 1; valid && k < length; ++k) {
      const auto c = static_cast<uint8_t>(text[i + k]);
      valid = IsContinuation(c);
      code = code << 6 | (c & 0x3F);
    }
    if (!valid) {
      shown += '?';
      ++i;
      continue;
    }
    if (code >= 0x2018 && code <= 0x201B) {
      shown += '\'';
    } else if (code >= 0x201C && code <= 0x201F) {
      shown += '"';
    } else {
      shown += '?';
    }
    i += length;
  }
  return shown;
}

void EditorPlaceCursor(Interface& api, EditorControlBlock& cb, uint32_t line, uint32_t column) {
  const std::string_view text(reinterpret_cast<const char*>(TextBytes(api, cb, cb.textLength)), cb.textLength);
  cb.cursorOffset = TextOffsetOf(text, line, column, EditorTextForm(api, cb).charset == platform::Charset::Utf8);
}

size_t EditorSetErrors(Interface& api, EditorControlBlock& cb, const std::vector<CompilerMessage>& messages) {
  platform::Dos& dos = api.machine.dos;
  const std::string fileName = EditorFileName(api, cb);
  const std::string_view text(
      reinterpret_cast<const char*>(TextBytes(api, cb, cb.textLength)), cb.textLength);

  struct Error {
    engine::TextOffset position;
    uint16_t number;
    std::string text;
  };
  std::vector<Error> errors;
  std::map<std::string, bool> names;  // report name -> names the edited file
  const bool pcSet = EditorTextForm(api, cb).charset == platform::Charset::Utf8;
  for (const CompilerMessage& message : messages) {
    if (errors.size() >= kMaxErrors) break;
    auto [known, added] = names.try_emplace(message.file, false);
    if (added) known->second = dos.SameFile(DosForm(message.file), fileName);
    if (!known->second) continue;
    errors.push_back(Error{TextOffsetOf(text, std::max<uint32_t>(message.line, 1), message.column, pcSet),
                           static_cast<uint16_t>(errors.size() + 1), ShowableText(message.text)});
  }
  if (errors.empty()) return 0;
  std::stable_sort(errors.begin(), errors.end(),
                   [](const Error& a, const Error& b) { return a.position < b.position; });

  auto texts = std::make_shared<ErrorTexts>();
  texts->api = &api;
  std::vector<engine::ErrorRecord> records;
  uint16_t shared = 0;  // the number of the record at the last position
  for (const Error& error : errors) {
    if (!records.empty() && records.back().position == error.position) {
      // The commands step from position to position: errors at one share it.
      texts->byNumber[shared] += std::string(kJoin) + error.text;
      continue;
    }
    shared = error.number;
    records.push_back(engine::ErrorRecord{engine::kErrorRecordTag, error.position, error.number,
                                          engine::kErrorContinues});
    texts->byNumber[error.number] = error.text;
  }

  const uint32_t listBytes = static_cast<uint32_t>(records.size() * sizeof(engine::ErrorRecord) + 1);
  const FarPtr list = Obtain(api, listBytes);
  texts->buffer = Obtain(api, kMessageBuffer);
  if (list.IsNull() || texts->buffer.IsNull()) return 0;
  uint8_t* bytes = api.machine.memory.At(list, listBytes);
  std::memcpy(bytes, records.data(), listBytes - 1);
  bytes[listBytes - 1] = 0;  // a tag that ends the list

  cb.auxBlock = list;
  cb.errorProc = api.machine.procedures.Register(
      [texts](uint16_t number, uint16_t) { return ProvideErrorText(*texts, number); });
  return errors.size();
}

}  // namespace vell::editor
