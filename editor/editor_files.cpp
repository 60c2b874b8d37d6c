// Loading the instance's file into the TextBuffer and writing it back. A save
// writes a replacement file that takes the old one's place only once it is
// complete, so a failed save leaves the previous file whole.
#include "editor/editor_files.h"

#include <cstring>
#include <vector>

#include "editor/editor_paths.h"
#include "engine/ascii.h"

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

// A file larger than the TextBuffer whose ^Z ends the text within it, as
// the save of a full text writes it (the text and one ^Z), loads like any
// other; any other such file is refused with the text left as it was.
uint16_t LoadCutByCtrlZ(Interface& api, EditorControlBlock& cb, uint16_t handle, uint32_t size) {
  if (size - cb.textLimit > kCtrlZWindow) return kLoadTooLarge;
  std::vector<uint8_t> bytes(size);
  uint16_t transferred = 0;
  const uint16_t readError =
      api.machine.dos.Read(handle, bytes.data(), static_cast<uint16_t>(size), transferred);
  if (readError != platform::dos_error::kNone || transferred != size) {
    cb.textLength = 0;
    TextBytes(api, cb, 1)[0] = 0;
    return kLoadReadFailed;
  }
  const uint32_t length = TextLengthOf(bytes.data(), size);
  if (length > cb.textLimit) return kLoadTooLarge;
  uint8_t* text = TextBytes(api, cb, length + 1);
  std::memcpy(text, bytes.data(), length);
  text[length] = 0;
  cb.textLength = static_cast<uint16_t>(length);
  return kLoadOk;
}

}  // namespace

uint16_t EditorLoadFile(Interface& api, EditorControlBlock& cb, std::string_view name) {
  platform::Dos& dos = api.machine.dos;
  const std::string qualified = FullFileName(api, name);
  char* buffer = FileNameBuffer(api, cb);
  const uint32_t bufferKey = platform::Linear(cb.fileName);
  if (qualified.size() + 1 > kFileNameBufferSize) {
    buffer[0] = '\0';
    api.refusedNames[bufferKey] = qualified;
    return kLoadNameTooLong;
  }
  api.refusedNames.erase(bufferKey);
  StringToAsciiz(qualified, buffer);

  const platform::DosHandle file = dos.Open(qualified, platform::dos_access::kReadWrite);
  if (!file.ok()) {
    cb.textLength = 0;
    TextBytes(api, cb, 1)[0] = 0;
    return kLoadCannotOpen;
  }
  uint32_t size = 0;
  if (dos.FileSize(file.handle, size) != platform::dos_error::kNone) {
    dos.Close(file.handle);
    cb.textLength = 0;
    TextBytes(api, cb, 1)[0] = 0;
    return kLoadReadFailed;
  }
  if (size > cb.textLimit) {
    const uint16_t result = LoadCutByCtrlZ(api, cb, file.handle, size);
    dos.Close(file.handle);
    return result;
  }

  uint8_t* text = TextBytes(api, cb, size + 1);
  uint16_t transferred = 0;
  const uint16_t readError = dos.Read(file.handle, text, static_cast<uint16_t>(size), transferred);
  dos.Close(file.handle);
  if (readError != platform::dos_error::kNone || transferred != size) {
    // Whatever the buffer held beyond the bytes read is no part of the file.
    cb.textLength = 0;
    text[0] = 0;
    return kLoadReadFailed;
  }

  cb.textLength = static_cast<uint16_t>(TextLengthOf(text, size));
  text[cb.textLength] = 0;
  return kLoadOk;
}

uint16_t EditorSaveFile(Interface& api, EditorControlBlock& cb, bool backup) {
  platform::Dos& dos = api.machine.dos;
  const char* buffer = FileNameBuffer(api, cb);
  const std::string name(buffer, strnlen(buffer, kFileNameBufferSize));
  if (backup) MakeBackup(api, name);

  const platform::DosHandle file = dos.CreateReplacement(name);
  if (!file.ok()) return kSaveCannotCreate;

  // The text, then one ^Z.
  const uint8_t* text = TextBytes(api, cb, cb.textLength + 1u);
  const uint8_t end = engine::ascii::kCtrlZ;
  uint16_t transferred = 0;
  bool written = true;
  if (cb.textLength > 0) {
    written = dos.Write(file.handle, text, cb.textLength, transferred) == platform::dos_error::kNone &&
              transferred == cb.textLength;
  }
  if (written) {
    written = dos.Write(file.handle, &end, 1, transferred) == platform::dos_error::kNone &&
              transferred == 1;
  }
  if (!written) {
    dos.Discard(file.handle);
    return kSaveWriteFailed;
  }
  if (dos.Close(file.handle) != platform::dos_error::kNone) return kSaveCloseFailed;

  cb.statusFlags = 0;
  return kSaveOk;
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
