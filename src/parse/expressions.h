// Expressions the parser keeps as written: discriminants and the values of
// constants.
#pragma once

#include "parse/parse_state.h"
#include "tokens/token.h"

namespace velmora::parse {

// An expression, copied tree by tree up to the `terminator` that ends it (not
// included) or the end of the scope; an empty one is an error. Groups delimit
// themselves, so only the top level is looked at, and there the grammar puts
// a bare `,` in three places, which are parsed to find their ends: generic
// arguments (`f::<A, B>()`, `<T as Tr<A, B>>::C`), the type after `as`
// (`3 as Pick<isize, u8>`) and closure parameters (`|a, b| a + b`).
[[nodiscard]] bool copy_expression(ParseState& p, char terminator, TokenStream& out);

}  // namespace velmora::parse
