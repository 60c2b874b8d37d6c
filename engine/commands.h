// The editor's 63 commands in one list. Each row names a command, its
// handler and its default key sequence in the primary and in the secondary
// key table; the command numbers, the handler table, both default key
// tables and the command names are all made from it, so they cannot fall
// out of step. A row's position is its command number: the position of its
// sequences in both key tables and of its handler in the dispatch table.
#pragma once

#include <cstdint>

#include "platform/keys.h"

namespace vell::engine {

// One key sequence of a key table: up to 3 key bytes. An extended key is 00h
// followed by its scan code; {1, {FFh}} is the "no key" marker.
struct KeySequence {
  uint8_t length;
  uint8_t bytes[3];
};

// The spelling of the default key sequences in the list below.
namespace key_spelling {

namespace scan = platform::keys::scan;

constexpr KeySequence None() { return {1, {0xFF, 0, 0}}; }
// The character of a BIOS key word (platform::keys::kEnter and the like).
constexpr KeySequence Char(uint16_t word) { return {1, {platform::keys::Char(word), 0, 0}}; }
constexpr KeySequence Ctrl(char letter) { return {1, {platform::keys::ControlCode(letter), 0, 0}}; }
constexpr KeySequence Extended(uint8_t scanCode) { return {2, {0x00, scanCode, 0}}; }
constexpr KeySequence Alt(char letter) { return Extended(platform::keys::LetterScan(letter)); }
// Ctrl-`prefix`, then Ctrl-`key` for a letter or `key` itself for a digit:
// Pair('Q', 'S') is ^Q^S, Pair('K', '0') is ^K0.
constexpr KeySequence Pair(char prefix, char key) {
  const bool letter = key >= 'A' && key <= 'Z';
  return {2, {platform::keys::ControlCode(prefix),
              letter ? platform::keys::ControlCode(key) : static_cast<uint8_t>(key), 0}};
}

}  // namespace key_spelling

// X(command, handler, primary, secondary). A command's name is its handler's
// name; the spare rows run NoOperation and are named so.
#define VELL_COMMANDS(X)                                                          \
  X(NewLine, NewLine, Char(platform::keys::kEnter), Char(platform::keys::kEnter)) \
  X(CharLeft, CharLeft, Extended(scan::kLeft), Ctrl('S'))                         \
  X(CharRight, CharRight, Extended(scan::kRight), Ctrl('D'))                      \
  X(WordLeft, WordLeft, Extended(scan::kCtrlLeft), Ctrl('A'))                     \
  X(WordRight, WordRight, Extended(scan::kCtrlRight), Ctrl('F'))                  \
  X(LineUp, LineUp, Extended(scan::kUp), Ctrl('E'))                               \
  X(LineDown, LineDown, Extended(scan::kDown), Ctrl('X'))                         \
  X(ScrollUp, ScrollUp, None(), Ctrl('W'))                                        \
  X(ScrollDown, ScrollDown, None(), Ctrl('Z'))                                    \
  X(PageUp, PageUp, Extended(scan::kPgUp), Ctrl('R'))                             \
  X(PageDown, PageDown, Extended(scan::kPgDn), Ctrl('C'))                         \
  X(LineBegin, LineBegin, Extended(scan::kHome), Pair('Q', 'S'))                  \
  X(LineEnd, LineEnd, Extended(scan::kEnd), Pair('Q', 'D'))                       \
  X(TopOfWindow, TopOfWindow, Extended(scan::kCtrlHome), Pair('Q', 'E'))          \
  X(BottomOfWindow, BottomOfWindow, Extended(scan::kCtrlEnd), Pair('Q', 'X'))     \
  X(TopOfText, TopOfText, Extended(scan::kCtrlPgUp), Pair('Q', 'R'))              \
  X(EndOfText, EndOfText, Extended(scan::kCtrlPgDn), Pair('Q', 'C'))              \
  X(NoOperation17, NoOperation, None(), None())                                   \
  X(NoOperation18, NoOperation, None(), None())                                   \
  X(PreviousError, PreviousError, Alt('E'), None())                               \
  X(NextError, NextError, Alt('X'), None())                                       \
  X(JumpToBlockBegin, JumpToBlockBegin, None(), Pair('Q', 'B'))                   \
  X(JumpToBlockEnd, JumpToBlockEnd, None(), Pair('Q', 'K'))                       \
  X(PreviousPosition, PreviousPosition, None(), Pair('Q', 'P'))                   \
  X(JumpToMarker0, JumpToMarker0, None(), Pair('Q', '0'))                         \
  X(JumpToMarker1, JumpToMarker1, None(), Pair('Q', '1'))                         \
  X(JumpToMarker2, JumpToMarker2, None(), Pair('Q', '2'))                         \
  X(JumpToMarker3, JumpToMarker3, None(), Pair('Q', '3'))                         \
  X(ToggleInsert, ToggleInsert, Extended(scan::kIns), Ctrl('V'))                  \
  X(InsertLine, InsertLine, None(), Ctrl('N'))                                    \
  X(DeleteLine, DeleteLine, None(), Ctrl('Y'))                                    \
  X(DeleteToLineEnd, DeleteToLineEnd, None(), Pair('Q', 'Y'))                     \
  X(DeleteWord, DeleteWord, None(), Ctrl('T'))                                    \
  X(DeleteChar, DeleteChar, Extended(scan::kDel), Ctrl('G'))                      \
  X(DeleteCharLeft, DeleteCharLeft, Char(platform::keys::kBackspace),             \
    Char(platform::keys::kCtrlBackspace))                                         \
  X(MarkBlockBegin, MarkBlockBegin, Extended(scan::kF7), Pair('K', 'B'))          \
  X(MarkBlockEnd, MarkBlockEnd, Extended(scan::kF8), Pair('K', 'K'))              \
  X(MarkWord, MarkWord, None(), Pair('K', 'T'))                                   \
  X(ToggleBlock, ToggleBlock, None(), Pair('K', 'H'))                             \
  X(SetMarker0, SetMarker0, None(), Pair('K', '0'))                               \
  X(SetMarker1, SetMarker1, None(), Pair('K', '1'))                               \
  X(SetMarker2, SetMarker2, None(), Pair('K', '2'))                               \
  X(SetMarker3, SetMarker3, None(), Pair('K', '3'))                               \
  X(CopyBlock, CopyBlock, None(), Pair('K', 'C'))                                 \
  X(MoveBlock, MoveBlock, None(), Pair('K', 'V'))                                 \
  X(DeleteBlock, DeleteBlock, None(), Pair('K', 'Y'))                             \
  X(ReadBlock, ReadBlock, None(), Pair('K', 'R'))                                 \
  X(WriteBlock, WriteBlock, None(), Pair('K', 'W'))                               \
  X(NoOperation48, NoOperation, None(), None())                                   \
  X(PrintBlock, PrintBlock, None(), Pair('K', 'P'))                               \
  X(EndEdit, EndEdit, None(), Pair('K', 'D'))                                     \
  X(Tab, Tab, None(), Char(platform::keys::kTab))                                 \
  X(ToggleIndent, ToggleIndent, None(), Pair('Q', 'I'))                           \
  X(ToggleTabMode, ToggleTabMode, None(), Pair('O', 'T'))                         \
  X(NoOperation54, NoOperation, None(), None())                                   \
  X(NoOperation55, NoOperation, None(), None())                                   \
  X(NoOperation56, NoOperation, None(), None())                                   \
  X(NoOperation57, NoOperation, None(), None())                                   \
  X(RestoreLine, RestoreLine, None(), Pair('Q', 'L'))                             \
  X(Find, Find, None(), Pair('Q', 'F'))                                           \
  X(Replace, Replace, None(), Pair('Q', 'A'))                                     \
  X(RepeatFind, RepeatFind, None(), Ctrl('L'))                                    \
  X(LiteralChar, LiteralChar, None(), Ctrl('P'))

// Command numbers: kNewLine = 0, kCharLeft, ...
enum Command : uint8_t {
#define VELL_COMMAND_ENUM(command, handler, primary, secondary) k##command,
  VELL_COMMANDS(VELL_COMMAND_ENUM)
#undef VELL_COMMAND_ENUM
};

#define VELL_COMMAND_COUNT(command, handler, primary, secondary) +1
constexpr int kCommandCount = 0 VELL_COMMANDS(VELL_COMMAND_COUNT);
#undef VELL_COMMAND_COUNT
static_assert(kCommandCount == 63);
static_assert(kLiteralChar == kCommandCount - 1);

// The name of command `index` ("NewLine", "CharLeft", ...); the spare
// commands, and numbers past the last command, are "NoOperation", which is
// what they run.
const char* CommandName(uint8_t index);

// The default key sequences of one command.
struct CommandKeys {
  KeySequence primary;
  KeySequence secondary;
};
// Pre: index < kCommandCount.
const CommandKeys& DefaultBindings(uint8_t index);

}  // namespace vell::engine
