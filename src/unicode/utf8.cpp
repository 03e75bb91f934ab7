/*
 * Converts between UTF-8 bytes and code points, and scans text for its first malformed sequence.
 * Decoding classifies the lead byte, which fixes the length, the first value bits and the range of
 * the second byte, then folds in the continuation bytes. The scan repeats this from one sequence
 * to the next.
 */
#include "unicode/utf8.h"

namespace velmora::unicode {

namespace {

bool is_continuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

struct LeadByte {
  uint32_t length;  // 0: cannot start a sequence
  char32_t bits;
  // The valid range of the second byte; it narrows for the leads whose
  // sequences would otherwise be overlong, surrogates or above U+10FFFF.
  unsigned char second_min;
  unsigned char second_max;
};

LeadByte classify_lead(unsigned char byte) {
  if (byte < 0x80) return {1, byte, 0, 0};
  // 80 to BF are continuation bytes; C0 and C1 could only lead overlong forms of ASCII.
  if (byte < 0xC2) return {0, 0, 0, 0};
  if (byte < 0xE0) return {2, byte & 0x1Fu, 0x80, 0xBF};
  if (byte == 0xE0) return {3, 0, 0xA0, 0xBF};
  // ED 9F BF is U+D7FF; a second byte of A0 or more would give a surrogate.
  if (byte == 0xED) return {3, 0xD, 0x80, 0x9F};
  if (byte < 0xF0) return {3, byte & 0x0Fu, 0x80, 0xBF};
  if (byte == 0xF0) return {4, 0, 0x90, 0xBF};
  if (byte < 0xF4) return {4, byte & 0x07u, 0x80, 0xBF};
  if (byte == 0xF4) return {4, 4, 0x80, 0x8F};
  return {0, 0, 0, 0};
}

}  // namespace

DecodedScalar decode_utf8(std::string_view text, size_t offset) {
  const auto byte_at = [&](size_t i) { return static_cast<unsigned char>(text[offset + i]); };
  const LeadByte lead = classify_lead(byte_at(0));
  if (lead.length == 0) return {0xFFFD, 1, false};
  if (lead.length == 1) return {lead.bits, 1, true};
  const size_t available = text.size() - offset;
  char32_t value = lead.bits;
  for (uint32_t i = 1; i < lead.length; ++i) {
    // Checked before the read, which would otherwise pass the end; E2 82 at the end of the text
    // reports length 2.
    if (i >= available) return {0xFFFD, i, false};
    const unsigned char byte = byte_at(i);
    const bool fits =
        i == 1 ? byte >= lead.second_min && byte <= lead.second_max : is_continuation(byte);
    if (!fits) return {0xFFFD, i, false};
    // For E2 82 AC the value goes from 0x2 to 0x82 to 0x20AC.
    value = (value << 6) | (byte & 0x3Fu);
  }
  return {value, lead.length, true};
}

size_t encode_utf8(char32_t scalar, char (&out)[4]) {
  if (scalar < 0x80) {
    out[0] = static_cast<char>(scalar);
    return 1;
  }
  if (scalar < 0x800) {
    // U+00E9 becomes C3 A9: the high bits are 3, the low six 0x29.
    out[0] = static_cast<char>(0xC0 | (scalar >> 6));
    out[1] = static_cast<char>(0x80 | (scalar & 0x3F));
    return 2;
  }
  if (scalar < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (scalar >> 12));
    out[1] = static_cast<char>(0x80 | ((scalar >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (scalar & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (scalar >> 18));
  out[1] = static_cast<char>(0x80 | ((scalar >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((scalar >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (scalar & 0x3F));
  return 4;
}

bool is_ascii(std::string_view text) {
  for (const char c : text) {
    // Where char is signed, bytes from 0x80 up would compare as negative without the cast.
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

size_t find_invalid_utf8(std::string_view text) {
  size_t offset = 0;
  while (offset < text.size()) {
    if (static_cast<unsigned char>(text[offset]) < 0x80) {
      ++offset;
      continue;
    }
    const DecodedScalar scalar = decode_utf8(text, offset);
    if (!scalar.valid) return offset;
    // A valid length is at least 1, so the scan advances and ends.
    offset += scalar.length;
  }
  return offset;
}

}  // namespace velmora::unicode
