// Printing parsed items back. Most parts are already kept as their
// re-emission; what remains is putting them in order and rebuilding the
// groups that the parser took apart (field, variant and parameter lists, the
// item group of an impl) around them.
#include <span>
#include <stdexcept>

#include "parse/ast.h"

namespace velmora::ast {

Tokens::Tokens(const TokenStream& stream, size_t begin, size_t end, unsigned respanned_levels)
    : stream_(&stream),
      begin_(static_cast<uint32_t>(begin)),
      end_(static_cast<uint32_t>(end)),
      respanned_(respanned_levels) {
  if (end > kMaxEnd) throw std::length_error("an item of too many tokens");
}

// The groups on the respanned levels are entered and written one entry at a
// time; everything else goes as whole runs of the stream.
void emit(const Tokens& node, TokenSink& out) {
  if (node.empty()) return;
  const TokenStream& stream = *node.stream_;
  const std::span<const Token> entries(stream.tokens());
  const auto write_run = [&](size_t begin, size_t end) {
    if (begin != end) out.write(entries.subspan(begin, end - begin), stream);
  };
  if (node.respanned_ == 0) return write_run(node.begin_, node.end_);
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
    write_run(run, pos);
    if (entered) {
      const Span whole = token.whole_span();
      out.open_group(token.delimiter(), whole, whole, whole);
      ++depth;
    } else {
      out.close_group();
      --depth;
    }
    run = ++pos;
  }
  write_run(run, node.end_);
}

namespace {

// Where a node is written: `out`, and the stream the node was parsed from
// when the caller knows it, whose texts `out` may then share rather than
// copying those of the node's single tokens.
struct NodeOutput {
  TokenSink& out;
  const TokenStream* input;

  void push(const Token& token) const {
    if (input != nullptr) {
      out.write(std::span<const Token>(&token, 1), *input);
    } else {
      out.write(token);
    }
  }
  void push(const OptionalToken& token) const {
    if (token) push(*token);
  }
};

void write(const Tokens& node, const NodeOutput& sink) {
  emit(node, sink.out);
}

void write(const Attribute& node, const NodeOutput& sink) {
  emit(node.tokens, sink.out);
}

void write(const Type& node, const NodeOutput& sink) {
  emit(node.tokens, sink.out);
}

template <typename Nodes>
void write_all(const Nodes& nodes, const NodeOutput& sink) {
  for (const auto& node : nodes)
    write(node, sink);
}

// A group the parser took apart: all three spans are the input group's whole
// span.
template <typename Body>
void write_group(Delimiter delimiter, Span whole, const NodeOutput& sink, Body body) {
  sink.out.open_group(delimiter, whole, whole, whole);
  body();
  sink.out.close_group();
}

void write(const Field& node, const NodeOutput& sink) {
  write_all(node.attrs, sink);
  write(node.vis, sink);
  sink.push(node.unsafety);
  sink.push(node.ident);
  sink.push(node.colon);
  write(node.ty, sink);
  write(node.default_value, sink);
  sink.push(node.comma);
}

void write_fields(const Fields& fields, const NodeOutput& sink) {
  if (fields.style == FieldsStyle::Unit) return;
  const Delimiter delimiter =
      fields.style == FieldsStyle::Named ? Delimiter::Brace : Delimiter::Parenthesis;
  write_group(delimiter, fields.group_span, sink, [&] { write_all(fields.fields, sink); });
}

void write(const Variant& node, const NodeOutput& sink) {
  write_all(node.attrs, sink);
  sink.push(node.ident);
  write_fields(node.fields, sink);
  write(node.discriminant, sink);
  sink.push(node.comma);
}

void write(const FnArg& node, const NodeOutput& sink) {
  write_all(node.attrs, sink);
  write(node.pat, sink);
  sink.push(node.colon);
  if (node.ty) write(*node.ty, sink);
  sink.push(node.comma);
}

// Lifetimes go first whatever the input's order. When the last of them has
// no comma after it and a type or const parameter follows, a call-site comma
// keeps the two apart.
void write_generic_params(const Generics& generics, const NodeOutput& sink) {
  if (generics.params.empty()) return;
  sink.push(generics.lt);
  bool separated = true;
  for (const GenericParam& param : generics.params) {
    if (param.kind != GenericParamKind::Lifetime) continue;
    write(param.tokens, sink);
    sink.push(param.comma);
    separated = param.comma.has_value();
  }
  for (const GenericParam& param : generics.params) {
    if (param.kind == GenericParamKind::Lifetime) continue;
    if (!separated) {
      sink.out.write_punct(',', Spacing::Alone, Span::call_site());
      separated = true;
    }
    write(param.tokens, sink);
    sink.push(param.comma);
  }
  sink.push(generics.gt);
}

void write_signature(const Signature& sig, const NodeOutput& sink) {
  write(sig.qualifiers, sink);
  sink.push(sig.fn_token);
  sink.push(sig.ident);
  write_generic_params(sig.generics, sink);
  write_group(Delimiter::Parenthesis, sig.paren_span, sink, [&] {
    write_all(sig.inputs, sink);
    write(sig.variadic, sink);
  });
  write(sig.output, sink);
  write(sig.generics.where_clause, sink);
}

void write(const ImplItem& node, const NodeOutput& sink) {
  if (node.kind != ImplItemKind::Fn) return write(node.tokens, sink);
  write_all(node.fn.attrs, sink);
  write(node.fn.vis, sink);
  sink.push(node.fn.defaultness);
  write_signature(node.fn.sig, sink);
  write(node.fn.body, sink);
}

void write_derive_body(const DeriveInput& node, const NodeOutput& sink) {
  const Tokens& where_clause = node.generics.where_clause;
  if (node.kind == DataKind::Enum) {
    write(where_clause, sink);
    write_group(Delimiter::Brace, node.variants_span, sink,
                [&] { write_all(node.variants, sink); });
    return;
  }
  if (node.fields.style == FieldsStyle::Unnamed) {
    write_fields(node.fields, sink);
    write(where_clause, sink);
  } else {
    write(where_clause, sink);
    write_fields(node.fields, sink);
  }
  sink.push(node.semi);
}

}  // namespace

