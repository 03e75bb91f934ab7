// Input nested far deeper than anyone writes: what the parser takes apart is
// refused with an error once it nests past its limit, and what it keeps
// unparsed is copied; neither overflows the stack a macro has in the
// compiler. Types as deep as generated code makes them are parsed.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "parse/ast.h"
#include "parse/parse_state.h"
#include "parse/parser.h"
#include "testing/compiler_stack.h"
#include "testing/node_text.h"
#include "testing/token_support.h"

namespace velmora::testing {
namespace {

constexpr size_t kDeep = 100'000;

std::string repeated(std::string_view piece, size_t count) {
  std::string out;
  out.reserve(piece.size() * count);
  for (size_t i = 0; i < count; ++i)
    out += piece;
  return out;
}

std::string nested_n(std::string_view open, std::string_view inside, std::string_view close,
                     size_t count) {
  return repeated(open, count) + std::string(inside) + repeated(close, count);
}

std::string nested(std::string_view open, std::string_view inside, std::string_view close) {
  return nested_n(open, inside, close, kDeep);
}

std::string refusal(const TokenStream& tokens) {
  Result<ast::DeriveInput> parsed = parse_derive_input(tokens);
  return parsed.ok() ? "parsed" : parsed.error().messages()[0].text;
}

// What the parser makes of each input, on the stack a macro has in the
// compiler; `$( ... )` stands for an invisible group.
void expect_outcome(const std::vector<std::string>& inputs, std::string_view outcome) {
  on_compiler_stack([&] {
    for (const std::string& input : inputs) {
      EXPECT_EQ(refusal(lex_with_invisible_groups(input).tokens), outcome) << input.substr(0, 40);
    }
  });
}

TEST(DeepNesting, TypesAndBoundsAreRefused) {
  expect_outcome(
      {
          "struct S { a: " + nested("(", "u8", ")") + " }",
          "struct S { a: " + nested("[", "u8", "]") + " }",
          "struct S { a: " + nested("Vec<", "u8", ">") + " }",
          "struct S { a: " + nested("Box<dyn Tr<", "u8", ">>") + " }",
          "struct S { a: " + repeated("&", kDeep) + "u8 }",
          "struct S { a: " + repeated("*const ", kDeep) + "u8 }",
          "struct S { a: " + nested("fn() -> ", "u8", "") + " }",
          "struct S { a: " + nested("<", "T", " as A>::B") + " }",
          "struct S<T: " + nested("(", "Tr", ")") + ">;",
          "struct S<T: " + nested("Tr<Item: ", "Tr", ">") + ">;",
          "struct S { a: " + nested("$(", "u8", ")") + " }",
          "struct S { a: " + nested("&$(", "u8", ")") + " }",
          "struct S<T: " + nested("$(", "Tr", ")") + ">(T);",
      },
      "nesting too deep");
}

// Each level of a type is one level of nesting; the limit takes in the type
// itself, so `kMaxNesting - 1` wrappers around `u8` are the deepest type.
TEST(DeepNesting, TheLimitIsExact) {
  const auto wrapped = [](size_t count) {
    return "struct S { a: " + nested_n("Vec<", "u8", ">", count) + " }";
  };
  expect_outcome({wrapped(parse::kMaxNesting - 1)}, "parsed");
  expect_outcome({wrapped(parse::kMaxNesting)}, "nesting too deep");
}

// A thousand levels written out, and types that a recursive `macro_rules!`
// builds in 500 steps through `$t:ty` (two levels a step behind a reference
// or in an array, none inside generic arguments, whose fragments are kept as
// they came).
TEST(DeepNesting, TypesAsDeepAsGeneratedCodeMakesThemAreParsed) {
  expect_outcome(
      {
          "struct S { a: " + nested_n("Vec<", "u8", ">", 1000) + " }",
          "struct S { a: " + nested_n("(", "u8", ",)", 1000) + " }",
          "struct S { a: " + repeated("&", 1000) + "u8 }",
          "struct S<T: " + nested_n("Tr<Item: ", "Tr", ">", 1000) + ">(T);",
          "struct S { a: " + nested_n("&$(", "u8", ")", 500) + " }",
          "struct S { a: " + nested_n("[$(", "u8", "); 2]", 500) + " }",
          "struct S { a: " + nested_n("Wrap<$(", "u8", ")>", 100'000) + " }",
      },
      "parsed");
}

TEST(DeepNesting, TokenRunsKeptUnparsedAreCopied) {
  const std::string inputs[] = {
      "#[a" + nested("(", "", ")") + "] struct S;",
      "enum E { A = " + nested("(", "1", ")") + " }",
      "struct S { a: [u8; " + nested("{", "1", "}") + "] }",
  };
  for (const std::string& input : inputs) {
    const Source source = lex_text(input);
    Result<ast::DeriveInput> parsed = parse_derive_input(source.tokens);
    ASSERT_TRUE(parsed.ok()) << parsed.error().messages()[0].text;
    TokenStream out;
    emit_into(parsed.value(), out);
    EXPECT_TRUE(same_tokens_up_to_rebuilt_groups(out, source.tokens));
  }
  const Source body = lex_text("impl C { fn f() { " + nested("(", "", ")") + " } }");
  Result<ast::ItemImpl> block = parse_item_impl(body.tokens);
  ASSERT_TRUE(block.ok()) << block.error().messages()[0].text;
  TokenStream emitted_body;
  emit_into(block.value().items[0].fn.body, emitted_body);
  EXPECT_EQ(emitted_body.size(), 2 * kDeep + 2);
}

TEST(DeepNesting, InvisibleGroupsSeenThroughNeedNoDepth) {
  const Source source = lex_with_invisible_groups(nested("$(", "pub", ")") + " struct S;");
  EXPECT_EQ(refusal(source.tokens), "parsed");
}

}  // namespace
}  // namespace velmora::testing
