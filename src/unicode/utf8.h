// A strict UTF-8 decoder shared by the lexer and string-literal escaping,
// and the encoder that unescaping literals needs. The stage includes neither
// <string> nor <algorithm>, which would be most of what it costs to compile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace velmora::unicode {

struct DecodedScalar {
  char32_t value = 0;
  // Bytes taken: the whole sequence, or for an invalid one the bytes that
  // cannot begin or continue a valid sequence (at least 1).
  uint32_t length = 0;
  bool valid = false;
};

// Decodes the scalar that starts at `offset` (< text.size()). Overlong forms,
// surrogates, values above U+10FFFF and truncated sequences are invalid.
DecodedScalar decode_utf8(std::string_view text, size_t offset);

// The offset of the first invalid sequence, or text.size() when all is valid.
size_t find_invalid_utf8(std::string_view text);

// Writes the UTF-8 form of `scalar` (a Unicode scalar value) to the start of
// `out` and returns its length in bytes.
size_t encode_utf8(char32_t scalar, char (&out)[4]);

// Whether every byte is below 0x80.
bool is_ascii(std::string_view text);

}  // namespace velmora::unicode
