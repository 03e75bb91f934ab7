// The signature of a function item in an impl block.
#pragma once

#include "parse/ast.h"
#include "parse/parse_state.h"

namespace velmora::parse {

// Whether a function begins here: qualifiers (`const`, `async`, `unsafe`,
// `extern "abi"`) then `fn`.
bool peek_fn(const ParseState& p);

using ParamLists = NodeLists<ast::FnArg>;

// Qualifiers, `fn`, name, generics, parameters (to `params`), return type,
// where-clause.
[[nodiscard]] bool parse_signature(ParseState& p, ParamLists& params, ast::Signature& sig);

}  // namespace velmora::parse
