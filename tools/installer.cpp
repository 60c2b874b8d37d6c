// vell-install's command line: reads the program, applies the actions in
// order to its settings, checks the result as a whole and writes it once.
#include "tools/installer.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <optional>
#include <ostream>
#include <sstream>
#include <stdexcept>

#include "platform/cp437.h"
#include "engine/commands.h"
#include "platform/ascii.h"
#include "tools/install_tables.h"

namespace vell::install {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kUsage =
    "Usage: vell-install [PROGRAM] [--dry-run] ACTION...\n"
    "Lists or changes the key bindings and word delimiters of the vell program\n"
    "PROGRAM (by default the vell found on PATH), without rebuilding it.\n"
    "\n"
    "Actions, applied in order, checked together and written once:\n"
    "  --list                     show every command with its keys, and the delimiters\n"
    "  --bind COMMAND TABLE KEYS  bind KEYS to COMMAND in TABLE (primary or secondary)\n"
    "  --unbind COMMAND TABLE     leave COMMAND without a key in TABLE\n"
    "  --delimiters CHARS         make CHARS the word delimiters (tab, space and NUL stay)\n"
    "  --reset                    restore the built-in keys and delimiters\n"
    "Options:\n"
    "  -n, --dry-run              show the change without writing PROGRAM\n"
    "  -h, --help                 show this help\n"
    "      --version              show the version\n"
    "\n"
    "COMMAND is a number (0 to 62) or a name such as EndEdit, in any case. KEYS are\n"
    "written as --list shows them: ^K^D, ^Q0, <F10>, <Ctrl-Left>, <Alt-X>, <Shift-F1>.\n"
    "Exit status: 0 done, 1 a wrong command line or a file error, 2 refused\n"
    "(PROGRAM is left as it was).\n";

// A wrong command line or a file that cannot be read or written.
struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Action {
  enum class Kind { Bind, Unbind, Delimiters, Reset };
  Kind kind;
  std::string command, table, value;
};

struct CommandLine {
  std::optional<std::string> program;
  std::vector<Action> actions;
  bool list = false;
  bool dryRun = false;
  bool help = false;
  bool version = false;
};

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  bool optionsEnded = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    auto take = [&](size_t n) {
      if (i + n >= arguments.size()) {
        throw Failure(a + " needs " + std::to_string(n) + (n == 1 ? " argument" : " arguments"));
      }
      std::vector<std::string> values(arguments.begin() + static_cast<std::ptrdiff_t>(i + 1),
                                      arguments.begin() + static_cast<std::ptrdiff_t>(i + 1 + n));
      i += n;
      return values;
    };
    if (optionsEnded || a.empty() || a[0] != '-' || a == "-") {
      if (line.program) throw Failure("one program only: \"" + *line.program + "\" and \"" + a + "\"");
      line.program = a;
    } else if (a == "--") {
      optionsEnded = true;
    } else if (a == "--list" || a == "-l") {
      line.list = true;
    } else if (a == "--dry-run" || a == "-n") {
      line.dryRun = true;
    } else if (a == "--help" || a == "-h") {
      line.help = true;
    } else if (a == "--version") {
      line.version = true;
    } else if (a == "--reset") {
      line.actions.push_back({Action::Kind::Reset, {}, {}, {}});
    } else if (a == "--bind") {
      const auto v = take(3);
      line.actions.push_back({Action::Kind::Bind, v[0], v[1], v[2]});
    } else if (a == "--unbind") {
      const auto v = take(2);
      line.actions.push_back({Action::Kind::Unbind, v[0], v[1], {}});
    } else if (a == "--delimiters") {
      line.actions.push_back({Action::Kind::Delimiters, {}, {}, take(1)[0]});
    } else {
      throw Failure("unknown option " + a);
    }
  }
  if (!line.help && !line.version && !line.list && line.actions.empty()) {
    throw Failure("nothing to do: give --list or a change");
  }
  return line;
}

