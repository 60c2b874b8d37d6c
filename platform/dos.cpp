// DOS file handles over host file descriptors: open, create, read, write,
// close, delete, rename and size with DOS error codes, the printer handle,
// the replacement file of a safe save and the file written in place as
// safely, and the emergency copy. Names are resolved by DosNames.
#include "platform/dos.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <filesystem>
#include <system_error>
#include <vector>

namespace vell::platform {

namespace {

constexpr uint16_t kFirstFileHandle = 5;
constexpr size_t kMaxOpenFiles = 250;
constexpr size_t kNameMax = 255;

uint16_t ErrorFromErrno(int error, uint16_t fallback = dos_error::kAccessDenied) {
  switch (error) {
    case ENOENT: return dos_error::kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return dos_error::kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case EBUSY: return dos_error::kAccessDenied;
    case EMFILE:
    case ENFILE: return dos_error::kTooManyOpenFiles;
    case EEXIST: return dos_error::kFileExists;
    case EXDEV: return dos_error::kNotSameDevice;
    case EBADF: return dos_error::kAccessDenied;
    default: return fallback;
  }
}

// The error for a name that cannot be used at all, or kNone.
uint16_t PathError(const DosName& name) {
  if (!name.driveMapped || name.parentMissing) return dos_error::kPathNotFound;
  return dos_error::kNone;
}

// Read-only in the DOS sense: nobody may write it. Checked on top of the host's
// own permission check so that it holds for a privileged process too.
bool IsReadOnly(const struct stat& st) { return S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0; }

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

// Opens without blocking on a FIFO, then makes the descriptor blocking again.
int OpenHost(const std::string& path, int flags, mode_t mode = 0666) {
  int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, mode);
  if (fd >= 0) {
    int fl = ::fcntl(fd, F_GETFL);
    if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
  }
  return fd;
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

// Removes the file at `path` that was created for a write in place that did
// not come about; a symbolic link (to the file created) stays.
void RemoveCreated(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(path.c_str());
}

// A file mounted on its own (a bind mount, as containers have): its
// directory lies on another device, and no rename can replace it.
bool IsMountPoint(const std::string& path, const struct stat& st) {
  struct stat dir;
  return ::stat(DirName(path).c_str(), &dir) == 0 && dir.st_dev != st.st_dev;
}

FileStamp StampOf(const struct stat& st) {
  return FileStamp{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
                   static_cast<uint64_t>(st.st_size), static_cast<int64_t>(st.st_mtim.tv_sec),
                   static_cast<int64_t>(st.st_mtim.tv_nsec)};
}

}  // namespace

struct Dos::OpenFile {
  int fd = -1;
  // A replacement: the bytes go to `tempPath`, which Close renames to `targetPath`.
  bool replacement = false;
  std::string tempPath;
  std::string targetPath;
  mode_t mode = 0;  // permission bits to give the new file
  bool keepMode = false;
  bool failed = false;  // a write went wrong: Close must not commit
  // Written in place in place of a replacement: `kept` holds the old
  // content, and the bytes gather in `written` until Close writes them.
  bool inPlace = false;
  bool createdHere = false;  // in place: the file did not exist before
  std::string hostPath;      // in place: the file
  KeptContent kept;
  // The bytes written so far (a replacement keeps them for a write in place
  // when its rename is refused).
  std::vector<uint8_t> written;
};

Dos::Dos(Host& host, const DosConfig& config) : host_(host), names_(config) {}

Dos::~Dos() {
  for (auto& [handle, file] : files_) {
    ::close(file->fd);
    if (file->replacement) {
      ::unlink(file->tempPath.c_str());
      ForgetUnfinished(file->tempPath);
    }
    if (file->inPlace && file->createdHere) RemoveCreated(file->hostPath);
  }
}

TimeOfDay Dos::GetTime() { return host_.Now(); }

uint8_t Dos::CurrentDrive() const { return static_cast<uint8_t>(names_.CurrentDrive() - 'A'); }

std::optional<char> Dos::SubstituteDrive(std::string_view dosDirectory) {
  const DosName name = names_.Resolve(dosDirectory);
  struct stat st;
  if (!name.driveMapped || ::stat(name.hostPath.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  return names_.Substitute(name.hostPath);
}

uint16_t Dos::CurrentDirectory(uint8_t drive, std::string& path) const {
  path.clear();
  if (drive > 26) return dos_error::kInvalidDrive;
  const char letter = drive == 0 ? names_.CurrentDrive() : static_cast<char>('A' + drive - 1);
  if (letter == kWorkingDrive && names_.WorkingDirectoryGone()) return dos_error::kPathNotFound;
  std::optional<std::string> current = names_.CurrentDirectory(letter);
  if (!current) return dos_error::kInvalidDrive;
  path = std::move(*current);
  return dos_error::kNone;
}

std::optional<std::string> Dos::HostPath(std::string_view dosPath) const {
  DosName name = names_.Resolve(dosPath);
  if (!name.driveMapped) return std::nullopt;
  return name.hostPath;
}

Dos::OpenFile* Dos::Find(uint16_t handle) {
  auto it = files_.find(handle);
  return it == files_.end() ? nullptr : it->second.get();
}

DosHandle Dos::AddFile(int fd) {
  if (files_.size() >= kMaxOpenFiles) {
    ::close(fd);
    return {0, dos_error::kTooManyOpenFiles};
  }
  uint16_t handle = kFirstFileHandle;
  while (files_.count(handle) != 0) ++handle;
  auto file = std::make_unique<OpenFile>();
  file->fd = fd;
  files_[handle] = std::move(file);
  return {handle, dos_error::kNone};
}

DosHandle Dos::Open(std::string_view dosPath, uint8_t access) {
  uint8_t mode = access & 0x07;
  if (mode > dos_access::kReadWrite) return {0, dos_error::kInvalidAccess};
  DosName name = names_.Resolve(dosPath);
  if (uint16_t error = PathError(name)) return {0, error};
  if (dosPath.empty() || !name.exists) return {0, dos_error::kFileNotFound};
  int flags = mode == dos_access::kRead ? O_RDONLY : mode == dos_access::kWrite ? O_WRONLY : O_RDWR;
  if (mode != dos_access::kRead) {
    struct stat st;
    if (::stat(name.hostPath.c_str(), &st) == 0 && IsReadOnly(st)) return {0, dos_error::kAccessDenied};
  }
  int fd = OpenHost(name.hostPath, flags);
  if (fd < 0) return {0, ErrorFromErrno(errno)};
  struct stat st;
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return {0, dos_error::kAccessDenied};
  }
  return AddFile(fd);
}

DosHandle Dos::CreateHost(const std::string& hostPath, int extraFlags) {
  struct stat st;
  if (::stat(hostPath.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return {0, dos_error::kAccessDenied};
    if ((extraFlags & O_EXCL) != 0) return {0, dos_error::kFileExists};
    if (IsReadOnly(st)) return {0, dos_error::kAccessDenied};
  }
  int fd = OpenHost(hostPath, O_RDWR | O_CREAT | extraFlags, 0666);
  if (fd < 0) return {0, ErrorFromErrno(errno)};
  return AddFile(fd);
}

DosHandle Dos::Create(std::string_view dosPath) {
  if (faults.createError) return {0, *faults.createError};
  DosName name = names_.Resolve(dosPath);
  if (uint16_t error = PathError(name)) return {0, error};
  if (!name.hasName) return {0, name.exists ? dos_error::kAccessDenied : dos_error::kPathNotFound};
  return CreateHost(name.hostPath, O_TRUNC);
}

DosHandle Dos::CreateNew(std::string_view dosPath) {
  if (faults.createError) return {0, *faults.createError};
  DosName name = names_.Resolve(dosPath);
  if (uint16_t error = PathError(name)) return {0, error};
  if (!name.hasName) return {0, name.exists ? dos_error::kFileExists : dos_error::kPathNotFound};
  if (name.exists) return {0, dos_error::kFileExists};
  return CreateHost(name.hostPath, O_EXCL);
}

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

uint16_t Dos::Read(uint16_t handle, uint8_t* buffer, uint16_t count, uint16_t& transferred) {
  transferred = 0;
  if (handle < kFirstFileHandle) return dos_error::kNone;
  OpenFile* file = Find(handle);
  if (file == nullptr) return dos_error::kInvalidHandle;
  while (transferred < count) {
    ssize_t n = ::read(file->fd, buffer + transferred, count - transferred);
    if (n < 0) {
      if (errno == EINTR) continue;
      return ErrorFromErrno(errno, dos_error::kReadFault);
    }
    if (n == 0) break;
    transferred = static_cast<uint16_t>(transferred + n);
  }
  return dos_error::kNone;
}

uint16_t Dos::Write(uint16_t handle, const uint8_t* buffer, uint16_t count, uint16_t& transferred) {
  transferred = 0;
  if (handle == kPrinterHandle) {
    for (uint16_t i = 0; i < count; ++i) host_.PrintByte(buffer[i]);
    transferred = count;
    return dos_error::kNone;
  }
  if (handle < kFirstFileHandle) {
    // The console devices belong to the screen, which the video layer owns.
    transferred = count;
    return dos_error::kNone;
  }
  OpenFile* file = Find(handle);
  if (file == nullptr) return dos_error::kInvalidHandle;
  if (file->inPlace) {
    file->written.insert(file->written.end(), buffer, buffer + count);
    transferred = count;
    return dos_error::kNone;
  }
  const uint16_t wanted = count;
  if (faults.writeRoom && *faults.writeRoom < count) count = static_cast<uint16_t>(*faults.writeRoom);
  while (transferred < count) {
    ssize_t n = ::write(file->fd, buffer + transferred, count - transferred);
    if (n < 0) {
      if (errno == EINTR) continue;
      file->failed = true;
      return ErrorFromErrno(errno, dos_error::kWriteFault);
    }
    if (n == 0) {
      file->failed = true;
      return dos_error::kWriteFault;
    }
    transferred = static_cast<uint16_t>(transferred + n);
  }
  if (file->replacement) file->written.insert(file->written.end(), buffer, buffer + transferred);
  if (faults.writeRoom) {
    *faults.writeRoom -= transferred;
    if (transferred < wanted) {
      file->failed = true;
      return faults.shortWrite ? dos_error::kNone : dos_error::kWriteFault;
    }
  }
  return dos_error::kNone;
}

uint16_t Dos::Commit(uint16_t handle) {
  if (handle == kPrinterHandle) return host_.EndPrintJob() ? dos_error::kNone : dos_error::kWriteFault;
  if (handle < kFirstFileHandle) return dos_error::kNone;
  OpenFile* file = Find(handle);
  if (file == nullptr) return dos_error::kInvalidHandle;
  return ::fsync(file->fd) == 0 ? dos_error::kNone : dos_error::kWriteFault;
}

bool Dos::IsReplacement(uint16_t handle) const {
  auto it = files_.find(handle);
  return it != files_.end() && it->second->replacement;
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

uint16_t Dos::Close(uint16_t handle) {
  if (handle < kFirstFileHandle) return dos_error::kNone;
  auto it = files_.find(handle);
  if (it == files_.end()) return dos_error::kInvalidHandle;
  std::unique_ptr<OpenFile> file = std::move(it->second);
  files_.erase(it);

  if (file->inPlace) {
    uint16_t result = WriteInPlace(file->fd, file->kept, file->written);
    if (::close(file->fd) != 0 && result == dos_error::kNone) result = dos_error::kWriteFault;
    if (result == dos_error::kWriteFault && file->createdHere) RemoveCreated(file->hostPath);
    return result;
  }
  if (!file->replacement) return ::close(file->fd) == 0 ? dos_error::kNone : dos_error::kWriteFault;
  return CloseReplacement(*file);
}

uint16_t Dos::Discard(uint16_t handle) {
  if (handle < kFirstFileHandle) return dos_error::kNone;
  auto it = files_.find(handle);
  if (it == files_.end()) return dos_error::kInvalidHandle;
  OpenFile& open = *it->second;
  if (!open.replacement && !open.inPlace) return Close(handle);
  std::unique_ptr<OpenFile> file = std::move(it->second);
  files_.erase(it);
  ::close(file->fd);
  if (file->inPlace) {
    // Nothing was written to it yet.
    if (file->createdHere) RemoveCreated(file->hostPath);
    return dos_error::kNone;
  }
  ::unlink(file->tempPath.c_str());
  ForgetUnfinished(file->tempPath);
  return dos_error::kNone;
}

uint16_t Dos::FileSize(uint16_t handle, uint32_t& size) {
  size = 0;
  if (handle < kFirstFileHandle) return dos_error::kNone;
  OpenFile* file = Find(handle);
  if (file == nullptr) return dos_error::kInvalidHandle;
  off_t here = ::lseek(file->fd, 0, SEEK_CUR);
  off_t end = here < 0 ? -1 : ::lseek(file->fd, 0, SEEK_END);
  if (end < 0) return dos_error::kAccessDenied;
  ::lseek(file->fd, here, SEEK_SET);
  size = end > static_cast<off_t>(UINT32_MAX) ? UINT32_MAX : static_cast<uint32_t>(end);
  return dos_error::kNone;
}

uint16_t Dos::Delete(std::string_view dosPath) {
  DosName name = names_.Resolve(dosPath);
  if (uint16_t error = PathError(name)) return error;
  if (dosPath.empty() || !name.exists) return dos_error::kFileNotFound;
  struct stat st;
  if (::lstat(name.hostPath.c_str(), &st) != 0) return ErrorFromErrno(errno);
  if (S_ISDIR(st.st_mode) || IsReadOnly(st)) return dos_error::kAccessDenied;
  if (::unlink(name.hostPath.c_str()) != 0) return ErrorFromErrno(errno);
  return dos_error::kNone;
}

uint16_t Dos::Rename(std::string_view from, std::string_view to) {
  if (faults.renameError) return *faults.renameError;
  DosName source = names_.Resolve(from);
  if (uint16_t error = PathError(source)) return error;
  if (from.empty() || !source.exists) return dos_error::kFileNotFound;
  DosName target = names_.Resolve(to);
  if (!target.driveMapped) return dos_error::kPathNotFound;
  if (target.drive != source.drive) return dos_error::kNotSameDevice;
  if (target.parentMissing) return dos_error::kPathNotFound;
  if (!target.hasName || target.exists) return dos_error::kAccessDenied;
  if (::rename(source.hostPath.c_str(), target.hostPath.c_str()) != 0) return ErrorFromErrno(errno);
  return dos_error::kNone;
}

std::optional<FileStamp> Dos::Stamp(std::string_view dosPath) const {
  const DosName name = names_.Resolve(dosPath);
  struct stat st;
  if (!name.driveMapped || name.parentMissing || ::stat(name.hostPath.c_str(), &st) != 0) return std::nullopt;
  return StampOf(st);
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

uint16_t Dos::WriteAll(uint16_t handle, std::string_view bytes, size_t& written) {
  constexpr size_t kChunk = 0x8000;
  written = 0;
  while (written < bytes.size()) {
    const auto count = static_cast<uint16_t>(std::min(kChunk, bytes.size() - written));
    uint16_t transferred = 0;
    const uint16_t error =
        Write(handle, reinterpret_cast<const uint8_t*>(bytes.data() + written), count, transferred);
    written += transferred;
    if (error != dos_error::kNone) return error;
    if (transferred < count) break;
  }
  return dos_error::kNone;
}

bool Dos::IsSpecialFile(std::string_view dosPath) const {
  const DosName name = names_.Resolve(dosPath);
  struct stat st;
  if (!name.driveMapped || name.parentMissing || ::stat(name.hostPath.c_str(), &st) != 0) return false;
  return !S_ISREG(st.st_mode);
}

std::optional<FileStamp> Dos::Stamp(uint16_t handle) const {
  auto it = files_.find(handle);
  struct stat st;
  if (it == files_.end() || ::fstat(it->second->fd, &st) != 0) return std::nullopt;
  return StampOf(st);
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

bool Dos::SameFile(std::string_view a, std::string_view b) const {
  const DosName first = names_.Resolve(a);
  const DosName second = names_.Resolve(b);
  if (!first.driveMapped || !second.driveMapped) return false;
  if (first.hostPath == second.hostPath) return true;
  struct stat one, other;
  return ::stat(first.hostPath.c_str(), &one) == 0 && ::stat(second.hostPath.c_str(), &other) == 0 &&
         one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

}  // namespace vell::platform
