// DOS file handles over host file descriptors: open, create, read, write,
// close, delete, rename and size with DOS error codes, and the printer
// handle. The safe save (the replacement file and the file written in place
// as safely) and the emergency copy are in dos_safe_save.cpp. Names are
// resolved by DosNames.
#include "platform/dos.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <memory>

#include "platform/dos_files.h"

namespace vell::platform {

namespace {

// Find needs no range check for the standard devices, because AddFile never hands out a number
// below this one. The methods that treat handles 0 to 4 specially compare with it before they look
// in files_.
constexpr uint16_t kFirstFileHandle = 5;

// Removes the file at `path` that was created for a write in place that did
// not come about; a symbolic link (to the file created) stays.
void RemoveCreated(const std::string& path) {
  // lstat looks at the link itself. With stat, a link to a regular file would pass the test and
  // unlink would then remove the link.
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(path.c_str());
}

// Two stamps compare equal only when all five fields do, so a file replaced by another of the same
// size and time still differs by its inode.
FileStamp StampOf(const struct stat& st) {
  return FileStamp{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
                   static_cast<uint64_t>(st.st_size), static_cast<int64_t>(st.st_mtim.tv_sec),
                   static_cast<int64_t>(st.st_mtim.tv_nsec)};
}

}  // namespace

// Several host errors share one DOS code. Those not listed, such as ENOSPC, become `fallback`, so
// the same errno can end as a read fault from Read and a write fault from Write.
uint16_t ErrorFromErrno(int error, uint16_t fallback) {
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

// Covers only the way to the file, not whether the file exists; callers test that afterwards.
// kNone is 0, so the result can be used directly as an if condition.
uint16_t PathError(const DosName& name) {
  if (!name.driveMapped || name.parentMissing) return dos_error::kPathNotFound;
  return dos_error::kNone;
}

// Read-only means that no write bit is set for owner, group or others: mode 0444 is, 0464 is not.
// Directories and devices never count as read-only here.
bool IsReadOnly(const struct stat& st) { return S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0; }

// O_NONBLOCK keeps the open itself from waiting, as it would on a FIFO with no process at the
// other end. The flag is cleared again afterwards, so that later reads and writes block as usual.
int OpenHost(const std::string& path, int flags, mode_t mode) {
  int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, mode);
  if (fd >= 0) {
    int fl = ::fcntl(fd, F_GETFL);
    if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
  }
  return fd;
}

Dos::Dos(Host& host, const DosConfig& config) : host_(host), names_(config) {}

// Files still open are given up, not finished: bytes collected for a write in place are dropped,
// and the new file of a replacement is removed, so the old content stays.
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
  // stat follows symbolic links, so a link to a directory is accepted too.
  if (!name.driveMapped || ::stat(name.hostPath.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  return names_.Substitute(name.hostPath);
}

uint16_t Dos::CurrentDirectory(uint8_t drive, std::string& path) const {
  path.clear();
  if (drive > 26) return dos_error::kInvalidDrive;
  // Drive 3, for example, gives 'A' + 3 - 1 = 'C'. The check for more than 26 above keeps the
  // result within A to Z.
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

// Owns `fd` from the call on: when the table is full it closes it, so callers have nothing to
// clean up.
DosHandle Dos::AddFile(int fd) {
  if (files_.size() >= kMaxOpenFiles) {
    ::close(fd);
    return {0, dos_error::kTooManyOpenFiles};
  }
  // Takes the lowest free number: with 5 and 7 open, the next file gets 6. A closed handle's
  // number is therefore soon used again.
  uint16_t handle = kFirstFileHandle;
  while (files_.count(handle) != 0) ++handle;
  auto file = std::make_unique<OpenFile>();
  file->fd = fd;
  files_[handle] = std::move(file);
  return {handle, dos_error::kNone};
}

DosHandle Dos::Open(std::string_view dosPath, uint8_t access) {
  // Only the low three bits hold the access mode; the higher bits are ignored, so 42h opens for
  // reading and writing, and 3 to 7 are refused.
  uint8_t mode = access & 0x07;
  if (mode > dos_access::kReadWrite) return {0, dos_error::kInvalidAccess};
  DosName name = names_.Resolve(dosPath);
  if (uint16_t error = PathError(name)) return {0, error};
  if (dosPath.empty() || !name.exists) return {0, dos_error::kFileNotFound};
  int flags = mode == dos_access::kRead ? O_RDONLY : mode == dos_access::kWrite ? O_WRONLY : O_RDWR;
  if (mode != dos_access::kRead) {
    struct stat st;
    // Checked here because the host lets a privileged user open a file for writing even when it
    // has no write bits.
    if (::stat(name.hostPath.c_str(), &st) == 0 && IsReadOnly(st)) return {0, dos_error::kAccessDenied};
  }
  int fd = OpenHost(name.hostPath, flags);
  if (fd < 0) return {0, ErrorFromErrno(errno)};
  struct stat st;
  // The host opens a directory for reading without complaint, so the type is checked on the open
  // descriptor.
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return {0, dos_error::kAccessDenied};
  }
  return AddFile(fd);
}

// Shared end of Create (O_TRUNC) and CreateNew (O_EXCL). The tests come before the open because
// O_TRUNC would already have emptied a read-only file that the host lets this user write.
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
  // O_EXCL makes the host refuse a file that appeared after the name was resolved; EEXIST then
  // comes back as kFileExists.
  return CreateHost(name.hostPath, O_EXCL);
}

uint16_t Dos::Read(uint16_t handle, uint8_t* buffer, uint16_t count, uint16_t& transferred) {
  transferred = 0;
  // Reading a standard device gives no bytes and no error, which a caller sees as end of file.
  if (handle < kFirstFileHandle) return dos_error::kNone;
  OpenFile* file = Find(handle);
  if (file == nullptr) return dos_error::kInvalidHandle;
  // The host may return fewer bytes than asked for, so the loop goes on until the count is reached
  // or read gives 0 at the end of the file. After an error `transferred` still tells how many
  // bytes arrived.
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
  // Must come before the test for the standard devices below, which would accept the printer's
  // bytes and drop them.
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
  // Nothing reaches the disk yet: the bytes are collected and Close passes them to WriteInPlace,
  // so the old content stays whole until then.
  if (file->inPlace) {
    file->written.insert(file->written.end(), buffer, buffer + count);
    transferred = count;
    return dos_error::kNone;
  }
  // With room for 100 bytes and a count of 300, the count is cut to 100, the loop stores those,
  // and the room falls to 0. Comparing with `wanted` then shows the write as short and marks the
  // file as failed.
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
  // A replacement's bytes are kept in memory as well as in its new file, since Close may have to
  // write them in place when the host refuses the rename.
  if (file->replacement) file->written.insert(file->written.end(), buffer, buffer + transferred);
  if (faults.writeRoom) {
    *faults.writeRoom -= transferred;
    if (transferred < wanted) {
      file->failed = true;
      // With shortWrite the caller gets no error and must compare `transferred` with its own
      // count.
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
  // A full disk or a failing device may show only here, after every Write has succeeded.
  return ::fsync(file->fd) == 0 ? dos_error::kNone : dos_error::kWriteFault;
}

bool Dos::IsReplacement(uint16_t handle) const {
  auto it = files_.find(handle);
  return it != files_.end() && it->second->replacement;
}

uint16_t Dos::Close(uint16_t handle) {
  if (handle < kFirstFileHandle) return dos_error::kNone;
  auto it = files_.find(handle);
  if (it == files_.end()) return dos_error::kInvalidHandle;
  // The entry leaves the table first, so the handle is free again whatever the result; closing it
  // a second time gives kInvalidHandle.
  std::unique_ptr<OpenFile> file = std::move(it->second);
  files_.erase(it);

  if (file->inPlace) {
    uint16_t result = WriteInPlace(file->fd, file->kept, file->written);
    if (::close(file->fd) != 0 && result == dos_error::kNone) result = dos_error::kWriteFault;
    // A file that did not exist before is removed after a write fault. After kContentLost it is
    // left where it is.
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
  // An ordinary file has no old content to return to: its bytes are already written, so discarding
  // it is the same as closing it.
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
  // A file that cannot seek, such as a FIFO, fails here and gives kAccessDenied. The position is
  // saved and restored so that the next read or write goes on where it was.
  off_t here = ::lseek(file->fd, 0, SEEK_CUR);
  off_t end = here < 0 ? -1 : ::lseek(file->fd, 0, SEEK_END);
  if (end < 0) return dos_error::kAccessDenied;
  ::lseek(file->fd, here, SEEK_SET);
  // DOS sizes have 32 bits, so a file of 4 GiB or more is reported as FFFFFFFFh instead of
  // wrapping round to a small number.
  size = end > static_cast<off_t>(UINT32_MAX) ? UINT32_MAX : static_cast<uint32_t>(end);
  return dos_error::kNone;
}

uint16_t Dos::Delete(std::string_view dosPath) {
  DosName name = names_.Resolve(dosPath);
  if (uint16_t error = PathError(name)) return error;
  if (dosPath.empty() || !name.exists) return dos_error::kFileNotFound;
  struct stat st;
  // lstat and unlink both act on a symbolic link itself: deleting a link leaves its target, even
  // when that is a directory or read-only.
  if (::lstat(name.hostPath.c_str(), &st) != 0) return ErrorFromErrno(errno);
  // The host's unlink asks for write permission on the directory, not on the file, so a read-only
  // file must be refused here.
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
  // The host's rename would silently replace an existing target, so that case is refused before
  // the call.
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

uint16_t Dos::WriteAll(uint16_t handle, std::string_view bytes, size_t& written) {
  // Write takes a 16-bit count, so longer data is split: 70000 bytes go as 32768, 32768 and 4464.
  constexpr size_t kChunk = 0x8000;
  written = 0;
  while (written < bytes.size()) {
    const auto count = static_cast<uint16_t>(std::min(kChunk, bytes.size() - written));
    uint16_t transferred = 0;
    const uint16_t error =
        Write(handle, reinterpret_cast<const uint8_t*>(bytes.data() + written), count, transferred);
    // Added before the error is looked at, so that `written` includes the part stored by a write
    // that failed.
    written += transferred;
    if (error != dos_error::kNone) return error;
    // A short count without an error ends the loop and returns kNone, so callers must also compare
    // `written` with the size of `bytes`.
    if (transferred < count) break;
  }
  return dos_error::kNone;
}

// False when nothing is there, so a new file's name is not special.
bool Dos::IsSpecialFile(std::string_view dosPath) const {
  const DosName name = names_.Resolve(dosPath);
  struct stat st;
  if (!name.driveMapped || name.parentMissing || ::stat(name.hostPath.c_str(), &st) != 0) return false;
  return !S_ISREG(st.st_mode);
}

std::optional<FileStamp> Dos::Stamp(uint16_t handle) const {
  auto it = files_.find(handle);
  struct stat st;
  // Handles 0 to 4 are never in files_, so they have no stamp.
  if (it == files_.end() || ::fstat(it->second->fd, &st) != 0) return std::nullopt;
  return StampOf(st);
}

bool Dos::SameFile(std::string_view a, std::string_view b) const {
  const DosName first = names_.Resolve(a);
  const DosName second = names_.Resolve(b);
  if (!first.driveMapped || !second.driveMapped) return false;
  // Equal paths count as one file even when it does not exist yet. Different paths need both files
  // to exist, with the same device and inode, as hard links or a symbolic link and its target
  // have.
  if (first.hostPath == second.hostPath) return true;
  struct stat one, other;
  return ::stat(first.hostPath.c_str(), &one) == 0 && ::stat(second.hostPath.c_str(), &other) == 0 &&
         one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

}  // namespace vell::platform