void emit(const Attribute& node, TokenSink& out) {
  emit(node.tokens, out);
}

void emit(const Type& node, TokenSink& out) {
  emit(node.tokens, out);
}

// A node alone does not know its input, so its tokens' texts are copied.

void emit(const Field& node, TokenSink& out) {
  write(node, NodeOutput{out, nullptr});
}

void emit(const Variant& node, TokenSink& out) {
  write(node, NodeOutput{out, nullptr});
}

void emit(const FnArg& node, TokenSink& out) {
  write(node, NodeOutput{out, nullptr});
}

void emit(const ImplItem& node, TokenSink& out) {
  write(node, NodeOutput{out, nullptr});
}

void emit(const DeriveInput& node, TokenSink& out) {
  const NodeOutput sink{out, node.input};
  write_all(node.attrs, sink);
  write(node.vis, sink);
  sink.push(node.keyword);
  sink.push(node.ident);
  write_generic_params(node.generics, sink);
  write_derive_body(node, sink);
}

void emit(const ItemImpl& node, TokenSink& out) {
  const NodeOutput sink{out, node.input};
  write_all(node.attrs, sink);
  sink.push(node.defaultness);
  sink.push(node.unsafety);
  sink.push(node.impl_token);
  write_generic_params(node.generics, sink);
  sink.push(node.constness);
  write(node.trait_, sink);
  write(node.self_ty, sink);
  write(node.generics.where_clause, sink);
  write_group(Delimiter::Brace, node.brace_span, sink, [&] {
    write_all(node.inner_attrs, sink);
    write_all(node.items, sink);
  });
}

void emit_generic_params(const Generics& generics, TokenSink& out) {
  write_generic_params(generics, NodeOutput{out, nullptr});
}

}  // namespace velmora::ast
