// The viewer application: the file name, the one editor instance, the
// report functions, the exit and save dialogue and the hint-line writer.
#include "app/application.h"

#include <algorithm>
#include <optional>

#include "app/frame.h"
#include "app/hint_line.h"
#include "editor/editor_files.h"
#include "editor/editor_paths.h"
#include "platform/ascii.h"

namespace vell::app {

namespace {

constexpr uint16_t kWorkSize = 0xFFE0;
constexpr uint8_t kWindowLeft = 2, kWindowTop = 2, kWindowRight = 79, kWindowBottom = 23;
constexpr uint16_t kModeFlags = engine::MF_INSERT | engine::MF_INDENT;

}  // namespace

Application::Application(platform::Machine& m) : machine(m), commandLine(ParseCommandLine(m)), api(m) {
  exitCommands = machine.statics.Place(kAppExitCommands, sizeof kAppExitCommands);
  eventProc = machine.procedures.Register([this](uint16_t kind, uint16_t lockBits) -> uint32_t {
    OnEditorEvent(*this, kind, lockBits);
    return 0;
  });
}

uint16_t InitInstance(Application& app) {
  return editor::EditorInit(app.api, app.instance, kWorkSize, kWindowLeft, kWindowTop,
                            kWindowRight, kWindowBottom, true, kModeFlags, ".TXT",
                            app.exitCommands, app.eventProc);
}

std::string GetFileNameToEdit(Application& app) {
  platform::Machine& machine = app.machine;
  if (app.commandLine.file) return *app.commandLine.file;
  machine.console.Write("Enter file name to edit: ");
  // In DOS form, as a command-line argument: '/' would end the name.
  std::string name = platform::DosArgument(machine.console.ReadLine());
  if (name.empty()) machine.Exit(0);
  return name;
}

void ReportInitError(Application& app, uint16_t code) {
  if (code == editor::kInitReady) return;
  EndWithConsoleMessage(app, code == editor::kInitNoMemory ? "Insufficient heap space for text buffer"
                                                           : "Unknown load error");
}

void EndWithConsoleMessage(Application& app, std::string_view message) {
  platform::Console& console = app.machine.console;
  console.GotoXY(1, 25);
  console.Write(message);
  console.WriteLine();
  app.machine.Exit(1);
}

namespace {

// A load failure: the message on the hint line, then the program ends.
[[noreturn]] void EndWithHintMessage(Application& app, std::string_view message) {
  WriteHintLine(app, message);
  app.machine.console.GotoXY(1, 25);
  app.machine.Exit(1);
}

// Whether a file that could not be opened is a new one: a name that can be
// created is, and the probe file is removed again. The probe creates only a
// file that does not exist, so an existing file that cannot be opened for
// reading and writing is never touched.
bool CanCreate(Application& app, const std::string& name) {
  platform::Dos& dos = app.machine.dos;
  const platform::DosHandle probe = dos.CreateNew(name);
  if (!probe.ok()) return false;
  dos.Close(probe.handle);
  dos.Delete(name);
  return true;
}

// `before`, `path` and `after` as one message of at most a row's width: a
// path too long for it loses its middle, so that both its ends and the rest
// of the message stay in sight.
std::string WithPath(std::string_view before, std::string_view path, std::string_view after) {
  constexpr size_t kRowWidth = 80;
  constexpr std::string_view kCut = "...";
  std::string message = std::string(before) + std::string(path) + std::string(after);
  if (message.size() <= kRowWidth) return message;
  const size_t room = kRowWidth > before.size() + after.size() + kCut.size() + 8
                          ? kRowWidth - before.size() - after.size() - kCut.size()
                          : 8;
  const size_t head = room / 2;
  const size_t tail = room - head;
  return std::string(before) + std::string(path.substr(0, head)) + std::string(kCut) +
         std::string(path.substr(path.size() - tail)) + std::string(after);
}

// A file written in place that could neither be finished nor put back:
// the text goes to an emergency copy, which the message names.
std::string ContentLostMessage(Application& app, const std::string& name) {
  constexpr size_t kRowWidth = 80;
  const std::optional<std::string> copy = editor::EditorWriteEmergencyCopy(app.api, app.instance);
  if (!copy) return WithPath("Error while writing output to ", name, "; it is damaged, and no copy could be written");
  const std::string message = "Error while writing output to " + name + "; the text is in " + *copy;
  return message.size() <= kRowWidth ? message : WithPath("Write failed; the text is in ", *copy, "");
}

// A word about the file at the start, on the hint row for two seconds.
void TellAtStart(Application& app, std::string_view notice) {
  platform::Console& console = app.machine.console;
  console.Write(notice);
  console.Delay(2000);
  console.Write("\r");
  console.ClearToEndOfLine();
  console.GotoXY(1, 1);
  console.ClearToEndOfLine();
}

// Takes one key from the console; an extended key is taken whole.
uint8_t ReadWholeKey(platform::Console& console, bool& extended) {
  const uint8_t key = console.ReadKey();
  extended = key == 0 && console.KeyPressed();
  if (extended) console.ReadKey();
  return key;
}

}  // namespace

void ReportLoadError(Application& app, uint16_t code, const std::string& name) {
  platform::Console& console = app.machine.console;
  switch (code) {
    case editor::kLoadOk:
      if (const std::string notice = editor::EditorLoadNotice(app.api, app.instance); !notice.empty()) {
        TellAtStart(app, notice);
        return;
      }
      console.GotoXY(1, 1);
      console.ClearToEndOfLine();
      return;
    case editor::kLoadCannotOpen:
      if (!CanCreate(app, name)) EndWithHintMessage(app, WithPath("Illegal file name ", name, ""));
      TellAtStart(app, "New File");
      if (const std::string notice = editor::EditorLoadNotice(app.api, app.instance); !notice.empty()) {
        TellAtStart(app, notice);
      }
      return;
    case editor::kLoadUnreadable:
      EndWithHintMessage(app, WithPath("Unable to read file ", name, ""));
    case editor::kLoadNameTooLong:
      EndWithHintMessage(app, WithPath("File name too long: ", name, ""));
    case editor::kLoadIllegalName:
      EndWithHintMessage(app, WithPath("Illegal file name ", name, ""));
    case editor::kLoadNoDirectory:
      EndWithHintMessage(app, WithPath("Current directory not found; give the full path of ", name, ""));
    case editor::kLoadTooLarge:
      EndWithHintMessage(app, "Insufficient text buffer size");
    default:
      EndWithHintMessage(app, "Unknown read error");
  }
}

bool ReportSaveError(Application& app, uint16_t code, const std::string& name) {
  if (code == editor::kSaveOk) {
    app.saveFailed = false;
    return true;
  }
  std::string message;
  switch (code) {
    case editor::kSaveCannotCreate: message = WithPath("Unable to create output file ", name, ""); break;
    case editor::kSaveWriteFailed: message = WithPath("Error while writing output to ", name, ""); break;
    case editor::kSaveCloseFailed: message = WithPath("Unable to close output file ", name, ""); break;
    case editor::kSavePutBack: message = WithPath("Error while writing output to ", name, "; its old content is back"); break;
    case editor::kSaveContentLost: message = ContentLostMessage(app, name); break;
    case editor::kSaveReadOnly: message = WithPath("Read-only file, not saved: ", name, ""); break;
    default: message = "Unknown write error"; break;
  }
  // The text is still in the editor: the user reads the message, then goes
  // on editing to save again or to abandon.
  app.saveFailed = true;
  WriteHintLine(app, message);
  app.machine.console.GotoXY(1, 25);
  bool extended = false;
  ReadWholeKey(app.machine.console, extended);
  ShowHintLine(app);
  return false;
}

bool AskYesNo(Application& app, std::string_view question) {
  WriteHintLine(app, question);
  // The cursor waits after the question, so that a terminal that shows only
  // the part of the screen around the cursor shows the question too.
  const size_t shown = std::min<size_t>(question.size(), 79);
  app.machine.console.GotoXY(static_cast<uint8_t>(shown + 1), 25);
  for (;;) {
    bool extended = false;
    const uint8_t key = ReadWholeKey(app.machine.console, extended);
    if (extended) continue;
    const uint8_t upper = platform::ascii::UpperCase(key);
    if (upper == 'Y') return true;
    if (upper == 'N') return false;
  }
}

namespace {

// Saves without a backup; false when the save failed or was not wanted and
// editing goes on. A file that another program changed since it was loaded
// is overwritten only when the user says so.
bool SaveAndReport(Application& app) {
  if (editor::EditorFileChangedOnDisk(app.api, app.instance) &&
      !AskYesNo(app, "File changed on disk. Overwrite it? (Y/N) ")) {
    ShowHintLine(app);
    return false;
  }
  const uint16_t result = editor::EditorSaveFile(app.api, app.instance, false);
  return ReportSaveError(app, result, editor::EditorFileName(app.api, app.instance));
}

}  // namespace

bool HandleExitCode(Application& app, int16_t code) {
  switch (code) {
    case kExitSave:
      return SaveAndReport(app);
    case kExitAbandon:
      if (editor::EditorModified(app.instance) && AskYesNo(app, "File modified. Save it? (Y/N) ")) {
        return SaveAndReport(app);
      }
      return true;
    case kExitResize:
    case kExitRedraw:
      MoveResizeMode(app);
      return false;
    default:
      return false;
  }
}

void WriteHintLine(Application& app, std::string_view text) {
  constexpr size_t kRowWidth = 80;
  std::string row = "\xFF\x04";
  row += text.substr(0, kRowWidth);
  row.resize(2 + kRowWidth, ' ');
  editor::EditorWriteAt(app.api, 1, 25, row);
}

}  // namespace vell::app
