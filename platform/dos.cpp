// DOS services over the host file system. A DOS name is split into a drive
// and components; each component is looked up in its host directory, exactly
// first and then case-blind, and handles number host file descriptors from 5.
#include "platform/dos.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <random>
#include <vector>

namespace vell::platform {

namespace {

constexpr uint16_t kFirstFileHandle = 5;
constexpr size_t kMaxOpenFiles = 250;
constexpr size_t kNameMax = 255;

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool CaseBlindEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

std::string JoinHost(const std::string& root, const std::vector<std::string>& parts) {
  std::string path = root;
  for (const auto& part : parts) {
    if (path.empty() || path.back() != '/') path += '/';
    path += part;
  }
  return path;
}

std::string NormalizeRoot(std::string root) {
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  return root;
}

std::vector<std::string> SplitHost(std::string_view path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) parts.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// The components of `dir` below `root`, or nullopt when it lies elsewhere.
std::optional<std::vector<std::string>> RelativeTo(const std::string& root, const std::string& dir) {
  std::string r = NormalizeRoot(root);
  std::string d = NormalizeRoot(dir);
  if (r == "/") return SplitHost(d);
  if (d == r) return std::vector<std::string>{};
  if (d.size() > r.size() && d.compare(0, r.size(), r) == 0 && d[r.size()] == '/') {
    return SplitHost(std::string_view(d).substr(r.size()));
  }
  return std::nullopt;
}

std::optional<std::string> RealPath(const std::string& path) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return std::nullopt;
  std::string result = resolved;
  std::free(resolved);
  return result;
}

// The entry of `dir` that equals `name` ignoring ASCII case; the
// lexicographically first one when there are several.
std::optional<std::string> FindCaseBlind(const std::string& dir, const std::string& name) {
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return std::nullopt;
  std::optional<std::string> best;
  while (dirent* entry = ::readdir(d)) {
    std::string_view candidate = entry->d_name;
    if (CaseBlindEqual(candidate, name) && (!best || candidate < *best)) best = std::string(candidate);
  }
  ::closedir(d);
  return best;
}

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

void SyncDirectory(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

std::string DirName(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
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
  bool failed = false;         // a write went wrong: Close must not commit
  bool syncOnClose = false;    // written in place in place of a replacement
};

namespace {

// A DOS path mapped to the host: where it is and whether its parts exist.
struct Resolved {
  char drive = 'C';
  bool driveMapped = false;
  bool parentMissing = false;  // some directory on the way does not exist
  bool exists = false;         // the last component exists (lstat)
  bool hasName = false;        // the path names something below its drive root
  std::string hostPath;
};

// '..' as the host resolves it: the parent of where the directory so far
// really is, which is not the one named before it when that is a symbolic
// link. Left to the host when it names no directory or leads off the drive.
void GoUp(const std::string& root, std::vector<std::string>& parts) {
  const std::string here = JoinHost(root, parts);
  struct stat st;
  if (::stat(here.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    parts.emplace_back("..");
    return;
  }
  const std::optional<std::string> real = RealPath(here);
  if (real && *real != NormalizeRoot(here)) {
    const std::optional<std::string> realRoot = RealPath(root);
    auto inside = realRoot ? RelativeTo(*realRoot, *real) : std::nullopt;
    if (!inside) {
      parts.emplace_back("..");
      return;
    }
    parts = std::move(*inside);
  }
  if (!parts.empty()) parts.pop_back();
}

// The name without the dots that end it; a name of dots alone stays as it is.
std::string WithoutTrailingDots(const std::string& name) {
  const size_t last = name.find_last_not_of('.');
  return last == std::string::npos ? name : name.substr(0, last + 1);
}

Resolved ResolvePath(const DosConfig& config, std::string_view dosPath) {
  Resolved result;
  if (size_t nul = dosPath.find('\0'); nul != std::string_view::npos) dosPath = dosPath.substr(0, nul);
  if (dosPath.size() >= 2 && dosPath[1] == ':') {
    result.drive = AsciiUpper(dosPath[0]);
    dosPath.remove_prefix(2);
  }
  auto root = config.driveRoots.find(result.drive);
  if (root == config.driveRoots.end() || root->second.empty()) return result;
  result.driveMapped = true;

  std::vector<std::string> parts;
  bool absolute = !dosPath.empty() && (dosPath[0] == '\\' || dosPath[0] == '/');
  if (!absolute && result.drive == 'C') {
    auto wd = RelativeTo(root->second, config.workingDirectory);
    if (!wd) {
      auto realRoot = RealPath(root->second);
      auto realWd = RealPath(config.workingDirectory);
      if (realRoot && realWd) wd = RelativeTo(*realRoot, *realWd);
    }
    if (wd) parts = *wd;
  }

  std::vector<std::string> names;
  size_t start = 0;
  while (start <= dosPath.size()) {
    size_t end = dosPath.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = dosPath.size();
    names.emplace_back(dosPath.substr(start, end - start));
    start = end + 1;
  }

  bool lastExists = true;
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    bool last = i + 1 == names.size();
    if (!lastExists) {
      result.parentMissing = true;
      parts.push_back(name);
      continue;
    }
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      GoUp(root->second, parts);
      continue;
    }
    std::string dir = JoinHost(root->second, parts);
    // A DOS name that ends in a dot has no extension: "README." is README.
    // A host name spelled with the dot is still found first.
    const std::string bare = WithoutTrailingDots(name);
    struct stat st;
    if (::lstat(JoinHost(dir, {name}).c_str(), &st) == 0) {
      parts.push_back(name);
    } else if (errno == ENOENT) {
      if (auto found = FindCaseBlind(dir, name)) {
        parts.push_back(*found);
      } else if (bare != name && ::lstat(JoinHost(dir, {bare}).c_str(), &st) == 0) {
        parts.push_back(bare);
      } else if (auto foundBare = bare != name ? FindCaseBlind(dir, bare) : std::nullopt) {
        parts.push_back(*foundBare);
      } else {
        lastExists = false;
        std::string spelled = bare;
        if (last) {
          for (char& c : spelled) c = AsciiLower(c);
        }
        parts.push_back(spelled);
      }
    } else {
      // Not searchable or not a directory: the host operation reports it.
      parts.push_back(name);
    }
  }
  result.exists = lastExists;
  result.hasName = !names.empty() && !names.back().empty() && names.back() != "." && names.back() != "..";
  result.hostPath = JoinHost(NormalizeRoot(root->second), parts);
  return result;
}

}  // namespace

DosConfig DosConfig::FromEnvironment() {
  DosConfig config;
  config.driveRoots.insert_or_assign('C', "/");
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    std::string name = std::string("VELL_DRIVE_") + letter;
    const char* value = std::getenv(name.c_str());
    if (value != nullptr && *value != '\0') config.driveRoots[letter] = value;
  }
  if (char* cwd = ::getcwd(nullptr, 0)) {
    config.workingDirectory = cwd;
    std::free(cwd);
  } else {
    config.workingDirectory = config.driveRoots['C'];
  }
  return config;
}

