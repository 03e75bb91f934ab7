// Syntax nodes of the two items the macros take: a derive input (struct, enum,
// union) and an impl block.
//
// Nodes keep every input token with its span and spacing so that an item can
// be printed back (`emit`). Parts that no generator looks into (a type, an
// attribute, a visibility, a where-clause, an expression) are kept as their
// re-emission (`Tokens`): groups the parser took apart rebuilt with all three
// spans set to the input group's whole span, and token runs the parser does
// not look into (attribute arguments, expressions, macro bodies, the
// statements of a block) unchanged. Such a part is mostly a range of the
// input itself, so an item costs little beside the stream it was parsed from.
//
// A node refers to the stream it was parsed from (its tokens to that
// stream's texts, its optional tokens and its parts to its entries), so a
// node lives no longer than that stream. What a node emits shares the texts
// and may outlive both.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "tokens/token.h"
#include "tokens/token_sink.h"

namespace velmora::ast {

// A part as re-emitted: the entries [begin, end) of a stream, in which the
// groups of the first `respanned_levels` nesting levels (counted from the
// part's top level) are emitted with all three spans set to their whole
// span. The stream is the item's input wherever the re-emission is the input
// with at most that change, which covers what the parser takes apart (an
// attribute's brackets and arguments, a tuple type, a block's braces); any
// other part is a range of the stream of parts the item rebuilt.
class Tokens {
 public:
  // The most levels a part may respan, and the most entries its stream may
  // hold before `end`.
  static constexpr unsigned kMaxRespannedLevels = 3;
  static constexpr size_t kMaxEnd = (size_t{1} << 30) - 1;

  Tokens() = default;
  // Throws std::length_error for an `end` past kMaxEnd.
  Tokens(const TokenStream& stream, size_t begin, size_t end, unsigned respanned_levels);

  bool empty() const { return begin_ == end_; }

  friend void emit(const Tokens& node, TokenSink& out);

 private:
  const TokenStream* stream_ = nullptr;
  uint32_t begin_ = 0;
  uint32_t end_ : 30 = 0;
  uint32_t respanned_ : 2 = 0;
};

static_assert(sizeof(Tokens) == 16, "a kept part is a small view");

// A token that an item may leave out: the entry of the stream the item was
// parsed from, or none. It refers to that stream, as a node does, so a
// temporary token cannot be one.
class OptionalToken {
 public:
  OptionalToken() = default;
  OptionalToken(const Token& token) : token_(&token) {}
  OptionalToken(const Token&&) = delete;

  bool has_value() const { return token_ != nullptr; }
  explicit operator bool() const { return has_value(); }
  const Token& operator*() const { return *token_; }
  const Token* operator->() const { return token_; }

 private:
  const Token* token_ = nullptr;
};

// Lists of an item's nodes (fields, attributes, parameters), in chunks whose
// elements never move, so that each list stays where it was put and a node
// refers to its list by a span. The parser fills them (parse/node_store.h).
template <typename Node>
class NodeStore {
 public:
  // Moves the elements of `nodes` into the store, in one piece, and gives
  // where they went. `nodes` is left empty.
  std::span<const Node> add(std::vector<Node>& nodes);

 private:
  static constexpr size_t kChunk = 256;

  std::vector<std::vector<Node>> chunks_;
  size_t shared_ = SIZE_MAX;  // the chunk that short lists go to, if any
  size_t next_chunk_ = 4;
};

// `#[...]` or `#![...]`, as re-emitted.
struct Attribute {
  Tokens tokens;
};

// Any Rust type, as re-emitted.
struct Type {
  Tokens tokens;
};

// A type that a parameter may leave out, in the room of the type: a type
// has tokens, so none stands for no type.
class OptionalType {
 public:
  bool has_value() const { return !type_.tokens.empty(); }
  explicit operator bool() const { return has_value(); }
  const Type& operator*() const { return type_; }
  const Type* operator->() const { return &type_; }
  // The type, absent until the caller parses it.
  Type& emplace() { return type_ = Type(); }

 private:
  Type type_;
};

struct Field {
  std::span<const Attribute> attrs;  // in the item's attribute store
  Tokens vis;                        // empty when there is none
  OptionalToken unsafety;            // `unsafe`, named fields only
  OptionalToken ident;               // named fields only
  OptionalToken colon;               // named fields only
  Type ty;
  Tokens default_value;  // `= expr` as written; empty when none
  OptionalToken comma;   // the `,` after the field, if written
};

enum class FieldsStyle { Named, Unnamed, Unit };

struct Fields {
  FieldsStyle style = FieldsStyle::Unit;
  Span group_span;                // whole span of the `{}` / `()` group; unused for Unit
  std::span<const Field> fields;  // in the item's field store
};

struct Variant {
  std::span<const Attribute> attrs;  // in the item's attribute store
  Token ident;
  Fields fields;
  Tokens discriminant;  // `= expr` as written; empty when there is none
  OptionalToken comma;
};

enum class GenericParamKind { Lifetime, Type, Const };

struct GenericParam {
  GenericParamKind kind = GenericParamKind::Type;
  Tokens tokens;  // attributes, name, bounds and default, as re-emitted
  OptionalToken comma;
};

struct Generics {
  OptionalToken lt;  // `<`
  std::vector<GenericParam> params;
  OptionalToken gt;     // `>`
  Tokens where_clause;  // `where ...` as re-emitted; empty when none
};

enum class DataKind { Struct, Enum, Union };

// The parts of an item that are no range of its input, for its `Tokens` to
// refer to; the stream is made when the first part is. It is the one element
// of a vector, whose buffer a move hands over as it stands, so the stream
// keeps its place when the item moves and the item's parts stay valid.
class RebuiltParts {
 public:
  bool made() const { return !stream_.empty(); }
  TokenStream& stream() {
    if (stream_.empty()) stream_.emplace_back();
    return stream_.front();
  }

