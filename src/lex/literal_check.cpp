/*
 * Validates a literal the scanner has already cut and reports the first fault found as a byte
 * range plus a message. check_literal rules out unterminated tokens and bad raw delimiters first,
 * because the later steps rely on the token's offsets; it then sends numbers to check_number and
 * quoted literals to a ContentChecker, and looks at the suffix last. ContentChecker moves one
 * cursor through the content, guided by rules picked from the literal kind. string_literal_value
 * scans its text itself, passes the token through check_literal, then repeats the walk with an
 * output string to collect the unescaped value.
 */
#include "lex/literal_check.h"

#include "lex/scan.h"
#include "unicode/utf8.h"

namespace velmora::lexing {

namespace {

constexpr char32_t kMaxScalar = 0x10FFFF;

bool is_raw(LiteralKind kind) {
  return kind == LiteralKind::RawStr || kind == LiteralKind::RawByteStr ||
         kind == LiteralKind::RawCStr;
}

const char* unterminated_message(LiteralKind kind) {
  switch (kind) {
    case LiteralKind::Char:
      return "unterminated character literal";
    case LiteralKind::Byte:
      return "unterminated byte constant";
    case LiteralKind::ByteStr:
      return "unterminated double quote byte string";
    case LiteralKind::CStr:
      return "unterminated C string";
    case LiteralKind::RawStr:
    case LiteralKind::RawByteStr:
    case LiteralKind::RawCStr:
      return "unterminated raw string";
    default:
      return "unterminated double quote string";
  }
}

std::optional<LiteralFault> check_raw_delimiters(const RawToken& token, std::string_view text) {
  switch (token.raw_fault) {
    case RawStringFault::None:
      return std::nullopt;
    case RawStringFault::InvalidStarter:
      return LiteralFault{0, text.size(),
                          "found invalid character; only `#` is allowed in raw string "
                          "delimitation: " +
                              quote_char(token.bad_char)};
    case RawStringFault::TooManyHashes:
      return LiteralFault{0, text.size(),
                          "too many `#` symbols: raw strings may be delimited by up to 255 `#` "
                          "symbols, but found " +
                              std::to_string(token.hash_count)};
  }
  return std::nullopt;
}

// Expects base 2, 8 or 16, since anything other than 2 and 8 is called hexadecimal; check_number
// calls it only after ruling out 10.
const char* base_name(unsigned base) {
  return base == 2 ? "binary" : base == 8 ? "octal" : "hexadecimal";
}

std::optional<LiteralFault> check_number(const RawToken& token, std::string_view body) {
  // The scanner sets this when a base prefix is followed by no digit; underscores alone don't
  // count, so `0b_` ends up here.
  if (token.empty_int) return LiteralFault{0, body.size(), "no valid digits found for number"};
  if (token.literal_kind == LiteralKind::Float) {
    if (token.empty_exponent) {
      return LiteralFault{0, body.size(), "expected at least one digit in exponent"};
    }
    if (token.base != 10) {
      return LiteralFault{0, body.size(),
                          std::string(base_name(token.base)) + " float literal is not supported"};
    }
    return std::nullopt;
  }
  // The scanner lets binary and octal literals take any decimal digit, so digits too large for the
  // base are caught here. Hexadecimal needs no such pass, as its scan stops at the first character
  // that is not a hex digit or `_`.
  if (token.base == 2 || token.base == 8) {
    const char max_digit = token.base == 2 ? '1' : '7';
    // Starts at 2 to skip the `0b` or `0o` prefix. For `0b12` the `2` at index 3 exceeds `1`,
    // giving the range 3 to 4.
    for (size_t i = 2; i < body.size(); ++i) {
      if (body[i] != '_' && body[i] > max_digit) {
        return LiteralFault{i, i + 1,
                            "invalid digit for a base " + std::to_string(token.base) + " literal"};
      }
    }
  }
  return std::nullopt;
}

// What a quoted literal of one kind admits.
struct QuoteRules {
  bool single_quoted;  // 'c' b'c'
  bool raw;
  bool bytes;        // b'' b"" br"": ASCII characters, \x up to ff, no \u
  bool c_string;     // c"" cr"": no NUL, \x up to ff
  const char* noun;  // for a non-ASCII character in a byte literal
};

// `noun` is read only when `bytes` is set, so the other kinds leave it empty. Plain and raw
// strings share the default entry, told apart by is_raw.
QuoteRules rules_for(LiteralKind kind) {
  switch (kind) {
    case LiteralKind::Char:
      return {true, false, false, false, ""};
    case LiteralKind::Byte:
      return {true, false, true, false, "byte literal"};
    case LiteralKind::ByteStr:
      return {false, false, true, false, "byte string literal"};
    case LiteralKind::RawByteStr:
      return {false, true, true, false, "raw byte string literal"};
    case LiteralKind::CStr:
      return {false, false, false, true, ""};
    case LiteralKind::RawCStr:
      return {false, true, false, true, ""};
    default:
      return {false, is_raw(kind), false, false, ""};
  }
}

// Counts only the letters before the `#`s or the quote: 1 for `b"`, 2 for `br#"`. Callers add the
// hashes and the quote themselves.
size_t prefix_length(LiteralKind kind) {
  switch (kind) {
    case LiteralKind::Byte:
    case LiteralKind::ByteStr:
    case LiteralKind::CStr:
    case LiteralKind::RawStr:
      return 1;
    case LiteralKind::RawByteStr:
    case LiteralKind::RawCStr:
      return 2;
    default:
      return 0;
  }
}

// Walks the content of a quoted literal unit by unit, as rustc unescapes it;
// with `value`, also appends each unit's value to it.
class ContentChecker {
 public:
  ContentChecker(LiteralKind kind, std::string_view body, size_t hashes,
                 std::string* value = nullptr)
      : rules_(rules_for(kind)), body_(body), value_(value) {
    // Content lies between the opening and closing delimiters. For `br#"ab"#`, 8 bytes with one
    // hash, it runs from 2 + 1 + 1 = 4 up to 8 - 1 - 1 = 6. The literal must be terminated and
    // `body` must exclude the suffix, or the subtraction would cut off the wrong bytes or wrap
    // around.
    const size_t opening = prefix_length(kind) + hashes + 1;
    pos_ = opening;
    end_ = body.size() - hashes - 1;
  }

