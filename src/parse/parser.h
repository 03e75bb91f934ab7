// The item parser: a whole token stream as one derive input or one impl block.
#pragma once

#include "parse/ast.h"
#include "tokens/error.h"
#include "tokens/token.h"

namespace velmora {

// Each parse takes the whole stream: anything left after the item is an
// error. Failures carry the parser's own message ("expected ..., found ...")
// at the offending token; nesting beyond the parser's depth limit is an error
// too, never a stack overflow. Invisible groups are transparent.
Result<ast::DeriveInput> parse_derive_input(const TokenStream& input);
Result<ast::ItemImpl> parse_item_impl(const TokenStream& input);

}  // namespace velmora