Dos::Dos(Host& host, DosConfig config) : host_(host) {
  for (auto& [letter, root] : config.driveRoots) {
    if (!root.empty()) config_.driveRoots[AsciiUpper(letter)] = NormalizeRoot(root);
  }
  config_.workingDirectory = std::move(config.workingDirectory);
}

Dos::~Dos() {
  for (auto& [handle, file] : files_) {
    ::close(file->fd);
    if (file->replacement) ::unlink(file->tempPath.c_str());
  }
}

TimeOfDay Dos::GetTime() { return host_.Now(); }

uint8_t Dos::CurrentDrive() const { return 2; }

uint16_t Dos::CurrentDirectory(uint8_t drive, std::string& path) const {
  path.clear();
  char letter = drive == 0 ? 'C' : static_cast<char>('A' + drive - 1);
  if (drive > 26) return dos_error::kInvalidDrive;
  auto root = config_.driveRoots.find(letter);
  if (root == config_.driveRoots.end()) return dos_error::kInvalidDrive;
  if (letter != 'C') return dos_error::kNone;
  auto wd = RelativeTo(root->second, config_.workingDirectory);
  if (!wd) {
    auto realRoot = RealPath(root->second);
    auto realWd = RealPath(config_.workingDirectory);
    if (realRoot && realWd) wd = RelativeTo(*realRoot, *realWd);
  }
  if (!wd) return dos_error::kNone;
  for (const auto& part : *wd) {
    if (!path.empty()) path += '\\';
    path += part;
  }
  return dos_error::kNone;
}

