// Rust types, paths, generic arguments and bounds, each written to `out` as
// its re-emission. The end of a type is found by the grammar: `fn(u8) ->
// Vec<u8>` and `impl Fn(A) -> B + Send` are one type each.
#pragma once

#include <cstddef>
#include <string_view>

#include "parse/parse_state.h"
#include "tokens/token.h"

namespace velmora::parse {

// Whether a type may go on with `+ Bound`: not after `&` or `*`, and not as
// the return type of a `fn` pointer or of `Fn(A) -> B`, where a `+` belongs
// to the enclosing bounds.
enum class Plus { Allowed, Forbidden };

// What a parsed type turned out to be, for the few places that care: a
// generic argument `Item = T` starts as a one-segment path, and an impl's
// trait must be a path.
enum class TypeShape { Other, Path, SingleSegmentPath };

[[nodiscard]] bool parse_type(ParseState& p, TokenStream& out, Plus plus = Plus::Allowed,
                              TypeShape* shape = nullptr);
[[nodiscard]] bool parse_type(ParseState& p, ast::Type& type, TypeShape* shape = nullptr);

// `-> Type`, if it stands next.
[[nodiscard]] bool parse_return_type(ParseState& p, TokenStream& out, Plus plus);

// A parenthesized list of types, as in `()`, `(T)`, tuples and `Fn(A, B)`.
[[nodiscard]] bool parse_type_list(ParseState& p, TokenStream& out);

// Whether a macro fragment (an invisible group, as `$t:ty` or `$p:path`
// arrive) stands next as a whole: no path goes on after it (`$p::X`,
// `$p<T>`), so it is kept as its group rather than seen through.
bool peek_whole_fragment(const ParseState& p);

// A path in a type or a bound: `<T as Tr>::X`, `::a::b`, segments with
// generic arguments (`Vec<u8>`, `Vec::<u8>`) or parenthesized ones
// (`Fn(A) -> B`).
[[nodiscard]] bool parse_path(ParseState& p, TokenStream& out, TypeShape* shape = nullptr);

// `<T>` or `<T as Trait>`, which must go on with `::`.
[[nodiscard]] bool parse_qualified_self(ParseState& p, TokenStream& out);

// A path of identifiers only (`a::b`, `::a`), as in attributes, `pub(in
// path)` and macro invocations.
[[nodiscard]] bool parse_simple_path(ParseState& p, TokenStream& out);

// `<` arguments `>`: lifetimes, types, const arguments, `Item = T` and
// `Item: Bound`.
[[nodiscard]] bool parse_generic_args(ParseState& p, TokenStream& out);

// A const argument that is not a path: a literal, a negated literal, a block,
// a `const` block, `true`/`false`, or a macro fragment that is the whole argument (a `ty`,
// `path`, `expr`, `literal` or `block` fragment before `,` or `>`), which is
// kept as it came whichever of these it holds.
bool peek_const_arg(const ParseState& p);
void copy_const_arg(ParseState& p, TokenStream& out);

// Bounds joined by `+` (a trailing `+` allowed); with Plus::Forbidden one
// bound only. At least one bound must be there.
[[nodiscard]] bool parse_bounds(ParseState& p, TokenStream& out, Plus plus = Plus::Allowed);
// Whether the token `n` after the next one can begin a bound.
bool can_begin_bound(const ParseState& p, size_t n = 0);

// Whether `word`, one that edition 2018 made a keyword (`dyn`, `async`),
// stands next as that keyword: before a bound. Edition 2015 names things
// with it, and there `dyn::a`, `dyn<T>` and a `dyn` alone are paths.
bool peek_keyword_before_bound(const ParseState& p, std::string_view word);

// `extern` and the ABI string after it, if written; a `literal` fragment
// holding the string is kept as its group.
void copy_extern_abi(ParseState& p, TokenStream& out);

}  // namespace velmora::parse
