// File-name qualification over the system's current drive and directory.
#include "engine/file_names.h"

#include <cstring>

#include "engine/ascii.h"

namespace vell::engine {

namespace {

constexpr size_t kExtensionBuffer = 8;

// Bytes that end a file name: 00h..20h and the eleven below.
bool EndsFileName(uint8_t c) { return c <= 0x20 || std::strchr("\"+,/;<=>[]|", c) != nullptr; }

// The default extension of the WorkArea's options copy.
std::string DefaultExtension(Engine& e) {
  // The extension ends at its first NUL or after 8 bytes, so the field needs no terminator.
  const char* extension =
      reinterpret_cast<const char*>(e.Far(e.wa.options.defaultExtension, kExtensionBuffer));
  return std::string(extension, strnlen(extension, kExtensionBuffer));
}

}  // namespace

Qualified QualifyName(Engine& e, const char* source, std::string& out) {
  platform::Dos& dos = e.machine.dos;
  const auto* s = reinterpret_cast<const uint8_t*>(source);
  out.clear();

  char drive;
  const uint8_t first = UpperCase(s[0]);
  // The first test keeps an empty name from being read past its NUL.
  if (first >= 0x20 && s[1] == ':') {
    drive = static_cast<char>(first);
    s += 2;
  } else {
    drive = static_cast<char>('A' + dos.CurrentDrive());
  }
  out += drive;
  out += ':';

  if (*s != '\\') {
    out += '\\';
    std::string directory;
    // Drives count from 1 here but from 0 in CurrentDrive: 'C' (43h) gives 3.
    const uint8_t driveNumber = static_cast<uint8_t>(static_cast<uint8_t>(drive) - 0x40);
    // An empty directory adds nothing, which avoids a doubled backslash; a failed query likewise
    // leaves just the root.
    if (dos.CurrentDirectory(driveNumber, directory) == platform::dos_error::kNone &&
        !directory.empty()) {
      out += directory;
      out += '\\';
    }
  }

  while (!EndsFileName(*s)) out += static_cast<char>(*s++);
  // NUL and control bytes end a complete name; a blank or listed character returns before the
  // extension is added.
  if (*s >= 0x20) return Qualified::Cut;

  // Searching from the last backslash ignores dots in directories: C:\A.B\MAIN still gets the
  // extension, while MAIN. keeps its bare dot.
  const size_t lastSeparator = out.rfind('\\');
  if (out.find('.', lastSeparator == std::string::npos ? 0 : lastSeparator) == std::string::npos) {
    out += DefaultExtension(e);
  }
  return Qualified::Complete;
}

Qualified QualifyFileName(Engine& e, const char* source, char* destination, size_t capacity) {
  std::string qualified;
  const Qualified result = QualifyName(e, source, qualified);
  // The NUL counts: 12 characters need a capacity of 13.
  if (qualified.size() + 1 > capacity) {
    if (capacity > 0) destination[0] = '\0';
    return Qualified::TooLong;
  }
  std::memcpy(destination, qualified.c_str(), qualified.size() + 1);
  return result;
}

}  // namespace vell::engine
