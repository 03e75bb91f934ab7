// Where a kept expression ends: at its terminator, found by the grammar, so
// a `,` inside generic arguments, a cast type or closure parameters belongs
// to the expression.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parse/ast.h"
#include "parse/parser.h"
#include "testing/node_text.h"
#include "testing/token_support.h"

namespace velmora::testing {
namespace {

// One expression and the text expected back. The tests put it in front of both `,` and `;`, so a
// new row must read the same way with either terminator.
struct Case {
  const char* expression;
  const char* kept;  // as the parser keeps it
};

// `kept` has a space between tokens and splits operators into single characters: `::` is `: :` and
// `->` is `- >`. The rows pair look-alikes. In `|| 1` the first `|` stands where an operand is due
// and opens a closure, while in `a || b | c` it follows the operand `a` and is an operator.
const Case kExpressions[] = {
    {"3 as Pick<isize, u8>", "3 as Pick < isize , u8 >"},
    {"x as <T as Tr<A, B>>::Out", "x as < T as Tr < A , B > > : : Out"},
    {"x as &dyn Tr<A, B> as u8", "x as & dyn Tr < A , B > as u8"},
    {"f as fn(u8, u8) -> Pick<u8, u8>", "f as fn ( u8 , u8 ) - > Pick < u8 , u8 >"},
    {"f::<A, B>()", "f : : < A , B > ( )"},
    {"Vec::<Pick<u8, u16>>::new().len()", "Vec : : < Pick < u8 , u16 > > : : new ( ) . len ( )"},
    {"<Pick<u8, u16> as Tr>::C + 1", "< Pick < u8 , u16 > as Tr > : : C + 1"},
    {"1 + <T as Tr<A, B>>::C", "1 + < T as Tr < A , B > > : : C"},
    {"(|a, b| a + b)(1, 2)", "( | a , b | a + b ) ( 1 , 2 )"},
    {"move |a: Pick<u8, u16>, Foo::Bar(b): X| -> u8 { a }",
     "move | a : Pick < u8 , u16 > , Foo : : Bar ( b ) : X | - > u8 { a }"},
    {"|| 1", "| | 1"},
    {"a || b | c", "a | | b | c"},
    {"1 << 3 < 2", "1 < < 3 < 2"},
    {"S::<u8, u16> { a: 1, b: 2 }.a", "S : : < u8 , u16 > { a : 1 , b : 2 } . a"},
    {"'a: loop { break 'a 1 }", "' a : loop { break ' a 1 }"},
    {"0..=9", "0 . . = 9"},
    {"unsafe { f(1, 2) }", "unsafe { f ( 1 , 2 ) }"},
};

TEST(KeptExpressions, ADiscriminantEndsAtTheCommaThatEndsTheVariant) {
  for (const Case& c : kExpressions) {
    // `B` marks where the discriminant must stop: a comma taken too early or too late would upset
    // the variant count or the name checked below.
    const std::string input = std::string("enum E { A = ") + c.expression + ", B }";
    const Source source = lex_text(input);
    Result<ast::DeriveInput> parsed = parse_derive_input(source.tokens);
    // ASSERT leaves the whole test at the first refused row, because the lines after it read a
    // value that a refusal does not have.
    ASSERT_TRUE(parsed.ok()) << input << ": " << parsed.error().messages()[0].text;
    const std::vector<ast::Variant>& variants = parsed.value().variants;
    ASSERT_EQ(variants.size(), 2u) << input;
    // The discriminant holds its `=` as well as the expression, but not the comma.
    EXPECT_EQ(text_of_node(variants[0].discriminant), std::string("= ") + c.kept) << input;
    EXPECT_EQ(variants[1].ident.text(), "B") << input;
  }
}

TEST(KeptExpressions, AConstantEndsAtItsSemicolon) {
  for (const Case& c : kExpressions) {
    // `fn f() {}` has the same role as `B` above: an expression that ran past its `;` would
    // swallow the function and leave one item. Braces inside the value, as in `unsafe { f(1, 2)
    // }`, must not end the constant.
    const std::string input =
        std::string("impl S { const C: u8 = ") + c.expression + "; fn f() {} }";
    const Source source = lex_text(input);
    Result<ast::ItemImpl> parsed = parse_item_impl(source.tokens);
    ASSERT_TRUE(parsed.ok()) << input << ": " << parsed.error().messages()[0].text;
    const std::vector<ast::ImplItem>& items = parsed.value().items;
    ASSERT_EQ(items.size(), 2u) << input;
    // A constant is kept as one part, from `const` through the `;`, unlike a discriminant, which
    // leaves its terminator out.
    EXPECT_EQ(text_of_node(items[0].tokens), std::string("const C : u8 = ") + c.kept + " ;")
        << input;
  }
}

// Const arguments and the defaults of const parameters: a literal, a negated
// literal, a block or a path.
TEST(KeptExpressions, ConstArgumentsAndDefaults) {
  const char* inputs[] = {
      "struct S<const N: usize = { 1 + 2 }, const M: i8 = -1, const K: bool = true>(A<{ N * 2 }, "
      "-3, 'static, X, 4>);",
      "struct S { a: [Pick<u8, u16>; 3 as usize], b: [u8; { 1 }] }",
  };
  for (const char* input : inputs) {
    const Source source = lex_text(input);
    Result<ast::DeriveInput> parsed = parse_derive_input(source.tokens);
    ASSERT_TRUE(parsed.ok()) << input << ": " << parsed.error().messages()[0].text;
    TokenStream out;
    emit_into(parsed.value(), out);
    // These inputs are checked by a round trip, so no expected text has to be written for them.
    EXPECT_TRUE(same_tokens_up_to_rebuilt_groups(out, source.tokens)) << input;
  }
}

TEST(KeptExpressions, WhatTheGrammarRefusesIsReportedAtItsToken) {
  struct Refusal {
    const char* input;
    const char* message;
    // Line and column, the column counted from 0: in `enum E { A = , B }` the comma is the 14th
    // character, hence `1:13`. When the tokens run out inside the braces, as in `|a, b }`, the
    // error lands on the closing `}`, here at column 19.
    const char* position;
  } cases[] = {
      {"enum E { A = , B }", "expected an expression, found `,`", "1:13"},
      {"enum E { A = 3 as , B }", "expected a type, found `,`", "1:18"},
      {"enum E { A = |a, b }", "expected `|`, found `}`", "1:19"},
      {"enum E { A = 3 as Pick<u8 }", "expected `,` or `>`, found `}`", "1:26"},
  };
  for (const Refusal& c : cases) {
    const Source source = lex_text(c.input);
    Result<ast::DeriveInput> parsed = parse_derive_input(source.tokens);
    ASSERT_FALSE(parsed.ok()) << c.input;
    EXPECT_EQ(parsed.error().messages()[0].text, c.message) << c.input;
    EXPECT_EQ(position_of(parsed.error().messages()[0].start, source.spans), c.position) << c.input;
  }
}

}  // namespace
}  // namespace velmora::testing
