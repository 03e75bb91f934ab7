// Inputs the parser refuses: the message says what was expected and what was
// found, at the offending token (or where the input or the group ends).
#include <gtest/gtest.h>

#include <string>

#include "parse/parser.h"
#include "testing/token_support.h"

namespace velmora::testing {
namespace {

// Selects which of the two entry points a case is about; the other one runs on the same input, but
// its result is ignored.
enum class As { Derive, Impl };

// One refused input with the exact error expected for it. The strings are literals, so the table
// can hold bare pointers.
struct Refusal {
  As as;
  const char* input;
  const char* message;
  // Line and column of the reported token, lines counted from 1 and columns from 0: in `enum E;`
  // the `;` is at `1:6`. An error at the end of the input takes the place of the last token, and
  // an empty input, which has none, gives `call`.
  const char* position;
};

// GoogleTest prints a failing case's parameter with this operator, so a failure shows the input
// text instead of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const Refusal& refusal) {
  return out << refusal.input;
}

class ParseErrors : public ::testing::TestWithParam<Refusal> {};

// Both parsers run on every input, whichever of them the case names, so neither may crash on an
// item meant for the other. An input may be valid for the ignored one: `struct S;` is refused only
// as an impl block.
TEST_P(ParseErrors, MessageAndSpan) {
  const Refusal& refusal = GetParam();
  const Source source = lex_text(refusal.input);
  const Result<ast::DeriveInput> derive = parse_derive_input(source.tokens);
  const Result<ast::ItemImpl> block = parse_item_impl(source.tokens);
  const bool ok = refusal.as == As::Derive ? derive.ok() : block.ok();
  // Fatal, unlike the text and position checks, because the lines below read the error.
  ASSERT_FALSE(ok);
  const Error& error = refusal.as == As::Derive ? derive.error() : block.error();
  // One mistake gives one message, even where several callers pass the failure on. The check is
  // fatal because the first message is read next.
  ASSERT_EQ(error.messages().size(), 1u);
  const ErrorMessage& message = error.messages()[0];
  EXPECT_EQ(message.text, refusal.message);
  EXPECT_EQ(position_of(message.start, source.spans), refusal.position);
  // Start and end are the same span: an error marks a single token, not a range.
  EXPECT_EQ(message.start, message.end);
}

// Items of the wrong kind. The error is placed at the keyword, after what may precede it:
// attributes for both parsers, and a visibility for the derive parser alone, so `pub mod m {}`
// fails at `mod` in column 4 but `pub impl C {}` at `pub` in column 0. In `pub(foo)` the group is
// not taken as part of the visibility, which leaves `(` as the token found.
INSTANTIATE_TEST_SUITE_P(
    OtherItems, ParseErrors,
    ::testing::Values(
        Refusal{As::Derive, "fn f() {}", "expected `struct`, `enum` or `union`, found `fn`", "1:0"},
        Refusal{As::Derive, "pub mod m {}", "expected `struct`, `enum` or `union`, found `mod`",
                "1:4"},
        Refusal{As::Derive, "impl C {}", "expected `struct`, `enum` or `union`, found `impl`",
                "1:0"},
        Refusal{As::Derive, "#[a] trait T {}",
                "expected `struct`, `enum` or `union`, found `trait`", "1:5"},
        Refusal{As::Derive, "pub(foo) struct S;", "expected `struct`, `enum` or `union`, found `(`",
                "1:3"},
        Refusal{As::Derive, "", "expected `struct`, `enum` or `union`, found end of input", "call"},
        Refusal{As::Impl, "struct S;", "expected `impl`, found `struct`", "1:0"},
        Refusal{As::Impl, "pub impl C {}", "expected `impl`, found `pub`", "1:0"},
        Refusal{As::Impl, "#[a] enum E {}", "expected `impl`, found `enum`", "1:5"}));

// A complete item with something after it, refused by `expect_item_end`. The item itself must
// parse first: `struct S {}` is finished at its `}`, so the `;` in column 11 is already a
// leftover.
INSTANTIATE_TEST_SUITE_P(
    Leftovers, ParseErrors,
    ::testing::Values(
        Refusal{As::Derive, "struct S; struct T;", "unexpected token after the item: `struct`",
                "1:10"},
        Refusal{As::Derive, "struct S {};", "unexpected token after the item: `;`", "1:11"},
        Refusal{As::Derive, "enum E {} {}", "unexpected token after the item: `{`", "1:10"},
        Refusal{As::Impl, "impl C {} x", "unexpected token after the item: `x`", "1:10"}));

// Errors inside an item of the right kind. Where a group ends too early, its closing delimiter is
// what was found: in `struct S { a: Vec<u8 }` the scope ends after `u8`, and the message names the
// `}` in column 21. A lifetime is two tokens, so a missing comma before `'b` reports only the
// apostrophe. `unsafe` before a field name is taken as a modifier, which puts the error for
// `unsafe: u8` at the colon in column 17.
INSTANTIATE_TEST_SUITE_P(
    Malformed, ParseErrors,
    ::testing::Values(
        Refusal{As::Derive, "struct", "expected an identifier, found end of input", "1:0"},
        Refusal{As::Derive, "struct fn {}", "expected an identifier, found `fn`", "1:7"},
        Refusal{As::Derive, "struct S { a u8 }", "expected `:`, found `u8`", "1:13"},
        Refusal{As::Derive, "struct S { a: u8 b: u8 }", "expected `,` or `}`, found `b`", "1:17"},
        Refusal{As::Derive, "struct S { a: }", "expected a type, found `}`", "1:14"},
        Refusal{As::Derive, "struct S(u8)", "expected `;`, found end of input", "1:11"},
        Refusal{As::Derive, "struct S(u8 u8);", "expected `,` or `)`, found `u8`", "1:12"},
        Refusal{As::Derive, "struct S where T: X = 1;", "expected `{` or `;`, found `=`", "1:20"},
        Refusal{As::Derive, "struct S<T", "expected `,` or `>`, found end of input", "1:9"},
        Refusal{As::Derive, "struct S<1>;", "expected a generic parameter, found `1`", "1:9"},
        Refusal{As::Derive, "struct S { a: Vec<u8 }", "expected `,` or `>`, found `}`", "1:21"},
        Refusal{As::Derive, "struct S { a: *u8 }", "expected `const` or `mut`, found `u8`", "1:15"},
        Refusal{As::Derive, "struct S { a: [u8 4] }", "expected `;` or `]`, found `4`", "1:18"},
        Refusal{As::Derive, "struct S { a: <T as Tr> }",
                "expected `::` after the qualified path, found `}`", "1:24"},
        Refusal{As::Derive, "struct S { a: T: }", "expected `,` or `}`, found `:`", "1:15"},
        Refusal{As::Derive, "enum E { A = }", "expected an expression, found `}`", "1:13"},
        Refusal{As::Derive, "enum E { A B }", "expected `,` or `}`, found `B`", "1:11"},
        Refusal{As::Derive, "enum E;", "expected `{`, found `;`", "1:6"},
        Refusal{As::Derive, "union U(u8);", "expected `{`, found `(`", "1:7"},
        Refusal{As::Derive, "#[] struct S;", "expected an identifier, found `]`", "1:2"},
        Refusal{As::Derive, "#[a b] struct S;", "expected `(`, `[`, `{`, `=` or `]`, found `b`",
                "1:4"},
        Refusal{As::Impl, "impl C", "expected `{`, found end of input", "1:5"},
        Refusal{As::Impl, "impl dyn A for C {}", "expected a trait path before `for`", "1:11"},
        Refusal{As::Impl, "impl C { fn f(x) {} }", "expected `:`, found `)`", "1:15"},
        Refusal{As::Impl, "impl C { fn f(: u8) {} }", "expected a parameter pattern, found `:`",
                "1:14"},
        Refusal{As::Impl, "impl C { fn f() -> {} }", "expected a type, found `{`", "1:19"},
        Refusal{As::Impl, "impl C { fn f() }", "expected `{` or `;`, found `}`", "1:16"},
        Refusal{As::Impl, "impl C { fn () {} }", "expected an identifier, found `(`", "1:12"},
        Refusal{As::Derive, "struct S<T: ~Tr>;", "expected `const`, found `Tr`", "1:13"},
        Refusal{As::Derive, "struct S { a: for<'a 'b> fn() }", "expected `,` or `>`, found `'`",
                "1:21"},
        Refusal{As::Derive, "struct S { a: u8 = }", "expected an expression, found `}`", "1:19"},
        Refusal{As::Derive, "struct S { unsafe: u8 }", "expected an identifier, found `:`", "1:17"},
        Refusal{As::Impl, "impl C { const A u8; }", "expected `:`, found `u8`", "1:17"},
        Refusal{As::Impl, "impl C { const A: u8 = 1 }", "expected `;`, found `}`", "1:25"},
        Refusal{As::Impl, "impl C { type A = ; }", "expected a type, found `;`", "1:18"},
        Refusal{As::Impl, "impl C { m!() }", "expected `;`, found `}`", "1:14"}));

}  // namespace
}  // namespace velmora::testing
