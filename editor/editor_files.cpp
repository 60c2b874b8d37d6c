// Loading the instance's file into the TextBuffer and writing it back. A save
// writes a replacement file that takes the old one's place only once it is
// complete, or writes the file in place as safely (dos.h), so a failed save
// leaves the previous file whole or says that it could not. The text as it
// stands is read straight from the WorkArea, for the emergency copy.
#include "editor/editor_files.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <vector>

#include "editor/editor_paths.h"
#include "engine/ascii.h"
#include "engine/file_names.h"
#include "engine/text/line_buffer.h"
#include "platform/ascii.h"

namespace vell::editor {

namespace {

// The ^Z that ends a text is looked for in this many bytes at the file's end.
constexpr uint16_t kCtrlZWindow = 512;

char* FileNameBuffer(Interface& api, EditorControlBlock& cb) {
  return reinterpret_cast<char*>(api.machine.memory.At(cb.fileName, kFileNameBufferSize));
}

// The length of the text in a file's bytes: up to the first ^Z within the
// last kCtrlZWindow bytes, or all of them.
uint32_t TextLengthOf(const uint8_t* bytes, uint32_t size) {
  const uint32_t scanFrom = size < kCtrlZWindow ? 0 : size - kCtrlZWindow;
  for (uint32_t i = scanFrom; i < size; ++i) {
    if (bytes[i] == engine::ascii::kCtrlZ) return i;
  }
  return size;
}

// Refuses the name given to EditorLoadFile with `code`: EditorFileName then
// reports `shown`.
uint16_t RefuseName(Interface& api, EditorControlBlock& cb, const std::string& shown, uint16_t code) {
  FileNameBuffer(api, cb)[0] = '\0';
  const uint32_t key = platform::Linear(cb.fileName);
  api.refusedNames[key] = shown;
  api.loadedFiles.erase(key);
  return code;
}

// Whether `name` holds a byte that would end it before its end: a control
// character, a blank or one of the characters that end a file name.
bool CutShort(Interface& api, std::string_view name) {
  if (std::any_of(name.begin(), name.end(), [](char c) { return static_cast<uint8_t>(c) < 0x20; })) {
    return true;
  }
  const std::string source(name);
  std::string qualified;
  engine::Engine e = api.CurrentEngine();
  return engine::QualifyName(e, source.c_str(), qualified) == engine::Qualified::Cut;
}

// Whether `name` is relative to a current directory that no longer exists.
bool DirectoryGone(platform::Dos& dos, std::string_view name) {
  uint8_t drive = 0;  // the current drive
  if (name.size() >= 2 && name[1] == ':' && static_cast<uint8_t>(name[0]) >= 0x20) {
    drive = static_cast<uint8_t>(platform::ascii::UpperCase(name[0]) - 0x40);
    name.remove_prefix(2);
  }
  if (!name.empty() && name[0] == '\\') return false;
  std::string directory;
  return dos.CurrentDirectory(drive, directory) == platform::dos_error::kPathNotFound;
}

// Reads the open file to its end, but no further than `limit` bytes; false
// on a read error.
bool ReadToEnd(platform::Dos& dos, uint16_t handle, uint32_t limit, std::vector<uint8_t>& bytes) {
  constexpr uint16_t kChunk = 0x8000;
  bytes.clear();
  while (bytes.size() < limit) {
    const size_t at = bytes.size();
    const auto count = static_cast<uint16_t>(std::min<uint32_t>(kChunk, limit - static_cast<uint32_t>(at)));
    bytes.resize(at + count);
    uint16_t transferred = 0;
    const uint16_t error = dos.Read(handle, bytes.data() + at, count, transferred);
    bytes.resize(at + transferred);
    if (error != platform::dos_error::kNone) return false;
    if (transferred == 0) break;
  }
  return true;
}

// The name that the file operations on the instance's file use: the name as
// it was given while it still is the instance's name, else the buffer's.
std::string FileSpelling(Interface& api, const EditorControlBlock& cb) {
  const char* buffer = reinterpret_cast<const char*>(api.machine.memory.At(cb.fileName, kFileNameBufferSize));
  std::string name(buffer, strnlen(buffer, kFileNameBufferSize));
  const auto loaded = api.loadedFiles.find(platform::Linear(cb.fileName));
  if (loaded != api.loadedFiles.end() && UpperString(loaded->second.spelling) == name) {
    return loaded->second.spelling;
  }
  return name;
}

// The word at the start about a copy of the text that an earlier run left
// (its emergency copy, or the new file of a save cut off); empty for none.
std::string LeftCopyNotice(platform::Dos& dos, const std::string& name) {
  const std::optional<platform::Dos::LeftCopy> copy = dos.NewestLeftCopy(name);
  if (!copy) return {};
  std::tm local{};
  ::localtime_r(&copy->modified, &local);
  const std::time_t now = std::time(nullptr);
  std::tm today{};
  ::localtime_r(&now, &today);
  char when[32];
  const bool sameDay = local.tm_year == today.tm_year && local.tm_yday == today.tm_yday;
  std::strftime(when, sizeof when, sameDay ? "%H:%M" : "%Y-%m-%d %H:%M", &local);
  const std::filesystem::path path(copy->hostPath);
  return std::string("Unsaved text from ") + when + " is in " +
         (copy->besideFile ? path.filename().string() : path.string());
}

// Whether `name` is a file (not a directory) that can be read.
bool IsFile(platform::Dos& dos, const std::string& name) {
  const platform::DosHandle file = dos.Open(name, platform::dos_access::kRead);
  if (!file.ok()) return false;
  dos.Close(file.handle);
  return true;
}

// Whether `name` is a file that may be read but not written.
bool ReadOnly(platform::Dos& dos, const std::string& name) {
  const platform::DosHandle file = dos.Open(name, platform::dos_access::kReadWrite);
  if (file.ok()) {
    dos.Close(file.handle);
    return false;
  }
  return IsFile(dos, name);
}

// The text between edit runs, as held.
std::string TextHeld(Interface& api, const EditorControlBlock& cb) {
  return std::string(reinterpret_cast<const char*>(TextBytes(api, cb, cb.textLength)), cb.textLength);
}

// What the file holds for the held text: the text in the file's form, then
// one ^Z where the file has one.
std::string FileBytes(const Interface& api, const EditorControlBlock& cb, std::string_view held) {
  const platform::TextForm& form = EditorTextForm(api, cb);
  std::string bytes = platform::ToFile(form, held);
  if (form.endByte) bytes += static_cast<char>(engine::ascii::kCtrlZ);
  return bytes;
}

// Writes all of `bytes`.
bool WriteAll(platform::Dos& dos, uint16_t handle, std::string_view bytes) {
  size_t written = 0;
  return dos.WriteAll(handle, bytes, written) == platform::dos_error::kNone && written == bytes.size();
}

}  // namespace

namespace {

// The host spelling of the file that `name` names: qualified; an extension
// added to a name in lower case spelled in lower case too, so that "notes"
// finds notes.txt before NOTES.TXT; the default extension added only when
// no file of exactly that name exists (Makefile, README); and for a file too
// deep for the name buffer, its directory a drive of its own, as SUBST
// makes one, so that its name fits.
std::string SpellingOf(Interface& api, std::string_view name) {
  platform::Dos& dos = api.machine.dos;
  std::string spelling;
  {
    const std::string source(name);
    engine::Engine e = api.CurrentEngine();
    engine::QualifyName(e, source.c_str(), spelling);
  }
  const std::string_view given = name.substr(name.find_last_of("\\:") + 1);
  const auto isUpper = [](char c) { return platform::ascii::LowerCase(c) != c; };
  const auto isLower = [](char c) { return platform::ascii::UpperCase(c) != c; };
  if (given.find('.') == std::string_view::npos && std::none_of(given.begin(), given.end(), isUpper) &&
      std::any_of(given.begin(), given.end(), isLower)) {
    for (size_t i = spelling.rfind('.'); i < spelling.size(); ++i) spelling[i] = platform::ascii::LowerCase(spelling[i]);
  }
  if (given.find('.') == std::string_view::npos) {
    const size_t dot = spelling.rfind('.');
    const std::string bare = spelling.substr(0, dot);
    if (dot != std::string::npos && dot > spelling.find_last_of("\\:") && IsFile(dos, bare)) spelling = bare;
  }
  if (spelling.size() + 1 > kFileNameBufferSize) {
    const size_t separator = spelling.rfind('\\');
    const std::string leaf = spelling.substr(separator + 1);
    std::optional<char> drive;
    if (separator != std::string::npos && leaf.size() + 4 <= kFileNameBufferSize) {
      drive = dos.SubstituteDrive(spelling.substr(0, separator));
    }
    if (drive) spelling = std::string(1, *drive) + ":\\" + leaf;
  }
  return spelling;
}

// The bytes of the open file, or nothing where it cannot be read. Only a
// file that has a size is read (a pipe would never end), but the size is not
// trusted: the file is read to its end, since it may grow. A file larger
// than the TextBuffer loads when a ^Z near its end ends the text within it,
// as the save of a full text writes it (the text and one ^Z); so no more
// than that is read, for a UTF-8 file up to three bytes a character held,
// and its byte-order mark.
std::optional<std::vector<uint8_t>> ReadFileBytes(platform::Dos& dos, uint16_t handle, uint32_t mostOnDisk) {
  uint32_t sized = 0;
  std::vector<uint8_t> bytes;
  if (dos.FileSize(handle, sized) != platform::dos_error::kNone ||
      !ReadToEnd(dos, handle, mostOnDisk + kCtrlZWindow + 1, bytes)) {
    return std::nullopt;
  }
  return bytes;
}

// What the start tells of a file just read, if anything: a copy that an
// earlier run left, a file opened for viewing only, bytes after a ^Z that a
// save drops, NUL bytes that lines lose.
std::string LoadNotice(platform::Dos& dos, const std::string& spelling, bool readOnly, bool afterCtrlZ,
                       const std::string& held) {
  if (std::string left = LeftCopyNotice(dos, spelling); !left.empty()) return left;
  if (readOnly) return "Read-only file";
  if (afterCtrlZ) return "Saving drops the bytes after ^Z";
  if (held.find('\0') != std::string::npos) return "Lines the cursor visits lose their NUL bytes";
  return {};
}

}  // namespace

uint16_t EditorLoadFile(Interface& api, EditorControlBlock& cb, std::string_view name) {
  platform::Dos& dos = api.machine.dos;
  // A name that would be cut names another file; a relative name without a
  // current directory would be taken from the root.
  if (CutShort(api, name)) return RefuseName(api, cb, std::string(name), kLoadIllegalName);
  if (DirectoryGone(dos, name)) return RefuseName(api, cb, std::string(name), kLoadNoDirectory);

  const std::string spelling = SpellingOf(api, name);
  const std::string qualified = UpperString(spelling);
  if (qualified.size() + 1 > kFileNameBufferSize) return RefuseName(api, cb, qualified, kLoadNameTooLong);
  const uint32_t bufferKey = platform::Linear(cb.fileName);
  api.refusedNames.erase(bufferKey);
  StringToAsciiz(qualified, FileNameBuffer(api, cb));
  LoadedFile& loaded = api.loadedFiles[bufferKey];
  loaded = LoadedFile{};
  loaded.spelling = spelling;

  // A file that may be read but not written opens for viewing.
  platform::DosHandle file = dos.Open(spelling, platform::dos_access::kReadWrite);
  const bool readOnly = !file.ok() && (file = dos.Open(spelling, platform::dos_access::kRead)).ok();
  if (!file.ok()) {
    cb.textLength = 0;
    TextBytes(api, cb, 1)[0] = 0;
    loaded.form = api.machine.newFileForm;
    loaded.notice = LeftCopyNotice(dos, spelling);
    return file.error == platform::dos_error::kAccessDenied ? kLoadUnreadable : kLoadCannotOpen;
  }
  const uint32_t mostOnDisk = 3 * uint32_t{cb.textLimit} + 3;
  const std::optional<std::vector<uint8_t>> bytes = ReadFileBytes(dos, file.handle, mostOnDisk);
  const std::optional<platform::FileStamp> stamp = dos.Stamp(file.handle);
  dos.Close(file.handle);
  if (!bytes) {
    cb.textLength = 0;
    TextBytes(api, cb, 1)[0] = 0;
    return kLoadReadFailed;
  }
  const auto size = static_cast<uint32_t>(bytes->size());
  if (size > mostOnDisk && size - mostOnDisk > kCtrlZWindow) return kLoadTooLarge;
  const uint32_t length = TextLengthOf(bytes->data(), size);

  // The text is held in the editor's form (CR LF lines in the PC set) and
  // written back in the file's own; the limit is that of the text as held.
  const std::string_view onDisk(reinterpret_cast<const char*>(bytes->data()), length);
  const platform::TextForm form = size == 0 ? api.machine.newFileForm : platform::ReadForm(onDisk, length < size);
  const std::string held = platform::ToHeld(form, onDisk);
  if (held.size() > cb.textLimit) return kLoadTooLarge;

  uint8_t* text = TextBytes(api, cb, static_cast<uint32_t>(held.size()) + 1);
  std::memcpy(text, held.data(), held.size());
  text[held.size()] = 0;
  cb.textLength = static_cast<uint16_t>(held.size());
  loaded.stamp = stamp;
  loaded.form = form;
  loaded.notice = LoadNotice(dos, spelling, readOnly, size > length + 1, held);
  return kLoadOk;
}

uint16_t EditorSaveFile(Interface& api, EditorControlBlock& cb, bool backup) {
  platform::Dos& dos = api.machine.dos;
  const std::string name = FileSpelling(api, cb);
  if (backup) MakeBackup(api, name);

  const platform::DosHandle file = dos.CreateReplacement(name);
  if (!file.ok()) return ReadOnly(dos, name) ? kSaveReadOnly : kSaveCannotCreate;
  const bool inPlace = !dos.IsReplacement(file.handle);

  // The text in the file's form, then one ^Z where the file has one.
  const bool written = WriteAll(dos, file.handle, FileBytes(api, cb, TextHeld(api, cb)));
  uint16_t result = kSaveOk;
  if (!written) {
    dos.Discard(file.handle);
    result = kSaveWriteFailed;
  } else if (const uint16_t closed = dos.Close(file.handle); closed == platform::dos_error::kContentLost) {
    result = kSaveContentLost;
  } else if (closed != platform::dos_error::kNone) {
    result = inPlace ? kSavePutBack : kSaveCloseFailed;
  }
  // The file as this save left it, even a failed one (its old content put
  // back, or a damaged file) is no change by another program.
  const auto loaded = api.loadedFiles.find(platform::Linear(cb.fileName));
  if (loaded != api.loadedFiles.end()) loaded->second.stamp = dos.Stamp(name);
  if (result == kSaveOk) cb.statusFlags = 0;
  return result;
}

bool EditorFileChangedOnDisk(Interface& api, const EditorControlBlock& cb) {
  const auto loaded = api.loadedFiles.find(platform::Linear(cb.fileName));
  if (loaded == api.loadedFiles.end()) return false;
  const std::optional<platform::FileStamp> now = api.machine.dos.Stamp(FileSpelling(api, cb));
  return now && (!loaded->second.stamp || *now != *loaded->second.stamp);
}

std::string EditorLoadNotice(const Interface& api, const EditorControlBlock& cb) {
  const auto loaded = api.loadedFiles.find(platform::Linear(cb.fileName));
  return loaded != api.loadedFiles.end() ? loaded->second.notice : std::string();
}

bool EditorUnsaved(Interface& api, const EditorControlBlock& cb) {
  if (cb.textBuffer.segment == 0) return false;  // no text yet
  if (!api.inRun) return EditorModified(cb);
  const engine::Engine e = api.CurrentEngine();
  return e.Modified();
}

std::string EditorTextAsItStands(Interface& api, const EditorControlBlock& cb) {
  std::string bytes;
  if (cb.textBuffer.segment == 0) return bytes;
  if (!api.inRun) return FileBytes(api, cb, TextHeld(api, cb));
  // Inside a run the positions are WorkArea offsets, the text ends with the
  // run's own CR, and the cursor line may be in the LineBuffer, to be
  // stored as the run's end stores it: without its trailing blanks and tab
  // fill, ended by a CR.
  engine::Engine e = api.CurrentEngine();
  const engine::WorkArea& wa = e.wa;
  const uint16_t length = e.TextEnd() - e.TextStart();
  bytes.assign(reinterpret_cast<const char*>(e.Span(e.TextStart(), length)), length);
  if (engine::LineLoaded(e) && !engine::LinePartial(e)) {
    std::string line;
    const int end = engine::LastNonBlank(e) + 1;
    for (int column = 0; column < end; ++column) {
      if (wa.lineBuffer[column] != engine::ascii::kNul) line += static_cast<char>(wa.lineBuffer[column]);
    }
    line += static_cast<char>(engine::ascii::kCr);
    bytes.replace(wa.lineStart - e.TextStart(), wa.lineLength, line);
  }
  if (!bytes.empty()) bytes.pop_back();
  return FileBytes(api, cb, bytes);
}

namespace {

// The copy of the text as it stands: the one written before, rewritten, or
// a new one.
std::optional<std::string> WriteCopy(Interface& api, const EditorControlBlock& cb) {
  const auto loaded = api.loadedFiles.find(platform::Linear(cb.fileName));
  const std::string text = EditorTextAsItStands(api, cb);
  if (loaded != api.loadedFiles.end() && loaded->second.copy) {
    if (api.machine.dos.RewriteCopy(*loaded->second.copy, text)) return loaded->second.copy;
  }
  std::optional<std::string> path = api.machine.dos.WriteEmergencyCopy(FileSpelling(api, cb), text);
  if (path && loaded != api.loadedFiles.end()) {
    // The copy written before, if any, is no longer the newest.
    if (loaded->second.copy && !loaded->second.copyKept) api.machine.dos.RemoveCopy(*loaded->second.copy);
    loaded->second.copy = path;
  }
  return path;
}

}  // namespace

std::optional<std::string> EditorWriteEmergencyCopy(Interface& api, const EditorControlBlock& cb) {
  std::optional<std::string> path = WriteCopy(api, cb);
  const auto loaded = api.loadedFiles.find(platform::Linear(cb.fileName));
  if (path && loaded != api.loadedFiles.end()) loaded->second.copyKept = true;
  return path;
}

bool EditorWriteRecoveryCopy(Interface& api, const EditorControlBlock& cb) { return WriteCopy(api, cb).has_value(); }

void EditorRemoveRecoveryCopy(Interface& api, const EditorControlBlock& cb) {
  const auto loaded = api.loadedFiles.find(platform::Linear(cb.fileName));
  if (loaded == api.loadedFiles.end() || !loaded->second.copy || loaded->second.copyKept) return;
  api.machine.dos.RemoveCopy(*loaded->second.copy);
  loaded->second.copy.reset();
}

bool FileExists(Interface& api, std::string_view name) {
  platform::Dos& dos = api.machine.dos;
  const platform::DosHandle file = dos.Open(name, platform::dos_access::kReadWrite);
  if (!file.ok()) return false;
  dos.Close(file.handle);
  return true;
}

std::string BackupName(std::string_view name) {
  const size_t found = name.find_last_of(".\\:");
  if (found != std::string_view::npos && name[found] == '.') {
    return std::string(name.substr(0, found + 1)) + "BAK";
  }
  return std::string(name) + ".BAK";
}

void MakeBackup(Interface& api, std::string_view name) {
  if (!FileExists(api, name)) return;
  const std::string backupName = BackupName(name);
  if (FileExists(api, backupName)) api.machine.dos.Delete(backupName);
  api.machine.dos.Rename(name, backupName);
}

}  // namespace vell::editor
