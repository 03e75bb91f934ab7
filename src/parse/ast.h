// Syntax nodes of the two items the macros take: a derive input (struct, enum,
// union) and an impl block.
//
// Nodes keep every input token with its span and spacing so that an item can
// be printed back (`emit`). Parts that no generator looks into (a type, an
// attribute, a visibility, a where-clause, an expression) are kept as the
// stream of their re-emission: groups the parser took apart already rebuilt
// with all three spans set to the input group's whole span, and token runs
// the parser does not look into (attribute arguments, expressions, macro
// bodies, the statements of a block) copied unchanged.
//
// A node's single tokens (names, keywords, punctuation) refer to the texts of
// the stream it was parsed from, so a node lives no longer than that stream;
// its streams share their texts and may outlive it.
#pragma once

#include <optional>
#include <vector>

#include "tokens/token.h"

namespace velmora::ast {

// `#[...]` or `#![...]`, as re-emitted.
struct Attribute {
  TokenStream tokens;
};

// Any Rust type, as re-emitted.
struct Type {
  TokenStream tokens;
};

struct Field {
  std::vector<Attribute> attrs;
  TokenStream vis;             // empty when there is none
  std::optional<Token> ident;  // named fields only
  std::optional<Token> colon;  // named fields only
  Type ty;
  std::optional<Token> comma;  // the `,` after the field, if written
};

enum class FieldsStyle { Named, Unnamed, Unit };

struct Fields {
  FieldsStyle style = FieldsStyle::Unit;
  Span group_span;  // whole span of the `{}` / `()` group; unused for Unit
  std::vector<Field> fields;
};

struct Variant {
  std::vector<Attribute> attrs;
  Token ident;
  Fields fields;
  TokenStream discriminant;  // `= expr` as written; empty when there is none
  std::optional<Token> comma;
};

enum class GenericParamKind { Lifetime, Type, Const };

struct GenericParam {
  GenericParamKind kind = GenericParamKind::Type;
  TokenStream tokens;  // attributes, name, bounds and default, as re-emitted
  std::optional<Token> comma;
};

struct Generics {
  std::optional<Token> lt;  // `<`
  std::vector<GenericParam> params;
  std::optional<Token> gt;   // `>`
  TokenStream where_clause;  // `where ...` as re-emitted; empty when none
};

enum class DataKind { Struct, Enum, Union };

struct DeriveInput {
  std::vector<Attribute> attrs;
  TokenStream vis;
  Token keyword;  // `struct`, `enum` or `union`
  Token ident;
  Generics generics;
  DataKind kind = DataKind::Struct;
  Fields fields;                  // Struct and Union (Union is always Named)
  std::vector<Variant> variants;  // Enum
  Span variants_span;             // Enum: whole span of the variant group
  std::optional<Token> semi;      // unit and tuple structs
};

// A parameter of a function: a receiver (`self`, `&self`, `&'a mut self`,
// `mut self`, `self: Box<Self>`) or a typed parameter (`pat: Type`).
struct FnArg {
  bool is_receiver = false;
  std::vector<Attribute> attrs;
  // Typed: the pattern. Receiver: the receiver up to its colon, if it has one
  // (`&'a mut self`, `mut self`, `self`).
  TokenStream pat;
  std::optional<Token> colon;
  std::optional<Type> ty;  // typed parameters, and receivers written `self: T`
  std::optional<Token> comma;
};

struct Signature {
  TokenStream qualifiers;  // `const`, `async`, `unsafe`, `extern "abi"` as written
  Token fn_token;
  Token ident;
  Generics generics;
  Span paren_span;  // whole span of the parameter group
  std::vector<FnArg> inputs;
  TokenStream variadic;  // `...` with its attributes and pattern; empty when none
  TokenStream output;    // `-> Type`; empty when none
};

struct ImplItemFn {
  std::vector<Attribute> attrs;
  TokenStream vis;
  std::optional<Token> defaultness;
  Signature sig;
  TokenStream body;  // the block (brace group rebuilt, statements as written) or `;`
};

enum class ImplItemKind { Const, Fn, Type, Macro, Verbatim };

struct ImplItem {
  ImplItemKind kind = ImplItemKind::Verbatim;
  ImplItemFn fn;       // kind == Fn
  TokenStream tokens;  // every other kind, as re-emitted
};

struct ItemImpl {
  std::vector<Attribute> attrs;
  std::optional<Token> defaultness;
  std::optional<Token> unsafety;
  Token impl_token;
  Generics generics;
  TokenStream trait_;  // `!`? path `for`; empty for an inherent impl
  Type self_ty;
  Span brace_span;  // whole span of the item group
  std::vector<Attribute> inner_attrs;
  std::vector<ImplItem> items;
};

// Re-emission: the node's tokens with their input spans (see the file comment).
void emit(const Attribute& node, TokenStream& out);
void emit(const Type& node, TokenStream& out);
void emit(const Field& node, TokenStream& out);
void emit(const Variant& node, TokenStream& out);
void emit(const FnArg& node, TokenStream& out);
void emit(const ImplItem& node, TokenStream& out);
void emit(const DeriveInput& node, TokenStream& out);
void emit(const ItemImpl& node, TokenStream& out);

// The parameter list of `generics` alone (`<`, lifetimes, then type and const
// parameters, `>`), or nothing when it has no parameters.
void emit_generic_params(const Generics& generics, TokenStream& out);

// The span that stands for a node: that of the first token of its
// re-emission (a group's whole span), or the call site when it has none.
template <typename Node>
Span span_of(const Node& node) {
  TokenStream tokens;
  emit(node, tokens);
  return tokens.empty() ? Span::call_site() : tokens[0].outer_span();
}

}  // namespace velmora::ast
