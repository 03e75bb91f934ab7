// Printing parsed items back. Most parts are already kept as their
// re-emission; what remains is putting them in order and rebuilding the
// groups that the parser took apart (field, variant and parameter lists, the
// item group of an impl) around them.
#include "parse/ast.h"

namespace velmora::ast {

namespace {

void emit_optional(const std::optional<Token>& token, TokenStream& out) {
  if (token) out.push(*token);
}

template <typename Node>
void emit_all(const std::vector<Node>& nodes, TokenStream& out) {
  for (const Node& node : nodes)
    emit(node, out);
}

// A group the parser took apart: all three spans are the input group's whole
// span.
template <typename Body>
void emit_group(Delimiter delimiter, Span whole, TokenStream& out, Body body) {
  const size_t open = out.open_group(delimiter, whole);
  body();
  out.close_group(open, whole, whole);
}

void emit_fields(const Fields& fields, TokenStream& out) {
  if (fields.style == FieldsStyle::Unit) return;
  const Delimiter delimiter =
      fields.style == FieldsStyle::Named ? Delimiter::Brace : Delimiter::Parenthesis;
  emit_group(delimiter, fields.group_span, out, [&] { emit_all(fields.fields, out); });
}

void emit_signature(const Signature& sig, TokenStream& out) {
  out.append(sig.qualifiers);
  out.push(sig.fn_token);
  out.push(sig.ident);
  emit_generic_params(sig.generics, out);
  emit_group(Delimiter::Parenthesis, sig.paren_span, out, [&] {
    emit_all(sig.inputs, out);
    out.append(sig.variadic);
  });
  out.append(sig.output);
  out.append(sig.generics.where_clause);
}

void emit_derive_body(const DeriveInput& node, TokenStream& out) {
  const TokenStream& where_clause = node.generics.where_clause;
  if (node.kind == DataKind::Enum) {
    out.append(where_clause);
    emit_group(Delimiter::Brace, node.variants_span, out, [&] { emit_all(node.variants, out); });
    return;
  }
  if (node.fields.style == FieldsStyle::Unnamed) {
    emit_fields(node.fields, out);
    out.append(where_clause);
  } else {
    out.append(where_clause);
    emit_fields(node.fields, out);
  }
  emit_optional(node.semi, out);
}

}  // namespace

void emit(const Attribute& node, TokenStream& out) {
  out.append(node.tokens);
}

void emit(const Type& node, TokenStream& out) {
  out.append(node.tokens);
}

void emit(const Field& node, TokenStream& out) {
  emit_all(node.attrs, out);
  out.append(node.vis);
  emit_optional(node.ident, out);
  emit_optional(node.colon, out);
  emit(node.ty, out);
  emit_optional(node.comma, out);
}

void emit(const Variant& node, TokenStream& out) {
  emit_all(node.attrs, out);
  out.push(node.ident);
  emit_fields(node.fields, out);
  out.append(node.discriminant);
  emit_optional(node.comma, out);
}

void emit(const FnArg& node, TokenStream& out) {
  emit_all(node.attrs, out);
  out.append(node.pat);
  emit_optional(node.colon, out);
  if (node.ty) emit(*node.ty, out);
  emit_optional(node.comma, out);
}

void emit(const ImplItem& node, TokenStream& out) {
  if (node.kind != ImplItemKind::Fn) {
    out.append(node.tokens);
    return;
  }
  emit_all(node.fn.attrs, out);
  out.append(node.fn.vis);
  emit_optional(node.fn.defaultness, out);
  emit_signature(node.fn.sig, out);
  out.append(node.fn.body);
}

void emit(const DeriveInput& node, TokenStream& out) {
  emit_all(node.attrs, out);
  out.append(node.vis);
  out.push(node.keyword);
  out.push(node.ident);
  emit_generic_params(node.generics, out);
  emit_derive_body(node, out);
}

void emit(const ItemImpl& node, TokenStream& out) {
  emit_all(node.attrs, out);
  emit_optional(node.defaultness, out);
  emit_optional(node.unsafety, out);
  out.push(node.impl_token);
  emit_generic_params(node.generics, out);
  out.append(node.trait_);
  emit(node.self_ty, out);
  out.append(node.generics.where_clause);
  emit_group(Delimiter::Brace, node.brace_span, out, [&] {
    emit_all(node.inner_attrs, out);
    emit_all(node.items, out);
  });
}

// Lifetimes go first whatever the input's order. When the last of them has
// no comma after it and a type or const parameter follows, a call-site comma
// keeps the two apart.
void emit_generic_params(const Generics& generics, TokenStream& out) {
  if (generics.params.empty()) return;
  out.push(*generics.lt);
  bool separated = true;
  for (const GenericParam& param : generics.params) {
    if (param.kind != GenericParamKind::Lifetime) continue;
    out.append(param.tokens);
    emit_optional(param.comma, out);
    separated = param.comma.has_value();
  }
  for (const GenericParam& param : generics.params) {
    if (param.kind == GenericParamKind::Lifetime) continue;
    if (!separated) {
      out.push_punct(',', Spacing::Alone, Span::call_site());
      separated = true;
    }
    out.append(param.tokens);
    emit_optional(param.comma, out);
  }
  out.push(*generics.gt);
}

}  // namespace velmora::ast
