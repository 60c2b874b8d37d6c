/*
 * Checks the DOS file services against real files in a temporary directory that serves as drive
 * C:. Tests put files there through the host's file system, act on them through Dos with DOS names
 * and handles, and then look at the host side again for content, spelling, inode and permissions.
 * The later tests follow a replacement from CreateReplacement through Write to Close or Discard,
 * where the old content has to survive until the new is complete. Disk faults, refused renames and
 * signals are brought about through the faults member of Dos, which stays in force until it is
 * reset.
 */
#include "platform/dos.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/terminal_host.h"

namespace vell::platform {
namespace {

namespace fs = std::filesystem;

// A host without keys whose clock stands still, so that a time read through Dos can be compared
// with a constant. Printer bytes are collected in the order they arrive.
class FakeHost : public Host {
 public:
  std::optional<uint16_t> PollKey(const ScreenView&) override { return std::nullopt; }
  void TakeKey() override {}
  uint8_t ShiftState() override { return 0; }
  TimeOfDay Now() override { return {13, 14, 15, 16}; }
  void PrintByte(uint8_t byte) override { printed.push_back(byte); }
  void Delay(unsigned) override {}
  void Beep() override {}

  std::vector<uint8_t> printed;
};

void WriteHostFile(const fs::path& path, const std::string& content) {
  fs::create_directories(path.parent_path());
  // The stream is a temporary, closed at the end of this statement, so the content is in the file
  // before the function returns. An existing file is truncated and rewritten, which keeps its
  // inode and its other hard links.
  std::ofstream(path, std::ios::binary) << content;
}

// A file that cannot be opened reads as an empty string, so comparing with non-empty content also
// proves that the file exists.
std::string ReadHostFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

mode_t Mode(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  // Keeps the permission bits with set-user-ID, set-group-ID and sticky, and drops the file type,
  // so that the result compares directly with values such as 0640.
  return st.st_mode & 07777;
}

// Tells the two ways of saving apart: an unchanged inode means that the file was written in place,
// another one that a new file took over the name. stat follows symbolic links, so a link gives the
// inode of its target.
ino_t Inode(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_ino;
}

// Drive C: is a fresh temporary directory; the working directory is C:\work.
class DosTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "vell-dos-XXXXXX").string();
    // mkdtemp writes the name it chose over the X's in the string, so pattern holds the real
    // directory from here on.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    fs::create_directories(root_ / "work");
    dos_ = MakeDos(root_ / "work");
  }

  void TearDown() override {
    // The services go first: destroying them throws away replacements still open, and just then
    // may no temporary file be left. The search below thus checks the clean-up for every test of
    // this fixture.
    dos_.reset();
    std::vector<std::string> leftovers;
    for (const auto& entry : fs::recursive_directory_iterator(root_)) {
      if (entry.path().filename().string().find(".vell-") != std::string::npos) {
        leftovers.push_back(entry.path().string());
      }
    }
    EXPECT_TRUE(leftovers.empty()) << "temporary file left: " << leftovers.front();
    // A test may have taken write permission from a directory, which would keep remove_all from
    // deleting what is in it.
    fs::permissions(root_, fs::perms::all, fs::perm_options::add);
    for (const auto& entry : fs::recursive_directory_iterator(root_)) {
      // is_directory follows symbolic links, so links are left out: changing permissions through
      // one would reach its target.
      if (entry.is_directory() && !entry.is_symlink()) {
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
      }
    }
    fs::remove_all(root_);
  }

  std::unique_ptr<Dos> MakeDos(const fs::path& workingDirectory, std::map<char, std::string> more = {}) {
    DosConfig config;
    config.driveRoots = std::move(more);
    // Set after the extra drives are taken over, so C: is the test's own directory whatever the
    // caller passes in.
    config.driveRoots['C'] = root_.string();
    config.workingDirectory = workingDirectory.string();
    return std::make_unique<Dos>(host_, std::move(config));
  }

  // Writes `content` through a handle and closes it.
  uint16_t WriteAll(DosHandle h, const std::string& content) {
    // Lets a test pass the result of a create call straight in: a failed create is reported here
    // with its DOS error. What comes back is the result of Close, since that is where a
    // replacement is put in place and can still fail.
    EXPECT_TRUE(h.ok()) << "error " << h.error;
    uint16_t written = 0;
    EXPECT_EQ(dos_->Write(h.handle, reinterpret_cast<const uint8_t*>(content.data()),
                          static_cast<uint16_t>(content.size()), written),
              0);
    // The count is 16 bits wide. Content over 65535 bytes would be cut by the cast above and show
    // up here as a mismatch.
    EXPECT_EQ(written, content.size());
    return dos_->Close(h.handle);
  }

  std::string ReadAll(std::string_view dosPath) {
    DosHandle h = dos_->Open(dosPath, dos_access::kRead);
    EXPECT_TRUE(h.ok()) << dosPath << ": error " << h.error;
    if (!h.ok()) return {};
    uint8_t buffer[4096];
    uint16_t got = 0;
    // A single read of at most 4096 bytes: a longer file would come back cut, so the contents
    // compared this way have to be short.
    EXPECT_EQ(dos_->Read(h.handle, buffer, sizeof buffer, got), 0);
    EXPECT_EQ(dos_->Close(h.handle), 0);
    return std::string(reinterpret_cast<char*>(buffer), got);
  }

  FakeHost host_;
  fs::path root_;
  std::unique_ptr<Dos> dos_;
};

