// What the terminal host reads of the terminal and the locale it runs in;
// see terminal_environment.h and terminal_host.h.
#include "host/terminal_environment.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "platform/ascii.h"
#include "host/terminal_host.h"
#include "host/terminal_terminfo.h"

namespace vell::platform {
namespace {

// "UTF-8", "utf8" and the like, as a character set's or a locale's name ends.
bool NamesUtf8(std::string_view name) {
  std::string plain;
  for (char c : name) {
    if (c != '-' && c != '_') plain += ascii::LowerCase(c);
  }
  const size_t at = plain.rfind("utf8");
  return at != std::string::npos && (at + 4 == plain.size() || plain[at + 4] == '@');
}

}  // namespace

std::string TerminalHost::Refusal(const char* term) {
  if (term == nullptr || *term == '\0') {
    return "TERM is not set, so the terminal's kind is not known; vell needs a terminal that shows "
           "a full screen (set TERM to its kind, such as xterm-256color)";
  }
  if (std::string_view(term) == "dumb") {
    return "TERM=dumb names a terminal that cannot show a full screen; vell needs one that can "
           "(set TERM to its kind, such as xterm-256color)";
  }
  return {};
}

bool TerminalHost::LocaleIsUtf8() {
  // The locale that setlocale(LC_CTYPE, "") would choose, without changing
  // the program's own, whose character tests the engine relies on.
  if (locale_t locale = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0))) {
    const bool utf8 = NamesUtf8(::nl_langinfo_l(CODESET, locale));
    ::freelocale(locale);
    return utf8;
  }
  // A locale that is not installed: its name tells the terminal's set.
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* name = std::getenv(variable);
    if (name && *name) return NamesUtf8(name);
  }
  return false;
}

namespace environment {

bool ErasesInPenColour() {
  const char* screen = std::getenv("STY");
  const char* term = std::getenv("TERM");
  const char* tmux = std::getenv("TMUX");
  if (screen && *screen) return false;
  return !(term && std::string_view(term).starts_with("screen") && !(tmux && *tmux));
}

std::optional<std::string> EntryOf(const char* term) {
  if (term == nullptr) return std::nullopt;
  return terminfo::FindEntry(term);
}

std::pair<std::string, std::string> AlternateScreen(const char* term, const std::optional<std::string>& entry) {
  const char* off = std::getenv("VELL_NO_ALTSCREEN");
  if ((off != nullptr && *off != '\0' && std::string_view(off) != "0") || term == nullptr) return {};
  if (entry) {
    const std::optional<std::string> on = terminfo::StringCapability(*entry, terminfo::kEnterCaMode);
    const std::optional<std::string> back = terminfo::StringCapability(*entry, terminfo::kExitCaMode);
    if (on && back && !on->empty() && !back->empty()) return {*on, *back};
    if (on && back) return {};
  }
  return {"\x1b[?1049h", "\x1b[?1049l"};
}

bool SwitchesLineDrawingInG0(const std::optional<std::string>& entry) {
  if (!entry) return false;
  const std::optional<std::string> on = terminfo::StringCapability(*entry, terminfo::kEnterAltCharsetMode);
  const std::optional<std::string> off = terminfo::StringCapability(*entry, terminfo::kExitAltCharsetMode);
  const std::optional<std::string> pairs = terminfo::StringCapability(*entry, terminfo::kAcsChars);
  if (!on || !off || !pairs || *on != "\x1b(0" || *off != "\x1b(B") return false;
  // acsc pairs a line-drawing character with the one the terminal draws it
  // by: each box piece must be drawn by itself.
  auto drawnByItself = [&pairs](char piece) {
    for (size_t i = 0; i + 1 < pairs->size(); i += 2) {
      if ((*pairs)[i] == piece && (*pairs)[i + 1] == piece) return true;
    }
    return false;
  };
  const std::string_view pieces = "qxlkmjtuvwn";
  return std::all_of(pieces.begin(), pieces.end(), drawnByItself);
}

}  // namespace environment
}  // namespace vell::platform
