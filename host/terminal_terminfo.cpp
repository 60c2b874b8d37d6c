// Reading compiled terminfo entries.
#include "host/terminal_terminfo.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace vell::platform::terminfo {

namespace {

// Finds a terminal's compiled entry on disk and extracts single strings from its bytes. FindEntry
// builds an ordered list of directories, and InDirectory tries two paths in each through ReadFile
// until a file opens. The caller keeps the bytes and passes them to StringCapability, which parses
// the header anew on each call.
constexpr int kLegacyMagic = 0432;
constexpr int kWideMagic = 01036;  // numbers of 32 bits
// ReadFile stops here, so a longer file comes back cut, and StringCapability rejects it if its
// tables then run past the end.
constexpr size_t kMaxEntry = 1 << 16;

// Little-endian and signed: the bytes FF FF give -1. The caller makes sure that at + 1 lies within
// the bytes.
int Short(std::string_view bytes, size_t at) {
  const auto low = static_cast<uint8_t>(bytes[at]);
  const auto high = static_cast<uint8_t>(bytes[at + 1]);
  const int value = low | high << 8;
  return value >= 0x8000 ? value - 0x10000 : value;
}

// Read with the system's calls: the stream library would set up its locale
// machinery, a good part of a small program's resident memory, for this alone.
std::optional<std::string> ReadFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string bytes(kMaxEntry, '\0');
  size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    // The end of the file and a failed read both end the loop, so a file that opened gives a
    // string, perhaps an empty one.
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  bytes.resize(got);
  return bytes;
}

// An entry under `directory`: by its first letter, or by that letter in hex.
std::optional<std::string> InDirectory(const std::string& directory, std::string_view term) {
  if (directory.empty()) return std::nullopt;
  static const char kHex[] = "0123456789abcdef";
  const auto first = static_cast<uint8_t>(term[0]);
  // For xterm these are x/xterm and 78/xterm. Taking term[0] relies on FindEntry having refused an
  // empty name.
  for (const std::string& sub : {std::string(1, term[0]), std::string{kHex[first >> 4], kHex[first & 15]}}) {
    if (std::optional<std::string> entry = ReadFile(directory + "/" + sub + "/" + std::string(term))) return entry;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> FindEntry(std::string_view term) {
  // A name that could reach outside the directories is none.
  if (term.empty() || term.find('/') != std::string_view::npos || term.starts_with('.')) return std::nullopt;
  std::vector<std::string> directories;
  if (const char* own = std::getenv("TERMINFO"); own != nullptr && *own != '\0') directories.emplace_back(own);
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    directories.push_back(std::string(home) + "/.terminfo");
  }
  if (const char* dirs = std::getenv("TERMINFO_DIRS"); dirs != nullptr) {
    // Colon-separated; an empty one is the system's directory.
    for (std::string_view list = dirs; !list.empty();) {
      const size_t colon = list.find(':');
      const std::string_view dir = list.substr(0, colon);
      directories.push_back(dir.empty() ? "/usr/share/terminfo" : std::string(dir));
      // The list /a::/b gives /a, the system's directory and /b. A trailing colon adds nothing,
      // because the loop ends on an empty rest.
      list = colon == std::string_view::npos ? std::string_view{} : list.substr(colon + 1);
    }
  }
  for (const char* system : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo", "/usr/lib/terminfo"}) {
    directories.emplace_back(system);
  }
  for (const std::string& directory : directories) {
    if (std::optional<std::string> entry = InDirectory(directory, term)) return entry;
  }
  return std::nullopt;
}

std::optional<std::string> StringCapability(std::string_view entry, int index) {
  if (entry.size() < 12) return std::nullopt;
  const int magic = Short(entry, 0);
  if (magic != kLegacyMagic && magic != kWideMagic) return std::nullopt;
  const int namesSize = Short(entry, 2);
  const int booleans = Short(entry, 4);
  const int numbers = Short(entry, 6);
  const int strings = Short(entry, 8);
  const int tableSize = Short(entry, 10);
  if (namesSize < 0 || booleans < 0 || numbers < 0 || strings < 0 || tableSize < 0) return std::nullopt;
  size_t at = 12 + static_cast<size_t>(namesSize) + static_cast<size_t>(booleans);
  // The numbers start at an even offset: 5 bytes of names and 2 booleans end at 19, so one pad
  // byte moves the start to 20.
  if (at % 2 != 0) ++at;
  at += static_cast<size_t>(numbers) * (magic == kWideMagic ? 4 : 2);
  const size_t offsets = at;
  const size_t table = offsets + static_cast<size_t>(strings) * 2;
  // Both tables must fit in the entry; this one check keeps the offset read and the string loop
  // below in bounds.
  if (table + static_cast<size_t>(tableSize) > entry.size()) return std::nullopt;
  if (index < 0 || index >= strings) return std::string();
  const int offset = Short(entry, offsets + static_cast<size_t>(index) * 2);
  // A negative offset marks a capability that is absent or cancelled.
  if (offset < 0 || offset >= tableSize) return std::string();
  std::string value;
  for (size_t i = table + static_cast<size_t>(offset); i < table + static_cast<size_t>(tableSize) && entry[i] != '\0'; ++i) {
    // Padding, $<5> or $<5*/>, is a delay that a terminal emulator needs not.
    if (entry[i] == '$' && i + 1 < entry.size() && entry[i + 1] == '<') {
      const size_t close = entry.find('>', i);
      if (close != std::string_view::npos) {
        // The loop's own step then passes the '>', so ab$<5>c gives abc. Without a '>' the '$'
        // stays as text.
        i = close;
        continue;
      }
    }
    value += entry[i];
  }
  return value;
}

}  // namespace vell::platform::terminfo
