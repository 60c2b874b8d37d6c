// The one-pass replace of every match, held against replacing one match at a
// time: for random texts (trailing blanks, tabs, NULs, lone CRs, lines too
// long for the line buffer, a text near its limit), strings, options, block
// and cursor places, both ways must leave every byte of the work area and
// the screen alike.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "support/harness.h"

namespace vell::engine {
namespace {

using test::Harness;

struct ReplaceCase {
  std::string text;
  std::string before;  // keys that place the cursor, the block and a marker
  std::string find;
  std::string with;
  std::string options;
};

std::string Shown(const std::string& bytes) {
  std::string shown;
  for (const unsigned char b : bytes) {
    if (b >= 0x20 && b < 0x7F) {
      shown += static_cast<char>(b);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      shown += hex;
    }
  }
  return shown;
}

void PrintTo(const ReplaceCase& c, std::ostream* os) {
  *os << "text \"" << Shown(c.text) << "\", keys " << c.before << ", find \"" << c.find << "\" with \"" << c.with
      << "\" options " << c.options;
}

ReplaceCase RandomCase(std::mt19937& random) {
  auto pick = [&random](const std::vector<std::string>& from) {
    return from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(random)];
  };
  auto chance = [&random](int percent) { return std::uniform_int_distribution<int>(0, 99)(random) < percent; };
  const std::vector<std::string> words = {"a", "b", "ab", "ba", "A", "aba", "x", "Ab", "a1"};
  ReplaceCase c;
  const bool full = chance(8);  // a text a few hundred bytes short of the limit
  const int lines = full ? 1100 : std::uniform_int_distribution<int>(1, 60)(random);
  for (int i = 0; i < lines; ++i) {
    std::string line;
    const int length = chance(5) ? 260 : std::uniform_int_distribution<int>(0, full ? 50 : 90)(random);
    while (static_cast<int>(line.size()) < length) {
      line += pick(words);
      line += chance(10) ? "\t" : chance(5) ? "    " : " ";
    }
    if (!chance(15)) {
      while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
    }
    if (chance(3)) line.insert(line.size() / 2, 1, '\0');
    if (chance(3)) line.insert(line.size() / 2, 1, '\r');
    c.text += line;
    if (i + 1 < lines || chance(70)) c.text += "\r\n";
  }
  auto moves = [&]() {
    std::string keys;
    for (int i = std::uniform_int_distribution<int>(0, 30)(random); i > 0; --i) keys += pick({"<Down>", "<Right>"});
    return keys;
  };
  c.before = moves();
  if (chance(50)) c.before += "^K^B" + moves() + "^K^K";
  c.before += moves() + "^K1" + moves();
  c.find = pick({"a", "ab", "b", "A", "ba", "a b", "aa", "x", " ", " a", "b "});
  c.with = pick({"", "x", "aa", "aba", "b ", "xyz", "a", "ab", "AAAAAAAAAAAA", " x", "-"});
  c.options = pick({"GN", "GNU", "GNW", "LN", "GNWU", "LNU", "NG", "GN2"});
  return c;
}

struct Outcome {
  std::string text;
  std::vector<uint8_t> work;  // the work area as the loop waits after the command, through the text
  std::vector<std::string> screen;
};

Outcome Replaced(const ReplaceCase& c, bool onePass) {
  Harness h;
  h.machine->onePassReplace = onePass;
  h.SetText(c.text);
  Outcome o;
  h.api.applicationEventProc = h.machine->procedures.Register([&](uint16_t, uint16_t) -> uint32_t {
    if (h.host.KeysLeft() != 2) return 0;
    Engine e = h.CurrentEngine();
    // Up to the text's LF sentinel: the bytes after it are what the text's
    // moves left there.
    const uint32_t used = Wide(e.TextEnd()) + 1;
    const uint8_t* work = e.Span(WorkOffset{0}, used);
    o.work.assign(work, work + used);
    o.screen.clear();
    for (int row = 0; row < 25; ++row) o.screen.push_back(h.ScreenRow(row));
    return 0;
  });
  // No key waits while the replace runs (the idle polls outlast the key
  // tests of one match at a time), except after a message that waited for
  // Esc has used them up: then both ways see the Esc keys after it waiting.
  h.Run(c.before + "^Q^A" + c.find + "<Enter>" + c.with + "<Enter>" + c.options + "<Enter><idle:65535><Esc><Esc><Esc><Esc><idle:10>^K^D");
  h.api.applicationEventProc = {};
  o.text = h.Text();
  return o;
}

TEST(ReplaceAll, OnePassLeavesWhatOneAtATimeLeaves) {
  std::mt19937 random(20270104);
  for (int round = 0; round < 120; ++round) {
    const ReplaceCase c = RandomCase(random);
    const Outcome slow = Replaced(c, false);
    const Outcome fast = Replaced(c, true);
    ASSERT_FALSE(slow.work.empty()) << ::testing::PrintToString(c);
    EXPECT_EQ(fast.text, slow.text) << ::testing::PrintToString(c);
    EXPECT_EQ(fast.screen, slow.screen) << ::testing::PrintToString(c);
    ASSERT_EQ(fast.work.size(), slow.work.size()) << ::testing::PrintToString(c);
    for (size_t i = 0; i < slow.work.size(); ++i) {
      if (fast.work[i] != slow.work[i]) {
        ADD_FAILURE() << "work area byte " << i << ": " << int{fast.work[i]} << " one pass, " << int{slow.work[i]}
                      << " one at a time; " << ::testing::PrintToString(c);
        break;
      }
    }
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace vell::engine
