// Attributes (`#[...]`, and inside a block `#![...]`) and visibilities.
#pragma once

#include <span>

#include "parse/ast.h"
#include "parse/parse_state.h"

namespace velmora::parse {

// Every attribute that stands next: a path, then arguments in a delimited
// group (copied as written) or `= expression`, or nothing. Documentation
// comments reach the parser as `doc` attributes.
[[nodiscard]] bool parse_outer_attributes(ParseState& p, std::span<const ast::Attribute>& attrs);
[[nodiscard]] bool parse_inner_attributes(ParseState& p, std::span<const ast::Attribute>& attrs);

// The same, written straight into a stream.
[[nodiscard]] bool parse_outer_attributes(ParseState& p, TokenStream& out);

// `pub`, `pub(crate)`, `pub(self)`, `pub(super)`, `pub(in path)`, or nothing.
// A group after `pub` that is none of these is left alone: in `struct
// S(pub (A, B))` it is the field's type.
[[nodiscard]] bool parse_visibility(ParseState& p, TokenStream& out);
[[nodiscard]] bool parse_visibility(ParseState& p, ast::Tokens& vis);

}  // namespace velmora::parse
