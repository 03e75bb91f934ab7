/*
 * Checks which items survey_items reports from a token stream and what range it gives them. The
 * results show structs, enums, unions and impls at any depth of the tested nesting, in source
 * order, while modules, functions, traits and constants are only searched through. Each result is
 * turned into a line of text from the item's keyword and its positions in the span table, so one
 * comparison covers order, extent and kind.
 */
#include "item_survey.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace velmora::expand_tool {
namespace {

using testing::lex_ok;

// "keyword line:column-line:column" per item: from its first attribute to
// its end.
std::vector<std::string> surveyed(std::string_view source) {
  SpanTable spans;
  TokenStream tokens = lex_ok(source, spans);
  std::vector<std::string> out;
  for (const SurveyedItem& item : survey_items(tokens)) {
    const SourcePosition& from = spans.range(tokens[item.begin].span).start;
    const Token& last = tokens[item.end - 1];
    const SourcePosition& to =
        spans.range(last.is_group_close() ? tokens[item.end - 1].span : last.span).end;
    // The keyword has its own index because attributes and visibility come before it: `#[a]
    // pub(crate) struct` begins at `#` but is named `struct`.
    out.push_back(std::string(tokens[item.keyword].text()) + " " + std::to_string(from.line) + ":" +
                  std::to_string(from.column) + "-" + std::to_string(to.line) + ":" +
                  std::to_string(to.column));
  }
  return out;
}

// Lines count from 1 and columns from 0, with the end column exclusive. The first struct starts at
// column 6 because the inner attribute `#![x]` before it is no part of it. Braces in generics, as
// in `Y<{ 1 }>`, do not end an item, and the `!` in `-> ! {` or `if !x {` does not make the block
// a macro call.
TEST(ItemSurveyTest, FindsItemsAtEveryDepth) {
  const std::string source =
      "#![x] #[a] pub(crate) struct S<const N: usize = { 3 }>([u8; N]);\n"
      "impl<'a, T> I for W<'a, T> where T: 'a, { fn f() { enum E { A = 1 } } }\n"
      "mod m { union U { a: u8 } unsafe impl X for Y<{ 1 }> {} }\n"
      "fn g() { let h = || { struct C; }; if !x { struct D; } }\n"
      "trait T { fn f() { struct F; } }\n"
      "const _: () = { impl Z for () {} };\n"
      "fn abort() -> ! { struct G; loop {} }\n";
  EXPECT_EQ(surveyed(source), (std::vector<std::string>{
                                  "struct 1:6-1:64",
                                  "impl 2:0-2:71",
                                  "enum 2:51-2:67",
                                  "union 3:8-3:25",
                                  "impl 3:26-3:55",
                                  "struct 4:22-4:31",
                                  "struct 4:43-4:52",
                                  "struct 5:19-5:28",
                                  "impl 6:16-6:32",
                                  "struct 7:18-7:27",
                              }));
}

// `impl` in a type position and `union` as a plain name are not items. Contents of macro
// definitions, macro calls and attributes are skipped whatever they look like.
TEST(ItemSurveyTest, SkipsWhatIsNoItem) {
  const std::string source =
      "fn f(x: impl A) -> impl B { let union = 1; union.max(2); union(3); }\n"
      "macro_rules! m { ($n:ident) => { struct $n; } }\n"
      "m! { struct X; }\n"
      "m!(impl Y);\n"
      "a::b!(struct Z;);\n"
      "#![cfg(x)] fn f() { #![attr(struct)] }\n"
      "#[doc = \"struct Z;\"] type T = Box<dyn Fn() -> u8>;\n"
      "#[cfg_attr(x, derive(Y))] fn k() {}\n";
  EXPECT_EQ(surveyed(source), std::vector<std::string>{});
}

}  // namespace
}  // namespace velmora::expand_tool