TEST_F(DosTest, NamesResolveCaseBlindAndRelativeToTheWorkingDirectory) {
  WriteHostFile(root_ / "work" / "Notes.txt", "notes");
  WriteHostFile(root_ / "Top.Txt", "top");
  WriteHostFile(root_ / "Sub" / "Deep" / "File.Dat", "deep");
  struct Case {
    const char* dosPath;
    fs::path host;
  } cases[] = {
      {"C:\\WORK\\NOTES.TXT", root_ / "work" / "Notes.txt"},
      {"c:\\work\\notes.txt", root_ / "work" / "Notes.txt"},
      {"NOTES.TXT", root_ / "work" / "Notes.txt"},
      {"C:notes.txt", root_ / "work" / "Notes.txt"},
      {".\\NOTES.TXT", root_ / "work" / "Notes.txt"},
      {"..\\TOP.TXT", root_ / "Top.Txt"},
      {"\\..\\..\\TOP.TXT", root_ / "Top.Txt"},
      {"C:/SUB/DEEP/FILE.DAT", root_ / "Sub" / "Deep" / "File.Dat"},
      {"C:\\SUB\\.\\DEEP\\..\\DEEP\\\\FILE.DAT", root_ / "Sub" / "Deep" / "File.Dat"},
      {"..\\sub\\DEEP\\file.dat", root_ / "Sub" / "Deep" / "File.Dat"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dosPath);
    // The result has the spelling found on the host, not the one asked for. The table also shows
    // that a drive letter without a backslash is relative to the current directory, that going up
    // stops at the drive's root, and that slashes and doubled separators are accepted.
    EXPECT_EQ(dos_->HostPath(c.dosPath), c.host.string());
    EXPECT_EQ(ReadAll(c.dosPath), ReadHostFile(c.host));
  }
}

TEST_F(DosTest, DotDotAfterASymbolicLinkGoesUpFromItsTarget) {
  WriteHostFile(root_ / "real" / "f.txt", "real f");
  fs::create_directories(root_ / "real" / "sub");
  fs::create_directory_symlink("../real/sub", root_ / "work" / "link");
  // The link leads to real\sub, so one level up is real, where f.txt lies. Cancelling LINK against
  // the two dots in the text would search work, which has no such file.
  EXPECT_EQ(ReadAll("LINK\\..\\F.TXT"), "real f");
  // The last LINK is looked up in real, not in work where the link is, so there is no such file.
  EXPECT_EQ(dos_->Open("LINK\\..\\LINK", dos_access::kRead).error, dos_error::kFileNotFound);
}

TEST_F(DosTest, ExactNameWinsThenTheFirstCaseBlindMatch) {
  WriteHostFile(root_ / "aB.txt", "lower a");
  WriteHostFile(root_ / "Ab.txt", "upper A");
  EXPECT_EQ(dos_->HostPath("\\aB.txt"), (root_ / "aB.txt").string());
  // Neither file has this exact spelling. Ab.txt wins although aB.txt was created before it, so
  // the choice does not go by age; in byte order 'A' (0x41) comes before 'a' (0x61).
  EXPECT_EQ(dos_->HostPath("\\AB.TXT"), (root_ / "Ab.txt").string());
  EXPECT_EQ(ReadAll("\\ab.TXT"), "upper A");
}

// A name that ends in a dot has no extension: it names the file without the
// dot, unless the host spells a file with it.
TEST_F(DosTest, ATrailingDotNamesTheFileWithoutExtension) {
  WriteHostFile(root_ / "work" / "ReadMe", "plain");
  WriteHostFile(root_ / "work" / "dotted.", "dotted");
  EXPECT_EQ(ReadAll("README."), "plain");
  // The dot is dropped from a directory in the middle of a path too, not just from the last name.
  EXPECT_EQ(ReadAll("C:\\WORK.\\README"), "plain");
  EXPECT_EQ(ReadAll("DOTTED."), "dotted");
  // No file matches, so a new one is made, and its name loses the dot as well as the capitals.
  EXPECT_EQ(WriteAll(dos_->Create("FRESH."), "new"), 0);
  EXPECT_EQ(ReadHostFile(root_ / "work" / "fresh"), "new");
  EXPECT_FALSE(fs::exists(root_ / "work" / "fresh."));
}

TEST_F(DosTest, CreateGivesANewFileALowerCaseNameAndTruncatesAnOldOne) {
  WriteHostFile(root_ / "work" / "Old.TXT", "old content");
  EXPECT_EQ(WriteAll(dos_->Create("C:\\WORK\\NewFile.TXT"), "fresh"), 0);
  EXPECT_EQ(ReadHostFile(root_ / "work" / "newfile.txt"), "fresh");
  EXPECT_EQ(dos_->HostPath("NEWFILE.TXT"), (root_ / "work" / "newfile.txt").string());

  // An existing file is found case-blind and emptied under the name it has. Making old.txt instead
  // would leave two files that DOS names cannot tell apart.
  EXPECT_EQ(WriteAll(dos_->Create("OLD.TXT"), "new"), 0);
  EXPECT_EQ(ReadHostFile(root_ / "work" / "Old.TXT"), "new");
  EXPECT_FALSE(fs::exists(root_ / "work" / "old.txt"));

  EXPECT_EQ(WriteAll(dos_->CreateNew("\\Brand.New"), "x"), 0);
  EXPECT_EQ(ReadHostFile(root_ / "brand.new"), "x");
}