  std::optional<LiteralFault> run() {
    size_t units = 0;
    while (pos_ < end_) {
      bool produced = false;
      if (std::optional<LiteralFault> fault = next_unit(produced)) return fault;
      // A line continuation yields no character, so it must not count as a unit.
      if (!produced) continue;
      // The count is tested after the unit itself has passed, so a bad escape in second place is
      // reported rather than the excess. `'ab'` fails here with the range 0 to 4, the whole
      // literal.
      if (rules_.single_quoted && ++units > 1) {
        return LiteralFault{0, body_.size(), "character literal may only contain one codepoint"};
      }
    }
    if (rules_.single_quoted && units == 0) {
      // An empty range just before the closing quote: `''` gives 1 to 1.
      return LiteralFault{pos_, pos_, "empty character literal"};
    }
    return std::nullopt;
  }

 private:
  // The next scalar, CR LF read as LF as rustc reads the source.
  char32_t take() {
    // Content ends at `end_`, not at the end of `body_`, so the closing delimiter is never taken
    // as a character. Once there, repeated calls keep returning kEndOfInput and leave the position
    // alone.
    if (pos_ >= end_) return kEndOfInput;
    // Steps over the CR so that the LF is what gets decoded. `last_` then points at the LF, while
    // a `start` saved by the caller still points at the CR.
    if (body_[pos_] == '\r' && pos_ + 1 < end_ && body_[pos_ + 1] == '\n') ++pos_;
    const unicode::DecodedScalar scalar = unicode::decode_utf8(body_.substr(0, end_), pos_);
    last_ = pos_;
    pos_ += scalar.length;
    return scalar.value;
  }

