// Input nested far deeper than anyone writes: what the parser takes apart is
// refused with an error once it nests past its limit, and what it keeps
// unparsed is copied; neither overflows the stack.
#include <gtest/gtest.h>

#include <string>

#include "parse/ast.h"
#include "parse/parser.h"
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

std::string nested(std::string_view open, std::string_view inside, std::string_view close) {
  return repeated(open, kDeep) + std::string(inside) + repeated(close, kDeep);
}

std::string refusal(const TokenStream& tokens) {
  Result<ast::DeriveInput> parsed = parse_derive_input(tokens);
  return parsed.ok() ? "parsed" : parsed.error().messages()[0].text;
}

TEST(DeepNesting, TypesAndBoundsAreRefused) {
  const std::string inputs[] = {
      "struct S { a: " + nested("(", "u8", ")") + " }",
      "struct S { a: " + nested("[", "u8", "]") + " }",
      "struct S { a: " + nested("Vec<", "u8", ">") + " }",
      "struct S { a: " + repeated("&", kDeep) + "u8 }",
      "struct S { a: " + repeated("*const ", kDeep) + "u8 }",
      "struct S { a: " + nested("fn() -> ", "u8", "") + " }",
      "struct S<T: " + nested("(", "Tr", ")") + ">;",
      "struct S<T: " + nested("Tr<Item: ", "Tr", ">") + ">;",
  };
  for (const std::string& input : inputs) {
    EXPECT_EQ(refusal(lex_text(input).tokens), "nesting too deep") << input.substr(0, 40);
  }
}

TEST(DeepNesting, InvisibleTypeGroupsAreRefused) {
  const Source source =
      lex_with_invisible_groups("struct S { a: " + nested("$(", "u8", ")") + " }");
  EXPECT_EQ(refusal(source.tokens), "nesting too deep");
}

TEST(DeepNesting, TheLimitIsFarAboveWhatCodeNeeds) {
  const std::string depth_100 = repeated("Vec<", 100) + "u8" + repeated(">", 100);
  EXPECT_EQ(refusal(lex_text("struct S { a: " + depth_100 + " }").tokens), "parsed");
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
    ast::emit(parsed.value(), out);
    EXPECT_TRUE(same_tokens_up_to_rebuilt_groups(out, source.tokens));
  }
  const Source body = lex_text("impl C { fn f() { " + nested("(", "", ")") + " } }");
  Result<ast::ItemImpl> block = parse_item_impl(body.tokens);
  ASSERT_TRUE(block.ok()) << block.error().messages()[0].text;
  EXPECT_EQ(block.value().items[0].fn.body.size(), 2 * kDeep + 2);
}

TEST(DeepNesting, InvisibleGroupsSeenThroughNeedNoDepth) {
  const Source source = lex_with_invisible_groups(nested("$(", "pub", ")") + " struct S;");
  EXPECT_EQ(refusal(source.tokens), "parsed");
}

}  // namespace
}  // namespace velmora::testing
