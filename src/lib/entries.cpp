// The three macros: parse the item, hand it to its generator, compose the
// output. Whatever goes wrong inside ends here as a failed expansion; no
// exception leaves an entry.
#include "lib/entries.h"

#include <exception>
#include <utility>

#include "derive_fn/function_set.h"
#include "derive_type/derive_type.h"
#include "parse/parser.h"
#include "quote/quote.h"
#include "tokens/error.h"

namespace velmora {

namespace {

template <typename Body>
Expansion guarded(Body body) {
  try {
    return Expansion{false, body(), {}};
  } catch (...) {
    return Expansion{true, {}, std::string(current_exception_message())};
  }
}

TokenStream report(const Error& error) {
  TokenStream out;
  error.render(out);
  return out;
}

void append_derive_attribute(TokenStream& out) {
  static const Template kDerive("#[derive(velmora_builtin_sdk_macros::ContractType)]");
  kDerive.expand(out, {});
}

TokenStream derive_output(const ast::DeriveInput& item) {
  switch (item.kind) {
    case ast::DataKind::Struct:
      return derive_type_struct(item.ident, item.fields);
    case ast::DataKind::Enum:
      return derive_type_enum(item.ident, item.variants);
    case ast::DataKind::Union:
      break;
  }
  return report(Error::at(item.keyword.span, "unions are unsupported as contract types"));
}

}  // namespace

Expansion contracttype(TokenStream /*attr*/, TokenStream item) {
  return guarded([&] {
    Result<ast::DeriveInput> parsed = parse_derive_input(item);
    if (!parsed.ok()) return report(parsed.error());
    TokenStream out;
    append_derive_attribute(out);
    ast::emit(parsed.value(), out);
    return out;
  });
}

Expansion derive_contract_type(TokenStream input) {
  return guarded([&] {
    Result<ast::DeriveInput> parsed = parse_derive_input(input);
    if (!parsed.ok()) return report(parsed.error());
    return derive_output(parsed.value());
  });
}

Expansion contractimpl(TokenStream /*attr*/, TokenStream item) {
  return guarded([&] {
    Result<ast::ItemImpl> parsed = parse_item_impl(item);
    if (!parsed.ok()) return report(parsed.error());
    const ast::ItemImpl& block = parsed.value();
    TokenStream generated = derive_contract_function_set(block.self_ty, get_methods(block));
    // The block re-emits about as many entries as it was read from.
    TokenStream out;
    out.reserve(item.size() + generated.size());
    ast::emit(block, out);
    out.append(std::move(generated));
    return out;
  });
}

Expansion expand(MacroKind kind, TokenStream attr, TokenStream item) {
  switch (kind) {
    case MacroKind::ContractType:
      return contracttype(std::move(attr), std::move(item));
    case MacroKind::DeriveContractType:
      return derive_contract_type(std::move(item));
    case MacroKind::ContractImpl:
      return contractimpl(std::move(attr), std::move(item));
  }
  return Expansion{true, {}, "unknown macro kind"};
}

}  // namespace velmora
