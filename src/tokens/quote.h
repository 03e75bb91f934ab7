// Quasi-quoting for the generators: a `Template` is Rust source text with
// placeholders, compiled once, then expanded into a stream as often as needed.
//
//   #name          interpolates the value bound to the slot `name`
//   #( ... )*      repeats the inside once per element of the lists it names
//   #( ... ),*     the same with a `,` (alone, call-site) between iterations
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
// that does not lex, names an unknown slot or breaks the repetition rules is a
// programming error and throws std::logic_error, which tests catch on the
// first run. So does an expansion with values that do not fit (a wrong count,
// a list outside a repetition, a repetition given no list at all).
#pragma once

#include <cstddef>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

#include "tokens/token.h"

namespace velmora {

// What a slot is bound to for one expansion: a fragment interpolated as it
// stands, or a list of fragments walked by a repetition. Values refer to
// streams owned by the caller; nothing is copied until expansion.
class QuoteValue {
 public:
  QuoteValue(const TokenStream& fragment) : fragment_(&fragment) {}
  QuoteValue(std::span<const TokenStream> list) : list_(list), is_list_(true) {}
  QuoteValue(const std::vector<TokenStream>& list)
      : QuoteValue(std::span<const TokenStream>(list)) {}

  bool is_list() const { return is_list_; }
  const TokenStream& fragment() const { return *fragment_; }
  std::span<const TokenStream> list() const { return list_; }

 private:
  const TokenStream* fragment_ = nullptr;
  std::span<const TokenStream> list_;
  bool is_list_ = false;
};

class Template {
 public:
  // `slots` names the placeholders in the order in which `expand` takes their
  // values.
  Template(std::string_view source, std::initializer_list<std::string_view> slots);
  ~Template();
  Template(Template&&) noexcept;
  Template& operator=(Template&&) noexcept;

  // Appends the template to `out` with `values[i]` bound to slot i. A slot
  // used inside a repetition may be a list (walked element by element, the
  // shortest list deciding the count) or a fragment (repeated unchanged).
  void expand(TokenStream& out, std::initializer_list<QuoteValue> values) const;
  void expand(TokenStream& out, std::span<const QuoteValue> values) const;

  // The number of entries that `expand` with these values appends, so that a
  // caller composing several expansions can size its stream once.
  size_t expanded_size(std::initializer_list<QuoteValue> values) const;
  size_t expanded_size(std::span<const QuoteValue> values) const;

 private:
  struct Program;
  Program* program_;
};

// One expansion among several that make up an output: a template and the
// values for its slots.
struct QuoteCall {
  const Template& quote;
  std::vector<QuoteValue> values;
};

// Appends the expansions in order, after sizing `out` once for all of them.
void expand_all(TokenStream& out, std::span<const QuoteCall> calls);

// Fragments for slots: a copy of one token that is not part of a group's
// delimiters, and a copy of the whole tree that starts at `index` of `stream`
// (a group with its contents, or a single token).
TokenStream single_token_fragment(const Token& token);
TokenStream tree_fragment(const TokenStream& stream, size_t index);

}  // namespace velmora
