// The test harness: a scripted host, a machine whose drive C: is a fresh
// temporary directory (working directory C:\WORK), the application with its
// one editor instance made by EditorInit with the program's arguments, and
// helpers to set and read the text, run the editor, read the screen, enter
// the engine for unit tests of its pieces, handle files on the temporary
// drive and run the whole program.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/application.h"
#include "editor/editor_instance.h"
#include "engine/engine.h"
#include "platform/machine.h"
#include "host/scripted_host.h"
#include "support/printing.h"

namespace vell::test {

// While it lives, HOME names `directory` (made if missing); the HOME before
// comes back after.
class ScopedHome {
 public:
  explicit ScopedHome(const std::filesystem::path& directory);
  ~ScopedHome();
  ScopedHome(const ScopedHome&) = delete;
  ScopedHome& operator=(const ScopedHome&) = delete;

 private:
  std::optional<std::string> saved_;
};

class Harness {
 public:
  // `arguments`: the command line of the harness's own machine;
  // `workingDirectory`: C:'s current directory, relative to C:'s root.
  explicit Harness(std::vector<std::string> arguments = {}, std::string workingDirectory = "work");
  ~Harness();
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  // Puts `text` into the TextBuffer (NUL after it), the cursor at offset 0,
  // then EditorReset.
  void SetText(std::string_view text);
  // Appends the key script to the host and runs EditorRun with `startKeys`.
  int16_t Run(std::string_view script, std::string_view startKeys = "");
  // The text between runs: offsets 0 to textLength - 1.
  std::string Text();
  // The byte just after the text (NUL after a load, ^Z after a run).
  uint8_t ByteAfterText();

  // The harness machine's screen, 0-based rows.
  std::string ScreenRow(int row) const;
  std::vector<uint8_t> ScreenAttrs(int row) const;

  // Enters the WorkArea as an edit run does (copy-in and offset conversion,
  // BeginRun, EnsureLine) without the loop; EndTestRun ends the run (EndRun
  // with `code`) and copies the control block back. Returns the ExitCode.
  engine::Engine BeginTestRun();
  int16_t EndTestRun(int16_t code = -1);
  // The engine context of the current WorkArea (outside a call its control
  // block copy is that of the last call).
  engine::Engine CurrentEngine();

  // Files on the temporary drive, by host path relative to C:'s root
  // ("work/notes.txt" is C:\WORK\NOTES.TXT as the program sees it).
  std::filesystem::path HostPath(std::string_view relative) const;
  void WriteFile(std::string_view relative, std::string_view content) const;
  std::optional<std::string> ReadFile(std::string_view relative) const;
  bool Exists(std::string_view relative) const;

  // Runs the whole program (app::RunProgram) on a machine of its own over
  // the same drive, with `arguments` as its command line and `script` as
  // its keys; returns the exit code. The program's screen and host stay
  // readable afterwards. `prepare` runs on the new machine first. A program
  // that asks for a key after the script has ended throws ScriptEnded, so a
  // script that stops early leaves the screen as the program showed it then.
  int RunApp(std::vector<std::string> arguments, std::string_view script,
             const std::function<void(platform::Machine&)>& prepare = {});
  std::string AppRow(int row) const;
  std::vector<uint8_t> AppAttrs(int row) const;
  // Each wait of the last RunApp program: its length and the screen row the
  // cursor stood on while it lasted.
  struct AppDelay {
    unsigned milliseconds;
    std::string cursorRow;
  };
  const std::vector<AppDelay>& AppDelays() const { return appDelays_; }
  platform::ScriptedHost& AppHost() { return *appHost_; }
  platform::Machine& AppMachine() { return *appMachine_; }

  platform::DosConfig DriveConfig() const;

  // The form of new files on the machines that RunApp makes.
  platform::TextForm newFileForm = platform::kDosForm;
  std::string workingDirectory;  // relative to C:'s root
  std::filesystem::path root;    // drive C:
  // A home directory of its own, so that what the program looks for in the
  // home directory (copies left there) is never the real one's.
  ScopedHome home;
  platform::ScriptedHost host;
  std::unique_ptr<platform::Machine> machine;
  std::unique_ptr<app::Application> app;
  editor::Interface& api;
  editor::EditorControlBlock& cb;

 private:
  static std::filesystem::path MakeRoot(const std::string& workingDirectory);
  std::unique_ptr<platform::ScriptedHost> appHost_;
  std::unique_ptr<platform::Machine> appMachine_;
  std::vector<AppDelay> appDelays_;
};

// `text` filled with `fill` up to `width` characters, or cut to them: a row
// of the screen (80 wide) or of a window as the tests read it.
std::string Padded(std::string text, size_t width = 80, char fill = ' ');

// While it lives, writes that take a file past 4 KiB fail (the process's
// file-size limit, with SIGXFSZ ignored).
class SmallFileLimit {
 public:
  SmallFileLimit();
  ~SmallFileLimit();
  SmallFileLimit(const SmallFileLimit&) = delete;
  SmallFileLimit& operator=(const SmallFileLimit&) = delete;

 private:
  uint64_t savedLimit_ = 0;
  void (*previousHandler_)(int) = nullptr;
};

}  // namespace vell::test
