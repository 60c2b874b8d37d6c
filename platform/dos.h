// DOS services (int 21h) on the host: time of day, current drive and
// directory, and file handles with DOS error codes. DOS names are mapped to
// host paths as dos_names.h describes. Handles 0 to 4 are the standard
// devices; handle 4 is the printer, whose bytes go to the host as one print
// job until the handle is committed; the handles of files are numbered from 5.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_keep.h"
#include "platform/dos_names.h"
#include "platform/host.h"

namespace vell::platform {

// DOS error codes.
namespace dos_error {
constexpr uint16_t kNone = 0;
constexpr uint16_t kInvalidFunction = 1;
constexpr uint16_t kFileNotFound = 2;
constexpr uint16_t kPathNotFound = 3;
constexpr uint16_t kTooManyOpenFiles = 4;
constexpr uint16_t kAccessDenied = 5;
constexpr uint16_t kInvalidHandle = 6;
constexpr uint16_t kInvalidAccess = 12;
constexpr uint16_t kInvalidDrive = 15;
constexpr uint16_t kNotSameDevice = 17;
constexpr uint16_t kWriteFault = 29;
constexpr uint16_t kReadFault = 30;
constexpr uint16_t kFileExists = 80;
// Not a DOS code: a file written in place could not be finished, and its old
// content could not be put back either (see CreateReplacement).
constexpr uint16_t kContentLost = 0x100;
}  // namespace dos_error

namespace dos_access {
constexpr uint8_t kRead = 0;
constexpr uint8_t kWrite = 1;
constexpr uint8_t kReadWrite = 2;
}  // namespace dos_access

constexpr uint16_t kPrinterHandle = 4;

// A handle, or the DOS error that prevented it.
struct DosHandle {
  uint16_t handle = 0;
  uint16_t error = dos_error::kNone;
  bool ok() const { return error == dos_error::kNone; }
};

// Faults a test injects into the file layer, to show what a full disk or a
// refused create or rename does to the layers above. Every field is off by
// default and the program never sets one; the standard devices and the
// printer are never affected.
struct DosFaults {
  // Bytes that writes to files may still store, counted down over every
  // write. A write of more than is left stores what fits, then stops with
  // the disk-full condition below (so later writes store nothing), and a
  // replacement it wrote to is not put in place on Close.
  std::optional<uint32_t> writeRoom;
  // The disk-full condition: a write fault (29) with the bytes stored as
  // `transferred`, as the host's "no space left" gives it; or a short count
  // with no error, as DOS reports a full disk.
  bool shortWrite = false;
  // When set, every Create, CreateNew and CreateReplacement fails with this
  // code before touching the file system.
  std::optional<uint16_t> createError;
  // When set, every Rename fails with this code, and so does the rename that
  // puts a replacement in place on Close (which then fails with a write
  // fault and leaves the old file whole).
  std::optional<uint16_t> renameError;
  // When set, the rename that puts a replacement in place is refused as the
  // host refuses one onto a mount point or a busy file: Close then writes the
  // file in place.
  bool renameBusy = false;
  // When set, putting the old content of a file written in place back fails,
  // as on a disk that fails for good.
  bool putBackFails = false;
  // When set, a file written in place is sent this signal once half of its
  // new content is stored, as a signal from outside may come at any time.
  int signalMidWrite = 0;
};

// Which file a name stands for on the host and when it last changed: a file
// replaced, rewritten or grown by another program has another stamp.
struct FileStamp {
  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t size = 0;
  int64_t modifiedSeconds = 0;
  int64_t modifiedNanoseconds = 0;
  bool operator==(const FileStamp&) const = default;
};

class Dos {
 public:
  Dos(Host& host, const DosConfig& config);
  ~Dos();
  Dos(const Dos&) = delete;
  Dos& operator=(const Dos&) = delete;

  TimeOfDay GetTime();  // 2Ch
  uint8_t CurrentDrive() const;  // 19h: 0 = A:, 2 = C:
  // 47h: drive 0 = default, 1 = A:. The path has no drive and no leading or
  // trailing '\'; empty for the root. Returns an error code (15: no drive; 3:
  // C:'s current directory is gone).
  uint16_t CurrentDirectory(uint8_t drive, std::string& path) const;
  // Gives the existing directory `dosDirectory` a drive letter of its own
  // (as SUBST does: the first free one from Z down) and makes that drive the
  // current one, so that a name too long under its own drive fits under the
  // new one. Returns the letter; nullopt when the directory does not exist or
  // no letter is free.
  std::optional<char> SubstituteDrive(std::string_view dosDirectory);

