// Nothing lost: the whole program on the scripted host asked to end from
// outside (the emergency copy), a file that another program changed while
// it was open, and saves written in place that fail on a full disk, on a
// real small file system and on a mount point.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/program.h"
#include "support/harness.h"

namespace vell::app {
namespace {

namespace fs = std::filesystem;
using platform::ScriptEnded;
using test::Harness;
using test::Padded;

const std::string kOriginal = "first line\r\n\tsecond line\r\nthird\r\n";

// A scripted host that, each time its keys have run out and the screen
// shows a stage's text, takes that stage: more keys, after an action (a
// change on disk, or EndRequest thrown as the terminal host throws it).
class StagedHost : public platform::ScriptedHost {
 public:
  struct Stage {
    std::function<void()> action;
    std::string keys;
    std::string when = {};  // the screen shows it; empty: at once
  };
  StagedHost(std::string_view keys, std::vector<Stage> stages) : ScriptedHost(keys), stages_(std::move(stages)) {}

  std::optional<uint16_t> PollKey(const platform::ScreenView& screen) override {
    if (ScriptDone() && next_ < stages_.size() && Shows(screen, stages_[next_].when)) {
      Stage& stage = stages_[next_++];
      Append(stage.keys);
      if (stage.action) stage.action();
    }
    return ScriptedHost::PollKey(screen);
  }

