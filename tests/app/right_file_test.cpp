// The right file, or a clear refusal: the file named exactly before one that
// matches case-blind, names that DOS naming would cut, a deleted working
// directory, and a file read to its end rather than to the size read first.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/program.h"
#include "support/harness.h"

namespace vell::app {
namespace {

namespace fs = std::filesystem;
using test::Harness;
using test::Padded;

TEST(RightFileTest, TheFileNamedExactlyComesBeforeACaseBlindMatch) {
  const std::pair<const char*, const char*> cases[] = {
      {"a.txt", "work/a.txt"}, {"A.TXT", "work/A.TXT"}, {"a", "work/a.txt"}, {"A.txt", "work/A.TXT"}};
  for (const auto& [argument, edited] : cases) {
    SCOPED_TRACE(argument);
    Harness h;
    h.WriteFile("work/a.txt", "lower");
    h.WriteFile("work/A.TXT", "upper");
    const std::string before = edited == std::string("work/a.txt") ? "lower" : "upper";
    EXPECT_EQ(h.RunApp({argument}, "x^K^D"), 0);
    EXPECT_EQ(h.ReadFile(edited), "x" + before + "\x1A");
    const char* other = edited == std::string("work/a.txt") ? "work/A.TXT" : "work/a.txt";
    EXPECT_EQ(h.ReadFile(other), std::string(before == "lower" ? "upper" : "lower"));
  }
}

// A name without an extension names the file of exactly that name where
// there is one (a Makefile, a README, git's COMMIT_EDITMSG), case-blind
// too; the default extension comes only where there is none, so a new file
// gets it, and a directory of that name is no file.
TEST(RightFileTest, ANameWithoutAnExtensionIsTheFileOfThatNameWhereThereIsOne) {
  const struct {
    const char* name;
    const char* argument;
    std::vector<std::string> files;  // made first, empty
    const char* edited;
  } cases[] = {
      {"a Makefile", "Makefile", {"work/Makefile"}, "work/Makefile"},
      {"case-blind", "makefile", {"work/Makefile"}, "work/Makefile"},
      {"beside its .txt", "README", {"work/README", "work/readme.txt"}, "work/README"},
      {"in a directory", ".git/COMMIT_EDITMSG", {"work/.git/COMMIT_EDITMSG"}, "work/.git/COMMIT_EDITMSG"},
      {"none: a new file", "letter", {}, "work/letter.txt"},
      {"a directory", "notes", {"work/notes/x"}, "work/notes.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    for (const std::string& file : c.files) {
      fs::create_directories(h.HostPath(file).parent_path());
      h.WriteFile(file, "");
    }
    EXPECT_EQ(h.RunApp({c.argument}, "x^K^D"), 0);
    EXPECT_EQ(h.ReadFile(c.edited), "x\x1A");
  }
}

// A name cut at a blank or at a character that ends a DOS name would be
// another file's name (here A.TXT's): it is refused, and nothing is touched.
TEST(RightFileTest, ANameThatDosNamingWouldCutIsRefused) {
  for (const char* name : {"a b.txt", "a+b", "a,b", "a;b", "a=b", "a[b]", "a|b", "a<b", "a>b", "a\"b", "a\tb"}) {
    SCOPED_TRACE(name);
    Harness h;
    h.WriteFile("work/A.TXT", "untouched");
    EXPECT_EQ(h.RunApp({name}, "x^K^D"), 1);
    EXPECT_EQ(h.AppRow(24), Padded(std::string("Illegal file name ") + name));
    EXPECT_EQ(h.ReadFile("work/A.TXT"), "untouched");
    EXPECT_EQ(std::distance(fs::directory_iterator(h.HostPath("work")), fs::directory_iterator()), 1);
  }
  // A name typed at the prompt too; '/' there separates directories.
  Harness h;
  h.WriteFile("work/sub/b.txt", "b");
  EXPECT_EQ(h.RunApp({}, "sub/b<Enter>x^K^D"), 0);
  EXPECT_EQ(h.ReadFile("work/sub/b.txt"), "xb\x1A");
  EXPECT_EQ(h.RunApp({}, "a b<Enter>"), 1);
  EXPECT_EQ(h.AppRow(24), Padded("Illegal file name a b"));
}

// Started in a directory that has since been deleted: a relative name names
// nothing (not the same name at the root); a full one still works.
TEST(RightFileTest, ADeletedWorkingDirectoryMakesRelativeNamesAnError) {
  Harness h;
  h.WriteFile("a.txt", "at the root");
  h.WriteFile("work/a.txt", "in work");
  for (const char* name : {"a.txt", "c:a.txt", "..\\a.txt"}) {
    SCOPED_TRACE(name);
    platform::ScriptedHost host("x^K^D");
    platform::DosConfig config = h.DriveConfig();
    config.workingDirectory.clear();
    platform::Machine machine(host, {name}, config);
    EXPECT_EQ(RunProgram(machine), 1);
    EXPECT_EQ(machine.video.RowText(24),
              Padded(std::string("Current directory not found; give the full path of ") + name));
  }
  platform::ScriptedHost host("x^K^D");
  platform::DosConfig config = h.DriveConfig();
  config.workingDirectory.clear();
  platform::Machine machine(host, {"\\work\\a.txt"}, config);
  EXPECT_EQ(RunProgram(machine), 0);
  EXPECT_EQ(h.ReadFile("a.txt"), "at the root");
  EXPECT_EQ(h.ReadFile("work/a.txt"), "xin work\x1A");
}

TEST(RightFileTest, TheEnvironmentTellsADeletedWorkingDirectory) {
  EXPECT_EXIT(
      {
        const fs::path gone = fs::temp_directory_path() / ("vell-gone-" + std::to_string(::getpid()));
        fs::create_directory(gone);
        if (::chdir(gone.c_str()) != 0 || ::rmdir(gone.c_str()) != 0) std::_Exit(2);
        std::_Exit(platform::DosConfig::FromEnvironment().workingDirectory.empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// The size read first is not trusted: a device that reports no size but
// has bytes without end is too large, not an empty text to save over.
TEST(RightFileTest, AFileIsReadToItsEnd) {
  Harness h;
  fs::create_symlink("/dev/zero", h.HostPath("work/zero.txt"));
  EXPECT_EQ(h.RunApp({"zero.txt"}, ""), 1);
  EXPECT_EQ(h.AppRow(24), Padded("Insufficient text buffer size"));
}

}  // namespace
}  // namespace vell::app
