// The print job's way out: a file appended to, or the system's spooler fed
// through a pipe. The spooler gets no terminal: its output goes to
// /dev/null, so that its messages ("request id is ...") do not land on the
// editor's screen.
#include "host/printer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <vector>

extern char** environ;

namespace vell::platform {

namespace {

constexpr const char* kSpoolers[] = {"lp", "lpr"};

// How long a spooler is waited for once it has its job.
constexpr long kSpoolerWaitMs = 1000;

bool WriteAll(int fd, std::string_view bytes, const Ending& ending) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) {
      if (ending && ending()) return false;
      continue;
    }
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool IsExecutableFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// Writes to a pipe whose reader may have gone: SIGPIPE is held back while
// writing (the write then fails with EPIPE) and one raised here is taken
// away before it is let through again.
bool WriteToPipe(int fd, std::string_view bytes, const Ending& ending) {
  sigset_t pipe, saved, pending;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  ::pthread_sigmask(SIG_BLOCK, &pipe, &saved);
  sigpending(&pending);
  const bool wasPending = sigismember(&pending, SIGPIPE) == 1;
  const bool written = WriteAll(fd, bytes, ending);
  if (!written && !wasPending) {
    const timespec none{0, 0};
    while (::sigtimedwait(&pipe, nullptr, &none) < 0 && errno == EINTR) {
    }
  }
  ::pthread_sigmask(SIG_SETMASK, &saved, nullptr);
  return written;
}

}  // namespace

bool AppendPrintJob(const std::string& path, std::string_view job, const Ending& ending) {
  // Not waiting to open: a FIFO that nobody reads is no printer.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK, 0644);
  if (fd < 0) return false;
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  const bool written = WriteAll(fd, job, ending);
  return ::close(fd) == 0 && written;
}

std::optional<std::string> FindSpooler(std::string_view searchPath) {
  for (const char* name : kSpoolers) {
    size_t start = 0;
    while (start <= searchPath.size()) {
      size_t end = searchPath.find(':', start);
      if (end == std::string_view::npos) end = searchPath.size();
      std::string candidate(searchPath.substr(start, end - start));
      candidate += candidate.empty() ? "./" : "/";
      candidate.append(name);
      if (IsExecutableFile(candidate)) return candidate;
      start = end + 1;
    }
  }
  return std::nullopt;
}

bool SpoolPrintJob(std::string_view job, std::string_view searchPath, const Ending& ending) {
  // Spoolers handed a job earlier that have ended since.
  static std::vector<pid_t> working;
  std::erase_if(working, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
  const std::optional<std::string> spooler = FindSpooler(searchPath);
  if (!spooler) return false;

  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_init(&attributes);
  // Caught signals are reset by exec anyway; ignored ones would stay ignored.
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int signal : {SIGPIPE, SIGXFSZ, SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGTSTP}) sigaddset(&defaults, signal);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  const std::string name = spooler->substr(spooler->rfind('/') + 1);
  char* argv[] = {const_cast<char*>(name.c_str()), nullptr};
  pid_t child = -1;
  const int spawned = ::posix_spawn(&child, spooler->c_str(), &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(ends[0]);
  if (spawned != 0) {
    ::close(ends[1]);
    return false;
  }

  const bool written = WriteToPipe(ends[1], job, ending);
  ::close(ends[1]);
  int status = 0;
  for (long waited = 0;; waited += 10) {
    const pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child) break;
    if (done < 0 && errno != EINTR) return false;
    if (!written || waited >= kSpoolerWaitMs || (ending && ending())) {
      // Still at work: it goes on on its own; a job it has whole is handed over.
      working.push_back(child);
      return written && !(ending && ending());
    }
    const timespec tick{0, 10'000'000};
    ::nanosleep(&tick, nullptr);
  }
  return written && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string SearchPath() {
  if (const char* path = std::getenv("PATH")) return path;
  return "/usr/bin:/bin";
}

}  // namespace vell::platform