 private:
  std::vector<TokenStream> stream_;
};

struct DeriveInput {
  std::span<const Attribute> attrs;  // in the item's attribute store
  Tokens vis;
  Token keyword;  // `struct`, `enum` or `union`
  Token ident;
  Generics generics;
  DataKind kind = DataKind::Struct;
  Fields fields;                  // Struct and Union (Union is always Named)
  std::vector<Variant> variants;  // Enum
  Span variants_span;             // Enum: whole span of the variant group
  OptionalToken semi;             // unit and tuple structs
  NodeStore<Field> field_store;
  NodeStore<Attribute> attribute_store;
  RebuiltParts rebuilt;
  const TokenStream* input = nullptr;  // parsed from
};

// A parameter of a function: a receiver (`self`, `&self`, `&'a mut self`,
// `mut self`, `self: Box<Self>`) or a typed parameter (`pat: Type`).
struct FnArg {
  bool is_receiver = false;
  std::span<const Attribute> attrs;  // in the item's attribute store
  // Typed: the pattern. Receiver: the receiver up to its colon, if it has one
  // (`&'a mut self`, `mut self`, `self`).
  Tokens pat;
  OptionalToken colon;
  OptionalType ty;  // typed parameters, and receivers written `self: T`
  OptionalToken comma;
};

struct Signature {
  Tokens qualifiers;  // `const`, `async`, `unsafe`, `extern "abi"` as written
  Token fn_token;
  Token ident;
  Generics generics;
  Span paren_span;                // whole span of the parameter group
  std::span<const FnArg> inputs;  // in the item's parameter store
  Tokens variadic;  // `...` with its attributes and pattern and the parameters after it; empty when
                    // none
  Tokens output;    // `-> Type`; empty when none
};

struct ImplItemFn {
  std::span<const Attribute> attrs;  // in the item's attribute store
  Tokens vis;
  OptionalToken defaultness;
  Signature sig;
  Tokens body;  // the block (brace group rebuilt, statements as written) or `;`
};

enum class ImplItemKind { Const, Fn, Type, Macro, Verbatim };

struct ImplItem {
  ImplItemKind kind = ImplItemKind::Verbatim;
  ImplItemFn fn;  // kind == Fn
  Tokens tokens;  // every other kind, as re-emitted
};

struct ItemImpl {
  std::span<const Attribute> attrs;  // in the item's attribute store
  OptionalToken defaultness;
  OptionalToken unsafety;
  Token impl_token;
  Generics generics;
  OptionalToken constness;  // `const` after the generics
  Tokens trait_;            // `!`? path `for`; empty for an inherent impl
  Type self_ty;
  Span brace_span;  // whole span of the item group
  std::span<const Attribute> inner_attrs;
  std::vector<ImplItem> items;
  NodeStore<Attribute> attribute_store;
  NodeStore<FnArg> param_store;
  RebuiltParts rebuilt;
  const TokenStream* input = nullptr;  // parsed from
};

// Re-emission: the node's tokens with their input spans (see the file comment).
// A whole item's shares the texts of its input.
void emit(const Tokens& node, TokenSink& out);
void emit(const Attribute& node, TokenSink& out);
void emit(const Type& node, TokenSink& out);
void emit(const Field& node, TokenSink& out);
void emit(const Variant& node, TokenSink& out);
void emit(const FnArg& node, TokenSink& out);
void emit(const ImplItem& node, TokenSink& out);
void emit(const DeriveInput& node, TokenSink& out);
void emit(const ItemImpl& node, TokenSink& out);

// The parameter list of `generics` alone (`<`, lifetimes, then type and const
// parameters, `>`), or nothing when it has no parameters.
void emit_generic_params(const Generics& generics, TokenSink& out);

// A node's re-emission as a stream, for a reader that looks into it.
template <typename Node>
TokenStream emitted(const Node& node) {
  TokenStream tokens;
  StreamSink sink(tokens);
  emit(node, sink);
  return tokens;
}

// The span that stands for a node: that of the first token of its
// re-emission (a group's whole span), or the call site when it has none.
template <typename Node>
Span span_of(const Node& node) {
  const TokenStream tokens = emitted(node);
  return tokens.empty() ? Span::call_site() : tokens[0].outer_span();
}

}  // namespace velmora::ast
