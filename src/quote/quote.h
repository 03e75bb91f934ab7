// Quasi-quoting for the generators: a `Template` is Rust source text with
// placeholders, compiled once, then expanded into a sink as often as needed.
//
//   #name          interpolates the value bound to `name`
//   #( ... )*      repeats the inside once per element of the lists it names
//   #( ... ),*     the same with a `,` (alone, call-site) between iterations
//
// An expansion writes into a TokenSink as it goes, so a generator can send a
// large output on without holding it, and a list can make each element only
// when the repetition reaches it (`lazy_list`).
//
// The placeholders are the template's slots. Each expansion binds every slot
// by name, where the value is written:
//
//   kFromMap.expand(out, {{"Type", ident}, {"N", Unsuffixed{n}}, {"Key", keys}});
//
// Every token that a template writes itself carries the call-site span and the
// emitted spacing of the operator table: `::` `==` `=>` `->` are a joint token
// followed by an alone one, the apostrophe of `'static` is joint, and every
// other punctuation is alone, whatever the template's own spacing. Any other
// `#` is an ordinary token (`#[derive(...)]`).
//
// Repetitions do not nest, and each one names at least one slot directly.
//
// A template is compiled from text that is a fixed part of the program; a text
// that does not lex or breaks the repetition rules is a programming error and
// throws std::logic_error, which tests catch on the first run. So does an
// expansion whose bindings do not fit the template: a name that is not one of
// its slots, a slot left unbound, a name bound twice, a list outside a
// repetition or a repetition given no list at all. The bindings are checked on
// every expansion before anything is written, so the first test that reaches
// a call finds its mistake; an entry point reports it as a failed expansion.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

#include "tokens/token.h"
#include "tokens/token_sink.h"

namespace velmora {

// Tokens made for a slot, with the call-site span: `Unsuffixed{3}` is `3`,
// `UsizeLiteral{3}` is `3usize`, `StringLiteral{text}` is `text` quoted and
// escaped as tokens/literal.h does.
struct Unsuffixed {
  size_t value;
};
struct UsizeLiteral {
  size_t value;
};
struct StringLiteral {
  std::string_view text;
};
// An identifier made of a prefix and a number, with the call-site span:
// `NumberedIdent{"arg", 0}` is `arg0`.
struct NumberedIdent {
  std::string_view prefix;
  size_t number;
};

class QuoteValue;

// A list whose element i is whatever `write(i, out)` writes, made when a
// repetition reaches it and never held: a generator walks its own items
// (fields, variants, methods) straight into the output this way. The callable
// must outlive the expansion, as a temporary at the call does.
template <typename Write>
concept WritesElements = requires(const Write& write, size_t i, TokenSink& out) {
  write(i, out);
};

// A syntax node that can stand in a slot: one that an `emit(node, out)` found
// beside its type writes into a sink, as the parser's nodes are.
template <typename Node>
concept EmitsTokens =
    !std::is_same_v<Node, QuoteValue> && requires(const Node& node, TokenSink& out) {
  emit(node, out);
};

// What a slot is bound to for one expansion: a fragment interpolated as it
// stands, one token, a made literal or identifier, a node, or a list walked
// by a repetition (of fragments, of values of any of the other kinds, or made
// lazily). Values refer to what the caller owns; nothing is copied until
// expansion.
class QuoteValue {
 public:
  QuoteValue(const TokenStream& fragment) : kind_(Kind::Fragment), fragment_(&fragment) {}
  // One token that is neither end of a group; its span and spacing stay its own.
  QuoteValue(const Token& token);
  QuoteValue(Unsuffixed literal) : kind_(Kind::Unsuffixed), unsuffixed_(literal) {}
  QuoteValue(UsizeLiteral literal) : kind_(Kind::Usize), usize_(literal) {}
  QuoteValue(StringLiteral literal) : kind_(Kind::String), string_(literal) {}
  QuoteValue(NumberedIdent ident) : kind_(Kind::Ident), ident_(ident) {}
  template <EmitsTokens Node>
  QuoteValue(const Node& node) : kind_(Kind::Node), node_{&node, &emit_erased<Node>} {}
  QuoteValue(std::span<const TokenStream> list) : kind_(Kind::Fragments), fragments_(list) {}
  QuoteValue(const std::vector<TokenStream>& list)
      : QuoteValue(std::span<const TokenStream>(list)) {}
  QuoteValue(std::span<const QuoteValue> list) : kind_(Kind::Values), values_(list) {}
  QuoteValue(const std::vector<QuoteValue>& list) : QuoteValue(std::span<const QuoteValue>(list)) {}

