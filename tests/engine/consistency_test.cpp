// Randomised editing sessions: seeded random texts and key scripts over the
// bound editing, movement, search and block keys, run through the editor;
// after each run the window (the block's highlight included), the status
// line, the hardware cursor, the text and the positions kept in it must
// agree with what a small independent model of the display derives from the
// text, and at the end every jump must land on its target. A failing session
// is shrunk to a short script, within a time limit, and printed with its seed.
//
// VELL_SESSION_SEEDS=N runs seeds 1..N instead of the fixed ones (a hunt);
// VELL_SESSION_SEED=N runs seed N alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/control_block.h"
#include "engine/screen.h"
#include "engine/work_area.h"
#include "support/harness.h"
#include "support/session_shrinker.h"
#include "support/window_model.h"

namespace vell::engine {
namespace {

using test::DisplayWidth;
using test::DrawLine;
using test::Harness;
using test::Joined;
using test::kWidestLine;
using test::Padded;
using test::Session;
using test::ShownRow;
using test::Shrink;
using test::Shrunk;
using test::SplitLines;
using test::StoredLine;

// A small deterministic generator (the standard distributions differ
// between libraries; the sessions must not).
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
  uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return static_cast<uint32_t>(state_ >> 16);
  }
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }
  bool Chance(int percent) { return Below(100) < percent; }
  template <typename T>
  const T& Pick(const std::vector<T>& items) { return items[Below(static_cast<int>(items.size()))]; }

 private:
  uint64_t state_;
};

std::string Word(Random& r) {
  static const std::string letters = "abcdefghijklmnopqrstuvwxyzABCXYZ0123456789";
  static const std::string marks = ".,;:()[]+-*/=#$'\\{}";
  std::string w;
  for (int n = 1 + r.Below(9); n > 0; --n) w += letters[r.Below(static_cast<int>(letters.size()))];
  if (r.Chance(20)) w += marks[r.Below(static_cast<int>(marks.size()))];
  return w;
}

// One line's bytes without its line end. Without `longLines` no line is
// wider than the LineBuffer takes.
std::string Line(Random& r, bool longLines) {
  std::string s;
  switch (r.Below(10)) {
    case 0:
      return s;
    case 1:  // an indented line
      s.assign(static_cast<size_t>(r.Below(12)), ' ');
      break;
    case 2:
      s = "\t";
      break;
    default:
      break;
  }
  const int kind = r.Below(100);
  const int target = longLines && kind < 25 ? 200 + r.Below(400)
                     : kind < 35            ? 236 + r.Below(13)  // at the LineBuffer's edge
                     : kind < 50            ? 70 + r.Below(140)
                                            : r.Below(40);
  while (static_cast<int>(s.size()) < target) {
    switch (r.Below(14)) {
      case 0:
        s += '\t';
        break;
      case 1: {  // a control byte other than TAB, LF and CR
        static const std::vector<char> controls = {'\x01', '\x02', '\x07', '\x08', '\x0b',
                                                   '\x0c', '\x1a', '\x1b', '\x1f', '\x7f'};
        s += r.Pick(controls);
        break;
      }
      case 2:
        s += r.Chance(50) ? '\xff' : '\xe9';
        break;
      case 3:
        if (r.Chance(15)) s += '\r';  // a lone CR hides the rest of the line
        break;
      default:
        s += Word(r);
        s.append(static_cast<size_t>(1 + (r.Chance(20) ? r.Below(4) : 0)), ' ');
        break;
    }
  }
  if (r.Chance(20)) s.append(static_cast<size_t>(1 + r.Below(5)), ' ');  // trailing blanks
  if (!longLines) {
    while (DisplayWidth(s) > kWidestLine) s.pop_back();
  }
  return s;
}

