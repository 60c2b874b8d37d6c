/*
 * Sets up a temporary drive, a machine and an application for a test, and takes them down again.
 * SetText fills the buffer behind the control block, Run plays keys through the editor on it, and
 * Text reads the result back through the same control block. BeginTestRun and EndTestRun bracket
 * direct engine calls and belong in pairs. RunApp leaves all that alone and builds a second host
 * and machine over the same directory, which the App accessors read afterwards.
 */
#include "support/harness.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include "app/program.h"
#include "engine/text/line_buffer.h"

namespace vell::test {

namespace fs = std::filesystem;

namespace {

// A scripted host that tells the harness about each wait.
class WatchedHost : public platform::ScriptedHost {
 public:
  WatchedHost(std::string_view script, std::function<void(unsigned)> onDelay)
      : ScriptedHost(script), onDelay_(std::move(onDelay)) {}
  void Delay(unsigned milliseconds) override {
    ScriptedHost::Delay(milliseconds);
    onDelay_(milliseconds);
  }

 private:
  std::function<void(unsigned)> onDelay_;
};

}  // namespace

fs::path Harness::MakeRoot(const std::string& workingDirectory) {
  std::string pattern = (fs::temp_directory_path() / "vell-test-XXXXXX").string();
  // mkdtemp replaces the X's in the string's own buffer, so the pattern must be writable and names
  // the made directory afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "cannot make a temporary directory";
    return {};
  }
  fs::path made = pattern;
  fs::create_directories(made / workingDirectory);
  return made;
}

// Reads the fields as they are at the call, so a test that changes newFileForm affects later
// RunApp machines but not the one the constructor made.
platform::DosConfig Harness::DriveConfig() const {
  platform::DosConfig config;
  config.driveRoots['C'] = root.string();
  config.workingDirectory = (root / workingDirectory).string();
  config.newFileForm = newFileForm;
  return config;
}

ScopedHome::ScopedHome(const std::filesystem::path& directory) {
  // Copied, as setenv may invalidate what getenv returned. Without a HOME, saved_ stays empty and
  // the destructor unsets the variable instead of setting it to nothing.
  if (const char* home = std::getenv("HOME")) saved_ = home;
  std::filesystem::create_directories(directory);
  ::setenv("HOME", directory.c_str(), 1);
}

ScopedHome::~ScopedHome() {
  if (saved_) {
    ::setenv("HOME", saved_->c_str(), 1);
  } else {
    ::unsetenv("HOME");
  }
}

// The members are initialized in the header's order, which matters: root needs workingDirectory,
// DriveConfig needs both and newFileForm, and HOME is switched before the machine and the
// application exist. api and cb refer into the application, so they last only as long as app does.
Harness::Harness(std::vector<std::string> arguments, std::string workingDir)
    : workingDirectory(std::move(workingDir)),
      root(MakeRoot(this->workingDirectory)),
      home(root / "home"),
      machine(std::make_unique<platform::Machine>(host, std::move(arguments), DriveConfig())),
      app(std::make_unique<app::Application>(*machine)),
      api(app->api),
      cb(app->instance) {
  EXPECT_EQ(app::InitInstance(*app), editor::kInitReady);
  SetText("");
}

// The application goes before the machine it was built on, and appMachine_ while its host still
// lives. HOME comes back only after this body, when the home member is destroyed.
Harness::~Harness() {
  appMachine_.reset();
  app.reset();
  machine.reset();
  std::error_code ignored;
  // Tests make directories read-only; give every one back its write bit.
  fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ignored);
  for (auto it = fs::recursive_directory_iterator(root, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    // The iterator opens a directory only when it moves on, so the rights given here come in time
    // for the descent. Links are left out because permissions would follow them to their targets,
    // perhaps outside the drive.
    if (it->is_directory() && !it->is_symlink()) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
  }
  fs::remove_all(root, ignored);
}

void Harness::SetText(std::string_view text) {
  ASSERT_LE(text.size(), cb.textLimit) << "text larger than the TextBuffer";
  // One byte more than the text, for the NUL: "abc" takes 4 bytes, with the NUL at index 3 and
  // textLength 3.
  uint8_t* buffer = machine->memory.At(cb.textBuffer, static_cast<uint32_t>(text.size()) + 1);
  std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = 0;
  cb.textLength = static_cast<uint16_t>(text.size());
  cb.cursorOffset = 0;
  editor::EditorReset(api, cb);
}

