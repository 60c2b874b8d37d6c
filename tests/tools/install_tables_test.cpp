// The installer's view of the InstallationArea: finding it once, reading
// and writing its tables, the delimiter list, and the checks that refuse an
// unsafe change.
#include "tools/install_tables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace vell::install {
namespace {

using engine::InstallationArea;

// The whole area as raw bytes, so that a comparison covers every field, including those that
// Settings does not present as keys.
std::vector<uint8_t> AreaBytes(const InstallationArea& area) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(&area);
  return std::vector<uint8_t>(bytes, bytes + sizeof area);
}

TEST(InstallTablesTest, TheDefaultsReadAndWriteBackByteForByte) {
  const Settings defaults = DefaultSettings();
  EXPECT_EQ(FormatKeys(defaults.Keys(Table::Secondary, engine::kEndEdit)), "^K^D");
  EXPECT_EQ(FormatKeys(defaults.Keys(Table::Primary, engine::kWordLeft)), "<Ctrl-Left>");
  EXPECT_TRUE(defaults.Keys(Table::Primary, engine::kScrollUp).empty()) << "the unbound mark reads as none";
  EXPECT_EQ(AreaBytes(WriteSettings(defaults)), AreaBytes(engine::installationArea));

  Settings changed = defaults;
  // Two plain key bytes, ^K and ^X; the next change is one extended key, whose first byte is 00h.
  changed.Keys(Table::Secondary, engine::kEndEdit) = {0x0B, 0x18};
  changed.Keys(Table::Primary, engine::kScrollUp) = {0x00, 0x3C};
  changed.Keys(Table::Primary, engine::kCharLeft).clear();
  const InstallationArea written = WriteSettings(changed);
  const Settings reread = ReadSettings(written);
  EXPECT_EQ(reread.keys, changed.keys);
  // Changed keys must leave the other tables of the area alone.
  EXPECT_EQ(std::memcmp(written.delimiters, defaults.area.delimiters, sizeof written.delimiters), 0);
  EXPECT_EQ(std::memcmp(written.dispatch, defaults.area.dispatch, sizeof written.dispatch), 0);
}

TEST(InstallTablesTest, TheDefaultsPassEveryCheck) {
  Settings none = DefaultSettings();
  for (auto& table : none.keys) table.fill({});
  EXPECT_EQ(Problems(none, DefaultSettings()), std::vector<std::string>{})
      << "every sequence of the default tables, checked as a change";
}

TEST(InstallTablesTest, RefusesAnAreaWhoseTablesDoNotParse) {
  struct Fault {
    const char* what;
    std::function<void(InstallationArea&)> spoil;
  };
  // A key table is a series of entries, each a length byte followed by that many key bytes, and a
  // length of 0 ends it. The faults overwrite a length, the end mark or a byte within a key.
  const Fault faults[] = {
      {"a table ends early", [](InstallationArea& a) { a.secondaryKeys[10] = 0; }},
      {"a sequence of 4 bytes", [](InstallationArea& a) { a.primaryKeys[0] = 4; }},
      {"a cut extended key", [](InstallationArea& a) { a.primaryKeys[2] = 1; }},  // CharLeft: 00h alone
      {"a 64th sequence", [](InstallationArea& a) {
         // Steps from one length byte to the next until the end mark: an entry of length 2 takes 3
         // bytes. The extra sequence is then written over that mark.
         size_t end = 0;
         while (a.primaryKeys[end] != 0) end += 1u + a.primaryKeys[end];
         a.primaryKeys[end] = 1;
         a.primaryKeys[end + 1] = 0xFF;
       }},
      {"no end mark in the delimiter list", [](InstallationArea& a) { std::memset(a.delimiters, ',', 32); }},
  };
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.what);
    // Each fault gets a fresh copy, so that a refusal can come from that fault alone.
    InstallationArea area = engine::installationArea;
    f.spoil(area);
    EXPECT_THROW(ReadSettings(area), Refusal);
  }
}

