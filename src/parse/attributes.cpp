/*
 * Reads attributes and visibilities, peeking first so that where neither stands the parsers
 * succeed with nothing taken. Attributes go through parse_attribute, which writes the `#` (and
 * `!`) and has the bracket group rebuilt around what parse_meta reads. One path keeps each
 * attribute as a part of the item, the other appends straight to a stream. Visibilities need more
 * lookahead, since a parenthesis group after `pub` may already belong to a type.
 */
#include "parse/attributes.h"

#include "parse/types.h"

namespace velmora::parse {

namespace {

bool peek_attribute(const ParseState& p, bool inner) {
  if (!p.peek_punct('#')) return false;
  if (inner) return p.peek_punct('!', 1) && p.peek_group(Delimiter::Bracket, 2);
  return p.peek_group(Delimiter::Bracket, 1);
}

// What stands between the brackets: a `meta` fragment (`#[$m]`) as it came,
// or a path and its arguments.
bool parse_meta(ParseState& p, TokenStream& out) {
  // A fragment counts only when it fills the brackets; with more behind it, it is read as the
  // start of a path.
  if (peek_whole_fragment(p) && p.peek_tree(1) == nullptr) {
    p.copy_next_tree(out);
    return true;
  }
  if (!parse_simple_path(p, out)) return false;
  const Token* next = p.peek();
  if (next == nullptr) return true;
  if (next->is_group_open()) {
    p.copy_group_unparsed(out);
    return true;
  }
  if (!p.eat_punct('=', out)) return p.fail_expected("`(`, `[`, `{`, `=` or `]`");
  // Without this test `#[doc =]` would reach a copy whose stop condition is never true, and the
  // missing expression would not be reported here.
  if (p.at_end()) return p.fail_expected("an expression");
  p.copy_trees_until(out, [] { return false; });
  return true;
}

bool parse_attribute(ParseState& p, bool inner, TokenStream& out) {
  // Relies on peek_attribute having matched: one token for `#`, two for `#!`, which leaves the
  // bracket group next for rebuild_group.
  p.copy(out, inner ? 2 : 1);
  return p.rebuild_group(out, [&] { return parse_meta(p, out); });
}

// Most nodes have no attributes, and those that do have few.
bool parse_attributes(ParseState& p, bool inner, std::span<const ast::Attribute>& attrs) {
  if (!peek_attribute(p, inner)) return true;
  std::vector<ast::Attribute> parsed;
  while (peek_attribute(p, inner)) {
    const bool ok = p.keep(parsed.emplace_back().tokens,
                           [&](TokenStream& out) { return parse_attribute(p, inner, out); });
    if (!ok) return false;
  }
  // `parsed` dies on return, so the nodes move to the item's store; after a failure `attrs` keeps
  // its old value.
  attrs = p.keep_attributes(parsed);
  return true;
}

bool is_visibility_scope(const ParseState& inside) {
  if (inside.peek_ident("in")) return true;
  const bool scope_word =
      inside.peek_ident("crate") || inside.peek_ident("self") || inside.peek_ident("super");
  // The word must stand alone: in `pub (crate::A, B)` the group starts with `crate` but is a tuple
  // type.
  return scope_word && inside.peek(1) == nullptr;
}

// A `vis` fragment: an invisible group holding a visibility, or nothing.
bool peek_visibility_fragment(const ParseState& p) {
  if (!p.tree_is_invisible_group()) return false;
  const ParseState inside = p.inside_group(ParseState::View::Tree);
  if (inside.at_end()) return true;
  // `pub` alone is one tree and `pub(crate)` two; anything after that means the group is no
  // visibility.
  const size_t length = inside.peek_group(Delimiter::Parenthesis, 1) ? 2 : 1;
  return inside.peek_ident("pub") && inside.peek(length) == nullptr;
}

}  // namespace

bool parse_outer_attributes(ParseState& p, std::span<const ast::Attribute>& attrs) {
  return parse_attributes(p, false, attrs);
}

bool parse_inner_attributes(ParseState& p, std::span<const ast::Attribute>& attrs) {
  return parse_attributes(p, true, attrs);
}

bool parse_outer_attributes(ParseState& p, TokenStream& out) {
  while (peek_attribute(p, false)) {
    if (!parse_attribute(p, false, out)) return false;
  }
  return true;
}

bool parse_visibility(ParseState& p, TokenStream& out) {
  if (peek_visibility_fragment(p)) {
    p.copy_next_tree(out);
    return true;
  }
  if (!p.eat_ident("pub", out)) return true;
  if (!p.peek_group(Delimiter::Parenthesis) || !is_visibility_scope(p.inside_group())) return true;
  return p.rebuild_group(out, [&] {
    if (p.eat_ident("in", out)) return parse_simple_path(p, out);
    // is_visibility_scope has shown that a scope without `in` is a single word, so one token is
    // the whole content.
    p.copy(out);
    return true;
  });
}

// Most items and fields have no visibility, and most parts that may be
// empty are: those skip the part writer.
bool parse_visibility(ParseState& p, ast::Tokens& vis) {
  // A quick filter only: an invisible group may hold a type, and then the stream overload writes
  // nothing.
  if (!p.peek_ident("pub") && !p.tree_is_invisible_group()) return true;
  return p.keep(vis, [&](TokenStream& out) { return parse_visibility(p, out); });
}

}  // namespace velmora::parse
