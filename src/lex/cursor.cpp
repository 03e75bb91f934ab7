/*
 * Decodes the source scalar by scalar and sorts characters into the classes the scanner asks
 * about. Two small helpers read the scalar at an offset, with a shortcut for ASCII, and the
 * cursor's `peek` and `bump` are built on them. The remaining functions hold no state and deal
 * with CR LF and with showing a character in a message.
 */
#include "lex/cursor.h"

#include "tokens/literal.h"
#include "unicode/tables.h"
#include "unicode/utf8.h"

namespace velmora::lexing {

namespace {

// `offset` must lie inside `text`; both callers test that first.
uint32_t scalar_length(std::string_view text, size_t offset) {
  if (static_cast<unsigned char>(text[offset]) < 0x80) return 1;
  return unicode::decode_utf8(text, offset).length;
}

char32_t scalar_at(std::string_view text, size_t offset) {
  const unsigned char byte = static_cast<unsigned char>(text[offset]);
  if (byte < 0x80) return byte;
  return unicode::decode_utf8(text, offset).value;
}

}  // namespace

// Walks forward from the current offset at each call without moving the cursor, so the cost grows
// with `ahead`.
char32_t SourceCursor::peek(size_t ahead) const {
  size_t offset = offset_;
  for (; ahead > 0 && offset < source_.size(); --ahead)
    offset += scalar_length(source_, offset);
  return offset < source_.size() ? scalar_at(source_, offset) : kEndOfInput;
}

void SourceCursor::bump() {
  if (!at_end()) offset_ += scalar_length(source_, offset_);
}

// Other Unicode spaces, U+00A0 for example, are not whitespace here.
bool is_whitespace(char32_t c) {
  switch (c) {
    case '\t':
    case '\n':
    case '\v':
    case '\f':
    case '\r':
    case ' ':
    case 0x85:
    case 0x200E:
    case 0x200F:
    case 0x2028:
    case 0x2029:
      return true;
    default:
      return false;
  }
}

bool is_ident_start(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
  // The end marker lies beyond the last scalar and is kept away from the table lookup.
  return c != kEndOfInput && unicode::is_xid_start(c);
}

bool is_ident_continue(char32_t c) {
  if (c < 0x80) return is_ident_start(c) || is_ascii_digit(c);
  return c != kEndOfInput && unicode::is_xid_continue(c);
}

bool is_ascii_digit(char32_t c) {
  return c >= '0' && c <= '9';
}

bool is_ascii_hex_digit(char32_t c) {
  return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Only a CR directly before LF goes: `a\r\nb` becomes `a\nb`, while `\r\r\n` becomes `\r\n`, as
// the first CR is followed by another CR.
std::string fold_crlf(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

size_t find_bare_cr(std::string_view text) {
  for (size_t i = text.find('\r'); i != std::string_view::npos; i = text.find('\r', i + 1)) {
    // The size test comes first, since a CR that ends the text is bare and has no next byte to
    // read.
    if (i + 1 == text.size() || text[i + 1] != '\n') return i;
  }
  return std::string_view::npos;
}

std::string quote_char(char32_t c) {
  // A backslash is printable and is returned as it is, not doubled.
  if (c >= 0x20 && c <= 0x7E) return std::string(1, static_cast<char>(c));
  switch (c) {
    case '\t':
      return "\\t";
    case '\n':
      return "\\n";
    case '\r':
      return "\\r";
    default:
      break;
  }
  return unicode_escape(c);
}

}  // namespace velmora::lexing
