// What the terminal host reads of its environment about the terminal it
// draws on, beside TerminalHost::Refusal and TerminalHost::LocaleIsUtf8:
// the variables and the terminal's terminfo entry.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace vell::platform::environment {

// Does the terminal erase in the pen's background colour? Most do; GNU
// screen (without its bce option) erases in the default colours.
bool ErasesInPenColour();

// The terminfo entry of terminal `term`, read once for the questions below;
// nothing where TERM is unset or names no entry.
std::optional<std::string> EntryOf(const char* term);

// The alternate screen's switches of terminal `term`, whose entry is
// `entry`: the entry's, the xterm ones where it has no entry, none where its
// entry has none (the Linux console) or VELL_NO_ALTSCREEN is set and not 0.
std::pair<std::string, std::string> AlternateScreen(const char* term, const std::optional<std::string>& entry);

// Whether the terminal's entry selects its line-drawing set by the G0
// designations (ESC ( 0 and ESC ( B) and draws the single-line box pieces
// with it: such a terminal keeps doing so under UTF-8 (xterm, rxvt). The
// entries that shift to G1 instead (screen, tmux, the Linux console) say
// that they do not do that under UTF-8, or may not.
bool SwitchesLineDrawingInG0(const std::optional<std::string>& entry);

}  // namespace vell::platform::environment
