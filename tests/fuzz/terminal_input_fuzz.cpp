// Fuzzes the terminal's input decoder: the input's bytes, as the terminal
// families send them, are decoded once whole and once cut into reads of a
// few bytes; both must give the same events, in number bounded by the
// bytes, and once a paste end and a quiet time have passed, every key must
// decode exactly again. A fault ends the process with its message (abort).
//
// Input: a byte that picks the decoder's set-up and the reads' lengths,
// then the bytes the terminal sent.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keys.h"
#include "host/terminal_input.h"

namespace {

using vell::platform::InputEvent;
using vell::platform::TerminalInput;

[[noreturn]] void Fault(const char* what) {
  std::fprintf(stderr, "terminal input fuzz: %s\n", what);
  std::fflush(stderr);
  std::abort();
}

TerminalInput MakeDecoder(uint8_t setup) {
  TerminalInput input;
  if (setup % 3 == 1) input.reportsLocks = true;
  if (setup % 3 == 2) input.heldModifiers = [] { return TerminalInput::kCtrl; };
  return input;
}

bool SameEvents(const TerminalInput& a, const TerminalInput& b) { return a.events == b.events; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t setup = data[0];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  TerminalInput whole = MakeDecoder(setup);
  whole.Feed(bytes);
  TerminalInput cut = MakeDecoder(setup);
  for (size_t at = 0, read = 0; at < bytes.size(); ++read) {
    const size_t n = 1 + (setup / 3 + read * 7) % 9;
    cut.Feed(bytes.substr(at, n));
    at += n;
  }
  if (!SameEvents(whole, cut)) Fault("reads cut elsewhere gave other events");
  if (whole.Pending() != cut.Pending() || whole.InPaste() != cut.InPaste()) Fault("reads cut elsewhere left another state");
  whole.Flush();
  cut.Flush();
  if (!SameEvents(whole, cut)) Fault("the quiet time after reads cut elsewhere gave other events");
  if (whole.events.size() > 2 * bytes.size() + 2) Fault("more events than the bytes make");

  // Whatever came before, a paste end and a quiet time make the decoder
  // ready for keys again.
  whole.Feed("\x1b[201~");
  whole.Flush();
  whole.EndPaste();
  whole.events.clear();
  whole.Feed("\x1b[1;5D" "a\r");
  namespace keys = vell::platform::keys;
  std::vector<uint16_t> words;
  for (const InputEvent& e : whole.events) {
    if (e.kind == InputEvent::Kind::Key) words.push_back(e.word);
  }
  if (words != std::vector<uint16_t>{keys::Extended(keys::scan::kCtrlLeft), keys::Typed('a'), keys::kEnter}) {
    Fault("keys after a paste end and a quiet time did not decode");
  }
  return 0;
}