  DosHandle Open(std::string_view dosPath, uint8_t access);  // 3Dh
  DosHandle Create(std::string_view dosPath);                // 3Ch: create or truncate
  DosHandle CreateNew(std::string_view dosPath);             // 5Bh: fails (80) if it exists
  // A handle whose bytes go to a new file; Close puts it in place of dosPath
  // at once (the old content stays whole until then), Discard throws it away.
  // Where the host cannot do that (several hard links, an owner that cannot
  // be kept, a directory that cannot hold the new file, a mount point, or a
  // rename that the host refuses as busy on Close) the file is written in
  // place, as safely: its old content is kept, and Close writes the new
  // content into room reserved for it first. When that fails the old content
  // is put back and Close fails with a write fault (29), or with
  // kContentLost when putting it back failed too; a signal that ends the
  // program during that write puts it back too (PutBackInterruptedWrite).
  // Discard leaves the file as it was (a file that did not exist is removed
  // again).
  DosHandle CreateReplacement(std::string_view dosPath);

  // 3Fh / 40h. `transferred` is the count actually moved.
  uint16_t Read(uint16_t handle, uint8_t* buffer, uint16_t count, uint16_t& transferred);
  uint16_t Write(uint16_t handle, const uint8_t* buffer, uint16_t count, uint16_t& transferred);
  // All of `bytes`, in as many writes as they take; `written` gets how many
  // went. The first error, or none; a short write stops it without one.
  uint16_t WriteAll(uint16_t handle, std::string_view bytes, size_t& written);
  uint16_t Close(uint16_t handle);    // 3Eh
  // 68h. Flushes a file to the disk; on the printer handle it hands the
  // print job over and fails (write fault) when it reached no printer.
  uint16_t Commit(uint16_t handle);
  uint16_t Discard(uint16_t handle);  // a replacement: close and remove the new file
  uint16_t FileSize(uint16_t handle, uint32_t& size);  // 42h (seek end, seek back)
  uint16_t Delete(std::string_view dosPath);           // 41h
  uint16_t Rename(std::string_view from, std::string_view to);  // 56h

  // Whether `handle` is a replacement from CreateReplacement (not a file
  // written in place).
  bool IsReplacement(uint16_t handle) const;

  // The host path a DOS path names (for tests and messages); nullopt when the
  // drive has no mapping.
  std::optional<std::string> HostPath(std::string_view dosPath) const;
  // Whether two DOS paths name one file: the same host path, or two names
  // of one existing file (a link).
  bool SameFile(std::string_view a, std::string_view b) const;

  // The stamp of the file a DOS path names (through a symbolic link), or of
  // an open file; nullopt when there is none.
  std::optional<FileStamp> Stamp(std::string_view dosPath) const;
  std::optional<FileStamp> Stamp(uint16_t handle) const;
  // Whether a DOS path names something that is there but no regular file
  // (a FIFO, a device, a directory, a socket), which a read or write could
  // wait on for ever; through a symbolic link.
  bool IsSpecialFile(std::string_view dosPath) const;

  // A copy of the text of the file a DOS path names that an earlier run
  // left: an emergency copy (NAME.save, NAME.save.N, beside the file or in
  // the home directory) or the new file of a save cut off (.NAME.vell-XXXXXX);
  // the newest, with its host path and modification time.
  struct LeftCopy {
    std::string hostPath;
    bool besideFile = true;  // else in the home directory
    time_t modified = 0;
  };
  std::optional<LeftCopy> NewestLeftCopy(std::string_view dosPath) const;

  // Writes `bytes` to a new file beside the one `dosPath` names, named after
  // it with ".save" added (".save.1", ".save.2" ... when that exists), or in
  // the home directory when that directory will not take it: created
  // exclusively, with mode 0600, flushed to the disk. Returns its host path;
  // nullopt when no place took it. The faults above do not touch it.
  std::optional<std::string> WriteEmergencyCopy(std::string_view dosPath, std::string_view bytes);
  // Puts `bytes` in place of the copy at `hostPath` that WriteEmergencyCopy
  // made: a new file beside it (mode 0600), flushed, renamed over it. False
  // when any step fails; the old copy then stays as it was.
  bool RewriteCopy(const std::string& hostPath, std::string_view bytes);
  // Removes the copy at `hostPath` that WriteEmergencyCopy made.
  void RemoveCopy(const std::string& hostPath);

  DosFaults faults;  // for tests: see DosFaults

 private:
  struct OpenFile;
  DosHandle AddFile(int fd);  // takes ownership of fd
  DosHandle CreateHost(const std::string& hostPath, int extraFlags);
  DosHandle CreateInPlace(const std::string& hostPath);
  OpenFile* Find(uint16_t handle);
  // Writes `bytes` to `fd` (from its start with `fromStart`) as the faults
  // allow; false with errno set when not all were stored.
  bool StoreAll(int fd, const std::vector<uint8_t>& bytes, bool fromStart);
  // The new content of a file written in place, as CreateReplacement says.
  uint16_t WriteInPlace(int fd, const KeptContent& kept, const std::vector<uint8_t>& bytes);
  uint16_t CloseReplacement(OpenFile& file);

  Host& host_;
  DosNames names_;
  std::map<uint16_t, std::unique_ptr<OpenFile>> files_;
};

}  // namespace vell::platform