TEST_F(DosTest, FailuresReportDosErrorCodes) {
  WriteHostFile(root_ / "work" / "Locked.txt", "locked");
  fs::permissions(root_ / "work" / "Locked.txt", fs::perms::owner_read | fs::perms::group_read);
  WriteHostFile(root_ / "work" / "Plain.txt", "plain");
  // Error 2 means that just the last name is missing, 3 that the way to it is: a directory that
  // does not exist, a file used as one, or a drive without a root. Going up does not cancel a bad
  // part: \NODIR\..\WORK\PLAIN.TXT would name an existing file if it did, but gives 3. Error 5 is
  // a refusal, by a read-only file or a directory; 80 says that the name is taken. The lambdas
  // capture nothing, so they convert to plain function pointers.
  struct Case {
    const char* what;
    DosHandle (*call)(Dos&);
    uint16_t error;
  } cases[] = {
      {"open a missing file", [](Dos& d) { return d.Open("MISSING.TXT", dos_access::kRead); }, 2},
      {"open in a missing directory", [](Dos& d) { return d.Open("\\NODIR\\A.TXT", dos_access::kRead); }, 3},
      {"open in a missing nested directory", [](Dos& d) { return d.Open("\\NODIR\\X\\A.TXT", 0); }, 3},
      {"go up out of a missing directory", [](Dos& d) { return d.Open("\\NODIR\\..\\WORK\\PLAIN.TXT", 0); }, 3},
      {"open below a file", [](Dos& d) { return d.Open("PLAIN.TXT\\A", dos_access::kRead); }, 3},
      {"go up out of a file", [](Dos& d) { return d.Open("PLAIN.TXT\\..\\PLAIN.TXT", 0); }, 3},
      {"open a directory", [](Dos& d) { return d.Open("C:\\WORK", dos_access::kRead); }, 5},
      {"open read-only for read/write", [](Dos& d) { return d.Open("LOCKED.TXT", dos_access::kReadWrite); }, 5},
      {"open read-only for write", [](Dos& d) { return d.Open("LOCKED.TXT", dos_access::kWrite); }, 5},
      {"open with a bad access code", [](Dos& d) { return d.Open("PLAIN.TXT", 3); }, 12},
      {"open on an unmapped drive", [](Dos& d) { return d.Open("Q:\\A.TXT", dos_access::kRead); }, 3},
      {"create in a missing directory", [](Dos& d) { return d.Create("\\NODIR\\A.TXT"); }, 3},
      {"create over a read-only file", [](Dos& d) { return d.Create("LOCKED.TXT"); }, 5},
      {"create a directory's name", [](Dos& d) { return d.Create("\\WORK"); }, 5},
      {"create on an unmapped drive", [](Dos& d) { return d.Create("Q:\\A.TXT"); }, 3},
      {"create new over an existing file", [](Dos& d) { return d.CreateNew("plain.TXT"); }, 80},
      {"replace a read-only file", [](Dos& d) { return d.CreateReplacement("LOCKED.TXT"); }, 5},
      {"replace in a missing directory", [](Dos& d) { return d.CreateReplacement("\\NODIR\\A"); }, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DosHandle h = c.call(*dos_);
    EXPECT_EQ(h.error, c.error);
    if (h.ok()) dos_->Close(h.handle);
  }
  // A refused call must have no side effect: no file emptied before the refusal was noticed, and
  // no missing directory made on the way.
  EXPECT_EQ(ReadHostFile(root_ / "work" / "Locked.txt"), "locked");
  EXPECT_EQ(ReadHostFile(root_ / "work" / "Plain.txt"), "plain");
  EXPECT_FALSE(fs::exists(root_ / "nodir"));
  EXPECT_EQ(ReadAll("LOCKED.TXT"), "locked");
}

TEST_F(DosTest, HandlesAreNumberedFromFiveAndCheckedOnUse) {
  WriteHostFile(root_ / "work" / "a.txt", "abcdef");
  DosHandle first = dos_->Open("A.TXT", dos_access::kRead);
  DosHandle second = dos_->Open("A.TXT", dos_access::kReadWrite);
  ASSERT_TRUE(first.ok() && second.ok());
  // DOS programs start with handles 0 to 4 already open for the standard devices, so the first
  // file gets 5.
  EXPECT_EQ(first.handle, 5);
  EXPECT_EQ(second.handle, 6);

  uint8_t buffer[4];
  // Preset to a value that no read here gives, so the 2 below must have been stored by Read.
  uint16_t moved = 99;
  ASSERT_EQ(dos_->Read(first.handle, buffer, 2, moved), 0);
  EXPECT_EQ(moved, 2);
  uint32_t size = 0;
  EXPECT_EQ(dos_->FileSize(first.handle, size), 0);
  EXPECT_EQ(size, 6u);
  ASSERT_EQ(dos_->Read(first.handle, buffer, 4, moved), 0);  // the size query kept the position
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), moved), "cdef");
  // Reading at the end of the file is no error: the call succeeds and the count of 0 is the sign
  // of the end.
  EXPECT_EQ(dos_->Read(first.handle, buffer, 4, moved), 0);
  EXPECT_EQ(moved, 0);
  EXPECT_EQ(dos_->Write(first.handle, buffer, 1, moved), 5);  // opened for reading only
  EXPECT_EQ(dos_->Write(second.handle, buffer, 0, moved), 0);
  EXPECT_EQ(moved, 0);

  EXPECT_EQ(dos_->Close(first.handle), 0);
  // A closed number is as invalid as one that was not given out, such as 77 below: both give error
  // 6, in each call that takes a handle.
  EXPECT_EQ(dos_->Close(first.handle), 6);
  EXPECT_EQ(dos_->Read(first.handle, buffer, 1, moved), 6);
  EXPECT_EQ(dos_->Write(77, buffer, 1, moved), 6);
  EXPECT_EQ(dos_->FileSize(77, size), 6);
  EXPECT_EQ(dos_->Discard(77), 6);
  // Handle 6 is still open, so the number is the lowest free one and not the next in a running
  // count.
  EXPECT_EQ(dos_->Open("A.TXT", dos_access::kRead).handle, 5);  // a freed number is reused
}

