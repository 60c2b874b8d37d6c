// DOS names on the host file system: which host path a DOS name stands for,
// the drives and C:'s current directory, and the DOS form of a command-line
// argument. Knows nothing of handles or DOS error codes (dos.h does).
//
// Drive C: is the host root (or the directory given by VELL_DRIVE_C), further
// drives by VELL_DRIVE_D=... etc. The current drive is C:, and C:'s current
// directory is the host working directory. Each path component is found
// exactly, else by a case-blind match (the first in byte order when there
// are several); a name that ends in dots is the name without them unless the
// host spells it so; a last component not found is spelled in lower case, so
// that a new file gets a lower-case name. '.' and '..' resolve as on the host
// (so '..' after a symbolic link leaves its target).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_form.h"

namespace vell::platform {

// The drive whose current directory is the host working directory, and the
// current drive at the start.
constexpr char kWorkingDrive = 'C';

struct DosConfig {
  // Host directory of each drive letter 'A'..'Z'; empty = no such drive.
  // Defaults: C: = "/", plus VELL_DRIVE_<L> from the environment.
  std::map<char, std::string> driveRoots;
  // Host working directory (C:'s current directory); default: getcwd().
  // Empty when it is gone (deleted while vell was started in it): names
  // relative to C:'s current directory then name nothing.
  std::string workingDirectory;
  // The form of a file made new: DOS, or with VELL_NEW_FILES=unix, Unix
  // lines in UTF-8.
  TextForm newFileForm = kDosForm;

  static DosConfig FromEnvironment();
};

// A DOS name mapped to the host: where it is and whether its parts exist.
struct DosName {
  char drive = kWorkingDrive;
  bool driveMapped = false;
  bool parentMissing = false;  // some directory on the way does not exist
  bool exists = false;         // the last component exists (not following a link)
  bool hasName = false;        // the name reaches below its drive's root
  std::string hostPath;
};

class DosNames {
 public:
  explicit DosNames(const DosConfig& config);

  DosName Resolve(std::string_view dosPath) const;

  // The current directory of a drive letter without drive and without a
  // leading or trailing '\' ("" for the root; drives other than C: stay at
  // their root, and so does C: when the working directory lies outside it);
  // nullopt when the drive has no mapping.
  std::optional<std::string> CurrentDirectory(char drive) const;
  // C:'s current directory is gone (see DosConfig).
  bool WorkingDirectoryGone() const { return workingDirectory_.empty(); }

  char CurrentDrive() const { return currentDrive_; }
  // Gives the host directory `hostDirectory` a drive letter of its own, as
  // DOS's SUBST does, and makes it the current drive: the first letter from
  // Z down that names no drive yet. Nullopt when every letter is taken.
  std::optional<char> Substitute(const std::string& hostDirectory);

 private:
  // The components of the working directory below `root`, or nullopt.
  std::optional<std::vector<std::string>> WorkingDirectoryBelow(const std::string& root) const;

  std::map<char, std::string> driveRoots_;  // upper-case letters, no trailing '/'
  std::string workingDirectory_;
  char currentDrive_ = kWorkingDrive;
};

// A command-line argument as the program sees it: in DOS form, '/' -> '\'.
std::string DosArgument(std::string hostArgument);

}  // namespace vell::platform
