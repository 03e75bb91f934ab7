// Invisible groups, in which the compiler wraps declarative-macro fragments
// such as `$t:ty`, are accepted wherever rustc takes the fragment: a fragment
// the grammar takes whole is kept as its group, token runs kept unparsed copy
// them as they stand, and inside larger parts the parser sees through them.
#include <gtest/gtest.h>

#include <string>

#include "parse/ast.h"
#include "parse/parser.h"
#include "testing/node_text.h"
#include "testing/token_support.h"

namespace velmora::testing {
namespace {

// Both fields hold a complete type inside the group, so the wrapper must survive in the tree and
// again when the item is emitted.
TEST(InvisibleGroups, ATypeFragmentIsKeptAsItsGroup) {
  const Source source = lex_with_invisible_groups("struct S { a: $(Vec<u8>), b: $(u8) }");
  Result<ast::DeriveInput> parsed = parse_derive_input(source.tokens);
  ASSERT_TRUE(parsed.ok()) << parsed.error().messages()[0].text;
  const std::span<const ast::Field> fields = parsed.value().fields.fields;
  ASSERT_EQ(fields.size(), 2u);
  EXPECT_EQ(text_of_node(fields[0].ty), "« Vec < u8 > »");
  // The type's span starts at the group's opening: counting from 0, `$` is column 14 and `(` is
  // column 15.
  EXPECT_EQ(position_of(ast::span_of(fields[0].ty), source.spans), "1:15");
  TokenStream out;
  emit_into(parsed.value(), out);
  EXPECT_TRUE(same_tokens_up_to_rebuilt_groups(out, source.tokens));
}

template <typename Item>
std::string reemitted(const Result<Item>& parsed) {
  // A refusal becomes text too, so a failed comparison shows the parser's message and the value is
  // not read when there is none.
  if (!parsed.ok()) return "refused: " + parsed.error().messages()[0].text;
  TokenStream out;
  emit_into(parsed.value(), out);
  return text_of(out);
}

// `$(...)` in `input` makes an invisible group, and `« »` in `output` shows one that was kept.
// Output without the marks means the parser took the contents and dropped the wrapper.
struct Case {
  const char* input;
  const char* output;
};

// Wherever rustc takes a fragment in an item, it comes back as its group.
TEST(InvisibleGroups, FragmentsAreKeptWhereTheGrammarTakesThem) {
  // The group in `$(1 + 2) * 3` carries meaning: kept, it multiplies the sum and gives 9, while
  // the bare tokens `1 + 2 * 3` would give 7. The empty `$()` in front of a struct stands where a
  // visibility may be and is kept as well.
  const Case derive_cases[] = {
      {"$() struct S;", "« » struct S ;"},
      {"$(pub(crate)) struct S { $(pub) a: u8 }", "« pub ( crate ) » struct S { « pub » a : u8 }"},
      {"#[$(doc = \"x\")] struct S;", "# [ « doc = \"x\" » ] struct S ;"},
      {"#[doc = $(\"x\")] struct S;", "# [ doc = « \"x\" » ] struct S ;"},
      {"struct S<T: $(Clone) + $(a::B)> where $(T): $(Copy) { a: T }",
       "struct S < T : « Clone » + « a : : B » > where « T » : « Copy » { a : T }"},
      {"struct S { a: Pick<$(u8), $(1 + 2), $({ 3 }), $(-4)>, b: [u8; $(N)], c: &$(dyn A + B) }",
       "struct S { a : Pick < « u8 » , « 1 + 2 » , « { 3 } » , « - 4 » > , b : [ u8 ; « N » ] , "
       "c : & « dyn A + B » }"},
      {"struct S<const N: usize = $(3)>;", "struct S < const N : usize = « 3 » > ;"},
      {"enum E { A = $(1 + 2) * 3, B = $(7) }", "enum E { A = « 1 + 2 » * 3 , B = « 7 » }"},
  };
  for (const Case& c : derive_cases) {
    const Source source = lex_with_invisible_groups(c.input);
    EXPECT_EQ(reemitted(parse_derive_input(source.tokens)), c.output) << c.input;
  }
  // In `$(1) as u8` the group counts as a finished operand, so the `as` after it begins a cast. A
  // wrapped body such as `$({ a })` is tested for before a plain brace group and copied as one
  // tree.
  const Case impl_cases[] = {
      {"impl $(Display) for $(S) {}", "impl « Display » for « S » { }"},
      {"impl $(a::Tr<u8>) for $(Vec<u8>) {}", "impl « a : : Tr < u8 > » for « Vec < u8 > » { }"},
      {"impl !$(Send) for S {}", "impl ! « Send » for S { }"},
      {"impl<T: $(Tr)> $(Tr) for T where $(T): $(Tr) {}",
       "impl < T : « Tr » > « Tr » for T where « T » : « Tr » { }"},
      {"impl S { $(pub) fn f($((a, b)): $((u8, u8))) $({ a }) }",
       "impl S { « pub » fn f ( « ( a , b ) » : « ( u8 , u8 ) » ) « { a } » }"},
      {"impl S { const C: $(u8) = $(1) as u8; }", "impl S { const C : « u8 » = « 1 » as u8 ; }"},
      {"impl S { unsafe extern $(\"C\") fn f(g: extern $(\"C\") fn()) {} }",
       "impl S { unsafe extern « \"C\" » fn f ( g : extern « \"C\" » fn ( ) ) { } }"},
  };
  for (const Case& c : impl_cases) {
    const Source source = lex_with_invisible_groups(c.input);
    EXPECT_EQ(reemitted(parse_item_impl(source.tokens)), c.output) << c.input;
  }
}

// Where a fragment is only part of what the grammar wants (a path that goes
// on after it, a name), the parser sees through it.
TEST(InvisibleGroups, AreSeenThroughInsideLargerParts) {
  // What follows the group decides: `$(a::B)<u8>` goes on after the fragment, so its path is
  // unwrapped, whereas a group holding the full type would stay. In `$(B)($(u8))` the variant's
  // name loses its wrapper and the field's type keeps it.
  const Case cases[] = {
      {"$(#[a]) $(#[b]) struct S { $(a): u8 }", "# [ a ] # [ b ] struct S { a : u8 }"},
      {"struct S { a: $(a::B)<u8>, b: $(Vec)::<u8> }",
       "struct S { a : a : : B < u8 > , b : Vec : : < u8 > }"},
      {"struct S<$(T): Clone>;", "struct S < T : Clone > ;"},
      // Names and lifetimes, should they ever come wrapped.
      {"struct $(S)<$('a)> { $(a): &$('a) u8 }", "struct S < ' a > { a : & ' a u8 }"},
      {"enum E { $(A) = 1, $(B)($(u8)) }", "enum E { A = 1 , B ( « u8 » ) }"},
  };
  for (const Case& c : cases) {
    const Source source = lex_with_invisible_groups(c.input);
    EXPECT_EQ(reemitted(parse_derive_input(source.tokens)), c.output) << c.input;
  }
  const Source block =
      lex_with_invisible_groups("impl<$('a)> $(S)<$('a)> { fn $(f)(&$('a) self, $(x): u8) {} }");
  // Only `x` keeps its group, since a parameter takes a whole pattern there; the function name and
  // the lifetimes are single names and come out bare.
  EXPECT_EQ(reemitted(parse_item_impl(block.tokens)),
            "impl < ' a > S < ' a > { fn f ( & ' a self , « x » : u8 ) { } }");
}

// The first group wraps a whole method. It must be opened to yield a parsed `fn`, while the
// fragments nested inside it stay wrapped.
TEST(InvisibleGroups, InAnImplBlock) {
  const Source source = lex_with_invisible_groups(
      "impl $(C) { $(fn f(&self, $(x): $(u8)) -> $(u8) { $(1) }) $(pub) fn g($(self)) {} }");
  Result<ast::ItemImpl> parsed = parse_item_impl(source.tokens);
  ASSERT_TRUE(parsed.ok()) << parsed.error().messages()[0].text;
  const ast::ItemImpl& block = parsed.value();
  EXPECT_EQ(text_of_node(block.self_ty), "« C »");
  ASSERT_EQ(block.items.size(), 2u);
  const ast::Signature& f = block.items[0].fn.sig;
  // `&self` is the first input, so `x` is at index 1.
  ASSERT_EQ(f.inputs.size(), 2u);
  EXPECT_EQ(text_of_node(f.inputs[1].pat), "« x »");
  EXPECT_EQ(text_of_node(*f.inputs[1].ty), "« u8 »");
  EXPECT_EQ(text_of_node(f.output), "- > « u8 »");
  // The body is copied unparsed, which is why the group inside its braces is still there.
  EXPECT_EQ(text_of_node(block.items[0].fn.body), "{ « 1 » }");
  EXPECT_EQ(text_of_node(block.items[1].fn.vis), "« pub »");
  // The receiver has to be recognised through the group around `self`.
  EXPECT_TRUE(block.items[1].fn.sig.inputs[0].is_receiver);
}

TEST(InvisibleGroups, AnItemFragmentIsOneItem) {
  const Source source =
      lex_with_invisible_groups("impl C { $(static X: u8 = 1;) fn f() {} $(const Y: u8 = 2;) }");
  Result<ast::ItemImpl> parsed = parse_item_impl(source.tokens);
  ASSERT_TRUE(parsed.ok()) << parsed.error().messages()[0].text;
  const std::vector<ast::ImplItem>& items = parsed.value().items;
  // Three items show that each group ended where it should: had copying the `static` run on to the
  // next brace group, it would have taken `fn f() {}` with it.
  ASSERT_EQ(items.size(), 3u);
  // `static` matches none of the item kinds the parser looks for, so it rewinds to the item's
  // start and copies the group whole, wrapper included. The wrapped `const` is recognised through
  // its group and gets its proper kind.
  EXPECT_EQ(items[0].kind, ast::ImplItemKind::Verbatim);
  EXPECT_EQ(text_of_node(items[0].tokens), "« static X : u8 = 1 ; »");
  EXPECT_EQ(items[1].kind, ast::ImplItemKind::Fn);
  EXPECT_EQ(items[2].kind, ast::ImplItemKind::Const);
}

}  // namespace
}  // namespace velmora::testing
