// Names: the identifiers that cannot be one, and taking one.
#pragma once

#include "parse/parse_state.h"
#include "tokens/token.h"

namespace velmora::parse {

// Keywords that cannot name an item, a field or a path segment; `self`,
// `Self`, `super` and `crate` begin paths and are not among them. Raw
// identifiers never are; a verbatim identifier (tokens/token.h) always is.
bool is_reserved_word(const Token& token);

// The identifier that names an item, a field, a variant or a function.
[[nodiscard]] bool parse_name(ParseState& p, Token& name);
[[nodiscard]] bool parse_name(ParseState& p, ast::OptionalToken& name);

}  // namespace velmora::parse
