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

// The template is built on the first call and kept for later ones. It has no placeholders to fill,
// hence the empty argument list.
void write_derive_attribute(TokenSink& out) {
  static const Template kDerive("#[derive(velmora_builtin_sdk_macros::ContractType)]");
  kDerive.expand(out, {});
}

// Writes a node's re-emission, the input it was parsed from as it stood; a
// sink that keeps the output first makes room for about as many entries as
// the input holds.
template <typename Node>
void write_reemitted(const Node& node, size_t input_size, TokenSink& out) {
  out.reserve(input_size);
  ast::emit(node, out);
}

// Parsing comes before any write, so a refused item leaves its error report alone in the output,
// with no derive attribute in front of it.
void write_contracttype(const TokenStream& item, TokenSink& out) {
  Result<ast::DeriveInput> parsed = parse_derive_input(item);
  if (!parsed.ok()) return parsed.error().render(out);
  write_derive_attribute(out);
  write_reemitted(parsed.value(), item.size(), out);
}

void write_derive_output(const TokenStream& input, TokenSink& out) {
  Result<ast::DeriveInput> parsed = parse_derive_input(input);
  if (!parsed.ok()) return parsed.error().render(out);
  const ast::DeriveInput& item = parsed.value();
  switch (item.kind) {
    case ast::DataKind::Struct:
      return derive_type_struct(item.ident, item.fields, out);
    case ast::DataKind::Enum:
      return derive_type_enum(item.ident, item.variants, out);
    case ast::DataKind::Union:
      break;
  }
  // Only a union gets here. The refusal is rendered as ordinary output tokens at the `union`
  // keyword, so the expansion itself does not count as failed.
  Error::at(item.keyword.span, "unions are unsupported as contract types").render(out);
}

void write_contractimpl(const TokenStream& item, TokenSink& out) {
  Result<ast::ItemImpl> parsed = parse_item_impl(item);
  if (!parsed.ok()) return parsed.error().render(out);
  // The method pointers passed on below point into this block, so the parsed result has to outlive
  // the generator call.
  const ast::ItemImpl& block = parsed.value();
  write_reemitted(block, item.size(), out);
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
  // Reached by a value outside the enumerators, such as 7 cast to MacroKind; guarded_expansion
  // turns the exception into a failure message.
  throw std::invalid_argument("unknown macro kind");
}

// Returns nullopt on success. On an exception, tokens already written stay in the sink, and it is
// up to the caller to discard them.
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
    // A fresh Expansion is returned, so tokens collected before the failure are dropped with the
    // local one.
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
  // Named so that it lives until the function returns; an unnamed temporary would be gone before
  // the expansion starts.
  const ExpansionTexts texts;
  return collected(kind, item);
}

// Unlike expand, this leaves partial output in the caller's sink when it returns a message.
std::optional<std::string> expand_into(MacroKind kind, TokenStream /*attr*/, TokenStream item,
                                       TokenSink& out) {
  const ExpansionTexts texts;
  return guarded_expansion(kind, item, out);
}

}  // namespace velmora
