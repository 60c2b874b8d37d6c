// A compiler's error messages as the instance's list of error positions: the
// lines of a report in the GNU format ("NAME:LINE:COLUMN: TEXT" and
// "NAME:LINE: TEXT") are parsed, those that name the edited file are turned
// into text offsets and placed as ErrorRecords in a block of their own behind
// `auxBlock`, and an errorProc gives each error's text to the engine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/editor_instance.h"

namespace vell::editor {

struct CompilerMessage {
  std::string file;     // NAME as the report writes it (a host path)
  uint32_t line = 0;    // 1-based
  uint32_t column = 0;  // 1-based display column; 0 when the report gives none
  std::string text;     // TEXT, without the blank after the colon
};

// At most this many errors are taken from a report (the records then fill
// less than one 64 KiB segment).
constexpr size_t kMaxErrors = 10000;

// The lines of `report` that are messages; every other line is passed over.
std::vector<CompilerMessage> ParseCompilerMessages(std::string_view report);

// The whole file, read through DOS; nullopt when it cannot be opened or read.
std::optional<std::string> ReadReportFile(Interface& api, std::string_view dosName);

// The text offset of a line and column: columns are display columns as
// compilers count them (tab stops every 8, a UTF-8 character one column); a
// column past the line's end gives the end of that line (its CR; the last
// byte of a line ended by LF alone), a line past the text the end of the
// text; column 0 is the line's start. `pcSet`: the text is held in the PC
// set, a UTF-8 file's characters one byte each, so every byte is a column.
engine::TextOffset TextOffsetOf(std::string_view text, uint32_t line, uint32_t column, bool pcSet = false);

// Puts the cursor of the instance's text (between runs) on `line` and
// `column`, counted as TextOffsetOf counts them.
void EditorPlaceCursor(Interface& api, EditorControlBlock& cb, uint32_t line, uint32_t column);

// The message text as the status row can show it: control bytes become
// blanks, typographic quotes plain ones, any other character beyond ASCII '?'.
std::string ShowableText(std::string_view text);

// Makes the messages that name the instance's file (compared as the file
// system resolves both names) its error list, numbered 1, 2, ... in the
// report's order, in ascending order of position; errors at one position
// share a record, with the first one's number and their texts joined.
// Returns the number of errors taken; with none the list stays as it was.
// Pre: the file is loaded (between engine calls).
size_t EditorSetErrors(Interface& api, EditorControlBlock& cb, const std::vector<CompilerMessage>& messages);

}  // namespace vell::editor
