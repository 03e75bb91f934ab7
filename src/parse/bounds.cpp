/*
 * Reads `+`-separated bounds and copies them to the output as it goes. parse_bounds takes one
 * bound at a time through parse_bound, which sorts lifetimes, parenthesised bounds and trait
 * bounds, and comes back to itself for the parenthesised ones. The lookahead functions consume
 * nothing and decide whether a word is a modifier or a name, and whether a `+` has a bound after
 * it.
 */
#include "parse/generics.h"
#include "parse/names.h"
#include "parse/types.h"

namespace velmora::parse {

namespace {

bool parse_bound(ParseState& p, TokenStream& out);

// `[const]`: a bracket group holding `const` alone.
bool peek_bracketed_const(const ParseState& p, size_t n) {
  if (!p.peek_group(Delimiter::Bracket, n)) return false;
  // inside_group takes no offset, so a copy of the state steps over the first `n` tokens and `p`
  // stays where it is.
  ParseState ahead(p);
  for (size_t i = 0; i < n; ++i)
    ahead.take();
  const ParseState inside = ahead.inside_group();
  return inside.peek_ident("const") && inside.peek(1) == nullptr;
}

// `~const`, `const` or `[const]`, then `async`, then `?` or `!`, each
// optional, in the order rustc reads them.
bool parse_bound_modifiers(ParseState& p, TokenStream& out) {
  // A `~` commits to `const`: `~Tr` is an error, while the other two forms may be missing.
  if (p.eat_punct('~', out)) {
    if (!p.expect_ident("const", out)) return false;
  } else if (peek_bracketed_const(p, 0)) {
    p.copy_tree(out);
  } else {
    p.eat_ident("const", out);
  }
  if (peek_keyword_before_bound(p, "async")) p.copy(out);
  if (!p.eat_punct('?', out)) p.eat_punct('!', out);
  return true;
}

// `?Sized`, `const Tr`, `for<'a> Fn(&'a u8)`, `use<'a, T>` and plain trait
// paths. A binder after the modifiers is rustc's to refuse.
bool parse_trait_bound(ParseState& p, TokenStream& out) {
  if (p.eat_ident("use", out)) {
    if (!p.peek_punct('<')) return p.fail_expected("`<`");
    return parse_generic_args(p, out);
  }
  if (peek_binder(p) && !parse_binder(p, out)) return false;
  if (!parse_bound_modifiers(p, out)) return false;
  if (peek_binder(p) && !parse_binder(p, out)) return false;
  return parse_path(p, out);
}

bool parse_bound_inner(ParseState& p, TokenStream& out) {
  if (p.peek_lifetime()) {
    // A lifetime is two tokens, the quote and its name.
    p.copy(out, 2);
    return true;
  }
  if (p.peek_group(Delimiter::Parenthesis)) {
    return p.rebuild_group(out, [&] { return parse_bound(p, out); });
  }
  if (!can_begin_bound(p)) return p.fail_expected("a bound");
  return parse_trait_bound(p, out);
}

bool parse_bound(ParseState& p, TokenStream& out) {
  // Each level of parentheses passes through p.nested again: `((A))` enters it three times.
  return p.nested([&] { return parse_bound_inner(p, out); });
}

}  // namespace

// Tells a modifier from a trait of the same name: `async Fn()` has a bound after the word, while
// in `async::Tr`, `async<T>` and `async + Send` the word is itself the path's start.
bool peek_keyword_before_bound(const ParseState& p, std::string_view word) {
  if (!p.peek_ident(word) || p.peek_path_sep(1) || p.peek_punct('<', 1)) return false;
  return can_begin_bound(p, 1);
}

bool can_begin_bound(const ParseState& p, size_t n) {
  const Token* token = p.peek(n);
  if (token == nullptr) return false;
  if (token->is_ident("for")) return p.peek_punct('<', n + 1);
  if (token->is_ident()) {
    return !is_reserved_word(*token) || token->is_ident("use") || token->is_ident("const");
  }
  return p.peek_lifetime(n) || token->is_punct('?') || token->is_punct('~') ||
         token->is_punct('!') || p.peek_path_sep(n) ||
         token->is_group_open(Delimiter::Parenthesis) || peek_bracketed_const(p, n);
}

// At least one bound is required, so a caller that allows an empty list must test for it first.
// With Plus::Forbidden, `A + B` yields `A` and leaves `+ B` unread.
bool parse_bounds(ParseState& p, TokenStream& out, Plus plus) {
  if (!parse_bound(p, out)) return false;
  if (plus == Plus::Forbidden) return true;
  while (p.eat_punct('+', out)) {
    // A trailing `+` is accepted and already written: `A +` before a `,` ends the list with
    // success.
    if (!can_begin_bound(p)) break;
    if (!parse_bound(p, out)) return false;
  }
  return true;
}

}  // namespace velmora::parse
