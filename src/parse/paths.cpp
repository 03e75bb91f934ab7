/*
 * Reads paths and their generic arguments by copying tokens from the parse state to an output
 * stream, building no tree. `parse_path` loops over segments, and each may carry arguments that
 * lead into `parse_type`, `parse_bounds` or `parse_return_type`. The peek functions only look
 * ahead; the copying ones rely on that answer and take their first tokens unchecked, so the peek
 * must come first. A false result ends the parse at once, with the output possibly half written.
 */
#include "parse/names.h"
#include "parse/types.h"

namespace velmora::parse {

namespace {

bool parse_segment_ident(ParseState& p, TokenStream& out) {
  const Token* token = p.peek();
  if (token == nullptr || !token->is_ident() || is_reserved_word(*token)) {
    return p.fail_expected("a path segment");
  }
  p.copy(out);
  return true;
}

// `(..)`, the arguments of return-type notation (`T::method(..): Send`).
bool peek_any_args(const ParseState& p) {
  const ParseState inside = p.inside_group();
  const Token* first = inside.peek();
  // The second entry must be the last, so `(...)` is not taken for `(..)`.
  return first != nullptr && first->is_punct('.') && first->spacing() == Spacing::Joint &&
         inside.peek_punct('.', 1) && inside.peek(2) == nullptr;
}

// `(A, B) -> C` after a segment such as `Fn`, or `(..)`.
bool parse_parenthesized_args(ParseState& p, TokenStream& out) {
  if (peek_any_args(p)) {
    p.copy_tree(out);
    return true;
  }
  return parse_type_list(p, out) && parse_return_type(p, out, Plus::Forbidden);
}

// What may follow a segment's identifier: `<...>`, `::<...>` or `(...)`.
bool parse_segment_args(ParseState& p, TokenStream& out) {
  if (p.peek_punct('<')) return parse_generic_args(p, out);
  // `::` is two entries, so `<` is sought at index 2. In `a::b` nothing is taken here and the `::`
  // is left for the loop in `parse_path`.
  if (p.peek_path_sep() && p.peek_punct('<', 2)) {
    p.copy(out, 2);
    return parse_generic_args(p, out);
  }
  if (p.peek_group(Delimiter::Parenthesis)) return parse_parenthesized_args(p, out);
  return true;
}

// A type or a const argument, whichever stands next.
bool parse_type_or_const_arg(ParseState& p, TokenStream& out, TypeShape& shape) {
  if (!peek_const_arg(p)) return parse_type(p, out, Plus::Allowed, &shape);
  copy_const_arg(p, out);
  return true;
}

// A lifetime, a type, a const argument, or a name with what constrains it:
// `Item = T`, `N = 3`, `Item: Bound`, `method(..): Send`. A lifetime that
// `+` follows begins a trait object, as in `Box<'static + Tr>`.
bool parse_generic_arg(ParseState& p, TokenStream& out) {
  // A lifetime is two entries, the quote and the name, which puts a following `+` at index 2.
  if (p.peek_lifetime() && !p.peek_punct('+', 2)) {
    p.copy(out, 2);
    return true;
  }
  TypeShape shape = TypeShape::Other;
  if (!parse_type_or_const_arg(p, out, shape)) return false;
  // Only a lone segment can be constrained. A const argument leaves `shape` at `Other`, so in `3 =
  // T` the `=` stays unread and `parse_generic_args` reports it.
  if (shape != TypeShape::SingleSegmentPath) return true;
  if (p.peek_punct('=')) {
    p.copy(out);
    return parse_type_or_const_arg(p, out, shape);
  }
  if (p.peek_single_colon()) {
    p.copy(out);
    return parse_bounds(p, out);
  }
  return true;
}

// A fragment that is the whole argument; see `peek_const_arg`.
bool peek_fragment_arg(const ParseState& p) {
  if (!p.tree_is_invisible_group()) return false;
  // With more behind it, as in a fragment followed by `::X`, the group is only the start of a
  // type.
  const Token* after = p.peek_tree(1);
  return after == nullptr || after->is_punct(',') || after->is_punct('>');
}

}  // namespace

bool parse_qualified_self(ParseState& p, TokenStream& out) {
  p.copy(out);  // `<`
  if (!parse_type(p, out)) return false;
  if (p.eat_ident("as", out) && !parse_path(p, out)) return false;
  if (!p.expect_punct('>', out)) return false;
  // Only checked here; `parse_path` copies this `::` itself.
  if (!p.peek_path_sep()) return p.fail_expected("`::` after the qualified path");
  return true;
}

bool parse_path(ParseState& p, TokenStream& out, TypeShape* shape) {
  if (peek_whole_fragment(p)) {  // a `path` fragment as a trait or a bound
    return p.nested([&] {
      return p.rebuild_group(
          out, [&] { return parse_path(p, out, shape); }, ParseState::View::Tree);
    });
  }
  bool plain = true;
  if (p.peek_punct('<')) {
    if (!parse_qualified_self(p, out)) return false;
    plain = false;
  }
  if (p.peek_path_sep()) {
    p.copy(out, 2);
    plain = false;
  }
  size_t segments = 0;
  while (true) {
    if (!parse_segment_ident(p, out) || !parse_segment_args(p, out)) return false;
    ++segments;
    if (!p.peek_path_sep()) break;
    p.copy(out, 2);
  }
  // `Item` and `Vec<u8>` give `SingleSegmentPath`; `::Item`, `<T>::X` and `a::b` give `Path`. A
  // failed parse never gets here.
  if (shape != nullptr) {
    *shape = plain && segments == 1 ? TypeShape::SingleSegmentPath : TypeShape::Path;
  }
  return true;
}

bool parse_simple_path(ParseState& p, TokenStream& out) {
  if (p.peek_path_sep()) p.copy(out, 2);
  if (!p.expect_any_ident(out)) return false;
  while (p.peek_path_sep()) {
    p.copy(out, 2);
    if (!p.expect_any_ident(out)) return false;
  }
  return true;
}

bool parse_generic_args(ParseState& p, TokenStream& out) {
  p.copy(out);  // `<`
  // Testing for `>` first admits `<>` and a trailing comma, as in `<A,>`.
  while (!p.eat_punct('>', out)) {
    if (!parse_generic_arg(p, out)) return false;
    if (!p.eat_punct(',', out) && !p.peek_punct('>')) return p.fail_expected("`,` or `>`");
  }
  return true;
}

// A bare name such as `N` is not recognised and goes through `parse_type`.
bool peek_const_arg(const ParseState& p) {
  if (peek_fragment_arg(p)) return true;
  const Token* token = p.peek();
  if (token == nullptr) return false;
  return token->is_literal() || token->is_group_open(Delimiter::Brace) || token->is_ident("true") ||
         token->is_ident("false") ||
         (token->is_punct('-') && p.peek(1) != nullptr && p.peek(1)->is_literal()) ||
         (token->is_ident("const") && p.peek_group(Delimiter::Brace, 1));
}

void copy_const_arg(ParseState& p, TokenStream& out) {
  if (peek_fragment_arg(p)) return p.copy_next_tree(out);
  // At most one prefix is taken, then one tree: `-1`, `const { 3 }`, `{ N }`.
  if (!p.eat_punct('-', out)) p.eat_ident("const", out);
  p.copy_tree(out);
}

}  // namespace velmora::parse
