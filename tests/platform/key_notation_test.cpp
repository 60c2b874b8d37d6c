// The installer's key notation: text to the key bytes the engine reads and
// back, the normalised form the engine compares, and the refusals.
#include "platform/key_notation.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace vell::platform {
namespace {

std::string Hex(const KeyBytes& bytes) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string text;
  for (uint8_t b : bytes) text += std::string(text.empty() ? "" : " ") + kHex[b >> 4] + kHex[b & 0xF];
  return text;
}

struct NotationCase {
  const char* typed;
  const char* bytes;  // after normalising
  const char* shown;
};

TEST(KeyNotationTest, KeysReadAsTheEngineReadsThemAndPrintInOneForm) {
  const NotationCase cases[] = {
      {"^K^D", "0B 04", "^K^D"},
      {"^Kd", "0B 04", "^K^D"},          // a plain letter after a prefix is its control code
      {"^KD", "0B 04", "^K^D"},
      {"^Q0", "11 30", "^Q0"},           // digits stay digits
      {"<F10>", "00 44", "<F10>"},
      {"<f10>", "00 44", "<F10>"},
      {"<Ctrl-Left>", "00 73", "<Ctrl-Left>"},
      {"<Alt-X>", "00 2D", "<Alt-X>"},
      {"<Shift-F1>", "00 54", "<Shift-F1>"},  // names the host's notation lacks
      {"<ctrl-f10>", "00 67", "<Ctrl-F10>"},
      {"<Alt-F2>", "00 69", "<Alt-F2>"},
      {"<Alt-1>", "00 78", "<Alt-1>"},
      {"<Alt-0>", "00 81", "<Alt-0>"},
      {"<Alt-=>", "00 83", "<Alt-=>"},
      {"<Shift-Tab>", "00 0F", "<Shift-Tab>"},
      {"^K<Shift-F1>", "0B 00 54", "^K<Shift-F1>"},
      {"<F1>a", "00 3B 01", "<F1>^A"},   // after a scan code too, a letter is a control key
      {"<Enter>", "0D", "^M"},
      {"<Tab>", "09", "^I"},
      {"<Esc>", "1B", "^["},
      {"<Backspace>", "08", "^H"},
      {"^?", "7F", "^?"},
      {"^@", "00 03", "^@"},             // Ctrl-2 arrives as an extended key
      {"<Ctrl-Break>", "03", "^C"},      // the BIOS word 0 reads as ^C
      {"<0xE9>", "E9", "<0xE9>"},
      {"^K<lt>", "0B 3C", "^K<lt>"},
      {"^K<Space>", "0B 20", "^K<Space>"},
      {"^K<0x5E>", "0B 5E", "^K<0x5E>"},  // a caret, which alone would begin ^X
  };
  for (const NotationCase& c : cases) {
    SCOPED_TRACE(c.typed);
    const KeyBytes bytes = Normalised(ParseKeys(c.typed));
    EXPECT_EQ(Hex(bytes), c.bytes);
    EXPECT_EQ(FormatKeys(bytes), c.shown);
    EXPECT_EQ(ParseKeys(c.shown), bytes) << "what is shown reads back";
  }
}

TEST(KeyNotationTest, EveryKeyByteAndNamedExtendedKeyPrintsInAFormThatReadsBack) {
  for (int b = 1; b <= 0xFF; ++b) {
    const KeyBytes one{static_cast<uint8_t>(b)};
    EXPECT_EQ(ParseKeys(FormatKeys(one)), one) << FormatKeys(one);
  }
  for (int scan = 1; scan <= 0xFF; ++scan) {
    const KeyBytes extended{0x00, static_cast<uint8_t>(scan)};
    const std::string shown = FormatKeys(extended);
    if (shown.starts_with("<?")) continue;  // a scan code no key sends: shown, never read
    EXPECT_EQ(ParseKeys(shown), extended) << shown;
  }
}

TEST(KeyNotationTest, RefusesWhatIsNoKey) {
  for (const char* text : {"<Foo>", "^", "<F1", "<idle:5>", "<CapsLock>", "<0x00>", "\x01"}) {
    EXPECT_THROW(ParseKeys(text), std::invalid_argument) << text;
  }
  EXPECT_EQ(FormatKeys({0x00}), "<0x00>") << "a cut extended key shows in a form that is refused";
}

}  // namespace
}  // namespace vell::platform
