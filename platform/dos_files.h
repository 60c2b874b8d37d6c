// What the two files of the DOS file layer share: the record of an open
// file and the host calls that the handle table (dos.cpp) and the safe save
// (dos_safe_save.cpp) both make. Only those two include it.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos.h"

namespace vell::platform {

constexpr size_t kMaxOpenFiles = 250;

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

// The DOS error code for a host errno; `fallback` for one that has none of its own.
uint16_t ErrorFromErrno(int error, uint16_t fallback = dos_error::kAccessDenied);
// The error for a name that cannot be used at all, or kNone.
uint16_t PathError(const DosName& name);
// Read-only in the DOS sense: nobody may write it. Checked on top of the host's
// own permission check so that it holds for a privileged process too.
bool IsReadOnly(const struct stat& st);
// Opens without blocking on a FIFO, then makes the descriptor blocking again.
int OpenHost(const std::string& path, int flags, mode_t mode = 0666);

}  // namespace vell::platform
