// An impl block and its items.
#include <initializer_list>
#include <string_view>

#include "parse/attributes.h"
#include "parse/expressions.h"
#include "parse/generics.h"
#include "parse/names.h"
#include "parse/parser.h"
#include "parse/signature.h"
#include "parse/types.h"

namespace velmora {

namespace {

using parse::ParseState;

// `default` is a keyword only in front of an item.
bool peek_defaultness(const ParseState& p, std::initializer_list<std::string_view> items) {
  if (!p.peek_ident("default")) return false;
  for (std::string_view item : items) {
    if (p.peek_ident(item, 1)) return true;
  }
  return false;
}

// `type const` begins a constant that generic arguments may name (`Tr<N =
// 3>`), behind a feature gate.
bool peek_const_item(const ParseState& p) {
  return p.peek_ident("const") || (p.peek_ident("type") && p.peek_ident("const", 1));
}

// `const NAME: Type = expression;`, the expression kept as written.
bool parse_const_item(ParseState& p, TokenStream& out) {
  p.eat_ident("type", out);
  p.copy(out);  // `const`
  if (p.peek_ident("_")) {
    p.copy(out);
  } else {
    Token name;
    if (!parse::parse_name(p, name)) return false;
    out.push(name, p.input());
  }
  if (!p.peek_single_colon()) return p.fail_expected("`:`");
  p.copy(out);
  if (!parse::parse_type(p, out)) return false;
  if (p.eat_punct('=', out) && !parse::copy_expression(p, ';', out)) return false;
  return p.expect_punct(';', out);
}

// `type Name<...>: Bounds where ... = Type where ...;`
bool parse_type_item(ParseState& p, TokenStream& out) {
  p.copy(out);  // `type`
  Token name;
  ast::Generics generics;
  if (!parse::parse_name(p, name) || !parse::parse_generic_params(p, generics)) return false;
  out.push(name, p.input());
  StreamSink part(out);
  ast::emit_generic_params(generics, part);
  if (p.peek_single_colon()) {
    p.copy(out);
    if (parse::can_begin_bound(p) && !parse::parse_bounds(p, out)) return false;
  }
  if (!parse::parse_where_clause(p, out)) return false;
  if (p.eat_punct('=', out) && (!parse::parse_type(p, out) || !parse::parse_where_clause(p, out))) {
    return false;
  }
  return p.expect_punct(';', out);
}

// `path!(...);`, `path![...];` or `path! {...}`.
bool peek_macro(const ParseState& p) {
  size_t n = p.peek_path_sep() ? 2 : 0;
  while (p.peek_any_ident(n)) {
    ++n;
    if (!p.peek_path_sep(n)) break;
    n += 2;
  }
  return n > 0 && p.peek_punct('!', n) && p.peek(n + 1) != nullptr &&
         p.peek(n + 1)->is_group_open();
}

bool parse_macro_item(ParseState& p, TokenStream& out) {
  if (!parse::parse_simple_path(p, out)) return false;
  p.copy(out);  // `!`
  const bool braced = p.peek_group(Delimiter::Brace);
  p.copy_group_unparsed(out);
  return braced || p.expect_punct(';', out);
}

// Anything else, kept as written up to its `;` or its brace group. An
// invisible group that begins it is a macro fragment holding the whole item.
void copy_verbatim_item(ParseState& p, TokenStream& out) {
  if (p.tree_is_invisible_group()) return p.copy_next_tree(out);
  const auto ends_item = [&] {
    return p.tree_is_punct(';') || p.peek_tree()->is_group_open(Delimiter::Brace);
  };
  p.copy_trees_until(out, ends_item);
  if (p.peek_tree() != nullptr) p.copy_next_tree(out);
}

// What may stand in front of any item of the block.
struct ItemPrefix {
  std::span<const ast::Attribute> attrs;
  ast::Tokens vis;
  ast::OptionalToken defaultness;
};

bool parse_prefix(ParseState& p, ItemPrefix& prefix) {
  if (!parse::parse_outer_attributes(p, prefix.attrs) || !parse::parse_visibility(p, prefix.vis)) {
    return false;
  }
  if (peek_defaultness(p, {"fn", "const", "type", "unsafe", "async", "extern"})) {
    prefix.defaultness = p.take();
  }
  return true;
}

bool parse_fn_item(ParseState& p, parse::ParamLists& params, ItemPrefix& prefix,
                   ast::ImplItemFn& fn) {
  fn.attrs = std::move(prefix.attrs);
  fn.vis = std::move(prefix.vis);
  fn.defaultness = std::move(prefix.defaultness);
  return parse::parse_signature(p, params, fn.sig) && p.keep(fn.body, [&](TokenStream& out) {
    if (p.tree_is_invisible_group()) {
      p.copy_next_tree(out);  // a `block` fragment
      return true;
    }
    if (p.peek_group(Delimiter::Brace)) {
      p.copy_group_unparsed(out);
      return true;
    }
    return p.eat_punct(';', out) || p.fail_expected("`{` or `;`");
  });
}

bool parse_other_item_rest(ParseState& p, ast::ImplItemKind kind, TokenStream& out) {
  switch (kind) {
    case ast::ImplItemKind::Const:
      return parse_const_item(p, out);
    case ast::ImplItemKind::Type:
      return parse_type_item(p, out);
    case ast::ImplItemKind::Macro:
      return parse_macro_item(p, out);
    case ast::ImplItemKind::Fn:
    case ast::ImplItemKind::Verbatim:
      break;
  }
  return false;
}

// Constants, associated types and macros are kept as one part each, from the
// item's `start`, the prefix first.
bool parse_other_item(ParseState& p, const parse::TokenCursor& start, const ItemPrefix& prefix,
                      ast::ImplItem& item) {
  return p.keep(item.tokens, start, [&](TokenStream& out) {
    StreamSink part(out);
    for (const ast::Attribute& attr : prefix.attrs)
      ast::emit(attr, part);
    ast::emit(prefix.vis, part);
    if (prefix.defaultness) out.push(*prefix.defaultness, p.input());
    return parse_other_item_rest(p, item.kind, out);
  });
}

bool parse_impl_item(ParseState& p, parse::ParamLists& params, ast::ImplItem& item) {
  const parse::TokenCursor start = p.position();
  ItemPrefix prefix;
  if (!parse_prefix(p, prefix)) return false;
  if (parse::peek_fn(p)) {
    item.kind = ast::ImplItemKind::Fn;
    return parse_fn_item(p, params, prefix, item.fn);
  }
  if (peek_const_item(p)) {
    item.kind = ast::ImplItemKind::Const;
  } else if (p.peek_ident("type")) {
    item.kind = ast::ImplItemKind::Type;
  } else if (peek_macro(p)) {
    item.kind = ast::ImplItemKind::Macro;
  } else {
    item.kind = ast::ImplItemKind::Verbatim;
    p.rewind(start);
    return p.keep(item.tokens, [&](TokenStream& out) {
      copy_verbatim_item(p, out);
      return true;
    });
  }
  return parse_other_item(p, start, prefix, item);
}

// Each item ends with a `;` or a brace group; a few hold more of them (a
// constant's block), so this is a little more than the items.
size_t count_items(const ParseState& p) {
  return p.count_in_group([](const Token& token) {
    return token.is_punct(';') || token.is_group_open(Delimiter::Brace);
  });
}

bool parse_items(ParseState& p, ast::ItemImpl& block) {
  parse::ParamLists params{block.param_store, {}};
  if (!p.peek_group(Delimiter::Brace)) return p.fail_expected("`{`");
  block.brace_span = p.peek()->whole_span();
  block.items.reserve(count_items(p));
  return p.within_group([&] {
    if (!parse::parse_inner_attributes(p, block.inner_attrs)) return false;
    while (!p.at_end()) {
      if (!parse_impl_item(p, params, block.items.emplace_back())) return false;
    }
    return true;
  });
}

// `impl<` begins generics unless it begins a qualified self type, as in
// `impl <T as Tr>::X {}`.
bool peek_impl_generics(const ParseState& p) {
  if (!p.peek_punct('<')) return false;
  if (p.peek_punct('>', 1) || p.peek_punct('#', 1) || p.peek_ident("const", 1)) return true;
  size_t name_end = 0;
  if (p.peek_lifetime(1)) {
    name_end = 3;
  } else if (p.peek_any_ident(1)) {
    name_end = 2;
  } else {
    return false;
  }
  return p.peek_single_colon(name_end) || p.peek_punct(',', name_end) ||
         p.peek_punct('>', name_end) || p.peek_punct('=', name_end);
}

// A `!` that makes the impl negative (`impl !Send for T`) rather than the
// never type as the self type (`impl ! {}`, `impl ! where ... {}`): as rustc
// tells them apart, by whether a type can follow.
bool peek_negative_polarity(const ParseState& p) {
  return p.peek_punct('!') && !p.peek_group(Delimiter::Brace, 1) && !p.peek_ident("where", 1);
}

// `!Trait for`, `Trait for` or nothing, then the self type.
bool parse_trait_and_self_type(ParseState& p, ast::ItemImpl& block) {
  if (peek_negative_polarity(p)) {
    const bool trait_ = p.keep(block.trait_, [&](TokenStream& out) {
      p.copy(out);  // `!`
      return parse::parse_path(p, out) && p.expect_ident("for", out);
    });
    return trait_ && parse::parse_type(p, block.self_ty);
  }
  const parse::TokenCursor start = p.position();
  ast::Type first;
  parse::TypeShape shape = parse::TypeShape::Other;
  if (!parse::parse_type(p, first, &shape)) return false;
  if (!p.peek_ident("for")) {
    block.self_ty = first;
    return true;
  }
  if (shape == parse::TypeShape::Other)
    return p.fail(p.next_span(), "expected a trait path before `for`");
  const bool trait_ = p.keep(block.trait_, start, [&](TokenStream& out) {
    StreamSink part(out);
    ast::emit(first, part);
    p.copy(out);  // `for`
    return true;
  });
  return trait_ && parse::parse_type(p, block.self_ty);
}

bool parse_header(ParseState& p, ast::ItemImpl& block) {
  if (!parse::parse_outer_attributes(p, block.attrs)) return false;
  if (peek_defaultness(p, {"unsafe", "impl"})) block.defaultness = p.take();
  if (p.peek_ident("unsafe")) block.unsafety = p.take();
  if (!p.peek_ident("impl")) return p.fail_expected("`impl`");
  block.impl_token = p.take();
  if (peek_impl_generics(p) && !parse::parse_generic_params(p, block.generics)) return false;
  if (p.peek_ident("const")) block.constness = p.take();
  return parse_trait_and_self_type(p, block) &&
         parse::parse_where_clause(p, block.generics.where_clause);
}

}  // namespace

Result<ast::ItemImpl> parse_item_impl(const TokenStream& input) {
  return parse::parse_whole_item<ast::ItemImpl>(input, [](ParseState& p, ast::ItemImpl& block) {
    return parse_header(p, block) && parse_items(p, block);
  });
}

}  // namespace velmora
