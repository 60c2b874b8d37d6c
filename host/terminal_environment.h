// What the terminal host reads of its environment about the terminal it
// draws on, beside TerminalHost::Refusal and TerminalHost::LocaleIsUtf8:
// the variables and the terminal's terminfo entry.
#pragma once

#include <string>
#include <utility>

namespace vell::platform::environment {

// Does the terminal erase in the pen's background colour? Most do; GNU
// screen (without its bce option) erases in the default colours.
bool ErasesInPenColour();

// The alternate screen's switches of terminal `term`: its terminfo entry's,
// the xterm ones where it has no entry, none where its entry has none (the
// Linux console) or VELL_NO_ALTSCREEN is set and not 0.
std::pair<std::string, std::string> AlternateScreen(const char* term);

// Whether terminal `term`'s entry selects its line-drawing set by the G0
// designations (ESC ( 0 and ESC ( B) and draws the single-line box pieces
// with it: such a terminal keeps doing so under UTF-8 (xterm, rxvt). The
// entries that shift to G1 instead (screen, tmux, the Linux console) say
// that they do not do that under UTF-8, or may not.
bool SwitchesLineDrawingInG0(const char* term);

}  // namespace vell::platform::environment
