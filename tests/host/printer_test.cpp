// The print job's way out: appended to a file, or handed to the spooler
// found on the search path (lp before lpr), whose status decides whether
// the job reached a printer.
#include "host/printer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace vell::platform {
namespace {

namespace fs = std::filesystem;

// Each test works in a fresh temporary directory, and the search paths made by Path name only
// directories inside it, so no installed lp or lpr is run.
class PrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "vell-printer-XXXXXX").string();
    // mkdtemp overwrites the X's in place, so the pattern must be a writable string; dir takes the
    // finished name only after this succeeds.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }

  // A spooler program `name` in directory `sub` that runs `body` (sh).
  void Spooler(const std::string& sub, const std::string& name, const std::string& body) {
    fs::create_directories(dir / sub);
    const fs::path path = dir / sub / name;
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(path, fs::perms::owner_all);
  }
  std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Joins the directories with colons in the given order, so {"d", "a"} gives dir/d:dir/a; none of
  // them has to exist.
  std::string Path(std::initializer_list<const char*> subs) {
    std::string path;
    for (const char* sub : subs) path += (path.empty() ? "" : ":") + (dir / sub).string();
    return path;
  }

  fs::path dir;
};

TEST_F(PrinterTest, TheFirstLpOnThePathIsTakenElseTheFirstLpr) {
  Spooler("a", "lpr", "exit 0");
  Spooler("b", "lp", "exit 0");
  Spooler("c", "lp", "exit 0");
  fs::create_directories(dir / "d" / "lp");  // a directory is no program
  // Directory a comes before b, yet its lpr loses to b's lp: the path is searched for lp as a
  // whole before lpr counts.
  EXPECT_EQ(FindSpooler(Path({"d", "a", "b", "c"})), (dir / "b" / "lp").string());
  EXPECT_EQ(FindSpooler(Path({"d", "a"})), (dir / "a" / "lpr").string());
  EXPECT_EQ(FindSpooler(Path({"d"})), std::nullopt);
  EXPECT_EQ(FindSpooler(""), std::nullopt);
}

TEST_F(PrinterTest, TheSpoolerGetsTheJobOnItsInputAndItsStatusCounts) {
  // The 200000 bytes exceed the usual 64 KiB pipe buffer on Linux, so a pipe to a spooler that
  // never reads could not hold the whole job.
  const std::string job = std::string("line one\r\n\tcontrol \x01\x1A bytes\r\n") + std::string(200000, 'x');
  struct Case {
    const char* name;
    std::string body;
    bool reached;
  };
  const Case cases[] = {
      {"takes it", "cat > \"$(dirname \"$0\")/job\"; echo request id is 7", true},
      {"takes it and fails", "cat > \"$(dirname \"$0\")/job\"; exit 1", false},
      {"leaves without reading", "exit 0", false},
      {"killed", "kill -9 $$", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the job file of the case before, so a match below can only come from this run.
    fs::remove_all(dir / "bin");
    Spooler("bin", "lp", c.body);
    EXPECT_EQ(SpoolPrintJob(job, Path({"bin"})), c.reached);
    if (c.reached) {
      // Reading at once relies on the spooler having finished by the time SpoolPrintJob returns.
      EXPECT_EQ(Read(dir / "bin" / "job"), job);
    }
  }
  EXPECT_FALSE(SpoolPrintJob(job, Path({"nothing"}))) << "no spooler";
}

TEST_F(PrinterTest, AFileGetsEachJobAppended) {
  const fs::path file = dir / "printer";
  EXPECT_TRUE(AppendPrintJob(file.string(), "one\r\n"));
  EXPECT_TRUE(AppendPrintJob(file.string(), "two\r\n"));
  EXPECT_EQ(Read(file), "one\r\ntwo\r\n");
  // A missing parent directory is not created; the append fails instead.
  EXPECT_FALSE(AppendPrintJob((dir / "missing" / "printer").string(), "x"));
  EXPECT_FALSE(AppendPrintJob(dir.string(), "x")) << "a directory";
}

}  // namespace
}  // namespace vell::platform
