// The cursor line's buffer: the line under the cursor copied with its tabs
// expanded (so that an index is a display column), edited there, and stored
// back into the text when a command needs the text or the cursor leaves the
// line. Also the line navigation that every cursor command uses.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/engine.h"

namespace vell::engine {

// The Pre: conditions are checked in every build (ContractViolation).

// true: the caller should display the cursor row.
// Pre: kTextStart <= lineStart <= TextEnd().
bool FetchLine(Engine& e);
void EnsureLine(Engine& e);
// Keeps columns 0..end-1. Pre: end <= 250; a loaded line still lies in the
// text as fetched: lineStart + lineLength <= TextEnd().
void StoreLine(Engine& e, Column end);
void StoreLineTrimmed(Engine& e);
// The store that ends a run: StoreLineTrimmed, except that an unchanged line
// that would grow only by the CR that a line ending in a lone LF gains, in a
// text without room for it, is left as the text has it, so that ^K^D and
// ^K^Q can always end the run.
void StoreLineAtRunEnd(Engine& e);
// Whether storing the loaded line (trimmed) would leave every byte of the
// text as it is: its content unedited and ended by its CR, no blanks or
// NULs of its own to drop. A line that is not loaded matches.
bool LineMatchesText(Engine& e);
int LastNonBlank(Engine& e);  // -1 for a blank line
// The column just after the last non-blank byte: 0 for a blank line.
Column ContentEnd(Engine& e);
// WorkArea offset of column `index`. Pre: index <= 250.
WorkOffset LineIndexToOffset(Engine& e, Column index);
WorkOffset CursorTextOffset(Engine& e);
// One-byte gap at index i (block boundaries at or after i move with it) and
// removal of the byte at i (a boundary on it stays, on the byte that
// follows). The content must stay within columns 0..247: when it already
// reaches column 247, LineInsertAt takes the room from the first byte of tab
// fill after i; without one, or for i beyond column 248, it changes nothing
// and returns false (the caller refuses the edit with a beep).
// Pre (both): i < 250.
bool LineInsertAt(Engine& e, Column i);
void LineDeleteAt(Engine& e, Column i);
// Whether the line, re-tabbed, still ends by column 247 after `count` copies
// of `byte` are put at index `column`: in front of the byte there, or with
// `overwrite` in its place (a TAB there goes with its fill). An edit that
// widens the line asks this first and is refused whole when it says no.
bool LineHasRoom(Engine& e, Column column, uint8_t byte, uint16_t count, bool overwrite);
// Recomputes all tab fill after an edit and redraws the cursor row from the
// cursor column on.
void RetabLine(Engine& e);
// The same after an edit that changed nothing before column `changed`: where
// the line before it stands as the last fetch or re-tab left it, only the
// columns from there on are looked at. The result is RetabLine's.
void RetabLine(Engine& e, Column changed);

// Line navigation.
std::optional<WorkOffset> NextLine(Engine& e, WorkOffset p);
std::optional<WorkOffset> PrevLine(Engine& e, WorkOffset lineStart);
WorkOffset LineStartOf(Engine& e, WorkOffset p);

bool LineLoaded(const Engine& e);
// The cursor line is too long for the buffer and could not be broken: only
// its first columns are loaded, and commands that edit it refuse.
bool LinePartial(const Engine& e);

}  // namespace vell::engine
