/*
 * Parses impl blocks from text and checks that get_methods picks out the function items alone, in
 * source order, as pointers into the parsed block, with an empty list when there are none.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/entries.h"
#include "parse/parser.h"
#include "testing/token_support.h"

namespace velmora::testing {
namespace {

std::vector<std::string> method_names(const ast::ItemImpl& block) {
  std::vector<std::string> names;
  for (const ast::ImplItemFn* method : get_methods(block))
    names.emplace_back(method->sig.ident.text());
  return names;
}

TEST(GetMethods, FunctionsInSourceOrderAndNothingElse) {
  const Source source = lex_text(
      "impl C { const K: u8 = 1; fn a(&self) {} type T = u8; m!(); n! {} pub fn b() {} static S: "
      "u8 = 0; const fn c() {} const L: u8 = 2; }");
  const Result<ast::ItemImpl> parsed = parse_item_impl(source.tokens);
  ASSERT_TRUE(parsed.ok()) << parsed.error().messages()[0].text;
  const ast::ItemImpl& block = parsed.value();
  EXPECT_EQ(method_names(block), (std::vector<std::string>{"a", "b", "c"}));
  // The references point into the block itself.
  const std::vector<const ast::ImplItemFn*> methods = get_methods(block);
  // Indexes count items of every kind from 0: K is 0 and `a` 1; the type and two macros take 2 to
  // 4, so `b` is 5; the static at 6 puts `c` at 7.
  EXPECT_EQ(methods[0], &block.items[1].fn);
  EXPECT_EQ(methods[1], &block.items[5].fn);
  EXPECT_EQ(methods[2], &block.items[7].fn);
}

TEST(GetMethods, NoneInABlockWithoutFunctions) {
  const Source source = lex_text("impl C { const K: u8 = 1; type T = u8; }");
  const Result<ast::ItemImpl> parsed = parse_item_impl(source.tokens);
  ASSERT_TRUE(parsed.ok());
  EXPECT_TRUE(get_methods(parsed.value()).empty());
}

}  // namespace
}  // namespace velmora::testing
