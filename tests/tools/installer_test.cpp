// vell-install as a user runs it, on copies of the built vell: the listing,
// changes and their round trip back to the defaults, the dry run, the
// refusals and errors with their exit codes, the file written as saving
// does; and the engine obeying the tables the installer writes.
#include "tools/installer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/install_area.h"
#include "support/files.h"
#include "support/harness.h"
#include "tools/install_tables.h"

namespace vell::install {
namespace {

namespace fs = std::filesystem;

using test::ReadBytes;

// Replaces whatever the file held, since an ofstream opened this way truncates. The temporary
// stream closes at the end of the statement, so the bytes can be read back at once.
void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

// What one run of the installer gave: the return value of RunInstaller and the text it wrote to
// each of its two streams.
struct Result {
  int code;
  std::string out, err;
};

// A directory with a copy of the built vell in bin/.
class InstallerTest : public ::testing::Test {
 protected:
  // Makes a new copy for each test, so a test may patch or spoil it freely; `original` keeps the
  // built bytes, by which the tests tell whether anything was written.
  InstallerTest() {
    fs::create_directories(h.HostPath("bin"));
    fs::copy_file(VELL_BINARY, program);
    original = ReadBytes(program);
  }

  // Calls the installer inside the test process, with string streams to catch its output. The
  // search path is an argument, so the test chooses where vell is looked for.
  Result Run(std::vector<std::string> arguments, std::string searchPath = "") {
    std::ostringstream out, err;
    const int code = RunInstaller(arguments, searchPath, out, err);
    return {code, out.str(), err.str()};
  }
  // Puts the path of the copy before the other arguments, so no search path is needed and even an
  // empty argument list names a program.
  Result RunOnCopy(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), program.string());
    return Run(arguments);
  }
  // directory_iterator gives no set order, so the result can be compared as it stands only where a
  // single name is expected, as the tests here do. A leftover new file would show as a second
  // name.
  std::vector<std::string> FilesInBin() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(h.HostPath("bin"))) names.push_back(entry.path().filename());
    return names;
  }

  test::Harness h;
  // Initialised from h, so it must stay declared after it: members are initialised in the order of
  // their declaration.
  const fs::path program = h.HostPath("bin/vell");
  std::vector<uint8_t> original;
};

TEST_F(InstallerTest, ListsTheVellOnThePathWithEveryCommandItsKeysAndTheDelimiters) {
  fs::create_directories(h.HostPath("empty"));
  // Three entries: a directory without a vell, an empty entry between the two colons, and bin. The
  // first two must not end the search.
  const Result r = Run({"--list"}, h.HostPath("empty").string() + "::" + h.HostPath("bin").string());
  ASSERT_EQ(r.code, kExitDone) << r.err;
  EXPECT_EQ(r.err, "");
  std::istringstream lines(r.out);
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line, program.string());
  std::getline(lines, line);
  EXPECT_EQ(line, "No.  Command           Primary        Secondary");
  std::vector<std::string> rows;
  while (std::getline(lines, line)) rows.push_back(line);
  // The commands 0 to 62 and the delimiter line. This is an ASSERT because the checks below index
  // rows up to 63.
  ASSERT_EQ(rows.size(), 64u) << r.out;
  EXPECT_EQ(rows[0], "  0  NewLine           ^M             ^M");
  EXPECT_EQ(rows[3], "  3  WordLeft          <Ctrl-Left>    ^A");
  EXPECT_EQ(rows[7], "  7  ScrollUp          none           ^W");
  EXPECT_EQ(rows[20], " 20  NextError         <Alt-X>        none");
  EXPECT_EQ(rows[34], " 34  DeleteCharLeft    ^H             ^?");
  EXPECT_EQ(rows[50], " 50  EndEdit           none           ^K^D");
  EXPECT_EQ(rows[62], " 62  LiteralChar       none           ^P");
  EXPECT_EQ(rows[63], "Word delimiters: <>,[].*+-/$:=(){}^#\\'; and tab, space, NUL");
  EXPECT_EQ(ReadBytes(program), original) << "listing writes nothing";

  const Result missing = Run({"--list"}, h.HostPath("empty").string());
  EXPECT_EQ(missing.code, kExitFailed);
  EXPECT_NE(missing.err.find("no vell on PATH"), std::string::npos) << missing.err;
}