  LiteralFault fault_since(size_t begin, std::string message) const {
    return LiteralFault{begin, pos_, std::move(message)};
  }
  // A fault that rustc places at the offending character alone.
  LiteralFault fault_at_last(std::string message) const {
    return LiteralFault{last_, pos_, std::move(message)};
  }

  std::optional<LiteralFault> next_unit(bool& produced) {
    const size_t start = pos_;
    const char32_t c = take();
    produced = true;
    // In raw literals a backslash is an ordinary character and goes to plain_char.
    if (c == '\\' && !rules_.raw) return escape(start, produced);
    return plain_char(start, c);
  }

  std::optional<LiteralFault> plain_char(size_t start, char32_t c) {
    if (rules_.single_quoted && (c == '\n' || c == '\t' || c == '\'' || c == '\r')) {
      return fault_since(start, std::string(rules_.bytes ? "byte" : "character") +
                                    " constant must be escaped: `" + quote_char(c) + "`");
    }
    // take() has already folded CR LF into LF, so a CR seen here stands alone. Single-quoted
    // literals were answered above with their own message.
    if (c == '\r') {
      return fault_since(start, rules_.raw ? "bare CR not allowed in raw string"
                                           : "bare CR not allowed in string, use `\\r` instead");
    }
    if (rules_.bytes && c >= 0x80) {
      return fault_since(start, std::string("non-ASCII character in ") + rules_.noun);
    }
    return check_value(start, c);
  }

  std::optional<LiteralFault> check_value(size_t start, char32_t value) {
    if (rules_.c_string && value == 0) {
      return fault_since(start, "null characters in C string literals are not supported");
    }
    if (value_ != nullptr) {
      // Four bytes hold the longest UTF-8 sequence. Output is requested only for plain and raw
      // strings, where `\x` stops at 7F; a byte string's `\xff` would be encoded as two bytes
      // here, not one.
      char bytes[4];
      value_->append(bytes, unicode::encode_utf8(value, bytes));
    }
    return std::nullopt;
  }

  std::optional<LiteralFault> escape(size_t start, bool& produced) {
    const char32_t c = take();
    switch (c) {
      case kEndOfInput:
        return fault_since(start, "invalid trailing slash in literal");
      case 'n':
        return check_value(start, '\n');
      case 'r':
        return check_value(start, '\r');
      case 't':
        return check_value(start, '\t');
      case '\\':
      case '\'':
      case '"':
        return check_value(start, c);
      case '0':
        return check_value(start, 0);
      case 'x':
        return hex_escape(start);
      case 'u':
        return unicode_escape(start);
      case '\n':
        // Continuations exist only in strings; in a character or byte literal this falls through
        // to the unknown-escape fault.
        if (rules_.single_quoted) break;
        skip_continuation();
        produced = false;
        return std::nullopt;
      default:
        break;
    }
    return fault_at_last(std::string("unknown ") + (rules_.bytes ? "byte" : "character") +
                         " escape: `" + quote_char(c) + "`");
  }

  // `\` at the end of a line skips the line break and the indentation after it.
  void skip_continuation() {
    // The first line break was already taken by escape(). Further breaks are skipped too, so blank
    // lines vanish along with the indentation.
    while (pos_ < end_ && (body_[pos_] == ' ' || body_[pos_] == '\t' || body_[pos_] == '\n' ||
                           body_[pos_] == '\r')) {
      ++pos_;
    }
  }

  std::optional<LiteralFault> hex_escape(size_t start) {
    unsigned value = 0;
    for (int i = 0; i < 2; ++i) {
      const char32_t c = take();
      if (c == kEndOfInput) return fault_since(start, "numeric character escape is too short");
      if (!is_ascii_hex_digit(c)) {
        return fault_at_last("invalid character in numeric character escape: `" + quote_char(c) +
                             "`");
      }
      value = value * 16 + hex_value(c);
    }
    // `\x7F` is the highest value a character or plain string accepts; byte and C literals go up
    // to `\xFF`.
    if (value > 0x7F && !rules_.bytes && !rules_.c_string) {
      return fault_since(start, "out of range hex escape");
    }
    return check_value(start, value);
  }