Table ParseTable(const std::string& text) {
  for (Table table : kTables) {
    if (platform::ascii::EqualIgnoringCase(text, TableName(table))) return table;
  }
  throw Failure("no key table \"" + text + "\": say primary or secondary");
}

int ParseCommand(const std::string& text) {
  try {
    return FindCommand(text);
  } catch (const std::invalid_argument& error) {
    throw Failure(error.what());
  }
}

// The PC character codes of `text`, a command-line argument in UTF-8: ASCII
// as it is, any other character as the code 80h..FFh that shows it.
std::string PcCharacters(std::string_view text) {
  std::string codes;
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<uint8_t>(text[i]);
    if (lead < 0x80) {
      codes += static_cast<char>(lead);
      ++i;
      continue;
    }
    const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    bool whole = length != 0 && i + length <= text.size();
    char32_t codepoint = lead & (0x7F >> length);
    for (size_t k = 1; whole && k < length; ++k) {
      const auto next = static_cast<uint8_t>(text[i + k]);
      whole = (next & 0xC0) == 0x80;
      codepoint = codepoint << 6 | (next & 0x3F);
    }
    const std::optional<uint8_t> code = whole ? platform::cp437::FromUnicode(codepoint) : std::nullopt;
    if (!code) throw Failure("\"" + std::string(text) + "\" holds a character the PC character set has not");
    codes += static_cast<char>(*code);
    i += length;
  }
  return codes;
}

void Apply(const Action& action, Settings& settings) {
  switch (action.kind) {
    case Action::Kind::Bind: {
      const int command = ParseCommand(action.command);
      const Table table = ParseTable(action.table);
      KeyBytes keys;
      try {
        keys = ParseKeys(action.value);
      } catch (const std::invalid_argument& error) {
        throw Failure(std::string("cannot read the keys: ") + error.what());
      }
      if (keys.empty()) throw Failure("no keys to bind: use --unbind to leave a command without a key");
      settings.Keys(table, command) = Normalised(keys);
      return;
    }
    case Action::Kind::Unbind:
      settings.Keys(ParseTable(action.table), ParseCommand(action.command)).clear();
      return;
    case Action::Kind::Delimiters: {
      const std::array<uint8_t, 32> field = DelimiterField(PcCharacters(action.value));
      std::copy(field.begin(), field.end(), settings.area.delimiters);
      return;
    }
    case Action::Kind::Reset:
      settings = DefaultSettings();
      return;
  }
}

std::string Shown(const KeyBytes& keys) { return keys.empty() ? "none" : FormatKeys(keys); }

std::string ShownDelimiters(const engine::InstallationArea& area) {
  return FormatDelimiters(DelimiterList(area.delimiters).value_or(std::vector<uint8_t>{}));
}

void List(const fs::path& program, const Settings& settings, std::ostream& out) {
  out << program.string() << "\n";
  out << "No.  Command           Primary        Secondary\n";
  for (int c = 0; c < kCommandCount; ++c) {
    out << std::setw(3) << c << "  " << std::left << std::setw(18) << engine::CommandName(static_cast<uint8_t>(c)) << std::setw(15)
        << Shown(settings.Keys(Table::Primary, c)) << Shown(settings.Keys(Table::Secondary, c)) << std::right
        << "\n";
  }
  out << "Word delimiters: " << ShownDelimiters(settings.area) << "\n";
}

// One line per setting that differs; empty when nothing does.
std::vector<std::string> Changes(const Settings& before, const Settings& after) {
  std::vector<std::string> lines;
  for (Table table : kTables) {
    for (int c = 0; c < kCommandCount; ++c) {
      const KeyBytes& was = before.Keys(table, c);
      const KeyBytes& now = after.Keys(table, c);
      if (was != now) lines.push_back(SlotLabel(table, c) + ": " + Shown(was) + " -> " + Shown(now));
    }
  }
  if (std::memcmp(before.area.delimiters, after.area.delimiters, sizeof after.area.delimiters) != 0) {
    lines.push_back("Word delimiters: " + ShownDelimiters(before.area) + " -> " + ShownDelimiters(after.area));
  }
  const engine::InstallationArea written = WriteSettings(after);
  if (lines.empty() && std::memcmp(&before.area, &written, sizeof written) != 0) {
    lines.push_back("the rest of the installation area: restored to the built-in defaults");
  }
  return lines;
}

