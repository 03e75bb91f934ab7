/*
 * Parses `+`-separated trait and lifetime bounds, copying their tokens to `out` as it goes. Each
 * bound passes through `nested`, and a parenthesised one re-enters the same function for its
 * contents. A false result travels straight up, so nothing after the first failure is read.
 */
#include "parse/names.h"
#include "parse/types.h"

namespace velmora::parse {

namespace {

bool parse_bound(Parser& p, TokenStream& out);

// `?Sized`, `~const Tr`, `for<'a> Fn(&'a u8)`, `use<'a, T>` and plain trait
// paths.
bool parse_trait_bound(Parser& p, TokenStream& out) {
  if (p.eat_ident("use", out)) {
    if (!p.peek_punct('<')) return p.fail_expected("`<`");
    return parse_generic_args(p, out);
  }
  if (!p.eat_punct('?', out) && p.eat_punct('~', out)) {
    if (!p.expect_ident("const", out)) return false;
  }
  if (p.peek_ident("for") && !parse_bound_lifetimes(p, out)) return false;
  return parse_path(p, out);
}

bool parse_bound_inner(Parser& p, TokenStream& out) {
  if (p.peek_lifetime()) {
    p.copy(out, 2);
    return true;
  }
  if (p.peek_group(Delimiter::Parenthesis)) {
    return p.rebuild_group(out, [&] { return parse_bound(p, out); });
  }
  if (!can_begin_bound(p)) return p.fail_expected("a bound");
  return parse_trait_bound(p, out);
}

bool parse_bound(Parser& p, TokenStream& out) {
  return p.nested([&] { return parse_bound_inner(p, out); });
}

}  // namespace

bool can_begin_bound(const Parser& p) {
  const Token* token = p.peek();
  if (token == nullptr) return false;
  if (token->is_ident()) {
    // `for` and `use` are reserved words, yet both can open a bound, as in `for<'a> Fn(&'a u8)`.
    return !is_reserved_word(*token) || token->is_ident("for") || token->is_ident("use");
  }
  return p.peek_lifetime() || token->is_punct('?') || token->is_punct('~') || p.peek_path_sep() ||
         token->is_group_open(Delimiter::Parenthesis);
}

bool parse_bounds(Parser& p, TokenStream& out, Plus plus) {
  if (!parse_bound(p, out)) return false;
  if (plus == Plus::Forbidden) return true;
  while (p.eat_punct('+', out)) {
    // The `+` is already copied, so a trailing one, as in `A +`, is kept and ends the list without
    // an error.
    if (!can_begin_bound(p)) break;
    if (!parse_bound(p, out)) return false;
  }
  return true;
}

bool parse_bound_lifetimes(Parser& p, TokenStream& out) {
  p.copy(out);  // `for`
  if (!p.expect_punct('<', out)) return false;
  while (!p.eat_punct('>', out)) {
    if (!p.expect_lifetime(out)) return false;
    // `<>` and `<'a, 'b,>` pass, but `<'a 'b>` fails at the second lifetime.
    if (!p.eat_punct(',', out) && !p.peek_punct('>')) return p.fail_expected("`,` or `>`");
  }
  return true;
}

}  // namespace velmora::parse