  static unsigned hex_value(char32_t c) {
    if (is_ascii_digit(c)) return c - '0';
    // Expects a hex digit. Setting bit 0x20 lowercases a letter, so `F` becomes `f` and yields 5 +
    // 10 = 15.
    return (c | 0x20) - 'a' + 10;
  }

  std::optional<LiteralFault> unicode_escape(size_t start) {
    if (take() != '{') return fault_since(start, "incorrect unicode escape sequence");
    char32_t c = take();
    if (c == kEndOfInput) return fault_since(start, "unterminated unicode escape");
    if (c == '_') return fault_at_last("invalid start of unicode escape: `_`");
    if (c == '}') return fault_since(start, "empty unicode escape");
    size_t digits = 0;
    uint32_t value = 0;
    for (; c != '}'; c = take()) {
      if (c == kEndOfInput) return fault_since(start, "unterminated unicode escape");
      if (c == '_') continue;
      if (!is_ascii_hex_digit(c)) {
        return fault_at_last("invalid character in unicode escape: `" + quote_char(c) + "`");
      }
      // Digits past the sixth are counted but not accumulated, so `value` stays at or below
      // 0xFFFFFF and cannot overflow, while the loop still reads on to the `}` and the overlong
      // fault covers the whole escape.
      if (++digits <= 6) value = value * 16 + hex_value(c);
    }
    if (digits > 6) return fault_since(start, "overlong unicode escape");
    // Tested after the syntax, so a malformed escape in a byte string is reported as malformed
    // first.
    if (rules_.bytes) return fault_since(start, "unicode escape in byte string");
    if (value > kMaxScalar || (value >= 0xD800 && value <= 0xDFFF)) {
      return fault_since(start, "invalid unicode character escape");
    }
    return check_value(start, value);
  }

  QuoteRules rules_;
  std::string_view body_;
  std::string* value_;
  size_t pos_ = 0;
  size_t end_ = 0;
  size_t last_ = 0;  // where the last scalar taken starts
};

}  // namespace

std::optional<LiteralFault> check_literal(const RawToken& token, std::string_view text) {
  if (!token.terminated) {
    // rustc places the fault of a quoted literal at its opening quote.
    const size_t quote = is_raw(token.literal_kind) ? 0 : prefix_length(token.literal_kind);
    return LiteralFault{quote, text.size(), unterminated_message(token.literal_kind)};
  }
  // Must come before suffix_start is used: the scanner returns early on an invalid starter without
  // setting it.
  if (std::optional<LiteralFault> fault = check_raw_delimiters(token, text)) return fault;
  const std::string_view body = text.substr(0, token.suffix_start);
  std::optional<LiteralFault> fault =
      token.literal_kind == LiteralKind::Integer || token.literal_kind == LiteralKind::Float
          ? check_number(token, body)
          : ContentChecker(token.literal_kind, body, token.hash_count).run();
  if (fault) return fault;
  // Only a suffix of exactly `_` is refused. In `"a"_` the suffix starts at 3, so the range is 3
  // to 4.
  if (text.substr(token.suffix_start) == "_") {
    return LiteralFault{token.suffix_start, text.size(),
                        "underscore literal suffix is not allowed"};
  }
  return std::nullopt;
}

std::optional<std::string> string_literal_value(std::string_view text) {
  if (text.empty()) return std::nullopt;
  SourceCursor cursor(text);
  // The fixed edition does not affect the result, because the scanner recognises plain and raw
  // strings without consulting it.
  const RawToken token = scan_token(cursor, Edition::Rust2021);
  const bool string = token.kind == RawKind::Literal && (token.literal_kind == LiteralKind::Str ||
                                                         token.literal_kind == LiteralKind::RawStr);
  // at_end() refuses anything after the literal, such as a second string or trailing space.
  if (!string || !cursor.at_end() || check_literal(token, text)) return std::nullopt;
  std::string value;
  // The result of run() can be dropped: check_literal has just walked the same content under the
  // same rules without a fault.
  ContentChecker(token.literal_kind, text.substr(0, token.suffix_start), token.hash_count, &value)
      .run();
  return value;
}

}  // namespace velmora::lexing