// The program's directory, locked for the whole read, patch and rename, so
// that two runs at once take turns and each sees the other's change. The
// lock goes with the descriptor.
class DirectoryLock {
 public:
  explicit DirectoryLock(const fs::path& program) {
    std::error_code ec;
    const fs::path target = fs::canonical(program, ec);
    fd_ = ::open((ec ? program : target).parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return;  // the read that follows tells what is wrong
    while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  ~DirectoryLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

 private:
  int fd_ = -1;
};

// What tells one file from the same file changed: where it is, its size
// and its modification time.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  bool operator==(const FileIdentity& o) const {
    return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
           modified.tv_nsec == o.modified.tv_nsec;
  }
};
std::optional<FileIdentity> IdentityOf(const fs::path& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileIdentity{st.st_dev, st.st_ino, st.st_size, st.st_mtim};
}

// The whole program in one read: a program of many megabytes (the
// sanitizers' builds) read a character at a time takes seconds.
std::vector<uint8_t> ReadProgram(const fs::path& program) {
  std::ifstream in(program, std::ios::binary);
  if (!in) throw Failure("cannot read " + program.string() + ": " + std::strerror(errno));
  std::error_code error;
  const uintmax_t size = fs::file_size(program, error);  // fails for a directory
  if (error) throw Failure("cannot read " + program.string() + ": " + error.message());
  std::vector<uint8_t> image(static_cast<size_t>(size));
  if (!in.read(reinterpret_cast<char*>(image.data()), static_cast<std::streamsize>(image.size()))) {
    throw Failure("cannot read " + program.string());
  }
  return image;
}

int Run(const CommandLine& line, std::string_view searchPath, std::ostream& out, std::ostream& err) {
  if (line.help) {
    out << kUsage;
    return kExitDone;
  }
  if (line.version) {
    out << "vell-install " << VELL_VERSION << "\n";
    return kExitDone;
  }
  fs::path program;
  if (line.program) {
    program = *line.program;
  } else if (std::optional<fs::path> found = FindOnPath("vell", searchPath)) {
    program = *found;
  } else {
    throw Failure("no vell on PATH: name the program, as in vell-install ~/.local/bin/vell --list");
  }

  const DirectoryLock lock(program);
  const std::optional<FileIdentity> read = IdentityOf(program);
  std::vector<uint8_t> image = ReadProgram(program);
  const size_t at = FindArea(image);
  engine::InstallationArea area;
  std::memcpy(&area, image.data() + at, sizeof area);
  const Settings before = ReadSettings(area);
  Settings after = before;
  for (const Action& action : line.actions) Apply(action, after);

  if (std::vector<std::string> problems = Problems(before, after); !problems.empty()) {
    for (const std::string& p : problems) err << "vell-install: " << p << "\n";
    err << "vell-install: refused; " << program.string() << " is left as it was\n";
    return kExitRefused;
  }

  const std::vector<std::string> changes = Changes(before, after);
  for (const std::string& change : changes) out << change << "\n";
  if (line.list) List(program, after, out);
  if (line.actions.empty()) return kExitDone;
  if (changes.empty()) {
    out << "no change: " << program.string() << " holds these settings already\n";
    return kExitDone;
  }
  if (line.dryRun) {
    out << "dry run: " << program.string() << " is not changed\n";
    return kExitDone;
  }
  const engine::InstallationArea written = WriteSettings(after);
  std::memcpy(image.data() + at, &written, sizeof written);
  struct stat st;
  if (::stat(program.c_str(), &st) == 0 && st.st_nlink > 1) {
    err << "vell-install: note: " << program.string() << " has " << st.st_nlink
        << " names (hard links); the others keep the old program\n";
  }
  try {
    ReplaceFile(program, image, [&] { return read && IdentityOf(program) == read; });
  } catch (const Refusal&) {
    throw;
  } catch (const std::runtime_error& error) {
    throw Failure(error.what());
  }
  out << "patched " << program.string() << "\n";
  return kExitDone;
}

