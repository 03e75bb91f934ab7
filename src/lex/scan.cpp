#include "lex/scan.h"

namespace velmora::lexing {

namespace {

// rustc allows at most this many `#` around a raw string.
constexpr size_t kMaxRawStringHashes = 255;

bool is_open_delimiter(char32_t c) {
  return c == '(' || c == '[' || c == '{';
}
bool is_close_delimiter(char32_t c) {
  return c == ')' || c == ']' || c == '}';
}

RawToken make(RawKind kind) {
  RawToken token;
  token.kind = kind;
  return token;
}

class Scanner {
 public:
  Scanner(SourceCursor& cursor, Edition edition)
      : cursor_(cursor), start_(cursor.offset()), edition_(edition) {}

  RawToken scan() {
    const char32_t c = first();
    bump();
    if (c == '/' && first() == '/') return line_comment();
    if (c == '/' && first() == '*') return block_comment();
    if (is_whitespace(c)) {
      cursor_.eat_while(is_whitespace);
      return make(RawKind::Whitespace);
    }
    if (c == 'r' && first() == '#' && is_ident_start(second())) return raw_ident();
    if (c == 'r' && (first() == '#' || first() == '"')) {
      return raw_string(LiteralKind::RawStr);
    }
    if (c == 'b') return prefixed_literal(LiteralKind::ByteStr, LiteralKind::RawByteStr, true);
    if (c == 'c' && since_2021()) {
      return prefixed_literal(LiteralKind::CStr, LiteralKind::RawCStr, false);
    }
    if (is_ident_start(c)) return ident_or_unknown_prefix();
    if (is_ascii_digit(c)) return number(c);
    if (c == '\'') return lifetime_or_char();
    if (c == '"') return double_quoted(LiteralKind::Str);
    if (c == '#' && edition_ >= Edition::Rust2024 && (first() == '"' || first() == '#')) {
      return guarded_string_or_hashes();
    }
    if (is_open_delimiter(c)) return make(RawKind::OpenDelimiter);
    if (is_close_delimiter(c)) return make(RawKind::CloseDelimiter);
    if (is_punct_char(c)) return make(RawKind::Punct);
    return make(RawKind::Unknown);
  }

 private:
  char32_t first() const { return cursor_.peek(0); }
  char32_t second() const { return cursor_.peek(1); }
  char32_t third() const { return cursor_.peek(2); }
  void bump() { cursor_.bump(); }
  size_t pos_within_token() const { return cursor_.offset() - start_; }
  bool since_2021() const { return edition_ >= Edition::Rust2021; }

  // `////` and more slashes make an ordinary comment.
  RawToken line_comment() {
    bump();
    RawToken token = make(RawKind::LineComment);
    if (first() == '!') {
      token.doc_style = DocStyle::Inner;
    } else if (first() == '/' && second() != '/') {
      token.doc_style = DocStyle::Outer;
    }
    // A line's CR LF ending is no part of the comment (rustc reads it as LF).
    while (!cursor_.at_end() && first() != '\n' && !(first() == '\r' && second() == '\n'))
      bump();
    return token;
  }

  // `/**/` and `/***` make an ordinary comment. Block comments nest.
  RawToken block_comment() {
    bump();
    RawToken token = make(RawKind::BlockComment);
    if (first() == '!') {
      token.doc_style = DocStyle::Inner;
    } else if (first() == '*' && second() != '*' && second() != '/') {
      token.doc_style = DocStyle::Outer;
    }
    size_t depth = 1;
    while (depth > 0 && !cursor_.at_end()) {
      const char32_t c = first();
      bump();
      if (c == '/' && first() == '*') {
        bump();
        ++depth;
      } else if (c == '*' && first() == '/') {
        bump();
        --depth;
      }
    }
    token.terminated = depth == 0;
    return token;
  }

  RawToken raw_ident() {
    bump();  // `#`
    eat_identifier();
    return make(RawKind::RawIdent);
  }

