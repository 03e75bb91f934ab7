// The three macros' entry points. Each is a pure function of its streams.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "parse/ast.h"
#include "tokens/token.h"
#include "tokens/token_sink.h"

namespace velmora {

// What an expansion gives back: the output stream, or (when the expansion
// ended outright) a failure with its message and no tokens.
struct Expansion {
  bool failed = false;
  TokenStream tokens;
  std::string failure_message;
};

enum class MacroKind : uint32_t { ContractType = 0, DeriveContractType = 1, ContractImpl = 2 };

Expansion contracttype(TokenStream attr, TokenStream item);
Expansion derive_contract_type(TokenStream input);
Expansion contractimpl(TokenStream attr, TokenStream item);

// Dispatches on `kind`; `attr` is ignored for the derive.
Expansion expand(MacroKind kind, TokenStream attr, TokenStream item);

// The same expansion written into `out` as it is made, never held whole.
// Gives the failure message when the expansion ended outright; what it wrote
// before then is no output.
std::optional<std::string> expand_into(MacroKind kind, TokenStream attr, TokenStream item,
                                       TokenSink& out);

// The block's function items, in the order in which they stand.
std::vector<const ast::ImplItemFn*> get_methods(const ast::ItemImpl& block);

}  // namespace velmora
