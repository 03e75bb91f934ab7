/*
 * Checks and copies the places where generic parameters and bounds are written: a `<...>` list, a
 * binder and a where-clause. List and binder read each parameter through the same function, but
 * the list stores every parameter as its own part with kind and comma, while the binder writes one
 * flat stream. An optional piece that is absent returns true and consumes nothing. False means an
 * error was met with the input partly consumed, so callers must stop there.
 */
#include "parse/generics.h"

#include "parse/attributes.h"
#include "parse/names.h"
#include "parse/types.h"

namespace velmora::parse {

namespace {

// `: Bounds` after a parameter or a bounded type; the bounds may be empty.
bool parse_colon_bounds(ParseState& p, TokenStream& out) {
  if (!p.peek_single_colon()) return true;
  p.copy(out);
  return !can_begin_bound(p) || parse_bounds(p, out);
}

bool parse_const_param(ParseState& p, TokenStream& out) {
  p.copy(out);  // `const`
  if (!p.expect_any_ident(out)) return false;
  if (!p.peek_single_colon()) return p.fail_expected("`:`");
  p.copy(out);
  if (!parse_type(p, out)) return false;
  if (!p.eat_punct('=', out)) return true;
  // Defaults such as `{ 1 + 2 }`, `-1` or `true` are copied here; a path reads like a type and is
  // left to `parse_type`.
  if (peek_const_arg(p)) {
    copy_const_arg(p, out);
    return true;
  }
  return parse_type(p, out);
}

bool parse_type_param(ParseState& p, TokenStream& out) {
  p.copy(out);  // the name
  if (!parse_colon_bounds(p, out)) return false;
  return !p.eat_punct('=', out) || parse_type(p, out);
}

bool parse_generic_param(ParseState& p, ast::GenericParamKind& kind, TokenStream& out) {
  if (!parse_outer_attributes(p, out)) return false;
  if (p.peek_lifetime()) {
    kind = ast::GenericParamKind::Lifetime;
    p.copy(out, 2);
    return parse_colon_bounds(p, out);
  }
  if (p.peek_ident("const")) {
    kind = ast::GenericParamKind::Const;
    return parse_const_param(p, out);
  }
  if (p.peek_any_ident() && !is_reserved_word(*p.peek())) {
    kind = ast::GenericParamKind::Type;
    return parse_type_param(p, out);
  }
  return p.fail_expected("a generic parameter");
}

// `=` is an end because an associated type may have a clause before its value: `type A where T: B
// = C;`.
bool ends_where_clause(const ParseState& p) {
  return p.at_end() || p.peek_group(Delimiter::Brace) || p.peek_punct(';') || p.peek_punct('=');
}

// `'a: 'b`, `T: Bounds`, and `for<'a> &'a T: Bounds`, whose `for` binds
// lifetimes of the whole predicate.
bool parse_where_predicate(ParseState& p, TokenStream& out) {
  if (p.peek_lifetime()) {
    // A lifetime is two tokens, the `'` and its name.
    p.copy(out, 2);
  } else {
    if (peek_binder(p) && !parse_binder(p, out)) return false;
    if (!parse_type(p, out, Plus::Forbidden)) return false;
  }
  // The colon is required here, though the bounds after it may be empty; `parse_colon_bounds`
  // alone would accept a predicate without one.
  if (!p.peek_single_colon()) return p.fail_expected("`:`");
  return parse_colon_bounds(p, out);
}

}  // namespace

bool parse_generic_params(ParseState& p, ast::Generics& generics) {
  if (!p.peek_punct('<')) return true;
  generics.lt = p.take();
  // Testing for `>` first admits both `<>` and a trailing comma, as in `<T,>`. If the input ends
  // early, `parse_generic_param` fails, so the loop cannot spin.
  while (!p.peek_punct('>')) {
    ast::GenericParam& param = generics.params.emplace_back();
    const bool parsed = p.keep(
        param.tokens, [&](TokenStream& out) { return parse_generic_param(p, param.kind, out); });
    if (!parsed) return false;
    if (p.peek_punct(',')) {
      param.comma = p.take();
    } else if (!p.peek_punct('>')) {
      return p.fail_expected("`,` or `>`");
    }
  }
  generics.gt = p.take();
  return true;
}

bool peek_binder(const ParseState& p) {
  return p.peek_ident("for") && p.peek_punct('<', 1);
}

bool parse_binder(ParseState& p, TokenStream& out) {
  // The keyword is copied untested, so the caller must have seen it; `peek_binder` answers for
  // `for<` only.
  p.copy(out);  // `for` or `unsafe`
  if (!p.expect_punct('<', out)) return false;
  while (!p.eat_punct('>', out)) {
    // Needed only to call `parse_generic_param`; a binder does not record the kind.
    ast::GenericParamKind kind = ast::GenericParamKind::Lifetime;
    if (!parse_generic_param(p, kind, out)) return false;
    if (!p.eat_punct(',', out) && !p.peek_punct('>')) return p.fail_expected("`,` or `>`");
  }
  return true;
}

bool parse_where_clause(ParseState& p, TokenStream& out) {
  if (!p.eat_ident("where", out)) return true;
  while (!ends_where_clause(p)) {
    if (!parse_where_predicate(p, out)) return false;
    // Without a comma the clause is over, and whatever follows is left for the caller to accept or
    // refuse.
    if (!p.eat_punct(',', out)) break;
  }
  return true;
}

bool parse_where_clause(ParseState& p, ast::Tokens& where_clause) {
  if (!p.peek_ident("where")) return true;
  return p.keep(where_clause, [&](TokenStream& out) { return parse_where_clause(p, out); });
}

}  // namespace velmora::parse
