// Key words of typed characters on a US keyboard layout.
#include "platform/keys.h"

#include <cstring>

namespace vell::platform::keys {

namespace {
// Punctuation keys: the unshifted character, the shifted one and the key's
// scan code.
struct PunctuationKey {
  char plain;
  char shifted;
  uint8_t scan;
};
constexpr PunctuationKey kPunctuation[] = {
    {'-', '_', 0x0C}, {'=', '+', 0x0D}, {'[', '{', 0x1A}, {']', '}', 0x1B},
    {';', ':', 0x27}, {'\'', '"', 0x28}, {'`', '~', 0x29}, {'\\', '|', 0x2B},
    {',', '<', 0x33}, {'.', '>', 0x34}, {'/', '?', 0x35},
};
// Shifted digit row: '!' is on the key of '1', and so on.
constexpr char kShiftedDigits[] = "!@#$%^&*()";  // keys 1..9, 0
}  // namespace

uint16_t Typed(uint8_t character) {
  if (character >= 'A' && character <= 'Z') return Word(kLetterScan[character - 'A'], character);
  if (character >= 'a' && character <= 'z') return Word(kLetterScan[character - 'a'], character);
  if (character >= '0' && character <= '9') return Word(kDigitScan[character - '0'], character);
  if (character == ' ') return kSpace;
  for (const PunctuationKey& key : kPunctuation) {
    if (character == static_cast<uint8_t>(key.plain) ||
        character == static_cast<uint8_t>(key.shifted)) {
      return Word(key.scan, character);
    }
  }
  for (int i = 0; i < 10; ++i) {
    if (character == static_cast<uint8_t>(kShiftedDigits[i])) {
      return Word(kDigitScan[(i + 1) % 10], character);
    }
  }
  return Word(0, character);
}

}  // namespace vell::platform::keys