TEST_F(DosTest, PrinterHandleSendsEveryByteToTheHostInOrder) {
  // Holds the bytes that a text mode might change or stop at: tab, carriage return, line feed,
  // zero, 0x1A (the DOS end-of-file character) and 0xFF. All eight have to arrive as they are.
  const uint8_t bytes[] = {'H', 'i', '\t', '\r', '\n', 0x00, 0x1A, 0xFF};
  uint16_t moved = 0;
  EXPECT_EQ(dos_->Write(kPrinterHandle, bytes, sizeof bytes, moved), 0);
  EXPECT_EQ(moved, sizeof bytes);
  EXPECT_EQ(host_.printed, std::vector<uint8_t>(std::begin(bytes), std::end(bytes)));
  // Closing the printer succeeds but does not end its use: the write after it still arrives and
  // makes nine bytes.
  EXPECT_EQ(dos_->Close(kPrinterHandle), 0);
  EXPECT_EQ(dos_->Write(kPrinterHandle, bytes, 1, moved), 0);
  EXPECT_EQ(host_.printed.size(), sizeof bytes + 1);
}

TEST_F(DosTest, CurrentDirectoryIsTheWorkingDirectoryBelowDriveC) {
  // Two such names make a path of 9 + 120 + 1 + 120 = 250 characters, far more than the 64 bytes
  // that DOS allows for a current directory. It is expected back whole.
  std::string longName(120, 'L');
  fs::create_directories(root_ / "work" / "Sub" / longName / longName);
  fs::create_directories(root_ / "d");
  struct Case {
    fs::path workingDirectory;
    std::string expected;
  } cases[] = {
      {root_, ""},
      {root_ / "work", "work"},
      {root_ / "work" / "Sub", "work\\Sub"},
      {root_ / "work" / "Sub" / longName / longName, "work\\Sub\\" + longName + "\\" + longName},
      {"/somewhere/else", ""},  // outside C: the root is current
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.workingDirectory);
    auto dos = MakeDos(c.workingDirectory, {{'D', (root_ / "d").string()}});
    // Starts with text in it, so that an empty answer for the root has to be stored and cannot be
    // a leftover.
    std::string path = "junk";
    // Drives are counted from 1 here, with 0 for the current one: 3 is C:, 4 is D: and 5 is E:,
    // which has no root and gives error 15.
    EXPECT_EQ(dos->CurrentDirectory(0, path), 0);
    EXPECT_EQ(path, c.expected);
    EXPECT_EQ(dos->CurrentDirectory(3, path), 0);
    EXPECT_EQ(path, c.expected);
    EXPECT_EQ(dos->CurrentDirectory(4, path), 0);  // D: stays at its root
    EXPECT_EQ(path, "");
    EXPECT_EQ(dos->CurrentDirectory(5, path), 15);
    // This call counts from 0, so C: is 2 here and 3 in the calls above.
    EXPECT_EQ(dos->CurrentDrive(), 2);
  }
  auto outside = MakeDos("/somewhere/else");
  // With a working directory outside C: a relative name starts at the root of the drive, in line
  // with the empty current directory above.
  EXPECT_EQ(outside->HostPath("x.txt"), (root_ / "x.txt").string());
  EXPECT_EQ(outside->HostPath("E:\\x.txt"), std::nullopt);
  EXPECT_EQ(dos_->GetTime().hundredths, 16);
}

TEST_F(DosTest, OtherDrivesResolveFromTheirOwnRoot) {
  WriteHostFile(root_ / "d" / "Data.Bin", "data");
  // The drive letter is given in lower case and its root with a slash at the end. Neither may show
  // in the result, which has a single separator.
  auto dos = MakeDos(root_ / "work", {{'d', (root_ / "d").string() + "/"}});
  EXPECT_EQ(dos->HostPath("D:DATA.BIN"), (root_ / "d" / "Data.Bin").string());
  // Going up stops at D:'s own root. One level higher on the host is the root of C:, which has no
  // such file.
  EXPECT_EQ(dos->HostPath("d:\\..\\DATA.BIN"), (root_ / "d" / "Data.Bin").string());
  // A rename cannot cross drives, even though both roots lie on the same host disk here.
  EXPECT_EQ(dos->Rename("D:\\DATA.BIN", "C:\\DATA.BIN"), 17);
}

TEST_F(DosTest, DeleteAndRename) {
  WriteHostFile(root_ / "work" / "From.txt", "content");
  WriteHostFile(root_ / "work" / "Taken.txt", "taken");
  // The host's own rename would silently replace the target. DOS refuses, so an existing name has
  // to be checked for.
  EXPECT_EQ(dos_->Rename("FROM.TXT", "TAKEN.TXT"), 5);
  EXPECT_EQ(dos_->Rename("NOPE.TXT", "X.TXT"), 2);
  EXPECT_EQ(dos_->Rename("FROM.TXT", "\\NODIR\\X.TXT"), 3);
  // Moving to another directory of the same drive is allowed, and the new name is stored in lower
  // case as for a created file.
  EXPECT_EQ(dos_->Rename("FROM.TXT", "..\\Moved.BAK"), 0);
  EXPECT_EQ(ReadHostFile(root_ / "moved.bak"), "content");
  EXPECT_FALSE(fs::exists(root_ / "work" / "From.txt"));

  EXPECT_EQ(dos_->Delete("TAKEN.TXT"), 0);
  EXPECT_FALSE(fs::exists(root_ / "work" / "Taken.txt"));
  EXPECT_EQ(dos_->Delete("TAKEN.TXT"), 2);
  EXPECT_EQ(dos_->Delete("\\NODIR\\TAKEN.TXT"), 3);
  EXPECT_EQ(dos_->Delete("\\WORK"), 5);
}

