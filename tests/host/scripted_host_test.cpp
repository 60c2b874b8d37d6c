// The key notation of the scripted host, both ways, and how the host plays a
// script: host events, idle polls and the end of the script.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keys.h"
#include "platform/memory_map.h"
#include "host/scripted_host.h"

namespace vell::platform {
namespace {

using Kind = ScriptItem::Kind;

// Parses a script that should hold keys alone and returns their words in order. An item of another
// kind fails the test but is still added, so the caller's comparison shows it as well.
std::vector<uint16_t> KeyWords(std::string_view script) {
  std::vector<uint16_t> words;
  for (const ScriptItem& item : ParseScript(script)) {
    EXPECT_EQ(item.kind, Kind::Key) << script;
    words.push_back(item.value);
  }
  return words;
}

struct KeyCase {
  const char* notation;  // as FormatKey writes it
  // The scan code is in the high byte and the character in the low byte: "a" is 0x1E61, scan code
  // 0x1E with 0x61. Keys without a character, such as F1 at 0x3B00, have a low byte of zero.
  uint16_t word;
};

// Each row is checked in both directions, so it must use the exact spelling FormatKey produces;
// other accepted spellings, such as ^k or <enter>, belong in the sequence test below.
const KeyCase kKeyCases[] = {
    {"a", 0x1E61},          {"Z", 0x2C5A},          {"7", 0x0837},
    {"0", 0x0B30},          {"~", 0x297E},          {"^A", 0x1E01},
    {"^K", 0x250B},         {"^Z", 0x2C1A},         {"^[", 0x1A1B},
    {"^@", 0x0300},         {"^?", 0x0E7F},         {"<Enter>", 0x1C0D},
    {"<Esc>", 0x011B},      {"<Tab>", 0x0F09},      {"<Backspace>", 0x0E08},
    {"<Space>", 0x3920},    {"<lt>", 0x333C},       {"<Ctrl-Break>", 0x0000},
    {"<Left>", 0x4B00},     {"<PgDn>", 0x5100},     {"<Del>", 0x5300},
    {"<Ctrl-Home>", 0x7700}, {"<Ctrl-End>", 0x7500}, {"<Ctrl-PgUp>", 0x8400},
    {"<Ctrl-PgDn>", 0x7600}, {"<Ctrl-Left>", 0x7300}, {"<Ctrl-Right>", 0x7400},
    {"<Ctrl-Up>", 0x8D00},  {"<Ctrl-Down>", 0x9100}, {"<Ctrl-Ins>", 0x9200},
    {"<Ctrl-Del>", 0x9300}, {"<F1>", 0x3B00},       {"<F10>", 0x4400},
    {"<F11>", 0x8500},      {"<F12>", 0x8600},      {"<Alt-E>", 0x1200},
    {"<0x81>", 0x0081},     {"<0x1A>", 0x001A},
};

TEST(KeyNotationTest, ParsesEachKeyAndFormatsItBack) {
  for (const KeyCase& c : kKeyCases) {
    SCOPED_TRACE(c.notation);
    EXPECT_EQ(KeyWords(c.notation), std::vector<uint16_t>{c.word});
    EXPECT_EQ(FormatKey(c.word), c.notation);
  }
}

TEST(KeyNotationTest, ParsesSequencesAndSpellingVariants) {
  EXPECT_EQ(KeyWords("^K^D"), (std::vector<uint16_t>{keys::Ctrl('K'), keys::Ctrl('D')}));
  EXPECT_EQ(KeyWords("^kx <enter>"), (std::vector<uint16_t>{keys::Ctrl('K'), keys::Typed('x'),
                                                            keys::kSpace, keys::kEnter}));
  // Only <lt> is read as a name here; the rest, Up>, is three plain characters, so a literal <Up>
  // can be typed without becoming the cursor key.
  EXPECT_EQ(KeyWords("<lt>Up>"), (std::vector<uint16_t>{keys::Typed('<'), keys::Typed('U'),
                                                         keys::Typed('p'), keys::Typed('>')}));
  EXPECT_EQ(KeyWords(""), std::vector<uint16_t>{});
}

TEST(KeyNotationTest, HostEventsAreItemsOfTheirOwn) {
  const std::vector<ScriptItem> items =
      ParseScript("<idle:2500><time:23:59><CapsLock><NumLock><ScrollLock><shift:0A>");
  ASSERT_EQ(items.size(), 6u);
  EXPECT_EQ(items[0].kind, Kind::Idle);
  EXPECT_EQ(items[0].value, 2500);
  EXPECT_EQ(items[1].kind, Kind::Time);
  // A time is held as minutes since midnight, here 23 * 60 + 59 = 1439.
  EXPECT_EQ(items[1].value, 23 * 60 + 59);
  EXPECT_EQ(items[2].kind, Kind::ToggleLocks);
  EXPECT_EQ(items[2].value, shift::kCapsLock);
  EXPECT_EQ(items[3].value, shift::kNumLock);
  EXPECT_EQ(items[4].value, shift::kScrollLock);
  EXPECT_EQ(items[5].kind, Kind::SetShift);
  // The digits of a shift item are hexadecimal, and <shift:10> is among the rejected notations
  // below.
  EXPECT_EQ(items[5].value, 0x0A);
  // A paste: its mark among the keys, its bytes beside it.
  const std::vector<ScriptItem> paste = ParseScript("<paste:610D82>x");
  ASSERT_EQ(paste.size(), 2u);
  EXPECT_EQ(paste[0].value, keys::kPasteMark);
  EXPECT_EQ(paste[0].paste, "a\r\x82");
  ScriptedHost host("<paste:6162>x");
  ASSERT_EQ(host.PollKey({}), keys::kPasteMark);
  // The mark is taken like any key, and the text is fetched after it. The text is handed out once:
  // a second TakePaste returns an empty string.
  host.TakeKey();
  EXPECT_EQ(host.TakePaste(), "ab");
  EXPECT_EQ(host.TakePaste(), "");
}

TEST(KeyNotationTest, RejectsBadNotationNamingIt) {
  // Several entries sit just past a limit: 0x100 no longer fits a byte, 24:00 is past the last
  // minute of the day, and <paste:6> has half a byte.
  for (const char* bad : {"<Left", "<Lefty>", "<0x00>", "<0x100>", "<0xG1>", "^", "^1",
                          "<idle:0>", "<idle:x>", "<time:24:00>", "<time:12>",
                          "<shift:10>", "<F13>", "<F0>", "<Alt-1>", "<paste:>", "<paste:6>", "<paste:zz>", "a\tb"}) {
    SCOPED_TRACE(bad);
    try {
      ParseScript(bad);
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& e) {
      const std::string text = bad;
      // The message must quote the input from its first < or ^ to the end; the tab case has
      // neither, so the tab itself is looked for.
      const std::string shown = text == "a\tb" ? "\t" : text.substr(text.find_first_of("<^"));
      EXPECT_NE(std::string(e.what()).find(shown), std::string::npos) << e.what();
    }
  }
}

TEST(KeyNotationTest, WordsWithoutNotationDoNotParseBack) {
  // FormatKey still gives text for the word 0x5C41, but text that ParseScript refuses, so it
  // cannot silently turn into a different key.
  const std::string shown = FormatKey(0x5C00 | 0x41);  // an unusual scan code with 'A'
  EXPECT_THROW(ParseScript(shown), std::invalid_argument) << shown;
}

const ScreenView kScreen{};

TEST(ScriptedHostTest, IdlePollsFindNothingThenTheKeyWaitsUntilTaken) {
  ScriptedHost host("<idle:2>x");
  EXPECT_EQ(host.PollKey(kScreen), std::nullopt);
  EXPECT_EQ(host.PollKey(kScreen), std::nullopt);
  EXPECT_EQ(host.PollKey(kScreen), keys::Typed('x'));
  EXPECT_EQ(host.PollKey(kScreen), keys::Typed('x'));
  // Four polls were made but two presents are expected, as many as the polls that found no key.
  EXPECT_EQ(host.presents(), 2u);
  host.TakeKey();
  EXPECT_TRUE(host.ScriptDone());
}

TEST(ScriptedHostTest, EventsApplyWhenTheyReachTheFront) {
  ScriptedHost host("a<time:09:30><CapsLock><shift:03>b<CapsLock><ScrollLock>");
  host.SetShiftState(shift::kInsert | shift::kAlt);
  EXPECT_EQ(host.PollKey(kScreen), keys::Typed('a'));
  // The time item is behind the key a, which has been polled but not taken, so the clock has not
  // been set yet.
  EXPECT_EQ(host.Now().hours, 0);
  host.TakeKey();
  // This one poll applies the time, Caps Lock and shift items in turn before it returns b.
  EXPECT_EQ(host.PollKey(kScreen), keys::Typed('b'));
  EXPECT_EQ(host.Now().hours, 9);
  EXPECT_EQ(host.Now().minutes, 30);
  // <shift:03> replaced the Alt bit set at the start but left Insert and Caps Lock alone.
  EXPECT_EQ(host.ShiftState(), shift::kInsert | shift::kCapsLock | 0x03);
  // Only b is counted; the two lock items after it are not keys.
  EXPECT_EQ(host.KeysLeft(), 1u);
  host.TakeKey();
  // With b taken, the poll runs the remaining items and finds no key: the second <CapsLock>
  // switches the lock off again and <ScrollLock> switches its own on.
  EXPECT_EQ(host.PollKey(kScreen), std::nullopt);
  EXPECT_EQ(host.ShiftState(), shift::kInsert | shift::kScrollLock | 0x03);
}

TEST(ScriptedHostTest, PollingPastTheEndOfTheScriptThrowsScriptEnded) {
  ScriptedHost host("z");
  // Three empty polls are allowed once the script has run out; the fourth throws.
  host.pollsAfterEnd = 3;
  host.PollKey(kScreen);
  host.TakeKey();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(host.PollKey(kScreen), std::nullopt);
  // New keys restart the allowance: three polls were already used up, yet three more pass after y
  // is taken before the next one throws.
  host.Append("y");
  host.PollKey(kScreen);
  host.TakeKey();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(host.PollKey(kScreen), std::nullopt) << "counted afresh";
  try {
    host.PollKey(kScreen);
    FAIL() << "no ScriptEnded";
  } catch (const ScriptEnded& e) {
    EXPECT_STREQ(e.what(), "the program asked for a key after the script ended");
  }
}

}  // namespace
}  // namespace vell::platform
