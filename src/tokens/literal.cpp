#include "tokens/literal.h"

#include <string>

#include "unicode/tables.h"
#include "unicode/utf8.h"

namespace velmora {

namespace {

// The escape for `c`, or nullptr when it is written as it stands.
const char* simple_escape(char32_t c, ApostropheEscape apostrophe) {
  switch (c) {
    case '"':
      return "\\\"";
    case '\\':
      return "\\\\";
    case '\0':
      return "\\0";
    case '\t':
      return "\\t";
    case '\n':
      return "\\n";
    case '\r':
      return "\\r";
    case '\'':
      return apostrophe == ApostropheEscape::Backslash ? "\\'" : nullptr;
    default:
      return nullptr;
  }
}

bool needs_unicode_escape(char32_t c) {
  return (c >= 0x300 && unicode::is_grapheme_extend(c)) || !unicode::is_printable(c);
}

}  // namespace

std::string escape_string_content(std::string_view text, ApostropheEscape apostrophe) {
  std::string out;
  out.reserve(text.size());
  size_t offset = 0;
  while (offset < text.size()) {
    // Printable ASCII that no simple escape takes, most of what a name or a
    // message holds, stands as it is without being decoded.
    const char byte = text[offset];
    if (byte >= 0x20 && byte < 0x7f && simple_escape(byte, apostrophe) == nullptr) {
      out += byte;
      ++offset;
      continue;
    }
    const unicode::DecodedScalar scalar = unicode::decode_utf8(text, offset);
    const std::string_view bytes = text.substr(offset, scalar.length);
    offset += scalar.length;
    if (!scalar.valid) {
      // Texts are UTF-8 by contract; should a stray byte slip through, the
      // literal still stays valid source.
      out += "\xEF\xBF\xBD";  // U+FFFD, printable
    } else if (const char* escape = simple_escape(scalar.value, apostrophe)) {
      out += escape;
    } else if (needs_unicode_escape(scalar.value)) {
      out += unicode_escape(scalar.value);
    } else {
      out += bytes;
    }
  }
  return out;
}

std::string unicode_escape(char32_t c) {
  static constexpr char kHexDigits[] = "0123456789abcdef";
  char digits[8];
  int count = 0;
  do {
    digits[count++] = kHexDigits[c & 0xF];
    c >>= 4;
  } while (c != 0);
  std::string out = "\\u{";
  while (count > 0)
    out += digits[--count];
  return out + '}';
}

std::string escape_string_content(std::string_view text) {
  return escape_string_content(text, ApostropheEscape::Unchanged);
}

void append_string_literal(TokenSink& out, std::string_view text) {
  out.write_literal(LiteralKind::Str, '"' + escape_string_content(text) + '"', 0,
                    Span::call_site());
}

void append_unsuffixed_integer(TokenSink& out, size_t value) {
  out.write_literal(LiteralKind::Integer, std::to_string(value), 0, Span::call_site());
}

void append_usize_integer(TokenSink& out, size_t value) {
  static constexpr std::string_view kSuffix = "usize";
  out.write_literal(LiteralKind::Integer, std::to_string(value) + std::string(kSuffix),
                    kSuffix.size(), Span::call_site());
}

}  // namespace velmora