TEST(DosConfigTest, DrivesComeFromTheEnvironment) {
  ::setenv("VELL_DRIVE_C", "/srv/c", 1);
  ::setenv("VELL_DRIVE_Q", "/srv/q", 1);
  // Read while the variables are set but checked after they are gone, so the configuration has to
  // hold copies of its own.
  DosConfig config = DosConfig::FromEnvironment();
  ::unsetenv("VELL_DRIVE_C");
  ::unsetenv("VELL_DRIVE_Q");
  EXPECT_EQ(config.driveRoots['C'], "/srv/c");
  EXPECT_EQ(config.driveRoots['Q'], "/srv/q");
  EXPECT_EQ(DosConfig::FromEnvironment().driveRoots['C'], "/");
  // Uses count because indexing the map with 'D' would itself add an entry.
  EXPECT_EQ(DosConfig::FromEnvironment().driveRoots.count('D'), 0u);
  EXPECT_EQ(config.workingDirectory, fs::current_path().string());
}

class DosReplacementTest : public DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    target_ = root_ / "work" / "Notes.txt";
    WriteHostFile(target_, "old content");
    // Mode 0640, which differs from the 0644 that a new file gets under the common umask of 022,
    // so that kept permissions can be told from default ones.
    fs::permissions(target_, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  }
  fs::path target_;
};

TEST_F(DosReplacementTest, CloseReplacesTheFileAndKeepsItsPermissions) {
  ino_t before = Inode(target_);
  DosHandle h = dos_->CreateReplacement("NOTES.TXT");
  ASSERT_TRUE(h.ok());
  uint16_t moved = 0;
  ASSERT_EQ(dos_->Write(h.handle, reinterpret_cast<const uint8_t*>("new"), 3, moved), 0);
  EXPECT_EQ(ReadHostFile(target_), "old content");  // whole until the close
  EXPECT_EQ(dos_->Close(h.handle), 0);
  EXPECT_EQ(ReadHostFile(target_), "new");
  EXPECT_EQ(Mode(target_), 0640u);
  // The new content came as a new file moved over the old name, so readers see either the old file
  // or the new one, not a half-written mix.
  EXPECT_NE(Inode(target_), before);
  // The file keeps its spelling on the host: the lower-case rule is for new names and must not add
  // a second file here.
  EXPECT_FALSE(fs::exists(root_ / "work" / "notes.txt"));
}

TEST_F(DosReplacementTest, DiscardLeavesTheOriginalWhole) {
  DosHandle h = dos_->CreateReplacement("notes.txt");
  ASSERT_TRUE(h.ok());
  uint16_t moved = 0;
  ASSERT_EQ(dos_->Write(h.handle, reinterpret_cast<const uint8_t*>("partial"), 7, moved), 0);
  EXPECT_EQ(dos_->Discard(h.handle), 0);
  // Discard gives up the handle as well, so closing it afterwards is an error and cannot put the
  // partial text in place.
  EXPECT_EQ(dos_->Close(h.handle), 6);
  EXPECT_EQ(ReadHostFile(target_), "old content");
}

TEST_F(DosReplacementTest, AnOpenReplacementIsThrownAwayWithTheServices) {
  DosHandle h = dos_->CreateReplacement("NOTES.TXT");
  ASSERT_TRUE(h.ok());
  // Ends the services with the handle still open, as when a program stops in the middle of a save.
  // TearDown then checks that the temporary file went too.
  dos_.reset();
  EXPECT_EQ(ReadHostFile(target_), "old content");
}

TEST_F(DosReplacementTest, ANewFileGetsALowerCaseNameAndDefaultPermissions) {
  // The umask can be read only by setting it, so it is changed for a moment and put back at once.
  mode_t mask = ::umask(022);
  ::umask(mask);
  EXPECT_EQ(WriteAll(dos_->CreateReplacement("\\WORK\\Fresh.TXT"), "fresh"), 0);
  EXPECT_EQ(ReadHostFile(root_ / "work" / "fresh.txt"), "fresh");
  EXPECT_EQ(Mode(root_ / "work" / "fresh.txt"), 0666u & ~mask);
}

TEST_F(DosReplacementTest, ASymbolicLinkKeepsPointingAtTheReplacedTarget) {
  fs::create_directories(root_ / "elsewhere");
  fs::rename(target_, root_ / "elsewhere" / "real.txt");
  fs::create_symlink("../elsewhere/real.txt", target_);
  ino_t before = Inode(root_ / "elsewhere" / "real.txt");
  EXPECT_EQ(WriteAll(dos_->CreateReplacement("NOTES.TXT"), "via link"), 0);
  // Moving the new file onto the link's own name would turn the link into a plain file and leave
  // real.txt with the old text. The link therefore has to be followed first, and the target is
  // what gets replaced.
  EXPECT_TRUE(fs::is_symlink(target_));
  EXPECT_EQ(ReadHostFile(root_ / "elsewhere" / "real.txt"), "via link");
  EXPECT_EQ(Mode(root_ / "elsewhere" / "real.txt"), 0640u);
  EXPECT_NE(Inode(root_ / "elsewhere" / "real.txt"), before);  // replaced, not rewritten
}

TEST_F(DosReplacementTest, AFileWithTwoNamesIsWrittenInPlace) {
  // A new file moved over one name would leave the other name with the old content. Such a file is
  // therefore rewritten, and both names go on sharing one inode.
  fs::create_hard_link(target_, root_ / "other-name.txt");
  ino_t before = Inode(target_);
  EXPECT_EQ(WriteAll(dos_->CreateReplacement("NOTES.TXT"), "both"), 0);
  EXPECT_EQ(Inode(target_), before);
  EXPECT_EQ(ReadHostFile(target_), "both");
  EXPECT_EQ(ReadHostFile(root_ / "other-name.txt"), "both");
}