int16_t Harness::Run(std::string_view script, std::string_view startKeys) {
  host.Append(script);
  return editor::EditorRun(api, cb, startKeys);
}

std::string Harness::Text() {
  const uint8_t* buffer = machine->memory.At(cb.textBuffer, cb.textLength + 1u);
  // The explicit length keeps NUL bytes within the text.
  return std::string(reinterpret_cast<const char*>(buffer), cb.textLength);
}

uint8_t Harness::ByteAfterText() {
  return machine->memory.At(cb.textBuffer, cb.textLength + 1u)[cb.textLength];
}

std::string Harness::ScreenRow(int row) const { return machine->video.RowText(row); }
std::vector<uint8_t> Harness::ScreenAttrs(int row) const { return machine->video.RowAttributes(row); }

engine::Engine Harness::BeginTestRun() {
  engine::Engine e = editor::EnterEngine(api, cb);
  engine::BeginRun(e);
  engine::EnsureLine(e);
  return e;
}

int16_t Harness::EndTestRun(int16_t code) {
  engine::Engine e = CurrentEngine();
  int16_t result = code;
  // EndRun may finish by throwing RunEnded, whose code then replaces the one passed in. Catching
  // it here lets LeaveEngine run either way.
  try {
    engine::EndRun(e, code);
  } catch (const engine::RunEnded& ended) {
    result = ended.code;
  }
  editor::LeaveEngine(api, cb);
  return result;
}

engine::Engine Harness::CurrentEngine() { return api.CurrentEngine(); }

// `relative` must not start with a slash: joining an absolute path would drop root and leave the
// temporary drive.
fs::path Harness::HostPath(std::string_view relative) const { return root / fs::path(relative); }

void Harness::WriteFile(std::string_view relative, std::string_view content) const {
  fs::path path = HostPath(relative);
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  EXPECT_TRUE(out.good()) << "cannot write " << path;
}

std::optional<std::string> Harness::ReadFile(std::string_view relative) const {
  std::ifstream in(HostPath(relative), std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream s;
  // Inserting an empty file sets the failbit of s, but s.str() still gives an empty string, which
  // differs from the nullopt of a file that cannot be opened.
  s << in.rdbuf();
  return s.str();
}

bool Harness::Exists(std::string_view relative) const {
  std::error_code ignored;
  // The status of a link itself is taken, so a dangling link exists; an error counts as not
  // existing.
  return fs::exists(fs::symlink_status(HostPath(relative), ignored));
}

int Harness::RunApp(std::vector<std::string> arguments, std::string_view script,
                    const std::function<void(platform::Machine&)>& prepare) {
  // The old machine refers to the old host, so it must go before appHost_ is replaced.
  appMachine_.reset();
  appDelays_.clear();
  // The callback looks up appMachine_ at each wait, so it can be made before the machine, which
  // itself needs the host.
  appHost_ = std::make_unique<WatchedHost>(script, [this](unsigned milliseconds) {
    uint8_t row = 0, column = 0;
    appMachine_->video.GetCursor(row, column);
    appDelays_.push_back({milliseconds, appMachine_->video.RowText(row)});
  });
  appMachine_ = std::make_unique<platform::Machine>(*appHost_, std::move(arguments), DriveConfig());
  if (prepare) prepare(*appMachine_);
  return app::RunProgram(*appMachine_);
}

std::string Harness::AppRow(int row) const { return appMachine_->video.RowText(row); }
std::vector<uint8_t> Harness::AppAttrs(int row) const { return appMachine_->video.RowAttributes(row); }

std::string Padded(std::string text, size_t width, char fill) {
  text.resize(width, fill);
  return text;
}

SmallFileLimit::SmallFileLimit() {
  struct rlimit limit {};
  ::getrlimit(RLIMIT_FSIZE, &limit);
  // Only the soft limit is lowered; the hard one stays, so the destructor may raise the soft one
  // again without privileges.
  savedLimit_ = limit.rlim_cur;
  // By default SIGXFSZ ends the process; ignored, it lets the write fail with an error. It is
  // ignored before the limit drops, and the destructor undoes the two in reverse.
  previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
  limit.rlim_cur = 4096;
  ::setrlimit(RLIMIT_FSIZE, &limit);
}

SmallFileLimit::~SmallFileLimit() {
  struct rlimit limit {};
  ::getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = savedLimit_;
  ::setrlimit(RLIMIT_FSIZE, &limit);
  std::signal(SIGXFSZ, previousHandler_);
}

}  // namespace vell::test
