// The form a text file has on disk, and the translation between it and the
// form the editor holds a text in: CR LF lines of PC-set bytes.
//
// A DOS file (CR LF lines, a ^Z after the text, PC-set bytes) is held as it
// is. A Unix file (LF lines) is held with CR LF lines and written back with
// LF ones; a UTF-8 file whose characters the PC set can all show is held in
// the PC set, one byte a character, and written back in UTF-8. So a file
// comes back in the form it was found in.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vell::platform {

enum class Charset : uint8_t {
  Pc,         // bytes as they are, read as the PC character set
  Utf8,       // UTF-8 on disk, held in the PC set
  Utf8Bytes,  // UTF-8 with characters the PC set lacks: held as bytes, and
              // no non-ASCII character may be typed into it
};

struct TextForm {
  bool unixLines = false;      // LF line ends on disk (CR LF held)
  bool endByte = true;         // one ^Z after the text on disk
  Charset charset = Charset::Pc;
  bool byteOrderMark = false;  // a UTF-8 byte-order mark before the text on disk

  // Whether a typed PC-set byte can go into the text without mixing two
  // encodings in the file.
  bool TakesTyped(uint8_t byte) const { return byte < 0x80 || charset != Charset::Utf8Bytes; }

  bool operator==(const TextForm&) const = default;
};

// A new file's form: DOS, or, where the user asks for it, Unix lines in UTF-8.
constexpr TextForm kDosForm{};
constexpr TextForm kUnixForm{true, false, Charset::Utf8, false};

// The form of a file's text: its bytes up to the ^Z that ends it (`ended`:
// a ^Z did). Unix when it holds an LF and no CR directly before one;
// UTF-8 (a leading byte-order mark aside) when its bytes are valid UTF-8 with
// a character of more than one byte, or when it is a Unix file of ASCII.
TextForm ReadForm(std::string_view text, bool ended);
// The text as the editor holds it.
std::string ToHeld(const TextForm& form, std::string_view text);
// The held text as the file holds it (without the ^Z that may follow).
std::string ToFile(const TextForm& form, std::string_view held);

}  // namespace vell::platform
