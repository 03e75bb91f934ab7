// The signature of a function item in an impl block.
#pragma once

#include "parse/ast.h"
#include "parse/parse_state.h"

namespace velmora::parse {

// Whether a function begins here: qualifiers (`const`, `async`, `unsafe`,
// `extern "abi"`) then `fn`.
bool peek_fn(const Parser& p);

// Qualifiers, `fn`, name, generics, parameters, return type, where-clause.
[[nodiscard]] bool parse_signature(Parser& p, ast::Signature& sig);

}  // namespace velmora::parse