// The commands the sessions press, by kind: one table, so that a new command
// joins the sessions by one line here. Within a kind the generator picks by
// position, so a seed's session stays the same only while new keys go at
// the end of their kind.
enum class KeyKind { kMove, kBlockMark, kEdit, kBlockEdit, kToggle, kSearch, kCount };
struct SessionKey {
  const char* keys;
  KeyKind kind;
};
constexpr SessionKey kSessionKeys[] = {
    {"<Left>", KeyKind::kMove},       {"<Right>", KeyKind::kMove},      {"<Up>", KeyKind::kMove},
    {"<Down>", KeyKind::kMove},       {"<Home>", KeyKind::kMove},       {"<End>", KeyKind::kMove},
    {"<PgUp>", KeyKind::kMove},       {"<PgDn>", KeyKind::kMove},       {"<Ctrl-Left>", KeyKind::kMove},
    {"<Ctrl-Right>", KeyKind::kMove}, {"<Ctrl-Home>", KeyKind::kMove},  {"<Ctrl-End>", KeyKind::kMove},
    {"<Ctrl-PgUp>", KeyKind::kMove},  {"<Ctrl-PgDn>", KeyKind::kMove},  {"^W", KeyKind::kMove},
    {"^Z", KeyKind::kMove},           {"^Q^P", KeyKind::kMove},

    {"<Del>", KeyKind::kEdit},        {"<Backspace>", KeyKind::kEdit},  {"<Enter>", KeyKind::kEdit},
    {"<Tab>", KeyKind::kEdit},        {"^T", KeyKind::kEdit},           {"^Y", KeyKind::kEdit},
    {"^N", KeyKind::kEdit},           {"^Q^Y", KeyKind::kEdit},         {"^Q^L", KeyKind::kEdit},

    {"<Ins>", KeyKind::kToggle},      {"^Q^I", KeyKind::kToggle},       {"^O^T", KeyKind::kToggle},

    // Marking, hiding and jumping, which leave the text as movement does; and
    // copy, move and delete.
    {"^K^B", KeyKind::kBlockMark},    {"^K^K", KeyKind::kBlockMark},    {"<F7>", KeyKind::kBlockMark},
    {"<F8>", KeyKind::kBlockMark},    {"^K^T", KeyKind::kBlockMark},    {"^K^H", KeyKind::kBlockMark},
    {"^Q^B", KeyKind::kBlockMark},    {"^Q^K", KeyKind::kBlockMark},    {"^K0", KeyKind::kBlockMark},
    {"^K1", KeyKind::kBlockMark},     {"^K2", KeyKind::kBlockMark},     {"^K3", KeyKind::kBlockMark},
    {"^Q0", KeyKind::kBlockMark},     {"^Q1", KeyKind::kBlockMark},     {"^Q2", KeyKind::kBlockMark},
    {"^Q3", KeyKind::kBlockMark},
    {"^K^C", KeyKind::kBlockEdit},    {"^K^V", KeyKind::kBlockEdit},    {"^K^Y", KeyKind::kBlockEdit},

    // Finds and replaces, each with the answers it wants, so that it ends by
    // itself (a "not found" message takes the <Esc> after it). Those that wait
    // afterwards let every key test of the search find no key, so that the
    // window follows each match; the others run with the next keys typed ahead.
    {"^Q^Fa<Enter><Enter><Esc>", KeyKind::kSearch},
    {"^Q^Fe<Enter>b2<Enter><Esc>", KeyKind::kSearch},
    {"^Q^F<Enter>G<Enter>", KeyKind::kSearch},
    {"^Q^Fthe<Enter>uw<Enter><Esc>", KeyKind::kSearch},
    {"^Q^Fs<Enter>S<Enter><Esc>", KeyKind::kSearch},
    {"^Q^F^P^M^P^J<Enter>3<Enter><Esc>", KeyKind::kSearch},
    {"^Q^Fw<Enter>GB<Enter><idle:50>", KeyKind::kSearch},
    {"^Q^Aa<Enter>xy<Enter>GN<Enter><idle:300>", KeyKind::kSearch},
    {"^Q^Ae<Enter>^A<Enter>GN<Enter>", KeyKind::kSearch},
    {"^Q^A ^P^M^P^J<Enter>^P^M^P^J<Enter>GN<Enter><idle:300>", KeyKind::kSearch},  // blanks before a line end
    {"^Q^Ab<Enter>^P^M^P^J<Enter>GN<Enter><idle:300>", KeyKind::kSearch},
    {"^Q^A^P^M^P^J<Enter>,<Enter>N3<Enter><idle:300><Esc>", KeyKind::kSearch},
    {"^Q^Ai<Enter>I<Enter>2<Enter>yn<Esc>", KeyKind::kSearch},
    {"^Q^Ao<Enter>0<Enter>LGN<Enter><idle:300>", KeyKind::kSearch},
    {"^Q^Aw<Enter>ww<Enter>BGN<Enter><idle:300>", KeyKind::kSearch},
    {"^Q^Ac<Enter>^P^I<Enter>GNU<Enter>", KeyKind::kSearch},
    {"^L<Esc>", KeyKind::kSearch},
};

