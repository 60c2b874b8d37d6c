// Key sequences of the key tables in the key notation of the scripted
// host ("^K^D", "<F10>", "<Ctrl-Left>", "<Alt-X>"), both ways. The
// bytes are those the engine reads for the keys: a character, or 00h and a
// scan code for an extended key. The notation here adds names for the
// extended keys a terminal sends that the host's notation has no name for
// (<Shift-F1>, <Ctrl-F1>, <Alt-F1>, <Alt-1>, <Shift-Tab> ...).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vell::platform {

// The bytes of one key sequence, without its length byte.
using KeyBytes = std::vector<uint8_t>;

// The bytes of `keys`. Throws std::invalid_argument on a malformed text or
// on a host event that is no key (<idle:5>, <CapsLock> ...).
KeyBytes ParseKeys(std::string_view keys);

// The notation of key bytes; an extended-key byte 00h with no scan code
// after it shows as <0x00>, which ParseKeys refuses.
std::string FormatKeys(const KeyBytes& bytes);

// The bytes as the engine compares them: after a byte other than 00h a
// letter of either case stands for its control code, so ^K D, ^K d and
// ^K^D are one sequence. A table entry must hold this form to be typed.
KeyBytes Normalised(KeyBytes bytes);

}  // namespace vell::platform
