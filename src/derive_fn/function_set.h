// The built-in contract call dispatcher that `contractimpl` adds for an impl
// block.
#pragma once

#include <vector>

#include "parse/ast.h"
#include "tokens/token.h"
#include "tokens/token_sink.h"

namespace velmora {

// The `BuiltinContract` implementation for `self_ty`, dispatching to
// `methods` by name; or only the error reports when a parameter after the
// first is a receiver.
void derive_contract_function_set(const ast::Type& self_ty,
                                  const std::vector<const ast::ImplItemFn*>& methods,
                                  TokenSink& out);

}  // namespace velmora
