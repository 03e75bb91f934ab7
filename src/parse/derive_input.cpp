// A struct, enum or union as a derive sees it.
#include "parse/attributes.h"
#include "parse/expressions.h"
#include "parse/generics.h"
#include "parse/names.h"
#include "parse/node_store.h"
#include "parse/parser.h"
#include "parse/types.h"

namespace velmora {

namespace {

using parse::parse_name;
using parse::ParseState;

// After a field or a variant: a `,`, or the end of the list.
bool parse_list_comma(ParseState& p, ast::OptionalToken& comma, std::string_view close) {
  // The comma may be missing only after the last element: `a: A` at the end of the group passes,
  // `a: A b: B` fails at `b`.
  if (p.peek_punct(',')) {
    comma = p.take();
    return true;
  }
  return p.at_end() || p.fail_expected("`,` or `" + std::string(close) + "`");
}

// `= expression`, kept as written up to the `,` that ends the variant or
// the field: a discriminant, or a field's default value.
bool parse_assigned_expression(ParseState& p, ast::Tokens& assigned) {
  // No `=` is a success that leaves `assigned` empty, which emit prints as nothing. For `A = 1, B`
  // the part is `= 1`, and the `,` stays for parse_list_comma.
  if (!p.peek_punct('=')) return true;
  return p.keep(assigned, [&](TokenStream& out) {
    p.copy(out);  // `=`
    return parse::copy_expression(p, ',', out);
  });
}

bool parse_named_field(ParseState& p, ast::Field& field) {
  if (!parse::parse_outer_attributes(p, field.attrs) || !parse::parse_visibility(p, field.vis)) {
    return false;
  }
  if (p.peek_ident("unsafe")) field.unsafety = p.take();
  if (!parse_name(p, field.ident)) return false;
  if (!p.peek_single_colon()) return p.fail_expected("`:`");
  field.colon = p.take();
  return parse::parse_type(p, field.ty) && parse_assigned_expression(p, field.default_value) &&
         parse_list_comma(p, field.comma, "}");
}

// `unsafety`, `ident` and `colon` stay empty here, so the same emit code serves both field styles.
bool parse_unnamed_field(ParseState& p, ast::Field& field) {
  return parse::parse_outer_attributes(p, field.attrs) && parse::parse_visibility(p, field.vis) &&
         parse::parse_type(p, field.ty) && parse_assigned_expression(p, field.default_value) &&
         parse_list_comma(p, field.comma, ")");
}

using FieldNodes = parse::NodeLists<ast::Field>;

// `{ a: A, ... }` or `( A, ... )`, whichever stands next.
bool parse_fields(ParseState& p, FieldNodes& lists, ast::Fields& fields) {
  // The caller must have seen a brace or parenthesis group: anything but a brace is taken for a
  // tuple, and the peeked token is dereferenced unchecked.
  const bool named = p.peek_group(Delimiter::Brace);
  fields.style = named ? ast::FieldsStyle::Named : ast::FieldsStyle::Unnamed;
  fields.group_span = p.peek()->whole_span();
  std::vector<ast::Field>& parsing = lists.parsing;
  // A capacity estimate, not a limit: `a: A, b: B` has one comma and gets two slots, and a
  // trailing comma costs one spare.
  parsing.reserve(p.count_commas_in_group() + 1);
  const bool parsed = p.within_group([&] {
    while (!p.at_end()) {
      ast::Field& field = parsing.emplace_back();
      if (!(named ? parse_named_field(p, field) : parse_unnamed_field(p, field))) return false;
    }
    return true;
  });
  // Runs on failure too, and leaves `parsing` empty. The list is shared by an enum's variants, so
  // leftovers would turn up among the next variant's fields.
  fields.fields = lists.store.add(parsing);
  return parsed;
}

bool peek_fields(const ParseState& p) {
  return p.peek_group(Delimiter::Brace) || p.peek_group(Delimiter::Parenthesis);
}

bool parse_variant(ParseState& p, FieldNodes& lists, ast::Variant& variant) {
  if (!parse::parse_outer_attributes(p, variant.attrs) || !parse_name(p, variant.ident)) {
    return false;
  }
  // A variant with no group keeps the default Unit style, while `A {}` becomes Named with no
  // fields, so its braces are printed again. Fields come before the discriminant, as in `A(u8) =
  // 1`.
  if (peek_fields(p) && !parse_fields(p, lists, variant.fields)) return false;
  return parse_assigned_expression(p, variant.discriminant) &&
         parse_list_comma(p, variant.comma, "}");
}

bool parse_variants(ParseState& p, FieldNodes& lists, ast::DeriveInput& item) {
  if (!p.peek_group(Delimiter::Brace)) return p.fail_expected("`{`");
  item.variants_span = p.peek()->whole_span();
  item.variants.reserve(p.count_commas_in_group() + 1);
  return p.within_group([&] {
    while (!p.at_end()) {
      // The reference from emplace_back holds until the next one is added, and parse_variant adds
      // none to `item.variants`.
      if (!parse_variant(p, lists, item.variants.emplace_back())) return false;
    }
    return true;
  });
}

bool parse_semi(ParseState& p, ast::OptionalToken& semi) {
  if (!p.peek_punct(';')) return p.fail_expected("`;`");
  semi = p.take();
  return true;
}

// Named fields come after the where-clause, tuple fields before it.
bool parse_struct_body(ParseState& p, FieldNodes& lists, ast::DeriveInput& item) {
  ast::Tokens& where_clause = item.generics.where_clause;
  if (p.peek_group(Delimiter::Parenthesis)) {
    // A tuple struct must end in `;`, even after a where-clause: `struct S<T>(T) where T: Copy;`.
    // A struct with braces returns below without looking for one, and `item.semi` stays empty.
    return parse_fields(p, lists, item.fields) && parse::parse_where_clause(p, where_clause) &&
           parse_semi(p, item.semi);
  }
  if (!parse::parse_where_clause(p, where_clause)) return false;
  if (p.peek_group(Delimiter::Brace)) return parse_fields(p, lists, item.fields);
  if (p.peek_punct(';')) return parse_semi(p, item.semi);
  // `(` is offered only while no where-clause has been read, because tuple fields cannot follow
  // one.
  return p.fail_expected(where_clause.empty() ? "`{`, `(` or `;`" : "`{` or `;`");
}

bool parse_body(ParseState& p, FieldNodes& lists, ast::DeriveInput& item) {
  switch (item.kind) {
    case ast::DataKind::Struct:
      return parse_struct_body(p, lists, item);
    case ast::DataKind::Enum:
      return parse::parse_where_clause(p, item.generics.where_clause) &&
             parse_variants(p, lists, item);
    case ast::DataKind::Union:
      if (!parse::parse_where_clause(p, item.generics.where_clause)) return false;
      // parse_fields would accept parentheses as well, so this test is what keeps a union's fields
      // Named.
      if (!p.peek_group(Delimiter::Brace)) return p.fail_expected("`{`");
      return parse_fields(p, lists, item.fields);
  }
  return false;
}

bool parse_keyword(ParseState& p, ast::DeriveInput& item) {
  if (p.peek_ident("struct")) {
    item.kind = ast::DataKind::Struct;
  } else if (p.peek_ident("enum")) {
    item.kind = ast::DataKind::Enum;
  } else if (p.peek_ident("union")) {
    // `union` is an ordinary identifier elsewhere in Rust; here its position makes it the keyword.
    item.kind = ast::DataKind::Union;
  } else {
    return p.fail_expected("`struct`, `enum` or `union`");
  }
  item.keyword = p.take();
  return true;
}

bool parse_item(ParseState& p, ast::DeriveInput& item) {
  // One scratch list and the item's own field store serve every parse_fields call for this item.
  // The chain below follows source order and stops at the first failure; parse_body must come
  // after parse_keyword, whose `kind` it switches on.
  FieldNodes lists{item.field_store, {}};
  return parse::parse_outer_attributes(p, item.attrs) && parse::parse_visibility(p, item.vis) &&
         parse_keyword(p, item) && parse_name(p, item.ident) &&
         parse::parse_generic_params(p, item.generics) && parse_body(p, lists, item);
}

}  // namespace

// The item points into `input` for its tokens and parts, so the caller has to keep that stream
// alive and unchanged while it uses the result.
Result<ast::DeriveInput> parse_derive_input(const TokenStream& input) {
  return parse::parse_whole_item<ast::DeriveInput>(input, parse_item);
}

}  // namespace velmora