// The keys of one kind, in table order.
const std::vector<std::string>& KeysOf(KeyKind kind) {
  static const auto table = [] {
    std::vector<std::vector<std::string>> byKind(static_cast<size_t>(KeyKind::kCount));
    for (const SessionKey& key : kSessionKeys) byKind[static_cast<size_t>(key.kind)].emplace_back(key.keys);
    return byKind;
  }();
  return table[static_cast<size_t>(kind)];
}

std::vector<std::string> Script(Random& r, bool edits) {
  // Pauses let the redraw pass run (whole or in part) between keys.
  std::vector<std::string> keys = {"<idle:300>"};
  for (int n = 1 + r.Below(120); n > 0; --n) {
    if (r.Chance(15)) keys.push_back("<idle:" + std::to_string(1 + r.Below(r.Chance(50) ? 30 : 300)) + ">");
    const int kind = r.Below(100);
    if (kind < 38 || (!edits && kind < 88)) {
      // Runs of the same movement reach the window's edges.
      const std::string& key = r.Pick(KeysOf(KeyKind::kMove));
      for (int k = r.Chance(20) ? 1 + r.Below(30) : 1; k > 0; --k) keys.push_back(key);
    } else if (kind < 45 || !edits) {
      keys.push_back(r.Pick(KeysOf(KeyKind::kBlockMark)));
    } else if (kind < 61) {
      keys.push_back(r.Pick(KeysOf(KeyKind::kEdit)));
    } else if (kind < 66) {
      keys.push_back(r.Pick(KeysOf(KeyKind::kBlockEdit)));
    } else if (kind < 71) {
      keys.push_back(r.Pick(KeysOf(KeyKind::kToggle)));
    } else if (kind < 74) {
      keys.push_back("<Esc>");
    } else if (kind < 80) {
      keys.push_back(r.Pick(KeysOf(KeyKind::kSearch)));
    } else {
      std::string w = r.Chance(10) ? std::string(1 + r.Below(80), 'w') : Word(r);
      if (r.Chance(5)) w += r.Chance(50) ? "\xe9" : "\xff";
      for (char c : w) {
        if (c == '<') {
          keys.push_back("<lt>");
        } else if (static_cast<uint8_t>(c) >= 0x80) {
          static const char* hex = "0123456789ABCDEF";
          const auto b = static_cast<uint8_t>(c);
          keys.push_back(std::string("<0x") + hex[b >> 4] + hex[b & 15] + ">");
        } else {
          keys.push_back(std::string(1, c));
        }
      }
      if (r.Chance(50)) keys.push_back(" ");
    }
  }
  return keys;
}