TEST(InstallTablesTest, FindsTheOneAreaOfAnImage) {
  const std::vector<uint8_t> block = AreaBytes(engine::installationArea);
  // 100 bytes of filler go in front, which makes 100 the expected offset.
  std::vector<uint8_t> image(100, 0x90);
  image.insert(image.end(), block.begin(), block.end());
  image.resize(image.size() + 50, 0x90);
  EXPECT_EQ(FindArea(image), 100u);

  EXPECT_THROW(FindArea(std::vector<uint8_t>(2000, 0x90)), Refusal) << "no signature";
  std::vector<uint8_t> twice = image;
  twice.insert(twice.end(), block.begin(), block.end());
  EXPECT_THROW(FindArea(twice), Refusal) << "two signatures";
  // Keeps the beginning of the block, so the area is recognised but runs past the end.
  std::vector<uint8_t> cut(block.begin(), block.begin() + 400);
  EXPECT_THROW(FindArea(cut), Refusal) << "a block cut off by the end of the file";
}

TEST(InstallTablesTest, TheDelimiterListKeepsItsBlanksAndItsEndMark) {
  EXPECT_EQ(FormatDelimiters(*DelimiterList(engine::installationArea.delimiters)),
            "<>,[].*+-/$:=(){}^#\\'; and tab, space, NUL");

  const std::array<uint8_t, 32> defaults = DelimiterField("<>,[].*+-/$:=(){}^#\\';");
  EXPECT_EQ(std::memcmp(defaults.data(), engine::installationArea.delimiters, 32), 0)
      << "the default characters give the default list";

  // Blanks and repeated characters drop out, and the rest keep the order of their first
  // appearance. The 2 characters are followed by tabs up to index 22, the space at 23, NUL at 24
  // and the end mark A from 25 to 31.
  const std::array<uint8_t, 32> field = DelimiterField("_\t _-_");
  std::vector<uint8_t> expected = {'_', '-'};
  expected.resize(23, '\t');  // the blanks start where the engine reads them
  expected.insert(expected.end(), {' ', 0x00});
  expected.resize(32, 'A');
  EXPECT_EQ(std::vector<uint8_t>(field.begin(), field.end()), expected);
  EXPECT_EQ(FormatDelimiters(*DelimiterList(field)),
            "_- and tab, space, NUL");

  EXPECT_NO_THROW(DelimiterField(""));
  // These 22 characters fill indexes 0 to 21 and leave one tab at 22; one more would push out the
  // tab.
  EXPECT_NO_THROW(DelimiterField("abcdefghijklmnopqrstuv"));
  EXPECT_THROW(DelimiterField("abcdefghijklmnopqrstuvw"), Refusal) << "23 characters do not fit";
  EXPECT_THROW(DelimiterField(",A"), Refusal) << "the end mark itself";
}

TEST(InstallTablesTest, CommandsByNumberOrNameInAnyCase) {
  EXPECT_EQ(FindCommand("50"), 50);
  EXPECT_EQ(FindCommand("endedit"), 50);
  EXPECT_EQ(FindCommand("JumpToMarker3"), 27);
  // NoOperation is the name of 17 and of 18, among the cases further down, so it does not single
  // out a command.
  for (const char* bad : {"63", "100", "-1", "", "EndEdits", "NoOperation"}) {
    EXPECT_THROW(FindCommand(bad), std::invalid_argument) << bad;
  }
}

// A change of the default settings, by keys in the notation ("" unbinds).
struct Change {
  Table table;
  int command;
  const char* keys;
};

// Makes all the changes before Problems runs once, so that a swap of two sequences is judged by
// its result and not by the clash halfway. Normalised brings keys to one form, which is why ^Kq is
// reported as ^K^Q.
std::vector<std::string> ProblemsOf(std::initializer_list<Change> changes) {
  const Settings before = DefaultSettings();
  Settings after = before;
  for (const Change& c : changes) after.Keys(c.table, c.command) = Normalised(ParseKeys(c.keys));
  return Problems(before, after);
}

// Every line ends with a line feed, so an expected text can include one to pin down the end of a
// message.
std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

