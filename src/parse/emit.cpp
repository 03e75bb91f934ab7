// Printing parsed items back. Most parts are already kept as their
// re-emission; what remains is putting them in order and rebuilding the
// groups that the parser took apart (field, variant and parameter lists, the
// item group of an impl) around them.
#include <stdexcept>

#include "parse/ast.h"

namespace velmora::ast {

namespace {

Token respanned(Token token, Span whole) {
  token.span = whole;
  token.set_group_spans(whole, whole);
  return token;
}

void emit_optional(const OptionalToken& token, TokenStream& out) {
  if (token) out.push(*token);
}

template <typename Nodes>
void emit_all(const Nodes& nodes, TokenStream& out) {
  for (const auto& node : nodes)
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
  emit(sig.qualifiers, out);
  out.push(sig.fn_token);
  out.push(sig.ident);
  emit_generic_params(sig.generics, out);
  emit_group(Delimiter::Parenthesis, sig.paren_span, out, [&] {
    emit_all(sig.inputs, out);
    emit(sig.variadic, out);
  });
  emit(sig.output, out);
  emit(sig.generics.where_clause, out);
}

void emit_derive_body(const DeriveInput& node, TokenStream& out) {
  const Tokens& where_clause = node.generics.where_clause;
  if (node.kind == DataKind::Enum) {
    emit(where_clause, out);
    emit_group(Delimiter::Brace, node.variants_span, out, [&] { emit_all(node.variants, out); });
    return;
  }
  if (node.fields.style == FieldsStyle::Unnamed) {
    emit_fields(node.fields, out);
    emit(where_clause, out);
  } else {
    emit(where_clause, out);
    emit_fields(node.fields, out);
  }
  emit_optional(node.semi, out);
}

}  // namespace

Tokens::Tokens(const TokenStream& stream, size_t begin, size_t end, unsigned respanned_levels)
    : stream_(&stream),
      begin_(static_cast<uint32_t>(begin)),
      end_(static_cast<uint32_t>(end)),
      respanned_(respanned_levels) {
  if (end > kMaxEnd) throw std::length_error("an item of too many tokens");
}

// The groups on the respanned levels are entered and written one entry at a
// time; everything else goes as whole runs of the stream.
void emit(const Tokens& node, TokenStream& out) {
  if (node.empty()) return;
  const TokenStream& stream = *node.stream_;
  if (node.respanned_ == 0) return out.append_range(stream, node.begin_, node.end_);
  Span wholes[Tokens::kMaxRespannedLevels];
  unsigned depth = 0;
  size_t run = node.begin_;
  size_t pos = node.begin_;
  while (pos < node.end_) {
    const Token& token = stream[pos];
    const bool entered = token.is_group_open() && depth < node.respanned_;
    if (!entered && !token.is_group_close()) {
      pos += token.tree_size();
      continue;
    }
    out.append_range(stream, run, pos);
    Span whole;
    if (entered) {
      whole = token.whole_span();
      wholes[depth++] = whole;
    } else {
      whole = wholes[--depth];
    }
    out.push(respanned(token, whole), stream);
    run = ++pos;
  }
  out.append_range(stream, run, node.end_);
}

void emit(const Attribute& node, TokenStream& out) {
  emit(node.tokens, out);
}

void emit(const Type& node, TokenStream& out) {
  emit(node.tokens, out);
}

void emit(const Field& node, TokenStream& out) {
  emit_all(node.attrs, out);
  emit(node.vis, out);
  emit_optional(node.ident, out);
  emit_optional(node.colon, out);
  emit(node.ty, out);
  emit_optional(node.comma, out);
}

void emit(const Variant& node, TokenStream& out) {
  emit_all(node.attrs, out);
  out.push(node.ident);
  emit_fields(node.fields, out);
  emit(node.discriminant, out);
  emit_optional(node.comma, out);
}

void emit(const FnArg& node, TokenStream& out) {
  emit_all(node.attrs, out);
  emit(node.pat, out);
  emit_optional(node.colon, out);
  if (node.ty) emit(*node.ty, out);
  emit_optional(node.comma, out);
}

void emit(const ImplItem& node, TokenStream& out) {
  if (node.kind != ImplItemKind::Fn) {
    emit(node.tokens, out);
    return;
  }
  emit_all(node.fn.attrs, out);
  emit(node.fn.vis, out);
  emit_optional(node.fn.defaultness, out);
  emit_signature(node.fn.sig, out);
  emit(node.fn.body, out);
}

void emit(const DeriveInput& node, TokenStream& out) {
  emit_all(node.attrs, out);
  emit(node.vis, out);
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
  emit(node.trait_, out);
  emit(node.self_ty, out);
  emit(node.generics.where_clause, out);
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
    emit(param.tokens, out);
    emit_optional(param.comma, out);
    separated = param.comma.has_value();
  }
  for (const GenericParam& param : generics.params) {
    if (param.kind == GenericParamKind::Lifetime) continue;
    if (!separated) {
      out.push_punct(',', Spacing::Alone, Span::call_site());
      separated = true;
    }
    emit(param.tokens, out);
    emit_optional(param.comma, out);
  }
  out.push(*generics.gt);
}

}  // namespace velmora::ast
