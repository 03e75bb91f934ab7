// Checking a scanned literal the way rustc does before it hands the token on:
// termination, raw-string delimiters, digits and exponents of numbers, every
// escape and character of quoted literals, and the suffix.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::lexing {

// A literal as the lexer's scan cuts it (lex/scan.h, which stays in this stage).
struct RawToken;

struct LiteralFault {
  // Byte range within the literal's text.
  size_t begin = 0;
  size_t end = 0;
  std::string message;
};

// `text` is the literal as written, suffix included; `token` is its scan.
std::optional<LiteralFault> check_literal(const RawToken& token, std::string_view text);

// The value of `text` when it is exactly one valid string literal, plain or
// raw, unescaped as rustc unescapes it (its suffix, if any, plays no part);
// nullopt for any other text.
std::optional<std::string> string_literal_value(std::string_view text);

}  // namespace velmora::lexing