 private:
  static bool Shows(const platform::ScreenView& screen, const std::string& text) {
    if (text.empty()) return true;
    std::string characters;
    for (size_t i = 0; i < size_t{screen.rows} * screen.columns; ++i) characters += static_cast<char>(screen.cells[2 * i]);
    return characters.find(text) != std::string::npos;
  }
  std::vector<Stage> stages_;
  size_t next_ = 0;
};

std::function<void()> EndRequest(int signal) {
  return [signal] { throw platform::EndRequest{signal}; };
}

mode_t Mode(const fs::path& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

// The program on `file` with `keys`, then the stages.
struct Ended {
  int code = 0;
  std::string farewell;
};
Ended RunStaged(Harness& h, const std::string& file, std::string_view keys, std::vector<StagedHost::Stage> stages,
              const std::function<void(platform::Machine&)>& prepare = {}) {
  StagedHost host(keys, std::move(stages));
  platform::Machine machine(host, {file}, h.DriveConfig());
  if (prepare) prepare(machine);
  Ended run;
  run.code = RunProgram(machine, &run.farewell);
  return run;
}

// ---- Asked to end from outside -------------------------------------------

struct EndCase {
  const char* name;
  const char* keys;    // before the request
  const char* finish;  // what saves the same text in the normal way
};

// The copy is what a save would have written at that moment, byte for byte,
// whether the program was inside an edit run or in one of its own dialogues.
TEST(EmergencyCopyTest, HoldsWhatASaveWouldHaveWrittenThen) {
  const EndCase cases[] = {
      {"the cursor line's edits in the line buffer", "<End> more", "^K^D"},
      {"trailing blanks and tab fill as a save stores them", "<Down><End>x   <Down><Tab>new  ", "^K^D"},
      {"lines left and a line still being typed", "<End><Enter>added<Up><Up>top<Enter>", "^K^D"},
      {"at the save question", "<Del>^K^Q", "y"},
      {"in the move/resize mode", "zz<F10>", "<Enter>^K^D"},
  };
  // A DOS file, and a Unix file in UTF-8: the copy in the file's own form.
  std::string unix = kOriginal;
  for (size_t cr; (cr = unix.find('\r')) != std::string::npos;) unix.erase(cr, 1);
  unix += "\xC3\xA9\n";
  for (const std::string& original : {std::string(kOriginal), unix}) {
    for (const EndCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (original == kOriginal ? "" : ", Unix file"));
      Harness h;
      h.WriteFile("work/ref.txt", original);
      ASSERT_EQ(h.RunApp({"ref.txt"}, std::string(c.keys) + c.finish), 0);
      h.WriteFile("work/notes.txt", original);
      const Ended run = RunStaged(h, "notes.txt", c.keys, {{EndRequest(SIGTERM), ""}});
      EXPECT_EQ(run.code, 1);
      EXPECT_EQ(h.ReadFile("work/notes.txt.save"), h.ReadFile("work/ref.txt"));
      EXPECT_EQ(Mode(h.HostPath("work/notes.txt.save")), 0600u);
      EXPECT_EQ(h.ReadFile("work/notes.txt"), original);
      EXPECT_EQ(run.farewell,
                "ended by SIGTERM; the unsaved text is in " + h.HostPath("work/notes.txt.save").string());
    }
  }
}

// A copy that an earlier run left (its emergency copy, or the new file of a
// save cut off by SIGKILL) is told at the start, the newest with its time;
// nothing is done with it, and a new emergency copy goes beside it.
TEST(EmergencyCopyTest, ACopyLeftByAnEarlierRunIsToldAtTheStart) {
  const struct {
    const char* name;
    std::vector<std::string> left;  // oldest first
    const char* named;
  } cases[] = {
      {"an emergency copy", {"notes.txt.save"}, "notes.txt.save"},
      {"the newest of several", {"notes.txt.save", "notes.txt.save.1"}, "notes.txt.save.1"},
      {"a save cut off", {"notes.txt.save", ".notes.txt.vell-Ab12Cd"}, ".notes.txt.vell-Ab12Cd"},
      {"another file's copy", {"other.txt.save", "notes.txt.saved"}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    h.WriteFile("work/notes.txt", kOriginal);
    std::time_t when = std::time(nullptr) - 600;
    for (const std::string& left : c.left) {
      h.WriteFile("work/" + left, "older text");
      const timespec times[2] = {{when, 0}, {when, 0}};
      ::utimensat(AT_FDCWD, h.HostPath("work/" + left).c_str(), times, 0);
      when += 60;
    }
    EXPECT_THROW(h.RunApp({"notes.txt"}, ""), ScriptEnded);
    if (c.named == nullptr) {
      EXPECT_TRUE(h.AppDelays().empty());
      continue;
    }
    ASSERT_EQ(h.AppDelays().size(), 1u);
    const std::string told = h.AppDelays()[0].cursorRow;
    EXPECT_EQ(told.substr(0, 18), "Unsaved text from ") << told;
    EXPECT_NE(told.find(std::string(" is in ") + c.named), std::string::npos) << told;
    for (const std::string& left : c.left) EXPECT_EQ(h.ReadFile("work/" + left), "older text");
  }
}

TEST(EmergencyCopyTest, AnUnchangedTextWritesNothing) {
  for (const char* keys : {"", "<Down><End>"}) {
    SCOPED_TRACE(keys);
    Harness h;
    h.WriteFile("work/notes.txt", kOriginal);
    const Ended run = RunStaged(h, "notes.txt", keys, {{EndRequest(SIGHUP), ""}});
    EXPECT_EQ(run.code, 1);
    EXPECT_FALSE(h.Exists("work/notes.txt.save"));
  }
  // Before anything was loaded: at the name prompt.
  Harness h;
  StagedHost host("", {{EndRequest(SIGQUIT), ""}});
  platform::Machine machine(host, {}, h.DriveConfig());
  std::string farewell;
  EXPECT_EQ(RunProgram(machine, &farewell), 1);
  EXPECT_EQ(farewell, "ended by SIGQUIT");
}

TEST(EmergencyCopyTest, KeepsACopyThatExistsAndFindsAnotherPlace) {
  Harness h;
  h.WriteFile("work/notes.txt", kOriginal);
  h.WriteFile("work/notes.txt.save", "older copy");
  RunStaged(h, "notes.txt", "1", {{EndRequest(SIGINT), ""}});
  RunStaged(h, "notes.txt", "2", {{EndRequest(SIGINT), ""}});
  EXPECT_EQ(h.ReadFile("work/notes.txt.save"), "older copy");
  EXPECT_EQ(h.ReadFile("work/notes.txt.save.1"), "1" + kOriginal + "\x1A");
  EXPECT_EQ(h.ReadFile("work/notes.txt.save.2"), "2" + kOriginal + "\x1A");
}

// ---- A file changed on disk while it was open -----------------------------

struct ChangeCase {
  const char* name;
  std::function<void(Harness&)> change;
};

TEST(ChangedOnDiskTest, SavingOverItAsksFirst) {
  const auto sameSizeNewTime = [](Harness& h) {
    std::fstream(h.HostPath("work/notes.txt"), std::ios::in | std::ios::out | std::ios::binary) << "FIRST";
    const struct timeval later[2] = {{2000000000, 0}, {2000000000, 0}};
    ::utimes(h.HostPath("work/notes.txt").c_str(), later);
  };
  const ChangeCase cases[] = {
      {"grown", [](Harness& h) { std::ofstream(h.HostPath("work/notes.txt"), std::ios::app) << "more\r\n"; }},
      {"rewritten, same size, new time", sameSizeNewTime},
      {"replaced by another file", [](Harness& h) {
         h.WriteFile("work/other.txt", kOriginal);
         fs::rename(h.HostPath("work/other.txt"), h.HostPath("work/notes.txt"));
       }},
  };
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    h.WriteFile("work/notes.txt", kOriginal);
    const std::string question = "File changed on disk. Overwrite it? (Y/N) ";
    std::string afterNo;
    StagedHost host("x", {{[&] { c.change(h); }, "^K^D"},
                          {nullptr, "n", question},
                          {[&] { afterNo = *h.ReadFile("work/notes.txt"); }, "y^K^D", "Line 1"},
                          {nullptr, "y", question}});
    platform::Machine machine(host, {"notes.txt"}, h.DriveConfig());
    EXPECT_EQ(RunProgram(machine), 0);
    EXPECT_TRUE(host.ScriptDone()) << "the question was not asked twice";
    EXPECT_EQ(afterNo.find('\x1A'), std::string::npos) << "N saved: " << afterNo;
    EXPECT_EQ(h.ReadFile("work/notes.txt"), "xyfirst line\r\n\tsecond line\r\nthird\r\n\x1A");
  }
}

TEST(ChangedOnDiskTest, ANewFileThatAppearedAsks) {
  Harness h;
  StagedHost host("new", {{[&] { h.WriteFile("work/fresh.txt", "theirs"); }, "^K^D"},
                          {nullptr, "n^K^Q", "File changed on disk. Overwrite it? (Y/N) "},
                          {nullptr, "n", "File modified. Save it? (Y/N) "}});
  platform::Machine machine(host, {"fresh.txt"}, h.DriveConfig());
  EXPECT_EQ(RunProgram(machine), 0);
  EXPECT_TRUE(host.ScriptDone());
  EXPECT_EQ(h.ReadFile("work/fresh.txt"), "theirs");
}

// ---- Saves written in place -----------------------------------------------

// A file with a second name is written in place. When the disk fills part
// of the way, its old content is put back; when that fails too, the text
// goes to an emergency copy that the message names.
TEST(InPlaceSaveTest, AFullDiskPutsTheOldContentBackOrKeepsACopy) {
  Harness h;
  h.WriteFile("work/linked.txt", kOriginal);
  ASSERT_EQ(::link(h.HostPath("work/linked.txt").c_str(), h.HostPath("work/other.txt").c_str()), 0);
  const auto fullDisk = [](bool putBackFails) {
    return [putBackFails](platform::Machine& m) {
      m.dos.faults.writeRoom = 4;
      m.dos.faults.putBackFails = putBackFails;
    };
  };
  EXPECT_THROW(h.RunApp({"linked"}, "x^K^D", fullDisk(false)), ScriptEnded);
  EXPECT_EQ(h.AppRow(24), Padded("Error while writing output to C:\\WORK\\LINKED.TXT; its old content is back"));
  EXPECT_EQ(h.ReadFile("work/linked.txt"), kOriginal);
  EXPECT_EQ(h.ReadFile("work/other.txt"), kOriginal);
  EXPECT_FALSE(h.Exists("work/linked.txt.save"));

  EXPECT_THROW(h.RunApp({"linked"}, "x^K^D", fullDisk(true)), ScriptEnded);
  const std::string copy = h.HostPath("work/linked.txt.save").string();
  const std::string message = "Error while writing output to C:\\WORK\\LINKED.TXT; the text is in " + copy;
  EXPECT_EQ(h.AppRow(24), Padded(message.size() <= 80 ? message : "Write failed; the text is in " + copy));
  EXPECT_EQ(h.ReadFile("work/linked.txt.save"), "x" + kOriginal + "\x1A");

  // The editing goes on, and a later save that works ends as usual: the old
  // content put back is no change by another program.
  h.WriteFile("work/linked.txt", kOriginal);
  platform::Machine* machine = nullptr;
  const Ended run = RunStaged(h, "linked", "x^K^D", {{[&] { machine->dos.faults = {}; }, "<Esc>^K^D"}},
                            [&](platform::Machine& m) {
                              machine = &m;
                              fullDisk(false)(m);
                            });
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(h.ReadFile("work/other.txt"), "x" + kOriginal + "\x1A");
}

// Mounts need a privileged user, and a mount namespace of the test's own.
bool PrivateMounts() {
  if (::geteuid() != 0) return false;
  static const bool made = ::unshare(CLONE_NEWNS) == 0 &&
                           ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  return made;
}

// A real file system that is full: the room for the new content cannot be
// reserved, and nothing of the old content is lost, in place or replaced.
TEST(InPlaceSaveTest, ARealFullFileSystemLosesNothing) {
  if (!PrivateMounts()) GTEST_SKIP() << "mounting needs a privileged user";
  Harness h;
  const fs::path small = h.HostPath("work/small");
  fs::create_directories(small);
  ASSERT_EQ(::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k"), 0);
  std::string old;
  for (int line = 0; line < 40; ++line) old += std::string(48, 'o') + "\r\n";
  h.WriteFile("work/small/linked.txt", old);
  ASSERT_EQ(::link((small / "linked.txt").c_str(), (small / "second.txt").c_str()), 0);
  h.WriteFile("work/small/single.txt", old);
  {
    // Every byte of room taken.
    const int fd = ::open((small / "filler").c_str(), O_WRONLY | O_CREAT, 0644);
    const std::string block(4096, 'f');
    for (size_t size = block.size(); size > 0; size /= 2) {
      while (::write(fd, block.data(), size) == static_cast<ssize_t>(size)) {
      }
    }
    ::close(fd);
  }
  // More than the pages the old content has.
  std::string typing = "<Down>";
  for (int i = 0; i < 100; ++i) typing += std::string(60, 'n') + "<Enter>";
  EXPECT_THROW(h.RunApp({"small\\linked"}, typing + "^K^D"), ScriptEnded);
  EXPECT_EQ(h.AppRow(24), Padded("Error while writing output to C:\\WORK\\SMALL\\LINKED.TXT; its old content is back"));
  EXPECT_THROW(h.RunApp({"small\\single"}, typing + "^K^D"), ScriptEnded);
  EXPECT_EQ(h.AppRow(24), Padded("Error while writing output to C:\\WORK\\SMALL\\SINGLE.TXT"));
  EXPECT_EQ(h.ReadFile("work/small/linked.txt"), old);
  EXPECT_EQ(h.ReadFile("work/small/second.txt"), old);
  EXPECT_EQ(h.ReadFile("work/small/single.txt"), old);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(small)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"filler", "linked.txt", "second.txt", "single.txt"}));
  ASSERT_EQ(::umount(small.c_str()), 0);
}