Session MakeSession(uint64_t seed) {
  Random r(seed);
  Session s;
  s.seed = seed;
  const bool longLines = r.Chance(25);
  const int lines = r.Chance(10) ? r.Below(3) : r.Below(70);
  for (int i = 0; i < lines; ++i) {
    s.text += Line(r, longLines);
    if (i + 1 < lines || r.Chance(70)) s.text += "\r\n";
  }
  if (r.Chance(40) && !s.text.empty()) {
    s.blockBegin = static_cast<uint16_t>(r.Below(static_cast<int>(s.text.size()) + 1));
    s.blockEnd = static_cast<uint16_t>(s.blockBegin + r.Below(static_cast<int>(s.text.size()) - s.blockBegin + 1));
    s.blockShown = r.Chance(80);
  }
  const bool edits = r.Chance(85);
  for (int run = 1 + r.Below(2); run > 0; --run) s.runs.push_back(Script(r, edits));
  return s;
}

// Whether the session presses only keys that leave the text as it is:
// movement and block marking.
bool MovesOnly(const Session& s) {
  for (const auto& run : s.runs) {
    for (const std::string& k : run) {
      const SessionKey* key = std::find_if(std::begin(kSessionKeys), std::end(kSessionKeys),
                                           [&](const SessionKey& c) { return k == c.keys; });
      if (key == std::end(kSessionKeys) || (key->kind != KeyKind::kMove && key->kind != KeyKind::kBlockMark))
        return false;
    }
  }
  return true;
}

std::string Visible(const std::string& s) {
  std::ostringstream out;
  for (char ch : s) {
    const auto c = static_cast<uint8_t>(ch);
    if (c == '\r') {
      out << "\\r";
    } else if (c == '\n') {
      out << "\\n";
    } else if (c == '\t') {
      out << "\\t";
    } else if (c < 0x20 || c >= 0x7F) {
      static const char* hex = "0123456789abcdef";
      out << "\\x" << hex[c >> 4] << hex[c & 15];
    } else {
      out << ch;
    }
  }
  return out.str();
}

// After the session: each of the jumps to the block's ends and to the four
// markers puts the cursor on its target's line, and on the target itself
// where that lies in the visible part of a line the LineBuffer takes whole.
std::optional<std::string> CheckJumps(Harness& h) {
  const struct {
    const char* keys;
    int target;  // -2 block begin, -1 block end, else the marker
  } jumps[] = {{"^Q^B", -2}, {"^Q^K", -1}, {"^Q0", 0}, {"^Q1", 1}, {"^Q2", 2}, {"^Q3", 3}};
  for (const auto& jump : jumps) {
    const std::string where = std::string("after the jump ") + jump.keys + ": ";
    int16_t code = 0;
    try {
      // A line broken as too long on arrival asks for ESC.
      code = h.Run(std::string(jump.keys) + "<Esc><Esc>^K^Q");
    } catch (const std::exception& ex) {
      return where + "the run did not end: " + ex.what();
    }
    if (code != 0) return where + "exit code " + std::to_string(code);
    const std::string text = h.Text();
    const Engine e = h.CurrentEngine();
    // Read after the run: the target moves with the text like every position.
    size_t target = jump.target == -2   ? size_t{h.cb.blockBegin}
                    : jump.target == -1 ? size_t{h.cb.blockEnd}
                                        : size_t{e.wa.placeMarkers[jump.target] - kTextStart};
    target = std::min(target, text.size());
    const size_t lineStart = target == 0 ? 0 : text.rfind('\n', target - 1) + 1;
    const size_t cursor = h.cb.cursorOffset;
    const size_t cursorLine = cursor == 0 ? 0 : text.rfind('\n', cursor - 1) + 1;
    if (cursorLine != lineStart)
      return where + "the cursor at " + std::to_string(cursor) + " is not on the line of its target " +
             std::to_string(target);
    const size_t visibleEnd = std::min(text.find('\r', lineStart), text.size());
    const size_t lineEnd = std::min(text.find('\n', lineStart), text.size());
    const bool wholeLine = DisplayWidth(text.substr(lineStart, lineEnd - lineStart)) <= kWidestLine;
    if (target <= visibleEnd && wholeLine && cursor != target)
      return where + "the cursor at " + std::to_string(cursor) + ", its target at " + std::to_string(target);
  }
  return std::nullopt;
}

