// Reading a file's form and translating its text to and from the held form.
#include "platform/text_form.h"

#include <optional>

#include "platform/cp437.h"

namespace vell::platform {

namespace {

// Scans a text's raw bytes to settle its TextForm, then converts the text in either direction by
// that form. The form ReadForm returns drives both ToHeld and ToFile, so a text has to be written
// back with the form it was read with. ReadForm and ToHeld share one strict decoder, so both see
// the same characters in the same bytes. No state is kept between calls.
constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The UTF-8 character at `at`: its code point and length; none where the
// bytes are no valid UTF-8 (overlong forms and surrogates included).
struct Character {
  char32_t code;
  size_t length;
};
std::optional<Character> DecodeAt(std::string_view text, size_t at) {
  const auto lead = static_cast<uint8_t>(text[at]);
  if (lead < 0x80) return Character{lead, 1};
  size_t length = 0;
  char32_t code = 0;
  char32_t least = 0;
  // C0h and C1h could only begin overlong forms, so they are no lead bytes here; `least` catches
  // the longer ones. C3 A9 gives 3, then 3 << 6 | 29h = E9h; E0 80 80 gives 0, below 800h, and is
  // refused.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07, least = 0x10000;
  } else {
    return std::nullopt;
  }
  if (at + length > text.size()) return std::nullopt;
  for (size_t k = 1; k < length; ++k) {
    const auto next = static_cast<uint8_t>(text[at + k]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    code = code << 6 | (next & 0x3F);
  }
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
  return Character{code, length};
}

// The PC-set code 80h..FFh whose glyph is `code`; none when the set lacks it.
std::optional<uint8_t> PcCode(char32_t code) {
  if (code < 0x80) return std::nullopt;
  return cp437::FromUnicode(code);
}

std::string_view WithoutMark(std::string_view text) {
  return text.starts_with(kByteOrderMark) ? text.substr(kByteOrderMark.size()) : text;
}

}  // namespace

TextForm ReadForm(std::string_view text, bool ended) {
  TextForm form;
  bool lf = false;
  bool crBeforeLf = false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != kLf) continue;
    lf = true;
    // One CR LF settles the whole text as DOS, even after bare LFs: "a\nb\r\n" is held unchanged,
    // so its mixed line ends survive the round trip.
    if (i > 0 && text[i - 1] == kCr) {
      crBeforeLf = true;
      break;
    }
  }
  form.unixLines = lf && !crBeforeLf;
  // DOS form, which includes a text without any LF, gets the ^Z whether or not one was found; a
  // Unix text keeps only one it had.
  form.endByte = !form.unixLines || ended;

  const std::string_view body = WithoutMark(text);
  bool valid = true;
  bool wide = false;
  bool showable = true;
  for (size_t at = 0; at < body.size() && valid;) {
    const std::optional<Character> c = DecodeAt(body, at);
    if (!c) {
      valid = false;
      break;
    }
    if (c->length > 1) {
      wide = true;
      // The scan goes on after this, because an invalid byte further along still makes the whole
      // text PC-set bytes.
      if (!PcCode(c->code)) showable = false;
    }
    at += c->length;
  }
  const bool marked = valid && body.size() != text.size();
  // CR LF text in plain ASCII without a mark stays Pc. In an invalid text the mark's three bytes
  // count as text and are kept.
  if (valid && (wide || form.unixLines || marked)) {
    form.charset = showable ? Charset::Utf8 : Charset::Utf8Bytes;
    form.byteOrderMark = marked;
  }
  return form;
}

std::string ToHeld(const TextForm& form, std::string_view text) {
  if (form.byteOrderMark) text = WithoutMark(text);
  std::string held;
  held.reserve(text.size() + text.size() / 16);
  for (size_t at = 0; at < text.size();) {
    const char byte = text[at];
    if (byte == kLf && form.unixLines) {
      held += kCr;
      held += kLf;
      ++at;
      continue;
    }
    if (form.charset == Charset::Utf8 && static_cast<uint8_t>(byte) >= 0x80) {
      if (const std::optional<Character> c = DecodeAt(text, at)) {
        if (const std::optional<uint8_t> code = PcCode(c->code)) {
          held += static_cast<char>(*code);
          at += c->length;
          continue;
        }
      }
    }
    // A byte that does not decode, or whose character the set lacks, passes through alone and
    // unchanged.
    held += byte;
    ++at;
  }
  return held;
}

std::string ToFile(const TextForm& form, std::string_view held) {
  std::string file;
  file.reserve(held.size() + (form.byteOrderMark ? kByteOrderMark.size() : 0));
  if (form.byteOrderMark) file += kByteOrderMark;
  for (size_t at = 0; at < held.size(); ++at) {
    const char byte = held[at];
    // Only a CR with an LF right after it is dropped; a lone CR, or one ending the text, is
    // written.
    if (form.unixLines && byte == kCr && at + 1 < held.size() && held[at + 1] == kLf) continue;
    if (form.charset == Charset::Utf8 && static_cast<uint8_t>(byte) >= 0x80) {
      // Held 82h goes out as C3 A9. Under Utf8Bytes the high bytes already are UTF-8 and must not
      // be encoded again.
      file += cp437::Utf8(static_cast<uint8_t>(byte));
      continue;
    }
    file += byte;
  }
  return file;
}

}  // namespace vell::platform