TEST_F(DosReplacementTest, ADirectoryThatCannotHoldANewFileIsWrittenInPlace) {
  if (::geteuid() == 0) GTEST_SKIP() << "directory permissions do not bind a privileged user";
  // Without write permission on the directory no temporary file can be made beside the target. The
  // file itself is still writable, so the save goes into it directly.
  fs::permissions(root_ / "work", fs::perms::owner_read | fs::perms::owner_exec);
  ino_t before = Inode(target_);
  EXPECT_EQ(WriteAll(dos_->CreateReplacement("NOTES.TXT"), "in place"), 0);
  EXPECT_EQ(Inode(target_), before);
  EXPECT_EQ(ReadHostFile(target_), "in place");
}

TEST_F(DosReplacementTest, TheOwnerIsKept) {
  if (::geteuid() != 0) GTEST_SKIP() << "only a privileged user can give a file another owner";
  ASSERT_EQ(::chown(target_.c_str(), 4321, 4322), 0);
  EXPECT_EQ(WriteAll(dos_->CreateReplacement("NOTES.TXT"), "owned"), 0);
  struct stat st {};
  ASSERT_EQ(::stat(target_.c_str(), &st), 0);
  // A file newly made by the privileged user would belong to that user. Owner and group have to be
  // carried over to it, and the mode has to be right after that change.
  EXPECT_EQ(st.st_uid, 4321u);
  EXPECT_EQ(st.st_gid, 4322u);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(ReadHostFile(target_), "owned");
}

// The test seam: a disk that fills part-way, and a refused create or rename.
TEST_F(DosTest, AFullDiskStoresWhatFitsThenReportsTheFullDisk) {
  for (bool shortWrite : {false, true}) {
    SCOPED_TRACE(shortWrite ? "short count" : "write fault");
    // The room is used up across calls: 3 bytes go in and leave 2, the next 5 bytes store 2, and
    // the last write stores none.
    dos_->faults.writeRoom = 5;
    dos_->faults.shortWrite = shortWrite;
    // In the short-count form the call reports success, and just the count in moved tells that
    // bytes are missing.
    const uint16_t fullDisk = shortWrite ? dos_error::kNone : dos_error::kWriteFault;
    DosHandle h = dos_->Create("FULL.TXT");
    ASSERT_TRUE(h.ok());
    const auto* bytes = reinterpret_cast<const uint8_t*>("abcdefgh");
    uint16_t moved = 0;
    EXPECT_EQ(dos_->Write(h.handle, bytes, 3, moved), dos_error::kNone);
    EXPECT_EQ(moved, 3);
    EXPECT_EQ(dos_->Write(h.handle, bytes + 3, 5, moved), fullDisk);
    EXPECT_EQ(moved, 2);
    EXPECT_EQ(dos_->Write(h.handle, bytes, 1, moved), fullDisk);
    EXPECT_EQ(moved, 0);
    EXPECT_EQ(dos_->Write(kPrinterHandle, bytes, 2, moved), dos_error::kNone);  // not a disk
    EXPECT_EQ(moved, 2);
    EXPECT_EQ(dos_->Close(h.handle), dos_error::kNone);
    EXPECT_EQ(ReadHostFile(root_ / "work" / "full.txt"), "abcde");

    // A replacement that met the full disk is not put in place.
    WriteHostFile(root_ / "work" / "keep.txt", "old content");
    dos_->faults.writeRoom = 4;
    h = dos_->CreateReplacement("KEEP.TXT");
    ASSERT_TRUE(h.ok());
    EXPECT_EQ(dos_->Write(h.handle, bytes, 8, moved), fullDisk);
    EXPECT_EQ(moved, 4);
    // Close fails in both forms, also where Write reported no error. A caller that overlooked the
    // short count still keeps the old file.
    EXPECT_EQ(dos_->Close(h.handle), dos_error::kWriteFault);
    EXPECT_EQ(ReadHostFile(root_ / "work" / "keep.txt"), "old content");
    dos_->faults = {};
  }
}

TEST_F(DosTest, ARefusedCreateOrRenameChangesNothing) {
  WriteHostFile(root_ / "work" / "Old.txt", "old content");
  dos_->faults.createError = dos_error::kAccessDenied;
  EXPECT_EQ(dos_->Create("NEW.TXT").error, dos_error::kAccessDenied);
  EXPECT_EQ(dos_->CreateNew("NEW.TXT").error, dos_error::kAccessDenied);
  // The file exists, so this also checks that the refusal comes before the old content is cut off.
  EXPECT_EQ(dos_->Create("OLD.TXT").error, dos_error::kAccessDenied);
  EXPECT_EQ(dos_->CreateReplacement("OLD.TXT").error, dos_error::kAccessDenied);
  EXPECT_FALSE(fs::exists(root_ / "work" / "new.txt"));
  EXPECT_EQ(ReadHostFile(root_ / "work" / "Old.txt"), "old content");
  dos_->faults.createError.reset();

  // One fault reaches two places: the rename that a program asks for, and the one that Close does
  // to put a replacement in place.
  dos_->faults.renameError = dos_error::kAccessDenied;
  EXPECT_EQ(dos_->Rename("OLD.TXT", "OLD.BAK"), dos_error::kAccessDenied);
  EXPECT_FALSE(fs::exists(root_ / "work" / "old.bak"));
  // The rename that puts a safe save in place fails too: the old file stays.
  DosHandle h = dos_->CreateReplacement("OLD.TXT");
  ASSERT_TRUE(h.ok());
  uint16_t moved = 0;
  EXPECT_EQ(dos_->Write(h.handle, reinterpret_cast<const uint8_t*>("new"), 3, moved), dos_error::kNone);
  // Whatever kept the new file from its place, access denied here, the caller sees it as a write
  // fault.
  EXPECT_EQ(dos_->Close(h.handle), dos_error::kWriteFault);
  EXPECT_EQ(ReadHostFile(root_ / "work" / "Old.txt"), "old content");
  dos_->faults.renameError.reset();
  EXPECT_EQ(dos_->Rename("OLD.TXT", "OLD.BAK"), dos_error::kNone);
}