using Clock = std::chrono::steady_clock;

// A session that never ends (a loop in the engine that reads no key) would
// run silently into CTest's time limit: once one session has run this long,
// the watchdog names its seed and ends the test program.
constexpr auto kSessionLimit = std::chrono::seconds(10);

class Watchdog {
 public:
  Watchdog() : thread_([this] { Watch(); }) {}
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }
  void SessionStarts(uint64_t seed) {
    std::lock_guard<std::mutex> lock(mutex_);
    seed_ = seed;
    since_ = Clock::now();
  }
  void SessionEnds() {
    std::lock_guard<std::mutex> lock(mutex_);
    since_.reset();
  }

 private:
  void Watch() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!done_) {
      if (since_ && Clock::now() - *since_ > kSessionLimit) {
        std::fprintf(stderr, "seed %llu: a session has run for %lld s without ending (a loop in the engine?)\n",
                     static_cast<unsigned long long>(seed_),
                     static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(kSessionLimit).count()));
        std::_Exit(1);
      }
      wake_.wait_for(lock, std::chrono::milliseconds(100));
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  bool done_ = false;
  uint64_t seed_ = 0;
  std::optional<Clock::time_point> since_;
  std::thread thread_;  // last: starts once the members it reads exist
};

Watchdog* g_watchdog = nullptr;  // while the test runs

std::optional<std::string> CheckSession(const Session& s);

// Runs the session; returns the first disagreement found, or nothing.
std::optional<std::string> Check(const Session& s) {
  if (g_watchdog) g_watchdog->SessionStarts(s.seed);
  std::optional<std::string> fault = CheckSession(s);
  if (g_watchdog) g_watchdog->SessionEnds();
  return fault;
}

// What one run left, as the checks after it read it.
struct AfterRun {
  Harness& h;
  const Session& s;
  std::string text;
  const WorkArea& wa;
  const editor::EditorControlBlock& cb;
  // The run ended with keys of its script still waiting (see CheckSession):
  // the status row and the hardware cursor may still show an earlier state.
  bool endedEarly;
  // The hardware cursor as the program left it while it waited for a key.
  uint8_t cursorRow, cursorColumn;

  size_t LineStart() const { return static_cast<size_t>(wa.lineStart - kTextStart); }
  size_t TopLine() const { return static_cast<size_t>(wa.topLine - kTextStart); }
};

// The text's structure and the positions in it.
std::optional<std::string> CheckText(const AfterRun& a) {
  const std::string& text = a.text;
  const WorkArea& wa = a.wa;
  const editor::EditorControlBlock& cb = a.cb;
  const size_t length = text.size();
  const bool noNul = a.s.text.find('\0') == std::string::npos;
  if (a.h.ByteAfterText() != 0x1A) return "no ^Z after the text";
  if (noNul && text.find('\0') != std::string::npos) return "a NUL byte in the text";
  // The texts have lone CRs but no lone LF, and no key makes one: a lone
  // LF is a line end that lost its CR.
  for (size_t lf = text.find('\n'); lf != std::string::npos; lf = text.find('\n', lf + 1)) {
    if (lf == 0 || text[lf - 1] != '\r') return "an LF without its CR at " + std::to_string(lf);
  }
  for (const auto& [name, value] : {std::pair<const char*, unsigned>{"cursorOffset", cb.cursorOffset},
                                    {"blockBegin", cb.blockBegin},
                                    {"blockEnd", cb.blockEnd}}) {
    if (value > length)
      return std::string(name) + " " + std::to_string(value) + " past the text end " + std::to_string(length);
  }
  for (int i = 0; i < 4; ++i) {
    const WorkOffset marker = wa.placeMarkers[i];
    if (marker < kTextStart || size_t{marker - kTextStart} > length)
      return "place marker " + std::to_string(i) + " at WorkArea offset " + std::to_string(uint16_t{marker}) +
             ", outside the text";
  }
  const auto lineStartOf = [&](size_t p) {
    const size_t lf = p == 0 ? std::string::npos : text.rfind('\n', p - 1);
    return lf == std::string::npos ? size_t{0} : lf + 1;
  };
  const size_t lineStart = a.LineStart();
  const size_t topLine = a.TopLine();
  if (wa.lineStart < kTextStart || lineStart > length || lineStartOf(lineStart) != lineStart)
    return "lineStart " + std::to_string(lineStart) + " is no line start";
  if (wa.topLine < kTextStart || topLine > lineStart || lineStartOf(topLine) != topLine)
    return "topLine " + std::to_string(topLine) + " is no line start at or before the cursor line";
  if (lineStartOf(cb.cursorOffset) != lineStart) return "cursorOffset off the cursor line";
  const std::vector<std::string> before = SplitLines(a.s.text);
  const bool fits =
      std::all_of(before.begin(), before.end(), [](const std::string& l) { return DisplayWidth(l) <= kWidestLine; });
  if (MovesOnly(a.s) && fits) {
    const std::vector<std::string> after = SplitLines(text);
    bool same = before.size() == after.size();
    for (size_t i = 0; same && i < before.size(); ++i) {
      same = after[i] == before[i] || after[i] == StoredLine(before[i]);
    }
    if (!same) return "movement changed the text beyond trailing blanks: " + Visible(text);
  }
  return std::nullopt;
}

