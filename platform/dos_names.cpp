// DOS names on the host. A DOS name is split into a drive and components;
// each component is looked up in its host directory, exactly first and then
// case-blind, and the host path is built from the components as found.
#include "platform/dos_names.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/ascii.h"

namespace vell::platform {

namespace fs = std::filesystem;

namespace {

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

// The parts of `path` between any of `separators`; empty ones only when
// `keepEmpty` ("\A\\B" gives "", "A", "", "B").
std::vector<std::string> Split(std::string_view path, const char* separators, bool keepEmpty) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find_first_of(separators, start);
    if (end == std::string_view::npos) end = path.size();
    if (keepEmpty || end > start) parts.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

std::vector<std::string> SplitHost(std::string_view path) { return Split(path, "/", false); }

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

// The path with every link and '.' or '..' resolved; nullopt when some part
// of it does not exist.
std::optional<std::string> RealPath(const std::string& path) {
  std::error_code error;
  fs::path real = fs::canonical(path, error);
  if (error) return std::nullopt;
  return real.string();
}

// The entry of `dir` that equals `name` ignoring ASCII case; the first one in
// byte order when there are several.
std::optional<std::string> FindCaseBlind(const std::string& dir, const std::string& name) {
  std::optional<std::string> best;
  std::error_code error;
  for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
    std::string candidate = it->path().filename().string();
    if (ascii::EqualIgnoringCase(candidate, name) && (!best || candidate < *best)) best = std::move(candidate);
  }
  return best;
}

// '..' as the host resolves it: the parent of where the directory so far
// really is, which is not the one named before it when that is a symbolic
// link. Left to the host when it names no directory or leads off the drive.
void GoUp(const std::string& root, std::vector<std::string>& parts) {
  const std::string here = JoinHost(root, parts);
  std::error_code error;
  if (!fs::is_directory(here, error)) {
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

// Whether `path` exists, not following a final link; `error` tells why not.
bool Exists(const std::string& path, std::error_code& error) {
  return fs::exists(fs::symlink_status(path, error));
}

bool Exists(const std::string& path) {
  std::error_code error;
  return Exists(path, error);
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
  if (const char* form = std::getenv("VELL_NEW_FILES"); form != nullptr && std::string_view(form) == "unix") {
    config.newFileForm = kUnixForm;
  }
  // A deleted working directory has no path: relative names then name
  // nothing, rather than the same names at the root.
  if (char* cwd = ::getcwd(nullptr, 0)) {
    config.workingDirectory = cwd;
    std::free(cwd);
  }
  return config;
}

DosNames::DosNames(const DosConfig& config) : workingDirectory_(config.workingDirectory) {
  for (const auto& [letter, root] : config.driveRoots) {
    if (!root.empty()) driveRoots_[ascii::UpperCase(letter)] = NormalizeRoot(root);
  }
}

std::optional<std::vector<std::string>> DosNames::WorkingDirectoryBelow(const std::string& root) const {
  auto wd = RelativeTo(root, workingDirectory_);
  if (!wd) {
    auto realRoot = RealPath(root);
    auto realWd = RealPath(workingDirectory_);
    if (realRoot && realWd) wd = RelativeTo(*realRoot, *realWd);
  }
  return wd;
}

std::optional<std::string> DosNames::CurrentDirectory(char drive) const {
  auto root = driveRoots_.find(drive);
  if (root == driveRoots_.end()) return std::nullopt;
  std::string path;
  if (drive != kWorkingDrive) return path;
  for (const auto& part : WorkingDirectoryBelow(root->second).value_or(std::vector<std::string>{})) {
    if (!path.empty()) path += '\\';
    path += part;
  }
  return path;
}

std::optional<char> DosNames::Substitute(const std::string& hostDirectory) {
  for (char letter = 'Z'; letter >= 'A'; --letter) {
    if (driveRoots_.contains(letter)) continue;
    driveRoots_[letter] = NormalizeRoot(hostDirectory);
    currentDrive_ = letter;
    return letter;
  }
  return std::nullopt;
}

DosName DosNames::Resolve(std::string_view dosPath) const {
  DosName result;
  result.drive = currentDrive_;
  if (size_t nul = dosPath.find('\0'); nul != std::string_view::npos) dosPath = dosPath.substr(0, nul);
  if (dosPath.size() >= 2 && dosPath[1] == ':') {
    result.drive = ascii::UpperCase(dosPath[0]);
    dosPath.remove_prefix(2);
  }
  auto found = driveRoots_.find(result.drive);
  if (found == driveRoots_.end()) return result;
  const std::string& root = found->second;
  result.driveMapped = true;

  std::vector<std::string> parts;
  bool absolute = !dosPath.empty() && (dosPath[0] == '\\' || dosPath[0] == '/');
  if (!absolute && result.drive == kWorkingDrive) {
    if (WorkingDirectoryGone()) {
      result.parentMissing = true;
      return result;
    }
    if (auto wd = WorkingDirectoryBelow(root)) parts = std::move(*wd);
  }

  const std::vector<std::string> names = Split(dosPath, "\\/", true);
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
      GoUp(root, parts);
      continue;
    }
    std::string dir = JoinHost(root, parts);
    // A DOS name that ends in a dot has no extension: "README." is README.
    // A host name spelled with the dot is still found first.
    const std::string bare = WithoutTrailingDots(name);
    std::error_code error;
    if (Exists(JoinHost(dir, {name}), error)) {
      parts.push_back(name);
    } else if (error == std::errc::no_such_file_or_directory) {
      if (auto caseBlind = FindCaseBlind(dir, name)) {
        parts.push_back(*caseBlind);
      } else if (bare != name && Exists(JoinHost(dir, {bare}))) {
        parts.push_back(bare);
      } else if (auto foundBare = bare != name ? FindCaseBlind(dir, bare) : std::nullopt) {
        parts.push_back(*foundBare);
      } else {
        lastExists = false;
        std::string spelled = bare;
        if (last) {
          for (char& c : spelled) c = ascii::LowerCase(c);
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
  result.hostPath = JoinHost(root, parts);
  return result;
}

std::string DosArgument(std::string hostArgument) {
  std::replace(hostArgument.begin(), hostArgument.end(), '/', '\\');
  return hostArgument;
}

}  // namespace vell::platform