// A file mounted over another (as containers bind files in): no rename can
// replace it, so it is written in place.
TEST(InPlaceSaveTest, AMountedFileIsWrittenInPlace) {
  if (!PrivateMounts()) GTEST_SKIP() << "mounting needs a privileged user";
  Harness h;
  h.WriteFile("work/source.txt", "mounted");
  h.WriteFile("work/target.txt", "hidden");
  const fs::path other = h.HostPath("other");
  fs::create_directories(other);
  ASSERT_EQ(::mount("tmpfs", other.c_str(), "tmpfs", 0, "size=64k"), 0);
  h.WriteFile("other/from-tmpfs.txt", "elsewhere");
  h.WriteFile("work/target2.txt", "hidden");
  ASSERT_EQ(::mount(h.HostPath("work/source.txt").c_str(), h.HostPath("work/target.txt").c_str(), nullptr, MS_BIND,
                    nullptr), 0);
  ASSERT_EQ(::mount((other / "from-tmpfs.txt").c_str(), h.HostPath("work/target2.txt").c_str(), nullptr, MS_BIND,
                    nullptr), 0);
  EXPECT_EQ(h.RunApp({"target"}, "x^K^D"), 0) << h.AppRow(24);
  EXPECT_EQ(h.RunApp({"target2"}, "y^K^D"), 0) << h.AppRow(24);
  ASSERT_EQ(::umount(h.HostPath("work/target.txt").c_str()), 0);
  ASSERT_EQ(::umount(h.HostPath("work/target2.txt").c_str()), 0);
  EXPECT_EQ(h.ReadFile("work/source.txt"), "xmounted\x1A");
  EXPECT_EQ(h.ReadFile("other/from-tmpfs.txt"), "yelsewhere\x1A");
  EXPECT_EQ(h.ReadFile("work/target.txt"), "hidden");
  ASSERT_EQ(::umount(other.c_str()), 0);
}

}  // namespace
}  // namespace vell::app