// The cursor: its place in the window and in the text, and the hardware
// cursor on its cell.
std::optional<std::string> CheckCursor(const AfterRun& a) {
  const std::string& text = a.text;
  const WorkArea& wa = a.wa;
  const editor::EditorControlBlock& cb = a.cb;
  const size_t lineStart = a.LineStart();
  const unsigned rows = wa.textRows;
  unsigned cursorLineRow = 1;
  for (size_t p = a.TopLine(); p < lineStart; p = text.find('\n', p) + 1) ++cursorLineRow;
  if (wa.cursorRow != cursorLineRow || wa.cursorRow < 1 || wa.cursorRow > rows - 1)
    return "cursorRow " + std::to_string(wa.cursorRow) + ", the cursor line is on row " +
           std::to_string(cursorLineRow);
  if (wa.lineCursor != wa.leftColumn + wa.cursorColumn || wa.cursorColumn >= wa.lastColumn)
    return "lineCursor " + std::to_string(wa.lineCursor) + " leftColumn " + std::to_string(wa.leftColumn) +
           " cursorColumn " + std::to_string(wa.cursorColumn);
  unsigned column = 0;
  size_t q = lineStart;
  while (q < text.size() && text[q] != '\r' && text[q] != '\n' && column < wa.lineCursor) {
    column = text[q] == '\t' ? (column / 8 + 1) * 8 : column + 1;
    ++q;
  }
  if (column > wa.lineCursor) return "the cursor stands on tab fill";
  if (cb.cursorOffset != q)
    return "cursorOffset " + std::to_string(cb.cursorOffset) + ", the cursor column gives " + std::to_string(q);
  if (!a.endedEarly &&
      (a.cursorRow != cb.windowTop + wa.cursorRow || a.cursorColumn != cb.windowLeft + wa.cursorColumn))
    return "hardware cursor at row " + std::to_string(a.cursorRow) + " column " + std::to_string(a.cursorColumn) +
           ", the cursor cell is row " + std::to_string(cb.windowTop + wa.cursorRow) + " column " +
           std::to_string(cb.windowLeft + wa.cursorColumn);
  return std::nullopt;
}