std::string ErrnoText(const std::string& what) { return what + ": " + std::strerror(errno); }

// Writes all of `image` to `fd`; false with errno set when a write fails.
bool WriteAll(int fd, const std::vector<uint8_t>& image) {
  size_t done = 0;
  while (done < image.size()) {
    const ssize_t n = ::write(fd, image.data() + done, image.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

int RunInstaller(const std::vector<std::string>& arguments, std::string_view searchPath, std::ostream& out,
                 std::ostream& err) {
  try {
    return Run(ParseCommandLine(arguments), searchPath, out, err);
  } catch (const Refusal& refusal) {
    err << "vell-install: " << refusal.what() << "\n";
    err << "vell-install: refused; nothing is written\n";
    return kExitRefused;
  } catch (const Failure& failure) {
    err << "vell-install: " << failure.what() << "\n";
    err << "Try 'vell-install --help'.\n";
    return kExitFailed;
  }
}

std::optional<fs::path> FindOnPath(std::string_view name, std::string_view searchPath) {
  size_t from = 0;
  while (from <= searchPath.size()) {
    size_t colon = searchPath.find(':', from);
    if (colon == std::string_view::npos) colon = searchPath.size();
    const std::string_view dir = searchPath.substr(from, colon - from);
    const fs::path candidate = fs::path(dir.empty() ? "." : std::string(dir)) / std::string(name);
    struct stat st;
    if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    from = colon + 1;
  }
  return std::nullopt;
}

void ReplaceFile(const fs::path& path, const std::vector<uint8_t>& image, const std::function<bool()>& unchanged) {
  std::error_code ec;
  const fs::path target = fs::canonical(path, ec);
  if (ec) throw std::runtime_error("cannot find " + path.string() + ": " + ec.message());
  const std::string name = target.string();
  struct stat st;
  if (::stat(target.c_str(), &st) != 0) throw std::runtime_error(ErrnoText("cannot look at " + name));
  if (!S_ISREG(st.st_mode)) throw std::runtime_error(name + " is no regular file");
  if (::access(target.c_str(), W_OK) != 0) throw std::runtime_error(ErrnoText("cannot write " + name));

  std::string temp = (target.parent_path() / (std::string(".") + target.filename().string() + ".vell-install-XXXXXX")).string();
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) throw std::runtime_error(ErrnoText("cannot create a new file beside " + name));
  // Gives up: the new file goes, the old one was never touched.
  auto fail = [&](const std::string& what, bool open = true) {
    const std::string message = ErrnoText(what);
    if (open) ::close(fd);
    ::unlink(temp.c_str());
    throw std::runtime_error(message);
  };
  struct stat mine;
  if (::fstat(fd, &mine) != 0) fail("cannot look at the new file " + temp);
  if ((mine.st_uid != st.st_uid || mine.st_gid != st.st_gid) && ::fchown(fd, st.st_uid, st.st_gid) != 0) {
    fail("cannot give the new file the owner of " + name);
  }
  if (!WriteAll(fd, image)) fail("cannot write the new file beside " + name);
  if (::fsync(fd) != 0) fail("cannot flush the new file beside " + name);
  // After the writes, which clear set-user-ID and set-group-ID bits.
  if (::fchmod(fd, st.st_mode & 07777) != 0) fail("cannot give the new file the mode of " + name);
  if (::close(fd) != 0) fail("cannot write the new file beside " + name, false);
  if (unchanged && !unchanged()) {
    ::unlink(temp.c_str());
    throw Refusal(name + " changed while it was being patched");
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) fail("cannot put the new file in place of " + name, false);
  const int dir = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

}  // namespace vell::install
