// Loading the instance's file into the TextBuffer and saving it back, with
// the backup name rules; whether the file changed on disk since; and the
// text as it stands, also in the middle of an edit run, for an emergency
// copy when the program must end without a save.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "editor/editor_instance.h"

namespace vell::editor {

// EditorLoadFile results.
constexpr uint16_t kLoadOk = 0;
constexpr uint16_t kLoadCannotOpen = 1;
constexpr uint16_t kLoadTooLarge = 2;
// A name whose qualified form does not fit the file-name buffer even with
// its directory made a drive of its own.
constexpr uint16_t kLoadNameTooLong = 3;
// The file's bytes could not all be read; the text is left empty.
constexpr uint16_t kLoadReadFailed = 4;
// The name holds a blank, a control character or one of the characters that
// end a file name, so that it would be cut into another file's name; the
// application reports it as an illegal name.
constexpr uint16_t kLoadIllegalName = 5;
// A name relative to the current directory, which no longer exists.
constexpr uint16_t kLoadNoDirectory = 6;
// The file exists but may not be read.
constexpr uint16_t kLoadUnreadable = 7;

// EditorSaveFile results.
constexpr uint16_t kSaveOk = 0;
constexpr uint16_t kSaveCannotCreate = 1;
constexpr uint16_t kSaveWriteFailed = 2;
constexpr uint16_t kSaveCloseFailed = 3;
// The file was written in place, which failed; its old content is back.
constexpr uint16_t kSavePutBack = 4;
// The file was written in place, which failed, and its old content could
// not be put back either.
constexpr uint16_t kSaveContentLost = 5;
// The file may be read but not written; nothing was written.
constexpr uint16_t kSaveReadOnly = 6;

constexpr uint16_t kFileNameBufferSize = 72;

// The file is read to its end, whatever its size said before, and held in
// the editor's form whatever its own (text_form.h); a file that may be read
// but not written loads too, with a notice. A name without an extension
// names the file of exactly that name where there is one.
uint16_t EditorLoadFile(Interface& api, EditorControlBlock& cb, std::string_view name);
uint16_t EditorSaveFile(Interface& api, EditorControlBlock& cb, bool backup);
// Whether the file on disk is no longer the one that was loaded or last
// saved (another file, another size or modification time, or a file where
// there was none). A file gone since is no change: nothing would be lost.
bool EditorFileChangedOnDisk(Interface& api, const EditorControlBlock& cb);
// What the user should know of the file loaded, told at the start: it is
// read-only, or a save would drop bytes no edit touched. Empty when nothing.
std::string EditorLoadNotice(const Interface& api, const EditorControlBlock& cb);

// Whether the text has changes not saved, inside an edit run too.
bool EditorUnsaved(Interface& api, const EditorControlBlock& cb);
// What a save would write now: the text in the file's form, and one ^Z
// where the file has one. Inside an edit run
// (one left by EndRequest too) it is read from the WorkArea as it stands,
// the cursor line's edits in the LineBuffer included; no engine routine runs.
std::string EditorTextAsItStands(Interface& api, const EditorControlBlock& cb);
// Writes EditorTextAsItStands to a new file beside the instance's file, as
// Dos::WriteEmergencyCopy does; returns its host path, or nullopt.
std::optional<std::string> EditorWriteEmergencyCopy(Interface& api, const EditorControlBlock& cb);
// The recovery copy: the same text written to the same file as the
// emergency copy, kept up to date while editing; written anew in place of
// the last one. False when it could not be written.
bool EditorWriteRecoveryCopy(Interface& api, const EditorControlBlock& cb);
// Removes the recovery copy at a normal end (unless a failed save left the
// text only there).
void EditorRemoveRecoveryCopy(Interface& api, const EditorControlBlock& cb);
bool FileExists(Interface& api, std::string_view name);
void MakeBackup(Interface& api, std::string_view name);
std::string BackupName(std::string_view name);

}  // namespace vell::editor
