// The three macros: parse the item, hand it to its generator, compose the
// output. Whatever goes wrong inside ends here as a failed expansion; no
// exception leaves an entry.
#include "lib/entries.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "derive_fn/function_set.h"
#include "derive_type/derive_type.h"
#include "parse/parser.h"
#include "quote/quote.h"
#include "tokens/error.h"

namespace velmora {

namespace {

void write_report(const Error& error, TokenSink& out) {
  TokenStream report;
  error.render(report);
  out.write(report);
}

void write_derive_attribute(TokenSink& out) {
  static const Template kDerive("#[derive(velmora_builtin_sdk_macros::ContractType)]");
  kDerive.expand(out, {});
}

// Where the trees of a stream start, at its top level: the last one's.
size_t last_tree(const TokenStream& tokens) {
  size_t last = 0;
  for (size_t i = 0; i < tokens.size(); i += tokens[i].tree_size())
    last = i;
  return last;
}

template <typename Node>
void write_whole_emission(const Node& node, TokenSink& out) {
  TokenStream emitted;
  ast::emit(node, emitted);
  out.write(emitted);
}

// Writes a node's re-emission, the input it was parsed from as it stood,
// without holding the whole of it: `elements`, the node's long list (an
// impl's items, an enum's variants, a struct's fields), is taken out while
// the rest is emitted, and the group that holds them there, its last tree,
// is then written with what else it holds and the elements after it, each
// emitted on its own. A short list is emitted with the rest, since holding
// it costs little and one emission less than one for each element; so is a
// list that is not in the node's last tree (a tuple struct's, before a
// where-clause). `input_size` is what the node was parsed from: a sink that
// keeps the output makes room for about as many entries.
template <typename Node, typename List>
void write_reemitted(Node& node, List& elements, Span list_span, size_t input_size,
                     TokenSink& out) {
  constexpr size_t kHeldList = 32;
  out.reserve(input_size);
  if (elements.size() <= kHeldList) return write_whole_emission(node, out);
  TokenStream rest;
  List taken = std::exchange(elements, {});
  ast::emit(node, rest);
  elements = std::move(taken);
  const size_t group = last_tree(rest);
  if (rest.empty() || !rest[group].is_group_open() || rest[group].whole_span() != list_span) {
    return write_whole_emission(node, out);
  }
  const Token& open = rest[group];
  const std::span<const Token> trees(rest.tokens());
  out.write(trees.first(group), rest);
  out.open_group(open.delimiter(), open.span, open.close_span(), open.whole_span());
  out.write(trees.subspan(group + 1, open.inner_size()), rest);  // an impl's inner attributes
  TokenStream one;
  for (const auto& element : elements) {
    one.clear();
    ast::emit(element, one);
    out.write(one);
  }
  out.close_group();
}

void write_contracttype(const TokenStream& item, TokenSink& out) {
  Result<ast::DeriveInput> parsed = parse_derive_input(item);
  if (!parsed.ok()) return write_report(parsed.error(), out);
  ast::DeriveInput& input = parsed.value();
  write_derive_attribute(out);
  if (input.kind == ast::DataKind::Enum) {
    write_reemitted(input, input.variants, input.variants_span, item.size(), out);
  } else {
    write_reemitted(input, input.fields.fields, input.fields.group_span, item.size(), out);
  }
}

void write_derive_output(const TokenStream& input, TokenSink& out) {
  Result<ast::DeriveInput> parsed = parse_derive_input(input);
  if (!parsed.ok()) return write_report(parsed.error(), out);
  const ast::DeriveInput& item = parsed.value();
  switch (item.kind) {
    case ast::DataKind::Struct:
      return derive_type_struct(item.ident, item.fields, out);
    case ast::DataKind::Enum:
      return derive_type_enum(item.ident, item.variants, out);
    case ast::DataKind::Union:
      break;
  }
  write_report(Error::at(item.keyword.span, "unions are unsupported as contract types"), out);
}

void write_contractimpl(const TokenStream& item, TokenSink& out) {
  Result<ast::ItemImpl> parsed = parse_item_impl(item);
  if (!parsed.ok()) return write_report(parsed.error(), out);
  ast::ItemImpl& block = parsed.value();
  write_reemitted(block, block.items, block.brace_span, item.size(), out);
  derive_contract_function_set(block.self_ty, get_methods(block), out);
}

void write_expansion(MacroKind kind, const TokenStream& item, TokenSink& out) {
  switch (kind) {
    case MacroKind::ContractType:
      return write_contracttype(item, out);
    case MacroKind::DeriveContractType:
      return write_derive_output(item, out);
    case MacroKind::ContractImpl:
      return write_contractimpl(item, out);
  }
  throw std::invalid_argument("unknown macro kind");
}

std::optional<std::string> guarded_expansion(MacroKind kind, const TokenStream& item,
                                             TokenSink& out) {
  try {
    write_expansion(kind, item, out);
    return std::nullopt;
  } catch (...) {
    return std::string(current_exception_message());
  }
}

Expansion collected(MacroKind kind, const TokenStream& item) {
  Expansion expansion;
  StreamSink sink(expansion.tokens);
  if (std::optional<std::string> failure = guarded_expansion(kind, item, sink)) {
    return Expansion{true, {}, std::move(*failure)};
  }
  return expansion;
}

}  // namespace

Expansion contracttype(TokenStream /*attr*/, TokenStream item) {
  return collected(MacroKind::ContractType, item);
}

Expansion derive_contract_type(TokenStream input) {
  return collected(MacroKind::DeriveContractType, input);
}

Expansion contractimpl(TokenStream /*attr*/, TokenStream item) {
  return collected(MacroKind::ContractImpl, item);
}

Expansion expand(MacroKind kind, TokenStream /*attr*/, TokenStream item) {
  const ExpansionTexts texts;
  return collected(kind, item);
}

std::optional<std::string> expand_into(MacroKind kind, TokenStream /*attr*/, TokenStream item,
                                       TokenSink& out) {
  const ExpansionTexts texts;
  return guarded_expansion(kind, item, out);
}

}  // namespace velmora