namespace {

// The error for a name that cannot be used at all, or kNone.
uint16_t PathError(const Resolved& r) {
  if (!r.driveMapped) return dos_error::kPathNotFound;
  if (r.parentMissing) return dos_error::kPathNotFound;
  return dos_error::kNone;
}

}  // namespace

DosHandle Dos::Open(std::string_view dosPath, uint8_t access) {
  uint8_t mode = access & 0x07;
  if (mode > dos_access::kReadWrite) return {0, dos_error::kInvalidAccess};
  Resolved r = ResolvePath(config_, dosPath);
  if (uint16_t error = PathError(r)) return {0, error};
  if (dosPath.empty() || !r.exists) return {0, dos_error::kFileNotFound};
  int flags = mode == dos_access::kRead ? O_RDONLY : mode == dos_access::kWrite ? O_WRONLY : O_RDWR;
  if (mode != dos_access::kRead) {
    struct stat st;
    if (::stat(r.hostPath.c_str(), &st) == 0 && IsReadOnly(st)) return {0, dos_error::kAccessDenied};
  }
  int fd = OpenHost(r.hostPath, flags);
  if (fd < 0) return {0, ErrorFromErrno(errno)};
  struct stat st;
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return {0, dos_error::kAccessDenied};
  }
  return AddFile(fd);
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
  Resolved r = ResolvePath(config_, dosPath);
  if (uint16_t error = PathError(r)) return {0, error};
  if (!r.hasName) return {0, r.exists ? dos_error::kAccessDenied : dos_error::kPathNotFound};
  return CreateHost(r.hostPath, O_TRUNC);
}

DosHandle Dos::CreateNew(std::string_view dosPath) {
  Resolved r = ResolvePath(config_, dosPath);
  if (uint16_t error = PathError(r)) return {0, error};
  if (!r.hasName) return {0, r.exists ? dos_error::kFileExists : dos_error::kPathNotFound};
  if (r.exists) return {0, dos_error::kFileExists};
  return CreateHost(r.hostPath, O_EXCL);
}