// The status line: the cursor's line and column, and the modes.
std::optional<std::string> CheckStatusLine(const AfterRun& a) {
  if (a.endedEarly) return std::nullopt;
  const WorkArea& wa = a.wa;
  const editor::EditorControlBlock& cb = a.cb;
  const unsigned line =
      1 + static_cast<unsigned>(std::count(a.text.begin(), a.text.begin() + a.LineStart(), '\n'));
  std::string expected(wa.lastColumn + 1u, ' ');
  auto put = [&](size_t at, const std::string& t) { expected.replace(at, t.size(), t); };
  put(6, "Line " + Padded(std::to_string(line), 5) + "Col " + Padded(std::to_string(wa.lineCursor + 1u), 3));
  if (cb.modeFlags & MF_INSERT) put(24, "Insert");
  if (cb.modeFlags & MF_INDENT) put(31, "Indent");
  if (cb.modeFlags & MF_TAB) put(38, "Tab");
  const std::string shown = a.h.ScreenRow(cb.windowTop).substr(cb.windowLeft, 42);
  if (shown != expected.substr(0, 42))
    return "status line\n  shown    [" + Visible(shown) + "]\n  expected [" + Visible(expected.substr(0, 42)) + "]";
  return std::nullopt;
}

// Every text row of the window, as the model of the window draws it.
std::optional<std::string> CheckTextRows(const AfterRun& a) {
  const std::string& text = a.text;
  const WorkArea& wa = a.wa;
  const editor::EditorControlBlock& cb = a.cb;
  const size_t length = text.size();
  const unsigned cells = wa.lastColumn + 1u;
  const uint8_t* set = wa.video.attributeSet;
  std::optional<std::pair<size_t, size_t>> block;
  if (cb.modeFlags & MF_BLOCK) block.emplace(cb.blockBegin, cb.blockEnd);
  size_t p = a.TopLine();
  for (unsigned row = 1; row <= wa.textRows; ++row) {
    const ShownRow want = DrawLine(text, p, wa.leftColumn, cells, block);
    const std::string chars = a.h.ScreenRow(cb.windowTop + row).substr(cb.windowLeft, cells);
    const std::vector<uint8_t> attrs = a.h.ScreenAttrs(cb.windowTop + row);
    std::string roles;
    for (unsigned i = 0; i < cells; ++i) {
      const uint8_t attribute = attrs[cb.windowLeft + i];
      roles += attribute == set[ATTR_NORMAL] ? 'N'
               : attribute == set[ATTR_LOW]  ? 'L'
               : attribute == set[ATTR_BLOCK] ? 'B'
                                              : '?';
    }
    if (chars != want.chars || roles != want.roles) {
      std::ostringstream m;
      m << "window row " << row << (row == wa.cursorRow ? " (the cursor row)" : "") << ", leftColumn "
        << unsigned{wa.leftColumn} << "\n  shown    [" << Visible(chars) << "]\n  expected [" << Visible(want.chars)
        << "]\n  roles    [" << roles << "]\n  expected [" << want.roles << "]";
      return m.str();
    }
    if (p < length) {
      const size_t lf = text.find('\n', p);
      p = lf == std::string::npos ? length + 1 : lf + 1;
    } else {
      p = length + 1;
    }
  }
  return std::nullopt;
}

std::optional<std::string> CheckSession(const Session& s) {
  Harness h;
  h.SetText(s.text);
  h.cb.blockBegin = s.blockBegin;
  h.cb.blockEnd = s.blockEnd;
  if (s.blockShown) h.cb.modeFlags |= MF_BLOCK;
  // The hardware cursor as the program leaves it while it waits for a key.
  uint8_t cursorRow = 0xFF;
  uint8_t cursorColumn = 0xFF;
  h.api.applicationEventProc = h.machine->procedures.Register([&](uint16_t, uint16_t) -> uint32_t {
    h.machine->video.GetCursor(cursorRow, cursorColumn);
    return 0;
  });
  h.host.pollsAfterEnd = 200;

  for (size_t run = 0; run < s.runs.size(); ++run) {
    std::ostringstream where;
    where << "after run " << run + 1 << ": ";
    int16_t code = 0;
    try {
      code = h.Run(Joined(s.runs[run]) + "<Esc><Esc><Esc><Esc><idle:300>^K^Q");
    } catch (const std::exception& ex) {
      return where.str() + "the run did not end: " + ex.what();
    }
    if (code != 0) return where.str() + "exit code " + std::to_string(code);
    // Keys can form an exit sequence before the script's own ^K^Q: a
    // message that waits for ESC (a line broken as too long, say) swallows
    // the keys typed ahead of it, so that later keys pair differently. The
    // run then ends with keys still waiting, and its end gives way to them
    // in the status line, as the loop does: the status row and the hardware
    // cursor may still show an earlier state. The keys left belong to this
    // run, so the session ends with it.
    const AfterRun after{h, s, h.Text(), h.CurrentEngine().wa, h.cb, !h.host.ScriptDone(), cursorRow, cursorColumn};
    for (const auto check : {CheckText, CheckCursor, CheckStatusLine, CheckTextRows}) {
      if (std::optional<std::string> fault = check(after)) return where.str() + *fault;
    }
    if (after.endedEarly) return std::nullopt;
  }
  return CheckJumps(h);
}