  template <WritesElements Write>
  friend QuoteValue lazy_list(size_t count, const Write& write);

  bool is_list() const { return kind_ >= Kind::Fragments; }
  size_t list_size() const;
  // Element `i` of a list; an element that is a list itself is refused.
  QuoteValue element(size_t i) const;

  // Writes a value that is not a list.
  void write_to(TokenSink& out) const;

 private:
  struct NodeRef {
    const void* node;
    void (*emit)(const void* node, TokenSink& out);
  };
  using ElementWriter = void (*)(const void* write, size_t i, TokenSink& out);
  struct LazyElement {
    const void* write;
    ElementWriter call;
    size_t index;
  };
  struct LazyList {
    const void* write;
    ElementWriter call;
    size_t count;
  };

  explicit QuoteValue(LazyList list) : kind_(Kind::Lazy), lazy_(list) {}
  explicit QuoteValue(LazyElement element) : kind_(Kind::LazyElement), lazy_element_(element) {}

  template <typename Node>
  static void emit_erased(const void* node, TokenSink& out) {
    emit(*static_cast<const Node*>(node), out);
  }

  // Which member of the union holds the value. A tagged union rather than
  // std::variant, whose machinery every generator would instantiate for each
  // kind it binds. The lists come last, so that one comparison tells them
  // apart.
  enum class Kind : uint8_t {
    Fragment,
    Token,
    Unsuffixed,
    Usize,
    String,
    Ident,
    Node,
    LazyElement,
    Fragments,
    Values,
    Lazy,
  };

  Kind kind_;
  union {
    const TokenStream* fragment_;
    const Token* token_;
    Unsuffixed unsuffixed_;
    UsizeLiteral usize_;
    StringLiteral string_;
    NumberedIdent ident_;
    NodeRef node_;
    LazyElement lazy_element_;
    std::span<const TokenStream> fragments_;
    std::span<const QuoteValue> values_;
    LazyList lazy_;
  };
};

template <WritesElements Write>
QuoteValue lazy_list(size_t count, const Write& write) {
  auto call = [](const void* erased, size_t i, TokenSink& out) {
    (*static_cast<const Write*>(erased))(i, out);
  };
  return QuoteValue(QuoteValue::LazyList{&write, call, count});
}

// The name of a slot as a call writes it: a string literal, never a string
// made at run time, so that a template may recognise a name it has matched
// before by its address.
class SlotName {
 public:
  template <size_t N>
  consteval SlotName(const char (&text)[N]) : text_(text, N - 1) {}

  std::string_view text() const { return text_; }

 private:
  std::string_view text_;
};

// A slot's name and its value, as a call writes them: `{"Type", ident}`.
struct Binding {
  SlotName name;
  QuoteValue value;
};

class Template {
 public:
  // The slots are the names that follow a `#` in `source`.
  explicit Template(std::string_view source);
  ~Template();
  Template(Template&&) noexcept;
  Template& operator=(Template&&) noexcept;

  // Writes the template into `out` with every slot given the value bound to
  // its name. A slot used inside a repetition may be a list (walked element
  // by element, the shortest list deciding the count) or any other value
  // (repeated unchanged).
  void expand(TokenSink& out, std::initializer_list<Binding> bindings) const;
  void expand(TokenSink& out, std::span<const Binding> bindings) const;

 private:
  struct Program;
  Program* program_;
};

// Gives every punctuation of `tokens` the emitted spacing of the operator
// table above (the first character of an adjacent `::` `==` `=>` `->` and a
// lifetime's apostrophe joint, every other one alone), keeping the spans.
void set_emitted_spacing(TokenStream& tokens);

// The tokens of a template without slots: a fixed piece that a generator
// chooses rather than fills in (`()`, `*`), made once and bound as a fragment.
TokenStream fixed_tokens(std::string_view source);

}  // namespace velmora
