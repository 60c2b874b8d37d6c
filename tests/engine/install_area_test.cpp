// The InstallationArea in the program image: found by its signature in the
// built executable, laid out with the default bindings, and patchable: a
// patched block in force changes the keys the editor obeys. (A patched copy
// of the program run in a terminal is tests/e2e/test_install.sh's.)
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "engine/install_area.h"
#include "host/scripted_host.h"
#include "support/files.h"
#include "support/harness.h"

namespace vell::engine {
namespace {

// Checks the installation block in two places. The first is the built executable read as plain
// bytes, where the block is found by its signature and compared field by field with tables encoded
// from kBindings. The second is the block in a harness's machine memory, where a test edits a key
// sequence and then runs scripted keys to see what the engine does. Both rest on one format: key
// sequences packed back to back, each a length byte followed by its keys, so a command's entry is
// reached by stepping over the entries before it.
constexpr std::string_view kSignature = "TARVELONDRIKE INSTALLATION AREA,";

std::vector<size_t> SignatureHits(const std::vector<uint8_t>& image) {
  std::vector<size_t> hits;
  const auto* begin = image.data();
  // Adding the signature's size to the position, instead of subtracting it from the image's size,
  // keeps the unsigned arithmetic from wrapping when the image is shorter than the signature.
  for (size_t at = 0; at + kSignature.size() <= image.size(); ++at) {
    if (std::memcmp(begin + at, kSignature.data(), kSignature.size()) == 0) hits.push_back(at);
  }
  return hits;
}

// The bytes of a key sequence written in the key notation ("" = no key).
std::vector<uint8_t> Sequence(std::string_view keys) {
  // An unbound command still takes two bytes, a length of 1 and the key 0xFF, so the walk over the
  // table stays in step and a one-byte key can later be patched in place.
  if (keys.empty()) return {1, 0xFF};
  // The length is not known yet, so a zero holds its place until the keys are in. "^K^D" ends as
  // 02 0B 04.
  std::vector<uint8_t> bytes{0};
  for (const platform::ScriptItem& item : platform::ParseScript(keys)) {
    const uint8_t character = static_cast<uint8_t>(item.value & 0xFF);
    if (character != 0) {
      bytes.push_back(character);
    } else {
      // A key without a character takes two bytes, a zero and then the high byte of its value, and
      // both count towards the length.
      bytes.push_back(0x00);
      bytes.push_back(static_cast<uint8_t>(item.value >> 8));
    }
  }
  bytes[0] = static_cast<uint8_t>(bytes.size() - 1);
  return bytes;
}

// One row of the expected bindings, with both sequences in the key notation that Sequence reads;
// an empty string stands for no key.
struct DefaultKeys {
  Command command;
  const char* primary;
  const char* secondary;
};

// The default bindings in command order, each row named by its command.
constexpr DefaultKeys kBindings[] = {
    {kNewLine,           "^M",           "^M"},
    {kCharLeft,          "<Left>",       "^S"},
    {kCharRight,         "<Right>",      "^D"},
    {kWordLeft,          "<Ctrl-Left>",  "^A"},
    {kWordRight,         "<Ctrl-Right>", "^F"},
    {kLineUp,            "<Up>",         "^E"},
    {kLineDown,          "<Down>",       "^X"},
    {kScrollUp,          "",             "^W"},
    {kScrollDown,        "",             "^Z"},
    {kPageUp,            "<PgUp>",       "^R"},
    {kPageDown,          "<PgDn>",       "^C"},
    {kLineBegin,         "<Home>",       "^Q^S"},
    {kLineEnd,           "<End>",        "^Q^D"},
    {kTopOfWindow,       "<Ctrl-Home>",  "^Q^E"},
    {kBottomOfWindow,    "<Ctrl-End>",   "^Q^X"},
    {kTopOfText,         "<Ctrl-PgUp>",  "^Q^R"},
    {kEndOfText,         "<Ctrl-PgDn>",  "^Q^C"},
    {kNoOperation17,     "",             ""},
    {kNoOperation18,     "",             ""},
    {kPreviousError,     "<Alt-E>",      ""},
    {kNextError,         "<Alt-X>",      ""},
    {kJumpToBlockBegin,  "",             "^Q^B"},
    {kJumpToBlockEnd,    "",             "^Q^K"},
    {kPreviousPosition,  "",             "^Q^P"},
    {kJumpToMarker0,     "",             "^Q0"},
    {kJumpToMarker1,     "",             "^Q1"},
    {kJumpToMarker2,     "",             "^Q2"},
    {kJumpToMarker3,     "",             "^Q3"},
    {kToggleInsert,      "<Ins>",        "^V"},
    {kInsertLine,        "",             "^N"},
    {kDeleteLine,        "",             "^Y"},
    {kDeleteToLineEnd,   "",             "^Q^Y"},
    {kDeleteWord,        "",             "^T"},
    {kDeleteChar,        "<Del>",        "^G"},
    {kDeleteCharLeft,    "^H",           "^?"},
    {kMarkBlockBegin,    "<F7>",         "^K^B"},
    {kMarkBlockEnd,      "<F8>",         "^K^K"},
    {kMarkWord,          "",             "^K^T"},
    {kToggleBlock,       "",             "^K^H"},
    {kSetMarker0,        "",             "^K0"},
    {kSetMarker1,        "",             "^K1"},
    {kSetMarker2,        "",             "^K2"},
    {kSetMarker3,        "",             "^K3"},
    {kCopyBlock,         "",             "^K^C"},
    {kMoveBlock,         "",             "^K^V"},
    {kDeleteBlock,       "",             "^K^Y"},
    {kReadBlock,         "",             "^K^R"},
    {kWriteBlock,        "",             "^K^W"},
    {kNoOperation48,     "",             ""},
    {kPrintBlock,        "",             "^K^P"},
    {kEndEdit,           "",             "^K^D"},
    {kTab,               "",             "^I"},
    {kToggleIndent,      "",             "^Q^I"},
    {kToggleTabMode,     "",             "^O^T"},
    {kNoOperation54,     "",             ""},
    {kNoOperation55,     "",             ""},
    {kNoOperation56,     "",             ""},
    {kNoOperation57,     "",             ""},
    {kRestoreLine,       "",             "^Q^L"},
    {kFind,              "",             "^Q^F"},
    {kReplace,           "",             "^Q^A"},
    {kRepeatFind,        "",             "^L"},
    {kLiteralChar,       "",             "^P"},
};
static_assert(std::size(kBindings) == kCommandCount);
// The tables carry no command numbers, only their order, so a swapped or doubled row would shift
// the expected bytes. This stops the build instead.
static_assert(
    [] {
      for (size_t i = 0; i < std::size(kBindings); ++i) {
        if (static_cast<size_t>(kBindings[i].command) != i) return false;
      }
      return true;
    }(),
    "each row stands at its command's number");

std::vector<uint8_t> ExpectedTable(bool primary) {
  std::vector<uint8_t> table;
  for (const DefaultKeys& keys : kBindings) {
    const std::vector<uint8_t> s = Sequence(primary ? keys.primary : keys.secondary);
    table.insert(table.end(), s.begin(), s.end());
  }
  // The table field has a fixed 300 bytes. Filling up with zeros makes the comparison cover the
  // unused tail as well as the sequences.
  table.resize(300, 0);
  return table;
}

// Copies the bytes from at up to, but not including, at + n. The caller must know that the range
// lies inside the image; the test below asserts this for the whole block first.
std::vector<uint8_t> Bytes(const std::vector<uint8_t>& image, size_t at, size_t n) {
  return std::vector<uint8_t>(image.begin() + static_cast<std::ptrdiff_t>(at),
                              image.begin() + static_cast<std::ptrdiff_t>(at + n));
}

TEST(InstallAreaTest, TheProgramImageHoldsTheBlockOnceWithTheDefaultTables) {
  const std::vector<uint8_t> image = test::ReadBytes(VELL_BINARY);
  ASSERT_FALSE(image.empty()) << VELL_BINARY;
  const std::vector<size_t> hits = SignatureHits(image);
  ASSERT_EQ(hits.size(), 1u) << "an installation tool must find exactly one block";
  const size_t at = hits[0];
  ASSERT_LE(at + sizeof(InstallationArea), image.size());

  // The offsets are written as numbers so that the layout itself is tested. The signature fills
  // bytes 0 to 31, this byte follows it, and the primary table starts at 33.
  EXPECT_EQ(image[at + 32], 0x01);
  EXPECT_EQ(Bytes(image, at + 33, 300), ExpectedTable(true)) << "primary table";
  EXPECT_EQ(Bytes(image, at + 365, 300), ExpectedTable(false)) << "secondary table";

  const std::string_view punctuation = "<>,[].*+-/$:=(){}^#\\';";
  std::vector<uint8_t> delimiters(punctuation.begin(), punctuation.end());
  // The 22 punctuation characters take indexes 0 to 21, the tab 22, the space 23 and the closing
  // zero 24. The remaining seven bytes of the 32 are filled with 'A'.
  delimiters.insert(delimiters.end(), {0x09, ' ', 0x00});
  delimiters.resize(32, 'A');
  EXPECT_EQ(Bytes(image, at + 333, 32), delimiters);

  for (uint16_t i = 0; i < kCommandCount; ++i) {
    // Entries are two bytes each, low byte first. The 63 entries take 126 bytes from 665, so the
    // zero bytes checked next start at 791.
    const uint16_t entry = static_cast<uint16_t>(image[at + 665 + 2 * i] | image[at + 666 + 2 * i] << 8);
    EXPECT_EQ(entry, i) << "dispatch entry " << i << " names the command's own handler";
  }
  EXPECT_EQ(Bytes(image, at + 791, 13), std::vector<uint8_t>(13, 0));
  EXPECT_EQ(DelimiterListOffset(), 333);
  EXPECT_EQ(BlankSetOffset(), 333 + 23) << "the blank set starts at the list's space";
}

// The sequence of command `index` in a KeySequenceTable.
uint8_t* SequenceOf(uint8_t* table, int index) {
  // Each step skips a length byte and its keys. A patch that changed a length would therefore move
  // the start of each later command, so the tests here overwrite key bytes and leave lengths
  // alone.
  for (int i = 0; i < index; ++i) table += 1u + table[0];
  return table;
}

// The block in force of the harness's instance: where the engine's
// initialisation told the caller it is.
uint8_t* BlockInForce(test::Harness& h) {
  // Two addresses are followed in the machine's memory: the control block gives the options block,
  // which in turn gives the installation area. The result points into that memory, so writing
  // through it patches the block the engine reads.
  const auto* options = reinterpret_cast<const EditorOptions*>(
      h.machine->memory.At(h.cb.optionsBlock, sizeof(EditorOptions)));
  return h.machine->memory.At(options->installationArea, sizeof(InstallationArea));
}

TEST(InstallAreaTest, CommandNamesFollowTheCommandNumbers) {
  struct Case {
    uint8_t index;
    const char* name;
  };
  constexpr Case kCases[] = {
      {kNewLine, "NewLine"},       {kCharLeft, "CharLeft"},     {kNoOperation17, "NoOperation"},
      {kPreviousError, "PreviousError"}, {kDeleteCharLeft, "DeleteCharLeft"},
      {kNoOperation48, "NoOperation"}, {kToggleTabMode, "ToggleTabMode"},
      {kNoOperation57, "NoOperation"}, {kRestoreLine, "RestoreLine"},
      {kLiteralChar, "LiteralChar"},   {kCommandCount, "NoOperation"}, {0xFF, "NoOperation"},
  };
  // The last two cases lie past the final command and must still give a name. The braces widen the
  // index to int, so that a failure prints a number and not a character.
  for (const Case& c : kCases) EXPECT_STREQ(CommandName(c.index), c.name) << int{c.index};
}

TEST(InstallAreaTest, TheDefaultBindingsResetAPatchedBlockToTheImageTables) {
  // The patch goes into a copy, which leaves installationArea as the reference. Comparing the
  // whole struct afterwards also shows that the reset changed nothing outside the two key tables.
  InstallationArea area = installationArea;
  std::memset(area.primaryKeys, 0x55, sizeof area.primaryKeys);
  std::memset(area.secondaryKeys, 0x66, sizeof area.secondaryKeys);
  ResetKeyTables(area);
  EXPECT_EQ(std::memcmp(&area, &installationArea, sizeof area), 0);

  for (uint8_t i = 0; i < kCommandCount; ++i) {
    const CommandKeys& keys = DefaultBindings(i);
    // The range starts at the length byte and takes 1 + length bytes, the same form that Sequence
    // returns.
    const std::vector<uint8_t> primary(&keys.primary.length, &keys.primary.length + 1 + keys.primary.length);
    const std::vector<uint8_t> secondary(&keys.secondary.length,
                                         &keys.secondary.length + 1 + keys.secondary.length);
    EXPECT_EQ(primary, Sequence(kBindings[i].primary)) << CommandName(i);
    EXPECT_EQ(secondary, Sequence(kBindings[i].secondary)) << CommandName(i);
  }
}

TEST(InstallAreaTest, TheEngineObeysTheBlockWhoseAddressItHandsToTheCaller) {
  test::Harness h;
  uint8_t* endEdit = SequenceOf(BlockInForce(h) + offsetof(InstallationArea, secondaryKeys), kEndEdit);
  // Confirms that the walk reached the ^K^D entry before a byte of it is changed.
  ASSERT_EQ(std::vector<uint8_t>(endEdit, endEdit + 3), Sequence("^K^D"));
  endEdit[2] = 0x05;  // ^K^E

  EXPECT_EQ(h.Run("^K^E"), -1) << "the new key ends the run as ^K^D did";
  // With ^K^D unbound the run goes on to ^Kq, whose result of 0 tells it apart from the -1 of
  // kEndEdit.
  EXPECT_EQ(h.Run("^K^D^Kq"), 0) << "the old key does nothing now";
  EXPECT_EQ(h.Run("^Ke"), -1);
}

TEST(InstallAreaTest, TheCommandsWithoutAHandlerOfTheirOwnDoNothingWhenBound) {
  test::Harness h;
  const std::string text = "one\r\ntwo\r\nthree\r\n";
  uint8_t* secondary = BlockInForce(h) + offsetof(InstallationArea, secondaryKeys);
  // These are the numbers of the kNoOperation rows in kBindings.
  for (const int command : {17, 18, 48, 54, 55, 56, 57}) {
    SCOPED_TRACE(command);
    h.SetText(text);
    uint8_t* slot = SequenceOf(secondary, command);
    ASSERT_EQ(std::vector<uint8_t>(slot, slot + 2), Sequence(""));
    slot[1] = 0x1D;  // ^], a key bound to nothing else
    EXPECT_EQ(h.Run("^X^D^]^Kq"), 0);
    // Unbinds the key again, so that in the next pass ^] belongs to only the command under test.
    slot[1] = 0xFF;
    EXPECT_EQ(h.Text(), text);
    EXPECT_FALSE(h.cb.statusFlags & SF_MODIFIED);
    // The first line takes five bytes with its CR LF, so one line down and one character right is
    // offset 6.
    EXPECT_EQ(h.cb.cursorOffset, 6) << "the cursor stays where ^X^D put it";
  }
}

}  // namespace
}  // namespace vell::engine