TEST_F(InstallerTest, ChangesAreWrittenOnceWithTheModeKeptAndResetGivesBackTheBuiltProgram) {
  fs::permissions(program, fs::perms(0754));
  // One run mixes the accepted spellings: a command by name, by number and in lower case, a table
  // name in capitals, and ^Kx, whose letter after the prefix key becomes ^X.
  const Result r = RunOnCopy({"--bind", "EndEdit", "secondary", "^Kx", "--bind", "12", "PRIMARY", "<F2>",
                              "--unbind", "charright", "secondary", "--delimiters", "_"});
  ASSERT_EQ(r.code, kExitDone) << r.err;
  // The report goes by table and then by command number, not by the order of the arguments: 12 of
  // the primary table, then 2 and 50 of the secondary one, then the delimiters.
  EXPECT_EQ(r.out,
            "LineEnd (12) primary: <End> -> <F2>\n"
            "CharRight (2) secondary: ^D -> none\n"
            "EndEdit (50) secondary: ^K^D -> ^K^X\n"
            "Word delimiters: <>,[].*+-/$:=(){}^#\\'; and tab, space, NUL -> _ and tab, space, NUL\n"
            "patched " + program.string() + "\n");
  EXPECT_EQ(fs::status(program).permissions(), fs::perms(0754));
  EXPECT_EQ(FilesInBin(), std::vector<std::string>{"vell"}) << "no new file is left beside it";

  // Only the installation area differs, and it reads back as written.
  const std::vector<uint8_t> patched = ReadBytes(program);
  // Must hold before the comparisons below: std::equal reads as many bytes of `original` as it is
  // given of `patched`, and the offset found in `original` is used for both.
  ASSERT_EQ(patched.size(), original.size());
  const size_t at = FindArea(original);
  const auto areaBegin = static_cast<std::ptrdiff_t>(at);
  const auto areaEnd = static_cast<std::ptrdiff_t>(at + sizeof(engine::InstallationArea));
  EXPECT_TRUE(std::equal(patched.begin(), patched.begin() + areaBegin, original.begin()));
  EXPECT_TRUE(std::equal(patched.begin() + areaEnd, patched.end(), original.begin() + areaEnd));
  const Result list = RunOnCopy({"--list"});
  EXPECT_NE(list.out.find(" 12  LineEnd           <F2>           ^Q^D\n"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("  2  CharRight         <Right>        none\n"), std::string::npos);
  EXPECT_NE(list.out.find(" 50  EndEdit           none           ^K^X\n"), std::string::npos);
  EXPECT_NE(list.out.find("Word delimiters: _ and tab, space, NUL\n"), std::string::npos);

  // ^Kx was stored as ^K^X, so this spelling makes no difference to the file, and a run with
  // nothing to change still counts as done.
  const Result again = RunOnCopy({"--bind", "EndEdit", "secondary", "^K^X"});
  EXPECT_EQ(again.code, kExitDone);
  EXPECT_EQ(again.out, "no change: " + program.string() + " holds these settings already\n");

  const Result reset = RunOnCopy({"--reset"});
  ASSERT_EQ(reset.code, kExitDone) << reset.err;
  // Asks more than equal settings: the unused tail of each rewritten table must match too, which
  // is why WriteTable clears the table first.
  EXPECT_EQ(ReadBytes(program), original) << "the defaults are the built program's bytes";
  EXPECT_EQ(fs::status(program).permissions(), fs::perms(0754));
}

TEST_F(InstallerTest, ADryRunShowsTheChangeAndWritesNothing) {
  // The checks on the start and the end of the output pin its order: the change, then the listing,
  // then the dry-run line.
  const Result r = RunOnCopy({"-n", "--bind", "Find", "primary", "<Alt-F>", "--list"});
  ASSERT_EQ(r.code, kExitDone) << r.err;
  EXPECT_TRUE(r.out.starts_with("Find (59) primary: none -> <Alt-F>\n")) << r.out;
  EXPECT_NE(r.out.find(" 59  Find              <Alt-F>        ^Q^F\n"), std::string::npos)
      << "the listing shows the settings as they would be";
  EXPECT_TRUE(r.out.ends_with("dry run: " + program.string() + " is not changed\n")) << r.out;
  EXPECT_EQ(ReadBytes(program), original);
}

TEST_F(InstallerTest, DelimitersBeyondAsciiAreThePcCharactersThatShowThem) {
  const Result r = RunOnCopy({"--delimiters", "\u00ab\u00bb-"});  // « » -
  ASSERT_EQ(r.code, kExitDone) << r.err;
  EXPECT_NE(r.out.find(" -> \u00ab\u00bb- and tab, space, NUL\n"), std::string::npos) << r.out;
  const std::vector<uint8_t> patched = ReadBytes(program);
  const uint8_t* delimiters = patched.data() + FindArea(patched) + offsetof(engine::InstallationArea, delimiters);
  // The two quotation marks are one PC byte each, the hyphen follows, and index 3 already holds
  // the first tab that DelimiterField pads with.
  EXPECT_EQ(std::vector<uint8_t>(delimiters, delimiters + 4), (std::vector<uint8_t>{0xAE, 0xAF, '-', '\t'}));

  for (const char* chars : {"\u20ac", "\xff", "a\xc3"}) {  // a euro sign, bytes that are no UTF-8
    const Result wrong = RunOnCopy({"--delimiters", chars});
    EXPECT_EQ(wrong.code, kExitFailed) << wrong.err;
    EXPECT_NE(wrong.err.find("the PC character set has not"), std::string::npos) << wrong.err;
  }
}

TEST_F(InstallerTest, RefusalsEndWithCode2AndLeaveTheProgramAsItWas) {
  // In turn: a clash with ^K^Q, which abandons; ^Q, which begins ^Q^F and others; EndEdit left
  // without a key; two extended keys, 4 bytes where 3 fit; "A", the end mark of the list; and a
  // good change beside a refused one, which must hold back both.
  const std::vector<std::vector<std::string>> unsafe = {
      {"--bind", "EndEdit", "secondary", "^K^Q"},
      {"--bind", "Find", "primary", "^Q"},
      {"--unbind", "EndEdit", "secondary"},
      {"--bind", "17", "primary", "<F1><F2>"},
      {"--delimiters", "+-A"},
      {"--bind", "EndEdit", "secondary", "^K^X", "--bind", "17", "primary", "<F10>"},
  };
  for (const auto& arguments : unsafe) {
    SCOPED_TRACE(arguments.back());
    const Result r = RunOnCopy(arguments);
    EXPECT_EQ(r.code, kExitRefused) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(r.err.ends_with("refused; " + program.string() + " is left as it was\n") ||
                r.err.ends_with("refused; nothing is written\n"))
        << r.err;
    EXPECT_EQ(ReadBytes(program), original);
  }

  const size_t at = FindArea(original);
  struct Spoiled {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* message;
  };
  std::vector<uint8_t> twice = original;
  // The second copy brings its own signature, so FindArea gets two hits.
  twice.insert(twice.end(), original.begin() + static_cast<std::ptrdiff_t>(at),
               original.begin() + static_cast<std::ptrdiff_t>(at + sizeof(engine::InstallationArea)));
  std::vector<uint8_t> badTable = original;
  // The first length byte of the table becomes 9, more than the 3 bytes a sequence may hold, so
  // ReadTable stops at sequence 0.
  badTable[at + offsetof(engine::InstallationArea, secondaryKeys)] = 9;
  const Spoiled files[] = {
      {"not vell", std::vector<uint8_t>(5000, 'x'), "no installation area"},
      {"two areas", twice, "occurs 2 times"},
      {"a table that does not parse", badTable, "sequence 0 of the secondary key table"},
  };
  for (const Spoiled& f : files) {
    SCOPED_TRACE(f.what);
    WriteBytes(program, f.bytes);
    const Result r = RunOnCopy({"--bind", "EndEdit", "secondary", "^K^X"});
    EXPECT_EQ(r.code, kExitRefused);
    EXPECT_NE(r.err.find(f.message), std::string::npos) << r.err;
    // Compared with the spoiled bytes, not with `original`: a refused file is not repaired either.
    EXPECT_EQ(ReadBytes(program), f.bytes);
  }
}

TEST_F(InstallerTest, AWrongCommandLineEndsWithCode1) {
  const std::vector<std::vector<std::string>> wrong = {
      {},
      {"--frobnicate"},
      {"--bind", "Find", "primary"},
      {"--bind", "Nothing", "primary", "<F1>"},
      {"--bind", "NoOperation", "primary", "<F1>"},
      {"--bind", "Find", "tertiary", "<F1>"},
      {"--bind", "Find", "primary", "<Foo>"},
      {"--bind", "Find", "primary", ""},
      {"--list", "another-program"},
  };
  for (const auto& arguments : wrong) {
    const Result r = RunOnCopy(arguments);
    // The first case has no arguments, and back() on an empty vector is undefined, hence the test
    // for empty().
    EXPECT_EQ(r.code, kExitFailed) << (arguments.empty() ? "" : arguments.back()) << ": " << r.err;
    EXPECT_NE(r.err.find("Try 'vell-install --help'."), std::string::npos) << r.err;
  }
  EXPECT_EQ(ReadBytes(program), original);
  // Goes through Run, since RunOnCopy would put the existing copy first and make the missing file
  // a second program.
  const Result gone = Run({h.HostPath("bin/missing").string(), "--list"});
  EXPECT_EQ(gone.code, kExitFailed);
  EXPECT_NE(gone.err.find("cannot read"), std::string::npos) << gone.err;
  EXPECT_EQ(Run({"--help"}).code, kExitDone);
}

TEST_F(InstallerTest, AWriteThatFailsLeavesTheOldProgramWholeAndNoNewFile) {
  Result r;
  {
    // The limit lasts only to the end of this block, so the checks after it run without it; `r` is
    // declared outside to outlive it.
    test::SmallFileLimit limit;
    r = RunOnCopy({"--bind", "EndEdit", "secondary", "^K^X"});
  }
  EXPECT_EQ(r.code, kExitFailed);
  EXPECT_NE(r.err.find("cannot write the new file beside"), std::string::npos) << r.err;
  EXPECT_EQ(ReadBytes(program), original);
  EXPECT_EQ(FilesInBin(), std::vector<std::string>{"vell"});
}

// A program that another run (or anything) changed between the read and the
// rename is refused: the change would be lost. Nothing is written.
TEST_F(InstallerTest, AProgramChangedBeforeTheRenameIsRefusedAndLeftAsItWas) {
  std::vector<uint8_t> image = original;
  // One flipped bit makes the image differ from the file, so the comparisons below can tell
  // whether it was written.
  image[0] ^= 1;
  EXPECT_THROW(ReplaceFile(program, image, [] { return false; }), Refusal);
  EXPECT_EQ(ReadBytes(program), original);
  EXPECT_EQ(FilesInBin(), std::vector<std::string>{"vell"});
  // The same call with a callback that answers true goes through, which shows that the answer
  // alone caused the refusal above.
  ReplaceFile(program, image, [] { return true; });
  EXPECT_EQ(ReadBytes(program), image);
}

TEST_F(InstallerTest, APatchThroughASymbolicLinkChangesTheFileItNames) {
  fs::create_symlink(program, h.HostPath("vell-link"));
  const Result r = Run({h.HostPath("vell-link").string(), "--bind", "EndEdit", "secondary", "^K^X"});
  ASSERT_EQ(r.code, kExitDone) << r.err;
  // A rename onto the link's own path would put a regular file in its place and leave the program
  // it names unpatched.
  EXPECT_TRUE(fs::is_symlink(h.HostPath("vell-link")));
  const std::vector<uint8_t> patched = ReadBytes(program);
  EXPECT_NE(patched, original);
  const Settings settings = ReadSettings(*reinterpret_cast<const engine::InstallationArea*>(
      patched.data() + FindArea(patched)));
  EXPECT_EQ(FormatKeys(settings.Keys(Table::Secondary, engine::kEndEdit)), "^K^X");
}

// The block in force of the harness's instance.
engine::InstallationArea& BlockInForce(test::Harness& h) {
  // Follows the control block to the options and from there to the area, both in the machine's
  // memory. The result refers into that memory, so assigning to it changes what the engine reads.
  const auto* options = reinterpret_cast<const engine::EditorOptions*>(
      h.machine->memory.At(h.cb.optionsBlock, sizeof(engine::EditorOptions)));
  return *reinterpret_cast<engine::InstallationArea*>(
      h.machine->memory.At(options->installationArea, sizeof(engine::InstallationArea)));
}

TEST(InstalledTablesTest, TheEngineObeysTheTablesAndDelimitersTheInstallerWrites) {
  test::Harness h;
  Settings settings = ReadSettings(BlockInForce(h));
  settings.Keys(Table::Secondary, engine::kEndEdit) = Normalised(ParseKeys("^Kx"));
  settings.Keys(Table::Primary, engine::kLineEnd) = ParseKeys("<F2>");
  // The delimiters go straight into settings.area, because WriteSettings starts from that area and
  // replaces only key tables that differ.
  const std::array<uint8_t, 32> delimiters = DelimiterField("_");
  std::copy(delimiters.begin(), delimiters.end(), settings.area.delimiters);
  BlockInForce(h) = WriteSettings(settings);

  h.SetText("foo_bar.baz qux\r\n");
  // The typed # and @ mark where each word motion stopped: after foo_ and before qux.
  EXPECT_EQ(h.Run("<Ctrl-Right>#<Ctrl-Right>@^KX"), -1) << "^K X is the new ^K^X";
  EXPECT_EQ(h.Text(), "foo_#bar.baz @qux\r\n") << "word motion stops at _ and no more at .";
  EXPECT_EQ(h.Run("<F2>!^K^D^Kq"), 0) << "^K^D does nothing now; ^K q still abandons";
  EXPECT_EQ(h.Text(), "foo_#bar.baz @qux!\r\n");
  // With <End> unbound, the ? lands at the start of the line, where <Home> left the cursor; the
  // full stop typed after ^Q^D lands at its end.
  EXPECT_EQ(h.Run("<Home><End>?^Q^D.^K^X"), -1);
  EXPECT_EQ(h.Text(), "?foo_#bar.baz @qux!.\r\n") << "<End> does nothing now; ^Q^D still ends the line";
}

}  // namespace
}  // namespace vell::install
