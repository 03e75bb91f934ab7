#include "parse/names.h"

#include <algorithm>
#include <string_view>

namespace velmora::parse {

namespace {

// Strict and reserved keywords, except the four that begin paths; sorted,
// since every name the parser meets is looked up.
constexpr std::string_view kReservedWords[] = {
    "_",      "abstract", "as",      "async",  "await",   "become",   "box",    "break",
    "const",  "continue", "do",      "dyn",    "else",    "enum",     "extern", "false",
    "final",  "fn",       "for",     "if",     "impl",    "in",       "let",    "loop",
    "macro",  "match",    "mod",     "move",   "mut",     "override", "priv",   "pub",
    "ref",    "return",   "static",  "struct", "trait",   "true",     "try",    "type",
    "typeof", "unsafe",   "unsized", "use",    "virtual", "where",    "while",  "yield",
};

static_assert(std::ranges::is_sorted(kReservedWords));

}  // namespace

bool is_reserved_word(const Token& token) {
  if (token.verbatim()) return token.is_ident();
  if (!token.is_ident() || token.raw()) return false;
  return std::ranges::binary_search(kReservedWords, token.text());
}

bool parse_name(Parser& p, ast::OptionalToken& name) {
  const Token* token = p.peek();
  if (token == nullptr || !token->is_ident() || is_reserved_word(*token)) {
    return p.fail_expected("an identifier");
  }
  name = p.take();
  return true;
}

bool parse_name(Parser& p, Token& name) {
  ast::OptionalToken taken;
  if (!parse_name(p, taken)) return false;
  name = *taken;
  return true;
}

}  // namespace velmora::parse
