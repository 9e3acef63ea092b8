#pragma once
// Byte encodings of narrow text, by the character set of the font.

#include <cstdint>

namespace qv::gdi {

enum class TextEncoding : uint8_t {
  Cp1252,  // ANSI_CHARSET, DEFAULT_CHARSET and every other set
  Cp1253,  // GREEK_CHARSET
  Symbol,  // SYMBOL_CHARSET: the Adobe Symbol encoding
};

// The Unicode character of byte b, or 0 when the encoding has none there
// (the glyph is then the font's missing-glyph box).
char32_t decode_byte(TextEncoding enc, unsigned char b);

}  // namespace qv::gdi
