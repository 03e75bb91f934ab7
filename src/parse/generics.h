// Generic parameter lists and where-clauses.
#pragma once

#include "parse/ast.h"
#include "parse/parse_state.h"

namespace velmora::parse {

// `<...>` if it stands next: lifetimes with their bounds, type parameters
// with bounds and defaults, const parameters with defaults, each with its
// attributes. Leaves the where-clause alone.
[[nodiscard]] bool parse_generic_params(ParseState& p, ast::Generics& generics);

// A binder, `for<...>` or `unsafe<...>`: the keyword and a parameter list as
// written, in its order. rustc reads any generic parameters there (`for<'a:
// 'b, T>`) and refuses all but plain lifetimes only after expansion.
bool peek_binder(const ParseState& p);
[[nodiscard]] bool parse_binder(ParseState& p, TokenStream& out);

// `where` and its predicates, if it stands next; it ends before a brace
// group, `;` or `=`.
[[nodiscard]] bool parse_where_clause(ParseState& p, TokenStream& out);
[[nodiscard]] bool parse_where_clause(ParseState& p, ast::Tokens& where_clause);

}  // namespace velmora::parse
