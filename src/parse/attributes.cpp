#include "parse/attributes.h"

#include "parse/types.h"

namespace velmora::parse {

namespace {

bool peek_attribute(const Parser& p, bool inner) {
  if (!p.peek_punct('#')) return false;
  if (inner) return p.peek_punct('!', 1) && p.peek_group(Delimiter::Bracket, 2);
  return p.peek_group(Delimiter::Bracket, 1);
}

// What stands between the brackets.
bool parse_meta(Parser& p, TokenStream& out) {
  if (!parse_simple_path(p, out)) return false;
  const Token* next = p.peek();
  if (next == nullptr) return true;
  if (next->is_group_open()) {
    p.copy_group_unparsed(out);
    return true;
  }
  if (!p.eat_punct('=', out)) return p.fail_expected("`(`, `[`, `{`, `=` or `]`");
  if (p.at_end()) return p.fail_expected("an expression");
  p.copy_trees_until(out, [] { return false; });
  return true;
}

bool parse_attributes(Parser& p, bool inner, std::vector<ast::Attribute>& attrs) {
  while (peek_attribute(p, inner)) {
    TokenStream& out = attrs.emplace_back().tokens;
    p.copy(out, inner ? 2 : 1);
    if (!p.rebuild_group(out, [&] { return parse_meta(p, out); })) return false;
  }
  return true;
}

bool is_visibility_scope(const Parser& inside) {
  if (inside.peek_ident("in")) return true;
  const bool scope_word =
      inside.peek_ident("crate") || inside.peek_ident("self") || inside.peek_ident("super");
  return scope_word && inside.peek(1) == nullptr;
}

}  // namespace

bool parse_outer_attributes(Parser& p, std::vector<ast::Attribute>& attrs) {
  return parse_attributes(p, false, attrs);
}

bool parse_inner_attributes(Parser& p, std::vector<ast::Attribute>& attrs) {
  return parse_attributes(p, true, attrs);
}

bool parse_outer_attributes(Parser& p, TokenStream& out) {
  std::vector<ast::Attribute> attrs;
  if (!parse_outer_attributes(p, attrs)) return false;
  for (ast::Attribute& attr : attrs)
    out.append(std::move(attr.tokens));
  return true;
}

bool parse_visibility(Parser& p, TokenStream& out) {
  if (!p.eat_ident("pub", out)) return true;
  if (!p.peek_group(Delimiter::Parenthesis) || !is_visibility_scope(p.inside_group())) return true;
  return p.rebuild_group(out, [&] {
    if (p.eat_ident("in", out)) return parse_simple_path(p, out);
    p.copy(out);
    return true;
  });
}

}  // namespace velmora::parse
