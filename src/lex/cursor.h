// Walking the source one Unicode scalar at a time, and the character classes
// of the Rust lexer.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "lex/lexer.h"

namespace velmora::lexing {

// What `SourceCursor::peek` gives past the end of the source; no scalar has it.
constexpr char32_t kEndOfInput = 0x110000;

// The cursor expects valid UTF-8 (the lexer checks the whole source first).
class SourceCursor {
 public:
  explicit SourceCursor(std::string_view source) : source_(source) {}

  bool at_end() const { return offset_ >= source_.size(); }
  // The scalar `ahead` scalars after the current one, or kEndOfInput.
  char32_t peek(size_t ahead = 0) const;
  // Moves past the current scalar (nothing at the end).
  void bump();
  template <typename Predicate>
  void eat_while(Predicate predicate) {
    while (!at_end() && predicate(peek()))
      bump();
  }

  size_t offset() const { return offset_; }
  std::string_view source() const { return source_; }

 private:
  std::string_view source_;
  size_t offset_ = 0;
};

// Rust's whitespace: Pattern_White_Space.
bool is_whitespace(char32_t c);
bool is_ident_start(char32_t c);
bool is_ident_continue(char32_t c);
bool is_ascii_digit(char32_t c);
bool is_ascii_hex_digit(char32_t c);

// The source text as rustc reads it: every CR that ends a line (CR LF) dropped.
std::string fold_crlf(std::string_view text);
// The offset of the first CR that is not followed by LF, or npos.
size_t find_bare_cr(std::string_view text);

// A character as it appears in a message: printable ASCII as it is, anything
// else as an escape (`\u{20ac}`, `\n`).
std::string quote_char(char32_t c);

}  // namespace velmora::lexing