// A file written in place (here: one with a second name) keeps its old
// content until Close has written the new one whole; a failure puts the old
// content back, and says so when even that fails.
TEST_F(DosReplacementTest, AFileWrittenInPlaceIsAsSafeAsAReplacement) {
  fs::create_hard_link(target_, root_ / "other-name.txt");
  const ino_t before = Inode(target_);
  // writeRoom and putBackFails are the faults to set and closed is the result expected of Close.
  // An empty content means that the file's text is not checked.
  struct Case {
    const char* name;
    std::optional<uint32_t> writeRoom;
    bool putBackFails;
    uint16_t closed;
    std::string content;
  };
  const Case cases[] = {
      {"written", std::nullopt, false, dos_error::kNone, "new content, longer than the old"},
      {"a full disk: the old content back", 5, false, dos_error::kWriteFault, "old content"},
      {"and putting it back fails", 5, true, dos_error::kContentLost, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Rewrites the same file, so the inode and the second name made above last through all the
    // cases.
    WriteHostFile(target_, "old content");
    dos_->faults.writeRoom = c.writeRoom;
    dos_->faults.putBackFails = c.putBackFails;
    DosHandle h = dos_->CreateReplacement("NOTES.TXT");
    ASSERT_TRUE(h.ok());
    // This is how a caller can tell that the file will be written in place and not swapped for a
    // new one.
    EXPECT_FALSE(dos_->IsReplacement(h.handle));
    const std::string text = "new content, longer than the old";
    uint16_t moved = 0;
    // All 32 bytes are accepted even where the disk has room for 5: the new text is held back
    // until Close, so the full disk shows up there and not here.
    EXPECT_EQ(dos_->Write(h.handle, reinterpret_cast<const uint8_t*>(text.data()), 32, moved), 0);
    EXPECT_EQ(ReadHostFile(target_), "old content") << "untouched until the close";
    EXPECT_EQ(dos_->Close(h.handle), c.closed);
    if (!c.content.empty()) {  // else damaged: neither the old content nor the new
      EXPECT_EQ(ReadHostFile(target_), c.content);
      EXPECT_EQ(ReadHostFile(root_ / "other-name.txt"), c.content);
    }
    // Holds for the failures as well: the old content is put back into the same file, so its other
    // name stays attached.
    EXPECT_EQ(Inode(target_), before);
    dos_->faults = {};
  }
  // Discarded: as it was.
  WriteHostFile(target_, "old content");
  DosHandle h = dos_->CreateReplacement("NOTES.TXT");
  uint16_t moved = 0;
  EXPECT_EQ(dos_->Write(h.handle, reinterpret_cast<const uint8_t*>("x"), 1, moved), 0);
  EXPECT_EQ(dos_->Discard(h.handle), 0);
  EXPECT_EQ(ReadHostFile(target_), "old content");
}

// A signal during the write of a file in place, on the terminal host (on a
// pseudo-terminal) with its own handlers: one that ends the program puts the
// old content back before the end; a request to end is only noted, and the
// write goes on whole.
TEST_F(DosReplacementTest, ASignalDuringAWriteInPlaceLeavesNoFileCut) {
  fs::create_hard_link(target_, root_ / "other-name.txt");
  const std::string old = "old content, " + std::string(20000, 'o');
  // Longer than the old text, so a file left half-way could be told from both. At 30013 bytes it
  // still fits the 16-bit count of a single Write.
  const std::string text = "new content, " + std::string(30000, 'n');
  struct Case {
    // content is a reference to one of the two strings above, so they have to outlive the table.
    // ends says whether the signal kills the program.
    int signal;
    bool ends;
    const std::string& content;
  };
  const Case cases[] = {{SIGUSR1, true, old}, {SIGALRM, true, old}, {SIGTERM, false, text}};
  for (const Case& c : cases) {
    SCOPED_TRACE(strsignal(c.signal));
    WriteHostFile(target_, old);
    // Runs in the child process that EXPECT_EXIT starts, so a signal ends the child and the parent
    // can look at the file afterwards. The exit code tells which step failed: 3 the
    // pseudo-terminal, 4 a file not opened for writing in place, 5 the write, 6 the close. _Exit
    // leaves without running destructors.
    auto writeInPlace = [&]() {
      const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
      if (terminal < 0 || ::grantpt(terminal) != 0 || ::unlockpt(terminal) != 0) std::_Exit(3);
      const int pane = ::open(::ptsname(terminal), O_RDWR | O_NOCTTY);
      if (pane < 0) std::_Exit(3);
      TerminalHost host(pane, pane);
      host.DeliverEndRequests();
      DosConfig config;
      config.driveRoots['C'] = root_.string();
      config.workingDirectory = (root_ / "work").string();
      Dos dos(host, config);
      // Has the signal come while the file is being written, the moment when it holds neither the
      // old text nor the new.
      dos.faults.signalMidWrite = c.signal;
      const DosHandle h = dos.CreateReplacement("NOTES.TXT");
      if (!h.ok() || dos.IsReplacement(h.handle)) std::_Exit(4);
      uint16_t moved = 0;
      std::vector<uint8_t> bytes(text.begin(), text.end());
      if (dos.Write(h.handle, bytes.data(), static_cast<uint16_t>(bytes.size()), moved) != 0) std::_Exit(5);
      std::_Exit(dos.Close(h.handle) == dos_error::kNone ? 0 : 6);
    };
    if (c.ends) {
      EXPECT_EXIT(writeInPlace(), ::testing::KilledBySignal(c.signal), "");
    } else {
      EXPECT_EXIT(writeInPlace(), ::testing::ExitedWithCode(0), "");
    }
    // Compares with EXPECT_TRUE and a short message, because EXPECT_EQ would print both long texts
    // on a failure.
    EXPECT_TRUE(ReadHostFile(target_) == c.content)
        << "the file holds " << ReadHostFile(target_).size() << " bytes, begins " << ReadHostFile(target_).substr(0, 20);
  }
}

// A rename refused as onto a mount point or a busy file: written in place.
TEST_F(DosReplacementTest, ARenameRefusedAsBusyWritesInPlace) {
  const ino_t before = Inode(target_);
  // Unlike renameError, which makes Close fail, a busy target still gets the new content: the save
  // succeeds and the inode shows that the file itself was rewritten.
  dos_->faults.renameBusy = true;
  EXPECT_EQ(WriteAll(dos_->CreateReplacement("NOTES.TXT"), "in place"), 0);
  EXPECT_EQ(ReadHostFile(target_), "in place");
  EXPECT_EQ(Inode(target_), before);
  EXPECT_EQ(Mode(target_), 0640u);
}

// What a signal that ends the program removes: the new file of a
// replacement not yet in place, and nothing once it is.
TEST_F(DosReplacementTest, UnfinishedFilesAreWhatASignalRemoves) {
  DosHandle h = dos_->CreateReplacement("NOTES.TXT");
  ASSERT_TRUE(h.ok());
  uint16_t moved = 0;
  ASSERT_EQ(dos_->Write(h.handle, reinterpret_cast<const uint8_t*>("new"), 3, moved), 0);
  // Takes no argument, so it finds the files through state kept outside the Dos object, as a
  // signal handler needs. The handle is still open at this point.
  RemoveUnfinishedFiles();
  size_t files = 0;
  for (const auto& entry : fs::directory_iterator(root_ / "work")) files += entry.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 1u);
  EXPECT_EQ(ReadHostFile(target_), "old content");
  // Frees the handle whose file is already gone. What Close reports then is not checked.
  dos_->Close(h.handle);

  EXPECT_EQ(WriteAll(dos_->CreateReplacement("NOTES.TXT"), "complete"), 0);
  // The completed save has to be off the list by now, or this call would delete the user's file.
  RemoveUnfinishedFiles();
  EXPECT_EQ(ReadHostFile(target_), "complete");
}