  RawToken ident_or_unknown_prefix() {
    cursor_.eat_while(is_ident_continue);
    // Edition 2021 reserves every prefix that no literal kind claims.
    const char32_t next = first();
    const bool reserved = since_2021() && (next == '#' || next == '"' || next == '\'');
    return make(reserved ? RawKind::UnknownPrefix : RawKind::Ident);
  }

  // After `b` or `c`: a byte (b only), a byte or C string, their raw forms,
  // or else an identifier that merely starts with the letter.
  RawToken prefixed_literal(LiteralKind quoted, LiteralKind raw, bool byte_allowed) {
    if (first() == '\'' && byte_allowed) {
      bump();
      return single_quoted(LiteralKind::Byte);
    }
    if (first() == '"') {
      bump();
      return double_quoted(quoted);
    }
    if (first() == 'r' && (second() == '"' || second() == '#')) {
      bump();
      return raw_string(raw);
    }
    return ident_or_unknown_prefix();
  }

  RawToken literal(LiteralKind kind, bool terminated) {
    RawToken token = make(RawKind::Literal);
    token.literal_kind = kind;
    token.terminated = terminated;
    token.suffix_start = pos_within_token();
    if (terminated) eat_identifier();
    return token;
  }

  // After the opening `"`.
  RawToken double_quoted(LiteralKind kind) { return literal(kind, eat_quoted_content(cursor_)); }

  // Moves `cursor`, which is after an opening `"`, past the closing one;
  // false when the source ends first.
  static bool eat_quoted_content(SourceCursor& cursor) {
    while (!cursor.at_end()) {
      const char32_t c = cursor.peek();
      cursor.bump();
      if (c == '"') return true;
      if (c == '\\' && (cursor.peek() == '\\' || cursor.peek() == '"')) cursor.bump();
    }
    return false;
  }

  // After a `#` that another `#` or a `"` follows, in edition 2024: `#"..."#`
  // (any number of `#`, a suffix allowed) and `##` are reserved. A guarded
  // string that never ends is left to be reported as the plain string it
  // holds, the `#`s before it being punctuation, as rustc does.
  RawToken guarded_string_or_hashes() {
    SourceCursor trial = cursor_;
    size_t hashes = 1;
    while (trial.peek() == '#') {
      ++hashes;
      trial.bump();
    }
    if (trial.peek() != '"') {
      bump();
      return make(RawKind::ReservedMultiHash);
    }
    trial.bump();
    if (!eat_quoted_content(trial)) return make(RawKind::Punct);
    for (size_t closing = 0; closing < hashes && trial.peek() == '#'; ++closing)
      trial.bump();
    cursor_ = trial;
    eat_identifier();
    return make(RawKind::ReservedGuardedString);
  }

  // After the opening `'`.
  RawToken single_quoted(LiteralKind kind) {
    if (second() == '\'' && first() != '\\') {
      bump();
      bump();
      return literal(kind, true);
    }
    for (;;) {
      const char32_t c = first();
      if (c == '\'') {
        bump();
        return literal(kind, true);
      }
      // A `/` probably starts a comment, a line break ends the attempt, so an
      // unterminated literal does not swallow the rest of the source.
      if (c == '/' || (c == '\n' && second() != '\'') || cursor_.at_end()) break;
      if (c == '\\') bump();
      bump();
    }
    return literal(kind, false);
  }

  // After the `r` (and the `b` or `c` before it): `#`s, `"`, the content, and
  // `"` with as many `#`s.
  RawToken raw_string(LiteralKind kind) {
    RawToken token = make(RawKind::Literal);
    token.literal_kind = kind;
    size_t hashes = 0;
    while (first() == '#') {
      ++hashes;
      bump();
    }
    token.hash_count = hashes;
    const char32_t starter = first();
    bump();
    if (starter != '"') {
      token.raw_fault = RawStringFault::InvalidStarter;
      token.bad_char = starter == kEndOfInput ? 0 : starter;
      return token;
    }
    for (;;) {
      cursor_.eat_while([](char32_t c) { return c != '"'; });
      if (cursor_.at_end()) {
        token.terminated = false;
        return token;
      }
      bump();
      size_t closing = 0;
      while (first() == '#' && closing < hashes) {
        ++closing;
        bump();
      }
      if (closing == hashes) break;
    }
    if (hashes > kMaxRawStringHashes) token.raw_fault = RawStringFault::TooManyHashes;
    token.suffix_start = pos_within_token();
    if (token.raw_fault == RawStringFault::None) eat_identifier();
    return token;
  }

