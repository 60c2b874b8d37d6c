// Keeping a file's content safe on the host, for the DOS file layer: the old
// content of a file about to be written in place, kept so that it can be put
// back, also by a signal that ends the program during the write
// (PutBackInterruptedWrite is async-signal-safe); the emergency copy of a
// text that could not be saved; and the files being written that are no use
// unless complete, which a signal that ends the program removes
// (RemoveUnfinishedFiles is async-signal-safe).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vell::platform {

// The content of a file before it is written in place.
struct KeptContent {
  bool regular = false;  // only a regular file's content can be put back
  std::vector<uint8_t> bytes;
};

// Reads the whole content of the regular file `fd` from its start, or notes
// that it is no regular file. False when it cannot be read, or is too large
// to keep in memory (the file is then not to be written in place).
bool KeepContent(int fd, KeptContent& kept);

// Puts `kept` back into `fd`: its bytes from the start, the file cut to
// their length, flushed to the disk. False when any step failed.
bool PutBack(int fd, const KeptContent& kept);

// The file being written in place: noted from before its first new byte
// until its new content is whole on the disk or its old content back, with
// the old content, which must stay where it is until it is forgotten. One at
// a time.
void NoteInPlaceWrite(int fd, const KeptContent& kept);
void ForgetInPlaceWrite();
// Puts the old content of the file noted now back, from its start, cut to
// its length, flushed to the disk; nothing when none is noted.
// Async-signal-safe.
void PutBackInterruptedWrite();

// Writes all of `bytes` to `fd` from its current position; false with errno
// set when a write failed or stored nothing.
bool WriteWhole(int fd, const uint8_t* bytes, size_t size);

// Writes `bytes` to a new file in `directory` named `base` with ".save" added
// (".save.1", ".save.2" ... when that exists), created exclusively with mode
// 0600 and flushed to the disk. Returns its path; nullopt when the directory
// will not take it (nothing is left behind then).
std::optional<std::string> WriteSaveFile(const std::string& directory, const std::string& base,
                                         std::string_view bytes);

// The user's home directory ($HOME, else the password database); empty
// when neither knows it.
std::string HomeDirectory();

// Files being written: noted while they are incomplete, forgotten once they
// are complete or removed. At most a few at once; further ones are not noted.
void NoteUnfinished(const std::string& path);
void ForgetUnfinished(const std::string& path);
// Removes every file noted now. Async-signal-safe.
void RemoveUnfinishedFiles();

}  // namespace vell::platform
