// The safe save of the DOS file layer: the replacement file that Close puts
// in place of the old one, the file written in place as safely where no
// replacement can be, and the copies of a text that an earlier run left or a
// failed save writes (the emergency copy). The content kept for a write in
// place and the unfinished files are dos_keep's.
#include "platform/dos.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "platform/dos_files.h"
#include "platform/dos_keep.h"

namespace vell::platform {

namespace {

constexpr size_t kNameMax = 255;

bool InOurGroups(gid_t gid) {
  if (gid == ::getegid()) return true;
  int count = ::getgroups(0, nullptr);
  if (count <= 0) return false;
  std::vector<gid_t> groups(static_cast<size_t>(count));
  count = ::getgroups(count, groups.data());
  for (int i = 0; i < count; ++i) {
    if (groups[static_cast<size_t>(i)] == gid) return true;
  }
  return false;
}

// Could a file we create be given this owner and group?
bool CanKeepOwner(const struct stat& st) {
  if (::geteuid() == 0) return true;
  return st.st_uid == ::geteuid() && InOurGroups(st.st_gid);
}

std::string DirName(const std::string& path) { return std::filesystem::path(path).parent_path().string(); }

void SyncDirectory(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// The permission bits a file created with mode 0666 gets. The mask is read by
// setting it, and set back at once; there is one thread.
mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// A new, empty file in the directory of `target`, hidden and named after it
// (".name.vell-XXXXXX"), with permission bits `mode`; its path goes to
// `tempPath`. -1 when the directory cannot hold it.
int CreateBeside(const std::string& target, mode_t mode, std::string& tempPath) {
  const std::filesystem::path where(target);
  std::string base = where.filename().string();
  constexpr size_t kDecoration = 1 + 6 + 6;  // ".", ".vell-", the random suffix
  if (base.size() > kNameMax - kDecoration) base.resize(kNameMax - kDecoration);
  std::string path = (where.parent_path() / ("." + base + ".vell-XXXXXX")).string();
  int fd = ::mkostemp(path.data(), O_CLOEXEC);
  if (fd < 0) return -1;
  NoteUnfinished(path);
  if (::fchmod(fd, mode) != 0) {
    ::close(fd);
    ::unlink(path.c_str());
    ForgetUnfinished(path);
    return -1;
  }
  tempPath = std::move(path);
  return fd;
}

// Gives the new file of a replacement the owner and group of the old one.
bool KeepOwner(int fd, const struct stat& old) {
  struct stat mine;
  if (::fstat(fd, &mine) != 0) return false;
  return (mine.st_uid == old.st_uid && mine.st_gid == old.st_gid) || ::fchown(fd, old.st_uid, old.st_gid) == 0;
}

// A file mounted on its own (a bind mount, as containers have): its
// directory lies on another device, and no rename can replace it.
bool IsMountPoint(const std::string& path, const struct stat& st) {
  struct stat dir;
  return ::stat(DirName(path).c_str(), &dir) == 0 && dir.st_dev != st.st_dev;
}

}  // namespace

DosHandle Dos::CreateInPlace(const std::string& hostPath) {
  struct stat st;
  const bool existed = ::stat(hostPath.c_str(), &st) == 0;
  DosHandle h = CreateHost(hostPath, 0);
  if (!h.ok()) return h;
  OpenFile& file = *files_[h.handle];
  file.inPlace = true;
  file.createdHere = !existed;
  file.hostPath = hostPath;
  // What cannot be kept cannot be put back: such a file is not written.
  if (!KeepContent(file.fd, file.kept)) {
    Discard(h.handle);
    return {0, dos_error::kAccessDenied};
  }
  return h;
}

DosHandle Dos::CreateReplacement(std::string_view dosPath) {
  if (faults.createError) return {0, *faults.createError};
  DosName name = names_.Resolve(dosPath);
  if (uint16_t error = PathError(name)) return {0, error};
  if (!name.hasName) return {0, name.exists ? dos_error::kAccessDenied : dos_error::kPathNotFound};

  auto inPlace = [&]() { return CreateInPlace(name.hostPath); };

  // The file to replace: a symbolic link's target, so that the link stays.
  std::string target = name.hostPath;
  struct stat st;
  bool existed = false;
  if (::lstat(target.c_str(), &st) == 0) {
    if (S_ISLNK(st.st_mode)) {
      std::error_code error;
      const std::filesystem::path real = std::filesystem::canonical(target, error);
      if (error) return inPlace();  // a dangling link: create its target through it
      target = real.string();
      if (::lstat(target.c_str(), &st) != 0) return inPlace();
    }
    if (S_ISDIR(st.st_mode)) return {0, dos_error::kAccessDenied};
    if (!S_ISREG(st.st_mode)) return inPlace();
    if (IsReadOnly(st)) return {0, dos_error::kAccessDenied};
    if (st.st_nlink > 1 || !CanKeepOwner(st) || IsMountPoint(target, st)) return inPlace();
    // The host refuses writing to the file: so would it writing in place.
    if (::access(target.c_str(), W_OK) != 0) return {0, ErrorFromErrno(errno)};
    existed = true;
  }
  if (files_.size() >= kMaxOpenFiles) return {0, dos_error::kTooManyOpenFiles};

  // An old file's new one is private until it has the old one's owner.
  std::string temp;
  int fd = CreateBeside(target, existed ? 0600 : NewFileMode(), temp);
  if (fd < 0) return inPlace();
  if (existed && (!KeepOwner(fd, st) || ::fchmod(fd, st.st_mode & 07777) != 0)) {
    ::close(fd);
    ::unlink(temp.c_str());
    return inPlace();
  }

  DosHandle h = AddFile(fd);
  if (!h.ok()) {
    ::unlink(temp.c_str());
    return h;
  }
  OpenFile& file = *files_[h.handle];
  file.replacement = true;
  file.tempPath = temp;
  file.targetPath = target;
  if (existed) {
    file.mode = st.st_mode & 07777;
    file.keepMode = true;
  }
  return h;
}

bool Dos::StoreAll(int fd, const std::vector<uint8_t>& bytes, bool fromStart) {
  if (fromStart && ::lseek(fd, 0, SEEK_SET) != 0) return false;
  size_t size = bytes.size();
  const bool full = faults.writeRoom && *faults.writeRoom < size;
  if (full) size = *faults.writeRoom;
  size_t first = 0;
  if (faults.signalMidWrite != 0) {
    first = size / 2;
    if (!WriteWhole(fd, bytes.data(), first)) return false;
    ::raise(faults.signalMidWrite);
  }
  if (!WriteWhole(fd, bytes.data() + first, size - first)) return false;
  if (faults.writeRoom) *faults.writeRoom -= static_cast<uint32_t>(size);
  if (full) errno = ENOSPC;
  return !full;
}

uint16_t Dos::WriteInPlace(int fd, const KeptContent& kept, const std::vector<uint8_t>& bytes) {
  // A device or a pipe takes the bytes as they come; nothing can be put back.
  if (!kept.regular) return StoreAll(fd, bytes, false) ? dos_error::kNone : dos_error::kWriteFault;
  // Room for the new content first, while the old one is still whole; a
  // file system that cannot reserve room is written without.
  const auto size = static_cast<off_t>(bytes.size());
  const int reserved = size == 0 ? 0 : ::posix_fallocate(fd, 0, size);
  bool ok = reserved != ENOSPC && reserved != EDQUOT && reserved != EFBIG;
  // From the first new byte on, a signal that ends the program puts the
  // old content back before it ends it.
  NoteInPlaceWrite(fd, kept);
  ok = ok && StoreAll(fd, bytes, true) && ::ftruncate(fd, size) == 0 && ::fsync(fd) == 0;
  const bool putBack = !ok && !faults.putBackFails && PutBack(fd, kept);
  ForgetInPlaceWrite();
  if (ok) return dos_error::kNone;
  return putBack ? dos_error::kWriteFault : dos_error::kContentLost;
}

uint16_t Dos::CloseReplacement(OpenFile& file) {
  bool ok = !file.failed && ::fsync(file.fd) == 0;
  // Writing clears set-user-ID and set-group-ID bits; give them back.
  if (ok && file.keepMode) ok = ::fchmod(file.fd, file.mode) == 0;
  ok = ::close(file.fd) == 0 && ok;
  int refused = 0;
  if (ok) {
    if (faults.renameError) {
      refused = EACCES;
    } else if (faults.renameBusy) {
      refused = EBUSY;
    } else if (::rename(file.tempPath.c_str(), file.targetPath.c_str()) != 0) {
      refused = errno;
    }
  }
  if (ok && refused == 0) {
    ForgetUnfinished(file.tempPath);
    SyncDirectory(DirName(file.targetPath));
    return dos_error::kNone;
  }
  ::unlink(file.tempPath.c_str());
  ForgetUnfinished(file.tempPath);
  if (!ok || (refused != EBUSY && refused != EXDEV)) return dos_error::kWriteFault;

  // The target is a mount point or busy: the new content goes in place.
  const int fd = OpenHost(file.targetPath, O_RDWR);
  if (fd < 0) return dos_error::kWriteFault;
  KeptContent kept;
  uint16_t result = KeepContent(fd, kept) ? WriteInPlace(fd, kept, file.written) : dos_error::kWriteFault;
  if (::close(fd) != 0 && result == dos_error::kNone) result = dos_error::kWriteFault;
  return result;
}

std::optional<Dos::LeftCopy> Dos::NewestLeftCopy(std::string_view dosPath) const {
  const DosName name = names_.Resolve(dosPath);
  if (!name.driveMapped || name.parentMissing || !name.hasName) return std::nullopt;
  const std::filesystem::path file(name.hostPath);
  const std::string base = file.filename().string();
  // The names WriteSaveFile and CreateBeside give: NAME.save, NAME.save.N,
  // .NAME.vell-XXXXXX, NAME cut short only where the whole would pass the
  // longest name the file system takes.
  auto sameStem = [&base](const std::string& stem, size_t whole) {
    return stem == base || (whole == kNameMax && base.rfind(stem, 0) == 0);
  };
  auto isCopy = [&](const std::string& entry, bool beside) {
    if (const size_t at = entry.rfind(".save"); at != std::string::npos) {
      const std::string tail = entry.substr(at + 5);
      const bool numbered = tail.empty() || (tail.size() > 1 && tail[0] == '.' &&
                                             tail.find_first_not_of("0123456789", 1) == std::string::npos);
      if (numbered && sameStem(entry.substr(0, at), entry.size())) return true;
    }
    if (!beside || entry.size() < 13 || entry[0] != '.') return false;
    const size_t mark = entry.size() - 12;
    return entry.compare(mark, 6, ".vell-") == 0 && sameStem(entry.substr(1, mark - 1), entry.size());
  };
  std::optional<LeftCopy> newest;
  auto look = [&](const std::filesystem::path& directory, bool beside) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(directory, ec)) {
      const std::string entryName = entry.path().filename().string();
      if (!isCopy(entryName, beside)) continue;
      struct stat st;
      if (::lstat(entry.path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
      if (!newest || st.st_mtime > newest->modified) newest = LeftCopy{entry.path().string(), beside, st.st_mtime};
    }
  };
  look(file.parent_path(), true);
  if (const std::string home = HomeDirectory(); !home.empty() && std::filesystem::path(home) != file.parent_path()) {
    look(home, false);
  }
  return newest;
}

std::optional<std::string> Dos::WriteEmergencyCopy(std::string_view dosPath, std::string_view bytes) {
  const DosName name = names_.Resolve(dosPath);
  std::string directory;
  std::string base = "vell";
  if (name.driveMapped && name.hasName && !name.hostPath.empty()) {
    const std::filesystem::path file(name.hostPath);
    base = file.filename().string();
    if (!name.parentMissing) {
      directory = file.parent_path().string();
      if (std::optional<std::string> written = WriteSaveFile(directory, base, bytes)) return written;
    }
  }
  const std::string home = HomeDirectory();
  if (home.empty() || home == directory) return std::nullopt;
  return WriteSaveFile(home, base, bytes);
}

bool Dos::RewriteCopy(const std::string& hostPath, std::string_view bytes) {
  std::string temp;
  const int fd = CreateBeside(hostPath, 0600, temp);
  if (fd < 0) return false;
  bool ok = WriteWhole(fd, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(temp.c_str(), hostPath.c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  ForgetUnfinished(temp);
  if (ok) SyncDirectory(DirName(hostPath));
  return ok;
}

void Dos::RemoveCopy(const std::string& hostPath) {
  struct stat st;
  if (::lstat(hostPath.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(hostPath.c_str());
}

}  // namespace vell::platform
