// Code page 437 as Unicode; see cp437.h. The glyphs are those of the
// IBM PC's character generator (IBM PC Technical Reference, character set
// table), with 00h shown blank and FFh as a no-break space.
#include "platform/cp437.h"

#include <array>

namespace vell::platform::cp437 {
namespace {

constexpr char32_t kGlyphs[256] = {
    // 00h-0Fh
    U' ', U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼',
    // 10h-1Fh
    U'►', U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼',
    // 20h-2Fh
    U' ', U'!', U'"', U'#', U'$', U'%', U'&', U'\'', U'(', U')', U'*', U'+', U',', U'-', U'.', U'/',
    // 30h-3Fh
    U'0', U'1', U'2', U'3', U'4', U'5', U'6', U'7', U'8', U'9', U':', U';', U'<', U'=', U'>', U'?',
    // 40h-4Fh
    U'@', U'A', U'B', U'C', U'D', U'E', U'F', U'G', U'H', U'I', U'J', U'K', U'L', U'M', U'N', U'O',
    // 50h-5Fh
    U'P', U'Q', U'R', U'S', U'T', U'U', U'V', U'W', U'X', U'Y', U'Z', U'[', U'\\', U']', U'^', U'_',
    // 60h-6Fh
    U'`', U'a', U'b', U'c', U'd', U'e', U'f', U'g', U'h', U'i', U'j', U'k', U'l', U'm', U'n', U'o',
    // 70h-7Fh
    U'p', U'q', U'r', U's', U't', U'u', U'v', U'w', U'x', U'y', U'z', U'{', U'|', U'}', U'~', U'⌂',
    // 80h-8Fh
    U'Ç', U'ü', U'é', U'â', U'ä', U'à', U'å', U'ç', U'ê', U'ë', U'è', U'ï', U'î', U'ì', U'Ä', U'Å',
    // 90h-9Fh
    U'É', U'æ', U'Æ', U'ô', U'ö', U'ò', U'û', U'ù', U'ÿ', U'Ö', U'Ü', U'¢', U'£', U'¥', U'₧', U'ƒ',
    // A0h-AFh
    U'á', U'í', U'ó', U'ú', U'ñ', U'Ñ', U'ª', U'º', U'¿', U'⌐', U'¬', U'½', U'¼', U'¡', U'«', U'»',
    // B0h-BFh
    U'░', U'▒', U'▓', U'│', U'┤', U'╡', U'╢', U'╖', U'╕', U'╣', U'║', U'╗', U'╝', U'╜', U'╛', U'┐',
    // C0h-CFh
    U'└', U'┴', U'┬', U'├', U'─', U'┼', U'╞', U'╟', U'╚', U'╔', U'╩', U'╦', U'╠', U'═', U'╬', U'╧',
    // D0h-DFh
    U'╨', U'╤', U'╥', U'╙', U'╘', U'╒', U'╓', U'╫', U'╪', U'┘', U'┌', U'█', U'▄', U'▌', U'▐', U'▀',
    // E0h-EFh
    U'α', U'ß', U'Γ', U'π', U'Σ', U'σ', U'µ', U'τ', U'Φ', U'Θ', U'Ω', U'δ', U'∞', U'φ', U'ε', U'∩',
    // F0h-FFh
    U'≡', U'±', U'≥', U'≤', U'⌠', U'⌡', U'÷', U'≈', U'°', U'∙', U'·', U'√', U'ⁿ', U'²', U'■', U'\u00A0',
};
static_assert(sizeof(kGlyphs) / sizeof(kGlyphs[0]) == 256);

struct Encoded {
  char bytes[4] = {};
  uint8_t length = 0;
};

constexpr Encoded Encode(char32_t c) {
  Encoded e;
  if (c < 0x80) {
    e.bytes[0] = static_cast<char>(c);
    e.length = 1;
  } else if (c < 0x800) {
    e.bytes[0] = static_cast<char>(0xC0 | (c >> 6));
    e.bytes[1] = static_cast<char>(0x80 | (c & 0x3F));
    e.length = 2;
  } else {
    e.bytes[0] = static_cast<char>(0xE0 | (c >> 12));
    e.bytes[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    e.bytes[2] = static_cast<char>(0x80 | (c & 0x3F));
    e.length = 3;
  }
  return e;
}

constexpr std::array<Encoded, 256> kUtf8 = [] {
  std::array<Encoded, 256> table{};
  for (size_t i = 0; i < table.size(); ++i) table[i] = Encode(kGlyphs[i]);
  return table;
}();

// Narrow glyphs, 16 codes a row: the characters, and which of them are in
// the DEC special graphics set (G), which plain ASCII (.). That set's
// characters: ` diamond, a shade, f degree, g plus-minus, j k l m corners
// (lower right, upper right, upper left, lower left), n cross, q horizontal
// line, t u v w tees (left, right, bottom, top), x vertical line, y z less
// and greater or equal, { pi, } pound, ~ centred dot.
struct NarrowRow {
  const char* characters;
  const char* sets;
};
constexpr NarrowRow kNarrowRows[16] = {
    /* 00h  ☺☻♥♦♣♠•◘○◙♂♀♪♫☼ */ {" oo*`**~#o#o+dd*", "....G..G........"},
    /* 10h ►◄↕‼¶§▬↨↑↓→←∟↔▲▼ */ {"><|!PS-|^v><L-^v", "................"},
    /* 20h */ {" !\"#$%&'()*+,-./", "................"},
    /* 30h */ {"0123456789:;<=>?", "................"},
    /* 40h */ {"@ABCDEFGHIJKLMNO", "................"},
    /* 50h */ {"PQRSTUVWXYZ[\\]^_", "................"},
    /* 60h */ {"`abcdefghijklmno", "................"},
    /* 70h pqrstuvwxyz{|}~⌂ */ {"pqrstuvwxyz{|}~^", "................"},
    /* 80h ÇüéâäàåçêëèïîìÄÅ */ {"CueaaaaceeeiiiAA", "................"},
    /* 90h ÉæÆôöòûùÿÖÜ¢£¥₧ƒ */ {"EaAooouuyOUc}YPf", "............G..."},
    /* A0h áíóúñÑªº¿⌐¬½¼¡«» */ {"aiounNao?--//!<>", "................"},
    /* B0h ░▒▓│┤╡╢╖╕╣║╗╝╜╛┐ */ {"aaaxuuukkuxkjjjk", "GGGGGGGGGGGGGGGG"},
    /* C0h └┴┬├─┼╞╟╚╔╩╦╠═╬╧ */ {"mvwtqnttmlvwtqnv", "GGGGGGGGGGGGGGGG"},
    /* D0h ╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀ */ {"vwwmmllnnjl#_###", "GGGGGGGGGGG....."},
    /* E0h αßΓπΣσµτΦΘΩδ∞φε∩ */ {"aBG{SsutFOOd8fen", "...G............"},
    /* F0h ≡±≥≤⌠⌡÷≈°∙·√ⁿ²■  */ {"=gzy()/~f~~vn2# ", ".GGG....GGG....."},
};

constexpr bool NarrowRowsAreWhole() {
  for (const NarrowRow& row : kNarrowRows) {
    if (std::string_view(row.characters).size() != 16 || std::string_view(row.sets).size() != 16) return false;
  }
  return true;
}
static_assert(NarrowRowsAreWhole());

}  // namespace

NarrowGlyph Narrow(uint8_t code) {
  const NarrowRow& row = kNarrowRows[code >> 4];
  return {row.characters[code & 15], row.sets[code & 15] == 'G'};
}

char ExactLineDrawing(uint8_t code) {
  switch (code) {
    case 0xB3: case 0xB4: case 0xBF: case 0xC0: case 0xC1: case 0xC2:
    case 0xC3: case 0xC4: case 0xC5: case 0xD9: case 0xDA: return Narrow(code).character;
    default: return 0;
  }
}

char32_t Glyph(uint8_t code) { return kGlyphs[code]; }

std::string_view Utf8(uint8_t code) { return {kUtf8[code].bytes, kUtf8[code].length}; }

std::optional<uint8_t> FromUnicode(char32_t codepoint) {
  if (codepoint >= 0x20 && codepoint < 0x7F) return static_cast<uint8_t>(codepoint);
  for (int code = 0x80; code < 0x100; ++code) {
    if (kGlyphs[code] == codepoint) return static_cast<uint8_t>(code);
  }
  return std::nullopt;
}

}  // namespace vell::platform::cp437