TEST(InstallTablesTest, RefusesASequenceThatCouldNotBeTypedOrWouldHideAnother) {
  constexpr Table P = Table::Primary, S = Table::Secondary;
  struct Case {
    // An initializer_list does not own its elements. They live as long as the array below because
    // that is initialised in place; copied into a vector, as the case tables of other tests are,
    // the lists would dangle.
    std::initializer_list<Change> changes;
    const char* problem;  // nullptr: safe
  };
  // Two sequences clash when they are equal or when one begins with the other, and both tables
  // count together: ^Q in the primary table clashes with ^Q^S in the secondary. The exit sequences
  // count too, so ^K alone is refused because ^K^Q starts with it.
  const Case cases[] = {
      {{{S, engine::kEndEdit, "^K^X"}}, nullptr},
      {{{P, engine::kLineEnd, "<F2>"}, {P, engine::kLineBegin, "<Shift-F2>"}}, nullptr},
      {{{P, engine::kTab, "<Tab>"}}, nullptr},  // the command's own key in the other table
      {{{S, engine::kEndEdit, "^K^X"}, {S, engine::kMarkWord, "^K^D"}}, nullptr},  // a swap in one go
      {{{S, engine::kCharLeft, ""}}, nullptr},
      {{{S, engine::kEndEdit, "^Kq"}},
       "^K^Q for EndEdit (50) secondary would never run: vell reads its exit sequence ^K^Q before the key tables"},
      {{{P, 17, "<F10>"}}, "would never run: vell reads its exit sequence <F10>"},
      {{{P, 17, "^K^S^A"}}, "would never run: vell reads its exit sequence ^K^S"},
      {{{P, 17, "^K"}}, "^K for NoOperation (17) primary would never run: vell reads its exit sequence ^K^Q"},
      {{{S, engine::kMarkWord, "^K^B"}}, "^K^B for MarkWord (37) secondary is already the key of ^K^B of "
                                         "MarkBlockBegin (35) secondary"},
      {{{P, engine::kTab, "^M"}}, "is already the key of ^M of NewLine (0) primary"},
      {{{S, engine::kFind, "^Q"}}, "clashes with ^Q^S of LineBegin (11) secondary, which begins with it"},
      {{{P, engine::kFind, "^Q"}}, "clashes with 15 further sequences"},
      {{{P, engine::kFind, "^Q^S^A"}}, "clashes with ^Q^S of LineBegin (11) secondary, which it begins with"},
      {{{P, engine::kFind, "^Hx"}}, "clashes with ^H of DeleteCharLeft (34) primary, which it begins with"},
      {{{S, engine::kFind, "^O"}}, "clashes with ^O^T of ToggleTabMode (53) secondary"},
      {{{P, 17, "<F3>"}, {P, 18, "<F3>"}},
       "<F3> for NoOperation (17) primary is already the key of <F3> of NoOperation (18) primary\n"},
      {{{P, 17, "x"}}, "begins with a printable character, which is typed into the text"},
      {{{P, 17, "<Space>"}}, "begins with a printable character"},
      {{{P, 17, "<0xFF>"}}, "begins with <0xFF>, the mark of an unbound command"},
      {{{P, 17, "<F1><F2>"}}, "is longer than the 3 key bytes"},
      {{{S, engine::kEndEdit, ""}}, "EndEdit (50) would have no key left, and so no way to save and leave"},
  };
  for (const Case& c : cases) {
    const std::string problems = Joined(ProblemsOf(c.changes));
    SCOPED_TRACE(c.changes.begin()->keys);
    if (c.problem == nullptr) {
      EXPECT_EQ(problems, "");
    } else {
      EXPECT_NE(problems.find(c.problem), std::string::npos) << problems;
      // First and last occurrence coincide when the text appears once, so a clash between two
      // changed sequences must not be reported from both sides.
      EXPECT_EQ(problems.find(c.problem), problems.rfind(c.problem)) << "told once:\n" << problems;
    }
  }
}

}  // namespace
}  // namespace vell::install
