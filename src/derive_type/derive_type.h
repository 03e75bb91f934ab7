// The code that `ContractType` generates for structs and enums.
#pragma once

#include <vector>

#include "parse/ast.h"
#include "tokens/token.h"
#include "tokens/token_sink.h"

namespace velmora {

// The comparison and the three host-value conversions of a struct.
void derive_type_struct(const Token& ident, const ast::Fields& fields, TokenSink& out);

// The impl blocks of an enum, or only the error reports when a variant has two
// or more fields.
void derive_type_enum(const Token& ident, const std::vector<ast::Variant>& variants,
                      TokenSink& out);

}  // namespace velmora