// How long one run of the test may spend shrinking, all its failing seeds
// together: a regression that fails every session still reports within
// seconds, with the smallest sessions found by then.
constexpr auto kShrinkBudget = std::chrono::seconds(10);

// Runs one seed's session; a failure reports the seed and the session shrunk
// within the time left until `deadline` (set when the first seed fails).
void CheckSeed(uint64_t seed, std::optional<Clock::time_point>& deadline) {
  const Session s = MakeSession(seed);
  const std::optional<std::string> fault = Check(s);
  if (!fault) return;
  std::ostringstream m;
  m << "seed " << seed << " (VELL_SESSION_SEED=" << seed << " runs it alone): " << *fault;
  if (!deadline) deadline = Clock::now() + kShrinkBudget;
  if (Clock::now() >= *deadline) {
    m << "\nnot shrunk: the time for shrinking is spent";
    ADD_FAILURE() << m.str();
    return;
  }
  const Shrunk shrunk = Shrink(s, *deadline, [](const Session& t) { return Check(t).has_value(); });
  const Session& small = shrunk.session;
  size_t keys = 0;
  for (const auto& run : small.runs) keys += run.size();
  const size_t lines = SplitLines(small.text).size();
  m << "\nshrunk to " << keys << (keys == 1 ? " key" : " keys") << " and " << lines << (lines == 1 ? " line" : " lines")
    << (shrunk.complete ? "" : " (stopped by the time limit, not the smallest)") << ": "
    << Check(small).value_or("(passes)") << "\n  text \"" << Visible(small.text) << "\"";
  if (small.blockShown || small.blockBegin != small.blockEnd)
    m << "\n  block " << small.blockBegin << ".." << small.blockEnd << (small.blockShown ? " shown" : " hidden");
  for (size_t run = 0; run < small.runs.size(); ++run) m << "\n  run " << run + 1 << ": " << Joined(small.runs[run]);
  ADD_FAILURE() << m.str();
}

TEST(Consistency, WindowStatusCursorAndTextAgreeAfterRandomSessions) {
  Watchdog watchdog;
  g_watchdog = &watchdog;
  struct Unset {
    ~Unset() { g_watchdog = nullptr; }
  } unset;
  std::optional<Clock::time_point> deadline;
  if (const char* one = std::getenv("VELL_SESSION_SEED")) {
    CheckSeed(std::strtoull(one, nullptr, 10), deadline);
    return;
  }
  if (const char* hunt = std::getenv("VELL_SESSION_SEEDS")) {
    const long count = std::strtol(hunt, nullptr, 10);
    for (long seed = 1; seed <= count; ++seed) CheckSeed(static_cast<uint64_t>(seed), deadline);
    return;
  }
  // A few plain seeds, and seeds whose sessions once found faults.
  for (uint64_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 12u, 123u, 373u, 389u, 500u, 863u, 1501u, 2700u, 3553u, 68798u})
    CheckSeed(seed, deadline);
}

}  // namespace
}  // namespace vell::engine