TEST_F(DosReplacementTest, TheEmergencyCopyGoesBesideTheFileOrHome) {
  const std::optional<std::string> first = dos_->WriteEmergencyCopy("NOTES.TXT", "text one");
  // The second copy must not overwrite the first, so it gets a number. Both take the host's
  // spelling, however the name was typed.
  const std::optional<std::string> second = dos_->WriteEmergencyCopy("notes.txt", "text two");
  EXPECT_EQ(first, (root_ / "work" / "Notes.txt.save").string());
  EXPECT_EQ(second, (root_ / "work" / "Notes.txt.save.1").string());
  EXPECT_EQ(ReadHostFile(*first), "text one");
  // Readable by the owner alone, although the file it is a copy of has mode 0640.
  EXPECT_EQ(Mode(*first), 0600u);
  // A directory that is not there: the home directory.
  const char* home = std::getenv("HOME");
  // Copied into a string because setenv may invalidate the pointer that getenv gave.
  const std::string savedHome = home ? home : "";
  fs::create_directories(root_ / "home");
  ::setenv("HOME", (root_ / "home").c_str(), 1);
  const std::optional<std::string> third = dos_->WriteEmergencyCopy("\\GONE\\letter.txt", "text three");
  ::setenv("HOME", savedHome.c_str(), 1);
  // Just the last part of the DOS name is kept: the directory that is missing is not made again
  // under the home directory.
  EXPECT_EQ(third, (root_ / "home" / "letter.txt.save").string());
  EXPECT_EQ(ReadHostFile(root_ / "home" / "letter.txt.save"), "text three");
}

// C:'s current directory deleted: relative names name nothing.
TEST_F(DosTest, ADeletedWorkingDirectoryLeavesRelativeNamesNothing) {
  WriteHostFile(root_ / "a.txt", "at the root");
  // The working directory is left unset, which is how the services learn that it is gone. Unlike
  // one outside C:, it does not fall back to the root: a.txt lies there and a relative open still
  // fails.
  DosConfig config;
  config.driveRoots['C'] = root_.string();
  Dos dos(host_, config);
  std::string current;
  EXPECT_EQ(dos.CurrentDirectory(0, current), dos_error::kPathNotFound);
  EXPECT_EQ(dos.Open("a.txt", dos_access::kRead).error, dos_error::kPathNotFound);
  EXPECT_EQ(dos.Create("new.txt").error, dos_error::kPathNotFound);
  // A full path does not need the current directory, so the drive itself stays usable.
  DosHandle h = dos.Open("\\a.txt", dos_access::kRead);
  EXPECT_TRUE(h.ok());
  dos.Close(h.handle);
}

}  // namespace
}  // namespace vell::platform
