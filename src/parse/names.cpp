#include "parse/names.h"

#include <algorithm>
#include <string_view>

namespace velmora::parse {

namespace {

// Strict and reserved keywords of every edition, except the four that begin
// paths; sorted, since every name the parser meets is looked up. The words
// that edition 2018 made keywords (`async`, `await`, `dyn`, `try`) are not
// among them: a macro cannot tell its input's edition, and in edition 2015
// they name items, fields, types and functions like any identifier.
constexpr std::string_view kReservedWords[] = {
    "_",      "abstract", "as",      "become", "box",     "break",  "const", "continue", "do",
    "else",   "enum",     "extern",  "false",  "final",   "fn",     "for",   "if",       "impl",
    "in",     "let",      "loop",    "macro",  "match",   "mod",    "move",  "mut",      "override",
    "priv",   "pub",      "ref",     "return", "static",  "struct", "trait", "true",     "type",
    "typeof", "unsafe",   "unsized", "use",    "virtual", "where",  "while", "yield",
};

// Binary search would miss words in an unsorted table, so a keyword added out of place stops the
// build. `_` comes first because its character code is below the lowercase letters.
static_assert(std::ranges::is_sorted(kReservedWords));

}  // namespace

bool is_reserved_word(const Token& token) {
  if (token.verbatim()) return token.is_ident();
  if (!token.is_ident() || token.raw()) return false;
  return std::ranges::binary_search(kReservedWords, token.text());
}

bool parse_name(ParseState& p, ast::OptionalToken& name) {
  const Token* token = p.peek();
  if (token == nullptr || !token->is_ident() || is_reserved_word(*token)) {
    return p.fail_expected("an identifier");
  }
  name = p.take();
  return true;
}

bool parse_name(ParseState& p, Token& name) {
  ast::OptionalToken taken;
  if (!parse_name(p, taken)) return false;
  name = *taken;
  return true;
}

}  // namespace velmora::parse
