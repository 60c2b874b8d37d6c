// Keeping a file's content safe on the host; see dos_keep.h.
#include "platform/dos_keep.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace vell::platform {

namespace {

// A file vell edits is at most 64 KiB; a file this much larger is not read
// into memory to be kept.
constexpr off_t kMaxKept = off_t{64} << 20;
constexpr size_t kNameMax = 255;
// Number 0 stands for the plain ".save", so at most 1000 names are tried.
constexpr int kMaxSaveNumber = 999;

// The path sits in a fixed array, so a signal handler can read it without touching the heap or a
// std::string.
struct UnfinishedSlot {
  std::atomic<bool> used{false};
  char path[PATH_MAX] = {};
};
UnfinishedSlot g_unfinished[8];

// The file being written in place, for a signal handler: only plain data
// that is set before `active` and read after it.
struct InPlaceWrite {
  std::atomic<bool> active{false};
  int fd = -1;
  const uint8_t* bytes = nullptr;
  size_t size = 0;
};
InPlaceWrite g_inPlace;
// A signal handler may only touch atomics that are lock-free; one with a hidden lock could
// deadlock against the code it interrupted.
static_assert(std::atomic<bool>::is_always_lock_free);

// Flushes the directory entry of a newly created file, which fsync on the file alone need not
// cover. Best effort: a failure is not reported.
void SyncDirectory(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

// Reads with pread, so the descriptor's own position stays where it was. A device or pipe gives
// true with `regular` false and no bytes.
bool KeepContent(int fd, KeptContent& kept) {
  kept = {};
  struct stat st;
  if (::fstat(fd, &st) != 0) return false;
  kept.regular = S_ISREG(st.st_mode);
  if (!kept.regular) return true;
  if (st.st_size > kMaxKept) return false;
  kept.bytes.reserve(static_cast<size_t>(st.st_size));
  // Read to the end, whatever the size said: the file may be growing.
  uint8_t buffer[16384];
  off_t at = 0;
  for (;;) {
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    kept.bytes.insert(kept.bytes.end(), buffer, buffer + n);
    at += n;
    // The size check above saw only the size at the start; this one stops a file that grows while
    // it is read.
    if (at > kMaxKept) return false;
  }
}

bool WriteWhole(int fd, const uint8_t* bytes, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of 0 bytes sets no errno, so the caller would otherwise see a stale one.
      if (n == 0) errno = ENOSPC;
      return false;
    }
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// The bytes go back before the cut: with 100 kept and 300 new bytes on disk, the first 100 are
// overwritten, then the other 200 cut off.
bool PutBack(int fd, const KeptContent& kept) {
  if (!kept.regular) return false;
  return ::lseek(fd, 0, SEEK_SET) == 0 && WriteWhole(fd, kept.bytes.data(), kept.bytes.size()) &&
         ::ftruncate(fd, static_cast<off_t>(kept.bytes.size())) == 0 && ::fsync(fd) == 0;
}

// Stores only a pointer into `kept.bytes`, so `kept` must be neither changed nor destroyed before
// ForgetInPlaceWrite. `active` is set last, so that a handler never sees half-filled fields.
void NoteInPlaceWrite(int fd, const KeptContent& kept) {
  if (!kept.regular) return;
  g_inPlace.fd = fd;
  g_inPlace.bytes = kept.bytes.data();
  g_inPlace.size = kept.bytes.size();
  g_inPlace.active.store(true);
}

void ForgetInPlaceWrite() { g_inPlace.active.store(false); }

void PutBackInterruptedWrite() {
  // The exchange clears the mark as it tests it, so a second call does nothing.
  if (!g_inPlace.active.exchange(false)) return;
  const int savedErrno = errno;
  const int fd = g_inPlace.fd;
  // lseek, write, ftruncate and fsync are async-signal-safe.
  if (::lseek(fd, 0, SEEK_SET) == 0 && WriteWhole(fd, g_inPlace.bytes, g_inPlace.size)) {
    ::ftruncate(fd, static_cast<off_t>(g_inPlace.size));
  }
  ::fsync(fd);
  errno = savedErrno;
}

std::optional<std::string> WriteSaveFile(const std::string& directory, const std::string& base,
                                         std::string_view bytes) {
  for (int number = 0; number <= kMaxSaveNumber; ++number) {
    std::string suffix = ".save";
    if (number != 0) suffix.append(".").append(std::to_string(number));
    // The base gives way to the suffix: with ".save.12" (8 bytes), a 255-byte base is cut to 247.
    std::string name = base.substr(0, kNameMax - suffix.size()) + suffix;
    const std::string path = (std::filesystem::path(directory) / name).string();
    // Exclusive: never over an existing file, nor through a symbolic link.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    // Only a taken name leads to the next number; any other error would meet every name alike.
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return std::nullopt;
    NoteUnfinished(path);
    bool ok = ::fchmod(fd, 0600) == 0 &&
              WriteWhole(fd, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()) &&
              ::fsync(fd) == 0;
    // close comes first in the expression so that it runs even after a failed write.
    ok = ::close(fd) == 0 && ok;
    if (!ok) ::unlink(path.c_str());
    // Forgotten only after the unlink, so a signal in between still finds the partial file noted.
    ForgetUnfinished(path);
    if (!ok) return std::nullopt;
    SyncDirectory(directory);
    return path;
  }
  return std::nullopt;
}

std::string HomeDirectory() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
  struct passwd entry;
  struct passwd* found = nullptr;
  char buffer[4096];
  if (::getpwuid_r(::geteuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr) {
    return found->pw_dir;
  }
  return {};
}

void NoteUnfinished(const std::string& path) {
  // The slot also needs room for the terminating NUL.
  if (path.size() >= PATH_MAX) return;
  for (UnfinishedSlot& slot : g_unfinished) {
    if (slot.used.load()) continue;
    // The path is complete before `used` is set, as a handler may run between the two.
    std::memcpy(slot.path, path.c_str(), path.size() + 1);
    slot.used.store(true);
    return;
  }
}

void ForgetUnfinished(const std::string& path) {
  for (UnfinishedSlot& slot : g_unfinished) {
    if (slot.used.load() && path == slot.path) {
      slot.used.store(false);
      return;
    }
  }
}

void RemoveUnfinishedFiles() {
  const int savedErrno = errno;
  for (UnfinishedSlot& slot : g_unfinished) {
    if (slot.used.load()) ::unlink(slot.path);
  }
  errno = savedErrno;
}

}  // namespace vell::platform