DosHandle Dos::CreateReplacement(std::string_view dosPath) {
  Resolved r = ResolvePath(config_, dosPath);
  if (uint16_t error = PathError(r)) return {0, error};
  if (!r.hasName) return {0, r.exists ? dos_error::kAccessDenied : dos_error::kPathNotFound};

  auto inPlace = [&]() {
    DosHandle h = CreateHost(r.hostPath, O_TRUNC);
    if (h.ok()) files_[h.handle]->syncOnClose = true;
    return h;
  };

  std::string target = r.hostPath;
  struct stat st;
  bool existed = false;
  if (::lstat(target.c_str(), &st) == 0) {
    if (S_ISLNK(st.st_mode)) {
      auto real = RealPath(target);
      if (!real) return inPlace();  // a dangling link: create its target through it
      target = *real;
      if (::lstat(target.c_str(), &st) != 0) return inPlace();
    }
    if (S_ISDIR(st.st_mode)) return {0, dos_error::kAccessDenied};
    if (!S_ISREG(st.st_mode)) return inPlace();
    if (IsReadOnly(st)) return {0, dos_error::kAccessDenied};
    if (st.st_nlink > 1 || !CanKeepOwner(st)) return inPlace();
    // The host refuses writing to the file: so would it writing in place.
    if (::access(target.c_str(), W_OK) != 0) return {0, ErrorFromErrno(errno)};
    existed = true;
  }
  if (files_.size() >= kMaxOpenFiles) return {0, dos_error::kTooManyOpenFiles};

  std::string dir = DirName(target);
  std::string base = BaseName(target);
  constexpr size_t kDecoration = 1 + 6 + 6;  // ".", ".vell-", the random suffix
  if (base.size() > kNameMax - kDecoration) base.resize(kNameMax - kDecoration);
  static const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device seed;
  std::mt19937 random(seed());
  std::uniform_int_distribution<size_t> pick(0, sizeof kAlphabet - 2);
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    std::string suffix;
    for (int i = 0; i < 6; ++i) suffix += kAlphabet[pick(random)];
    temp = JoinHost(dir, {"." + base + ".vell-" + suffix});
    fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, existed ? 0600 : 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return inPlace();

  if (existed) {
    struct stat mine;
    bool ownerKept = ::fstat(fd, &mine) == 0 &&
                     ((mine.st_uid == st.st_uid && mine.st_gid == st.st_gid) ||
                      ::fchown(fd, st.st_uid, st.st_gid) == 0);
    if (!ownerKept || ::fchmod(fd, st.st_mode & 07777) != 0) {
      ::close(fd);
      ::unlink(temp.c_str());
      return inPlace();
    }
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
  auto it = files_.find(handle);
  if (it == files_.end()) return dos_error::kInvalidHandle;
  while (transferred < count) {
    ssize_t n = ::read(it->second->fd, buffer + transferred, count - transferred);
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
  auto it = files_.find(handle);
  if (it == files_.end()) return dos_error::kInvalidHandle;
  uint16_t fits = count;
  if (faults.writeRoom && *faults.writeRoom < count) fits = static_cast<uint16_t>(*faults.writeRoom);
  while (transferred < fits) {
    ssize_t n = ::write(it->second->fd, buffer + transferred, fits - transferred);
    if (n < 0) {
      if (errno == EINTR) continue;
      it->second->failed = true;
      return ErrorFromErrno(errno, dos_error::kWriteFault);
    }
    if (n == 0) {
      it->second->failed = true;
      return dos_error::kWriteFault;
    }
    transferred = static_cast<uint16_t>(transferred + n);
  }
  if (faults.writeRoom) *faults.writeRoom -= transferred;
  if (fits < count) {
    it->second->failed = true;
    return dos_error::kWriteFault;
  }
  return dos_error::kNone;
}

uint16_t Dos::Commit(uint16_t handle) {
  if (handle == kPrinterHandle) return host_.EndPrintJob() ? dos_error::kNone : dos_error::kWriteFault;
  if (handle < kFirstFileHandle) return dos_error::kNone;
  auto it = files_.find(handle);
  if (it == files_.end()) return dos_error::kInvalidHandle;
  return ::fsync(it->second->fd) == 0 ? dos_error::kNone : dos_error::kWriteFault;
}

bool Dos::IsReplacement(uint16_t handle) const {
  auto it = files_.find(handle);
  return it != files_.end() && it->second->replacement;
}

uint16_t Dos::Close(uint16_t handle) {
  if (handle < kFirstFileHandle) return dos_error::kNone;
  auto it = files_.find(handle);
  if (it == files_.end()) return dos_error::kInvalidHandle;
  std::unique_ptr<OpenFile> file = std::move(it->second);
  files_.erase(it);

  if (!file->replacement) {
    bool ok = !file->syncOnClose || ::fsync(file->fd) == 0;
    ok = ::close(file->fd) == 0 && ok;
    return ok ? dos_error::kNone : dos_error::kWriteFault;
  }

  bool ok = !file->failed && ::fsync(file->fd) == 0;
  // Writing clears set-user-ID and set-group-ID bits; give them back.
  if (ok && file->keepMode) ok = ::fchmod(file->fd, file->mode) == 0;
  ok = ::close(file->fd) == 0 && ok;
  if (ok) ok = ::rename(file->tempPath.c_str(), file->targetPath.c_str()) == 0;
  if (!ok) {
    ::unlink(file->tempPath.c_str());
    return dos_error::kWriteFault;
  }
  SyncDirectory(DirName(file->targetPath));
  return dos_error::kNone;
}

uint16_t Dos::Discard(uint16_t handle) {
  if (handle < kFirstFileHandle) return dos_error::kNone;
  auto it = files_.find(handle);
  if (it == files_.end()) return dos_error::kInvalidHandle;
  if (!it->second->replacement) return Close(handle);
  std::unique_ptr<OpenFile> file = std::move(it->second);
  files_.erase(it);
  ::close(file->fd);
  ::unlink(file->tempPath.c_str());
  return dos_error::kNone;
}

uint16_t Dos::FileSize(uint16_t handle, uint32_t& size) {
  size = 0;
  if (handle < kFirstFileHandle) return dos_error::kNone;
  auto it = files_.find(handle);
  if (it == files_.end()) return dos_error::kInvalidHandle;
  int fd = it->second->fd;
  off_t here = ::lseek(fd, 0, SEEK_CUR);
  off_t end = here < 0 ? -1 : ::lseek(fd, 0, SEEK_END);
  if (end < 0) return dos_error::kAccessDenied;
  ::lseek(fd, here, SEEK_SET);
  size = end > static_cast<off_t>(UINT32_MAX) ? UINT32_MAX : static_cast<uint32_t>(end);
  return dos_error::kNone;
}

uint16_t Dos::Delete(std::string_view dosPath) {
  Resolved r = ResolvePath(config_, dosPath);
  if (uint16_t error = PathError(r)) return error;
  if (dosPath.empty() || !r.exists) return dos_error::kFileNotFound;
  struct stat st;
  if (::lstat(r.hostPath.c_str(), &st) != 0) return ErrorFromErrno(errno);
  if (S_ISDIR(st.st_mode) || IsReadOnly(st)) return dos_error::kAccessDenied;
  if (::unlink(r.hostPath.c_str()) != 0) return ErrorFromErrno(errno);
  return dos_error::kNone;
}

uint16_t Dos::Rename(std::string_view from, std::string_view to) {
  Resolved source = ResolvePath(config_, from);
  if (uint16_t error = PathError(source)) return error;
  if (from.empty() || !source.exists) return dos_error::kFileNotFound;
  Resolved target = ResolvePath(config_, to);
  if (!target.driveMapped) return dos_error::kPathNotFound;
  if (target.drive != source.drive) return dos_error::kNotSameDevice;
  if (target.parentMissing) return dos_error::kPathNotFound;
  if (!target.hasName || target.exists) return dos_error::kAccessDenied;
  if (::rename(source.hostPath.c_str(), target.hostPath.c_str()) != 0) return ErrorFromErrno(errno);
  return dos_error::kNone;
}

std::optional<std::string> Dos::HostPath(std::string_view dosPath) const {
  Resolved r = ResolvePath(config_, dosPath);
  if (!r.driveMapped) return std::nullopt;
  return r.hostPath;
}

bool Dos::SameFile(std::string_view a, std::string_view b) const {
  const Resolved first = ResolvePath(config_, a);
  const Resolved second = ResolvePath(config_, b);
  if (!first.driveMapped || !second.driveMapped) return false;
  if (first.hostPath == second.hostPath) return true;
  struct stat one, other;
  return ::stat(first.hostPath.c_str(), &one) == 0 && ::stat(second.hostPath.c_str(), &other) == 0 &&
         one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

}  // namespace vell::platform