  RawToken lifetime_or_char() {
    // `'a'` is a character, `'ab` a lifetime; a digit makes a lifetime too, so
    // that `'1` is reported as a bad lifetime rather than an unterminated char.
    const bool can_be_lifetime =
        second() != '\'' && (is_ident_start(first()) || is_ascii_digit(first()));
    if (!can_be_lifetime) return single_quoted(LiteralKind::Char);
    // Before 2021 `'r#a` is the lifetime `'r`, then `#` and `a`.
    if (since_2021() && first() == 'r' && second() == '#' && is_ident_start(third())) {
      bump();
      bump();
      bump();
      cursor_.eat_while(is_ident_continue);
      return make(RawKind::RawLifetime);
    }
    const bool starts_with_number = is_ascii_digit(first());
    bump();
    cursor_.eat_while(is_ident_continue);
    if (first() == '\'') {
      // `'ab'`: a character literal with too much in it, reported later.
      bump();
      RawToken token = make(RawKind::Literal);
      token.literal_kind = LiteralKind::Char;
      token.suffix_start = pos_within_token();
      return token;
    }
    if (first() == '#' && !starts_with_number && since_2021()) {
      return make(RawKind::UnknownPrefixLifetime);
    }
    RawToken token = make(RawKind::Lifetime);
    token.starts_with_number = starts_with_number;
    return token;
  }

  bool eat_decimal_digits() {
    bool has_digits = false;
    while (is_ascii_digit(first()) || first() == '_') {
      has_digits = has_digits || first() != '_';
      bump();
    }
    return has_digits;
  }

  bool eat_hexadecimal_digits() {
    bool has_digits = false;
    while (is_ascii_hex_digit(first()) || first() == '_') {
      has_digits = has_digits || first() != '_';
      bump();
    }
    return has_digits;
  }

  bool eat_exponent() {
    if (first() == '-' || first() == '+') bump();
    return eat_decimal_digits();
  }

  // The prefix decides the base; binary and octal take any decimal digit
  // here and are checked later, as rustc does.
  RawToken number(char32_t first_digit) {
    RawToken token = make(RawKind::Literal);
    token.literal_kind = LiteralKind::Integer;
    if (first_digit == '0' && (first() == 'b' || first() == 'o' || first() == 'x')) {
      token.base = first() == 'b' ? 2 : first() == 'o' ? 8 : 16;
      bump();
      const bool has_digits = token.base == 16 ? eat_hexadecimal_digits() : eat_decimal_digits();
      if (!has_digits) {
        token.empty_int = true;
        token.suffix_start = pos_within_token();
        eat_identifier();
        return token;
      }
    } else {
      eat_decimal_digits();
    }
    // `1..2` and `1.foo` keep the `.` out of the number.
    if (first() == '.' && second() != '.' && !is_ident_start(second())) {
      bump();
      token.literal_kind = LiteralKind::Float;
      if (is_ascii_digit(first())) {
        eat_decimal_digits();
        if (first() == 'e' || first() == 'E') {
          bump();
          token.empty_exponent = !eat_exponent();
        }
      }
    } else if (first() == 'e' || first() == 'E') {
      bump();
      token.literal_kind = LiteralKind::Float;
      token.empty_exponent = !eat_exponent();
    }
    token.suffix_start = pos_within_token();
    eat_identifier();
    return token;
  }

  void eat_identifier() {
    if (!is_ident_start(first())) return;
    bump();
    cursor_.eat_while(is_ident_continue);
  }

  SourceCursor& cursor_;
  size_t start_;
  Edition edition_;
};

}  // namespace

RawToken scan_token(SourceCursor& cursor, Edition edition) {
  return Scanner(cursor, edition).scan();
}

}  // namespace velmora::lexing
