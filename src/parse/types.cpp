#include "parse/types.h"

#include "parse/attributes.h"
#include "parse/generics.h"
#include "parse/names.h"

namespace velmora::parse {

namespace {

bool parse_type_inner(ParseState& p, TokenStream& out, Plus plus, TypeShape& shape);

// `[T]` and `[T; N]`, the length kept as written.
bool parse_slice_or_array(ParseState& p, TokenStream& out) {
  return p.rebuild_group(out, [&] {
    if (!parse_type(p, out)) return false;
    if (p.at_end()) return true;
    if (!p.eat_punct(';', out)) return p.fail_expected("`;` or `]`");
    if (p.at_end()) return p.fail_expected("an array length");
    p.copy_trees_until(out, [] { return false; });
    return true;
  });
}

bool parse_pointer(ParseState& p, TokenStream& out) {
  p.copy(out);  // `*`
  if (!p.eat_ident("const", out) && !p.eat_ident("mut", out)) {
    return p.fail_expected("`const` or `mut`");
  }
  return parse_type(p, out, Plus::Forbidden);
}

bool parse_reference(ParseState& p, TokenStream& out) {
  p.copy(out);  // `&`
  if (p.peek_lifetime()) p.copy(out, 2);
  p.eat_ident("mut", out);
  return parse_type(p, out, Plus::Forbidden);
}

// How many tokens the name of a `fn` pointer's parameter takes with its
// colon: `x:` and `_:`, and the few patterns that rustc reads there before
// refusing them after expansion (`mut x:`, `&x:`, `&&x:`); 0 for none.
size_t bare_fn_param_name_length(const ParseState& p) {
  size_t n = 0;
  if (p.peek_ident("mut")) {
    n = 1;
  } else if (p.peek_punct('&')) {
    n = p.peek()->spacing() == Spacing::Joint && p.peek_punct('&', 1) ? 2 : 1;
  }
  return p.peek_any_ident(n) && p.peek_single_colon(n + 1) ? n + 2 : 0;
}

// One parameter of a `fn` pointer: attributes, an optional name, and a type
// or the C variadic `...`.
bool parse_bare_fn_param(ParseState& p, TokenStream& out) {
  if (!parse_outer_attributes(p, out)) return false;
  p.copy(out, bare_fn_param_name_length(p));
  if (p.peek_ellipsis()) {
    p.copy(out, 3);
    return true;
  }
  return parse_type(p, out);
}

// `safe` is a qualifier only before `fn` or `extern`; elsewhere it names a
// type.
bool begins_bare_fn(const ParseState& p) {
  if (p.peek_ident("safe")) return p.peek_ident("fn", 1) || p.peek_ident("extern", 1);
  return p.peek_ident("fn") || p.peek_ident("unsafe") || p.peek_ident("extern");
}

// `unsafe extern "C" fn(A, B) -> R`, after any `for<...>`.
bool parse_bare_fn(ParseState& p, TokenStream& out) {
  if (!p.eat_ident("unsafe", out)) p.eat_ident("safe", out);
  if (p.peek_ident("extern")) copy_extern_abi(p, out);
  if (!p.expect_ident("fn", out)) return false;
  if (!p.peek_group(Delimiter::Parenthesis)) return p.fail_expected("`(`");
  const bool params = p.rebuild_group(
      out, [&] { return p.comma_separated(out, [&] { return parse_bare_fn_param(p, out); }); });
  return params && parse_return_type(p, out, Plus::Forbidden);
}

// A trait object written without `dyn` goes on with `+ Bound` where allowed.
bool parse_trailing_bounds(ParseState& p, TokenStream& out, Plus plus, TypeShape& shape) {
  if (plus == Plus::Forbidden || !p.peek_punct('+')) return true;
  shape = TypeShape::Other;
  p.copy(out);
  return !can_begin_bound(p) || parse_bounds(p, out);
}

// `for<'a>` begins a `fn` pointer or a trait object written without `dyn`.
bool parse_higher_ranked(ParseState& p, TokenStream& out, Plus plus, TypeShape& shape) {
  if (!parse_binder(p, out)) return false;
  if (begins_bare_fn(p)) return parse_bare_fn(p, out);
  return parse_path(p, out) && parse_trailing_bounds(p, out, plus, shape);
}

// `unsafe<'a> Type`.
bool parse_unsafe_binder(ParseState& p, TokenStream& out, Plus plus) {
  return parse_binder(p, out) && parse_type(p, out, plus);
}

// `impl Bounds` and `dyn Bounds`.
bool parse_trait_type(ParseState& p, TokenStream& out, Plus plus) {
  p.copy(out);
  return parse_bounds(p, out, plus);
}

// A tuple or a type in parentheses; a bound in parentheses, as in
// `(Fn(u8) -> u8) + Send`, goes on with `+ Bound` as a trait object.
bool parse_parenthesized_type(ParseState& p, TokenStream& out, Plus plus, TypeShape& shape) {
  return parse_type_list(p, out) && parse_trailing_bounds(p, out, plus, shape);
}

// A trait object written without `dyn` whose first bound is no path, as
// edition 2015 writes them: `'a + Tr`, `?Sized + Tr`, `~const Tr`.
bool begins_bound_list(const ParseState& p) {
  return (p.peek_lifetime() && p.peek_punct('+', 2)) || p.peek_punct('?') || p.peek_punct('~');
}

// A path type, a macro type `m!(...)`, or a trait object without `dyn`.
bool parse_path_type(ParseState& p, TokenStream& out, Plus plus, TypeShape& shape) {
  if (!parse_path(p, out, &shape)) return false;
  if (p.peek_punct('!') && shape != TypeShape::Other && p.peek(1) != nullptr &&
      p.peek(1)->is_group_open()) {
    shape = TypeShape::Other;
    p.copy(out);
    p.copy_group_unparsed(out);
    return true;
  }
  return parse_trailing_bounds(p, out, plus, shape);
}

// A `ty` or `path` fragment is kept as its group, and has the shape of the
// type it holds: `impl $tr for $ty` takes a trait from either.
bool parse_type_fragment(ParseState& p, TokenStream& out, TypeShape& shape) {
  return p.rebuild_group(
      out, [&] { return parse_type(p, out, Plus::Allowed, &shape); }, ParseState::View::Tree);
}

bool parse_type_inner(ParseState& p, TokenStream& out, Plus plus, TypeShape& shape) {
  if (peek_whole_fragment(p)) return parse_type_fragment(p, out, shape);
  const Token* token = p.peek();
  if (token == nullptr) return p.fail_expected("a type");
  if (token->is_group_open(Delimiter::Parenthesis)) {
    return parse_parenthesized_type(p, out, plus, shape);
  }
  if (token->is_group_open(Delimiter::Bracket)) return parse_slice_or_array(p, out);
  if (token->is_punct('!')) {
    p.copy(out);
    return true;
  }
  if (token->is_punct('*')) return parse_pointer(p, out);
  if (token->is_punct('&')) return parse_reference(p, out);
  if (token->is_ident("_")) {
    p.copy(out);
    return true;
  }
  if (token->is_ident("unsafe") && p.peek_punct('<', 1)) return parse_unsafe_binder(p, out, plus);
  if (begins_bare_fn(p)) return parse_bare_fn(p, out);
  if (token->is_ident("for")) return parse_higher_ranked(p, out, plus, shape);
  if (token->is_ident("impl") || peek_keyword_before_bound(p, "dyn")) {
    return parse_trait_type(p, out, plus);
  }
  if (begins_bound_list(p)) return parse_bounds(p, out, plus);
  const bool begins_path =
      token->is_punct('<') || p.peek_path_sep() || (token->is_ident() && !is_reserved_word(*token));
  if (begins_path) return parse_path_type(p, out, plus, shape);
  return p.fail_expected("a type");
}

}  // namespace

bool peek_whole_fragment(const ParseState& p) {
  if (!p.tree_is_invisible_group()) return false;
  const Token* after = p.peek_tree(1);
  if (after == nullptr) return true;
  const bool path_sep =
      after->is_punct(':') && after->spacing() == Spacing::Joint && p.tree_is_punct(':', 2);
  return !path_sep && !after->is_punct('<');
}

void copy_extern_abi(ParseState& p, TokenStream& out) {
  p.copy(out);  // `extern`
  if (p.peek() == nullptr || !p.peek()->is_literal()) return;
  if (p.tree_is_invisible_group()) return p.copy_next_tree(out);
  p.copy(out);
}

bool parse_return_type(ParseState& p, TokenStream& out, Plus plus) {
  if (!p.peek_arrow()) return true;
  p.copy(out, 2);
  return parse_type(p, out, plus);
}

bool parse_type_list(ParseState& p, TokenStream& out) {
  return p.rebuild_group(
      out, [&] { return p.comma_separated(out, [&] { return parse_type(p, out); }); });
}

bool parse_type(ParseState& p, TokenStream& out, Plus plus, TypeShape* shape) {
  TypeShape parsed = TypeShape::Other;
  const bool ok = p.nested([&] { return parse_type_inner(p, out, plus, parsed); });
  if (shape != nullptr) *shape = parsed;
  return ok;
}

bool parse_type(ParseState& p, ast::Type& type, TypeShape* shape) {
  return p.keep(type.tokens,
                [&](TokenStream& out) { return parse_type(p, out, Plus::Allowed, shape); });
}

}  // namespace velmora::parse
