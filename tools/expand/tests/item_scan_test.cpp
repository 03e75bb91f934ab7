/*
 * Checks how a lexed token stream is cut into items and how macro attributes on those items are
 * found and removed. Source text is lexed first, next_item then gives the extent of one item as a
 * half-open range of token indices, and the other functions take that extent with the same stream.
 * Results are compared as source text, through the span table filled by the lexer, or as token
 * dumps. The attribute found by first_macro_attribute is what the removal functions need, so those
 * tests assert it exists before they use it.
 */
#include "item_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"
#include "testing/token_support.h"

namespace velmora::expand_tool {
namespace {

using testing::lex_ok;
using velmora::testing::token_dump;

// The source text from the start of token `begin` to the end of token
// `end - 1`.
std::string source_of(std::string_view source, const TokenStream& tokens, const SpanTable& spans,
                      size_t begin, size_t end) {
  // Reads the token before `end`, so the range must hold at least one token; callers with a
  // possibly empty range test for that first.
  const Token& last = tokens[end - 1];
  uint32_t from = spans.range(tokens[begin].outer_span()).start.offset;
  uint32_t to = spans.range(last.span).end.offset;
  return std::string(source.substr(from, to - from));
}

// Walks the stream item by item, each scan starting where the last one ended. It finishes only
// because next_item takes at least one token, even for a stray `;`.
std::vector<std::string> top_level_items(std::string_view source) {
  SpanTable spans;
  TokenStream tokens = lex_ok(source, spans);
  std::vector<std::string> items;
  for (size_t pos = 0; pos < tokens.size();) {
    ItemExtent item = next_item(tokens, pos, tokens.size());
    items.push_back(source_of(source, tokens, spans, item.begin, item.end));
    pos = item.end;
  }
  return items;
}

// The items must follow each other with no token lost or shared: the walk resumes at item.end, so
// one wrong end shifts the items after it.
TEST(ItemScanTest, ItemsEndAtTheirSemicolonOrBody) {
  struct Case {
    std::string source;
    std::vector<std::string> items;
  };
  // A `;` inside brackets ends nothing, as in `[u8; 2]`. The word `const` alone does not decide
  // the end: `const unsafe fn` stops at its body, `const _` at its semicolon. An inner attribute
  // is an item of its own, while outer attributes stay with what follows. A lone `;` and a cut-off
  // `struct` at the end of input are items too.
  const std::vector<Case> cases = {
      {"struct S(u8);\nstruct T { a: u8 }\nfn f() -> [u8; 2] { [0; 2] }",
       {"struct S(u8);", "struct T { a: u8 }", "fn f() -> [u8; 2] { [0; 2] }"}},
      // Initializers and use trees may hold braces.
      {"const X: u8 = { 1 };\nstatic Y: u8 = { 2 };\nuse a::{b, c};\ntype T = u8;",
       {"const X: u8 = { 1 };", "static Y: u8 = { 2 };", "use a::{b, c};", "type T = u8;"}},
      {"pub const unsafe fn f() {} const _: () = {};",
       {"pub const unsafe fn f() {}", "const _: () = {};"}},
      {"pub(crate) unsafe impl<T> X for Y where T: I<Item = u8> {}\nenum E { A = 1 }",
       {"pub(crate) unsafe impl<T> X for Y where T: I<Item = u8> {}", "enum E { A = 1 }"}},
      {"#![allow(x)]\n#[a] #[b(c)] struct S;", {"#![allow(x)]", "#[a] #[b(c)] struct S;"}},
      {"macro_rules! m { () => {} }\nm!(x);\nextern \"C\" { fn f(); }",
       {"macro_rules! m { () => {} }", "m!(x);", "extern \"C\" { fn f(); }"}},
      {"struct S where u8: Copy; ; struct", {"struct S where u8: Copy;", ";", "struct"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(top_level_items(c.source), c.items) << c.source;
}

// A module counts as inline only when it has a braced body. `mod m;` has none, and `mod_` shows
// that the keyword must match as a whole token.
TEST(ItemScanTest, FindsTheBodiesOfInlineModulesOnly) {
  struct Case {
    std::string source;
    bool inline_module;
  };
  const std::vector<Case> cases = {
      {"mod m { struct S; }", true},
      {"#[cfg(x)] pub(crate) mod m {}", true},
      {"mod m;", false},
      {"struct mod_ { }", false},
      {"fn m() {}", false},
  };
  for (const Case& c : cases) {
    TokenStream tokens = lex_ok(c.source);
    ItemExtent item = next_item(tokens, 0, tokens.size());
    size_t body = inline_module_body(tokens, item);
    EXPECT_EQ(body != no_index, c.inline_module) << c.source;
    // no_index stands for "no body", so it must be ruled out before the result is used as an
    // index.
    if (body != no_index) {
      EXPECT_TRUE(tokens[body].is_group_open(Delimiter::Brace));
    }
  }
}

struct AttributeCase {
  std::string source;
  std::optional<MacroKind> kind;
  std::string selected;  // the arguments, or the derive list entry
};

TEST(ItemScanTest, RecognisesTheMacrosByNameOrCratePath) {
  // The arguments are selected without their delimiters, so `(a = 1)` gives `a = 1` and `{ x }`
  // gives `x`. For a derive, the selection is the list entry as written, including any crate path
  // before the name.
  const std::vector<AttributeCase> cases = {
      {"#[contracttype] pub struct S;", MacroKind::ContractType, ""},
      {"#[velmora_builtin_sdk_macros::contracttype(a = 1)] struct S;", MacroKind::ContractType,
       "a = 1"},
      {"#[::velmora_builtin_sdk_macros::contractimpl] impl S {}", MacroKind::ContractImpl, ""},
      {"#[contractimpl { x }] impl S {}", MacroKind::ContractImpl, "x"},
      {"#[derive(Debug, ContractType, Clone)] struct S;", MacroKind::DeriveContractType,
       "ContractType"},
      {"#[derive(velmora_builtin_sdk_macros::ContractType)] enum E {}",
       MacroKind::DeriveContractType, "velmora_builtin_sdk_macros::ContractType"},
      // The first macro attribute in order is the one the compiler runs.
      {"/// doc\n#[derive(Debug)] #[contracttype] #[contractimpl] struct S;",
       MacroKind::ContractType, ""},
      {"#[derive(ContractType)] #[contracttype] struct S;", MacroKind::DeriveContractType,
       "ContractType"},
  };
  for (const AttributeCase& c : cases) {
    SpanTable spans;
    TokenStream tokens = lex_ok(c.source, spans);
    ItemExtent item = next_item(tokens, 0, tokens.size());
    std::optional<MacroAttribute> found = first_macro_attribute(tokens, item);
    ASSERT_TRUE(found.has_value()) << c.source;
    EXPECT_EQ(found->kind, c.kind) << c.source;
    EXPECT_TRUE(tokens[found->begin].is_punct('#'));
    // The attribute covers the `#` and the whole bracket tree. For `#[contracttype]` at index 0
    // the tree is `[`, the name and `]`, three tokens, so the end is 0 + 1 + 3 = 4.
    EXPECT_EQ(found->end, found->begin + 1 + tokens[found->begin + 1].tree_size());
    bool derive = found->kind == MacroKind::DeriveContractType;
    // A derive is described by its entry in the list and the attribute macros by their arguments,
    // so the kind decides which pair of indices is read.
    size_t begin = derive ? found->entry_begin : found->args_begin;
    size_t end = derive ? found->entry_end : found->args_end;
    // An attribute without arguments gives an empty range, for which source_of would read the
    // token before it.
    std::string selected = begin == end ? "" : source_of(c.source, tokens, spans, begin, end);
    EXPECT_EQ(selected, c.selected) << c.source;
  }
}

// Near misses: a path through another crate, a leading `::` with no crate name, the `name = value`
// form, a longer path that merely starts with the macro's name, and the name inside a string
// literal.
TEST(ItemScanTest, LeavesOtherAttributesAlone) {
  for (std::string source : {"#[other::contracttype] struct S;", "#[::contracttype] struct S;",
                             "#[contracttype = 1] struct S;", "#[derive(Debug, Clone)] struct S;",
                             "#[derive(ContractType::X)] struct S;",
                             "#[doc = \"contracttype\"] struct S;", "struct S;"}) {
    TokenStream tokens = lex_ok(source);
    ItemExtent item = next_item(tokens, 0, tokens.size());
    EXPECT_FALSE(first_macro_attribute(tokens, item).has_value()) << source;
  }
}

// The last item of each source, under the names that the source imports.
TEST(ItemScanTest, RecognisesTheMacrosThroughImportedAliases) {
  struct AliasCase {
    std::string source;
    std::optional<MacroKind> kind;
  };
  // The names are gathered from the whole stream without regard to scope: `Ct` is imported inside
  // `mod m`, yet the derive outside that module is recognised by it. An alias still has to fit the
  // way it is used, so `ct` for the attribute macro means nothing in a derive list.
  const std::vector<AliasCase> cases = {
      {"use velmora_builtin_sdk_macros::contracttype as ct;\n#[ct] struct S;",
       MacroKind::ContractType},
      {"use ::velmora_builtin_sdk_macros as vm;\n#[vm::contractimpl] impl S {}",
       MacroKind::ContractImpl},
      {"extern crate velmora_builtin_sdk_macros as vm;\n#[derive(vm::ContractType)] struct S;",
       MacroKind::DeriveContractType},
      {"mod m { use velmora_builtin_sdk_macros::{self as vm, ContractType as Ct, contractimpl}; }"
       "\n#[derive(Debug, Ct)] struct S;",
       MacroKind::DeriveContractType},
      {"use velmora_builtin_sdk_macros::{self as vm};\n#[vm::contracttype] struct S;",
       MacroKind::ContractType},
      // An alias of one macro is not another, and other crates' renames name nothing.
      {"use velmora_builtin_sdk_macros::contracttype as ct;\n#[derive(ct)] struct S;",
       std::nullopt},
      {"use other::contracttype as ct;\n#[ct] struct S;", std::nullopt},
      {"use velmora_builtin_sdk_macros as vm;\n#[vm::ct] struct S;", std::nullopt},
  };
  for (const AliasCase& c : cases) {
    TokenStream tokens = lex_ok(c.source);
    // Must run over the complete stream, since the import stands in an earlier item than the
    // attribute that relies on it.
    const MacroNames names = macro_names_in(tokens);
    ItemExtent item;
    // Leaves `item` at the last item, the one with the attribute under test; the imports before it
    // are stepped over.
    for (size_t pos = 0; pos < tokens.size(); pos = item.end)
      item = next_item(tokens, pos, tokens.size());
    std::optional<MacroAttribute> found = first_macro_attribute(tokens, item, names);
    EXPECT_EQ(found ? std::optional<MacroKind>(found->kind) : std::nullopt, c.kind) << c.source;
  }
}

TEST(ItemScanTest, WalksIntoModulesFunctionsImplAndTraitBlocks) {
  for (std::string source : {"mod m { }", "pub const unsafe fn f() -> u8 { }",
                             "impl<T> X for Y<T> where T: Copy, { }", "unsafe trait T { }"}) {
    TokenStream tokens = lex_ok(source);
    ItemExtent item = next_item(tokens, 0, tokens.size());
    const size_t body = nested_items_body(tokens, item);
    // These sources end in an empty `{ }`, so the opening brace is the second to last token. `mod
    // m { }` has four tokens and its body is at index 2.
    EXPECT_EQ(body, tokens.size() - 2) << source;
  }
  // Having braces is not enough: the bodies of structs, enums and extern blocks are not entered,
  // and a module without a body has nothing to enter.
  for (std::string source : {"struct S { }", "enum E { }", "extern \"C\" { }", "mod m;"}) {
    TokenStream tokens = lex_ok(source);
    EXPECT_EQ(nested_items_body(tokens, next_item(tokens, 0, tokens.size())), no_index) << source;
  }
}

TEST(ItemScanTest, AttributeMacrosGetTheItemWithoutTheirAttribute) {
  TokenStream tokens = lex_ok("#[doc = \"a\"] #[contracttype(x)] #[repr(u8)] enum E { A }");
  ItemExtent item = next_item(tokens, 0, tokens.size());
  std::optional<MacroAttribute> attribute = first_macro_attribute(tokens, item);
  ASSERT_TRUE(attribute.has_value());
  // The expected stream is lexed from a shorter text, so its positions differ; the dumps compare
  // what the tokens are, not where they stand. The attributes on both sides of the removed one
  // must survive in order.
  EXPECT_EQ(token_dump(item_without_attribute(tokens, item, *attribute)),
            token_dump(lex_ok("#[doc = \"a\"] #[repr(u8)] enum E { A }")));
  EXPECT_EQ(token_dump(attribute_arguments(tokens, *attribute)), token_dump(lex_ok("x")));
}

TEST(ItemScanTest, TheDeriveLeavesTheRestOfItsListInPlace) {
  struct Case {
    std::string source;
    std::string kept;
  };
  // One comma goes with the entry: the one after it if there is one, otherwise the one before it.
  // So `A, ContractType,` keeps `A,` and `Debug, ContractType` keeps `Debug`. When no other entry
  // is left, the whole derive attribute goes, even if a trailing comma followed the entry.
  const std::vector<Case> cases = {
      {"#[derive(Debug, ContractType)] struct S;", "#[derive(Debug)] struct S;"},
      {"#[derive(ContractType, Debug)] struct S;", "#[derive(Debug)] struct S;"},
      {"#[derive(A, ContractType, B)] struct S;", "#[derive(A, B)] struct S;"},
      {"#[derive(A, ContractType,)] struct S;", "#[derive(A,)] struct S;"},
      {"#[a] #[derive(ContractType)] #[b] struct S;", "#[a] #[b] struct S;"},
      {"#[derive(velmora_builtin_sdk_macros::ContractType,)] struct S;", "struct S;"},
  };
  for (const Case& c : cases) {
    TokenStream tokens = lex_ok(c.source);
    ItemExtent item = next_item(tokens, 0, tokens.size());
    std::optional<MacroAttribute> derive = first_macro_attribute(tokens, item);
    ASSERT_TRUE(derive.has_value()) << c.source;
    TokenStream kept = item_without_derive_entry(tokens, item, *derive);
    EXPECT_EQ(token_dump(kept), token_dump(lex_ok(c.kept))) << c.source;
  }
}

// Tokens that stay must still point at the original source, including the groups whose contents
// shrank.
TEST(ItemScanTest, TheShortenedDeriveListKeepsItsSpans) {
  TokenStream tokens = lex_ok("#[derive(Debug, ContractType)] struct S;");
  ItemExtent item = next_item(tokens, 0, tokens.size());
  TokenStream kept = item_without_derive_entry(tokens, item, *first_macro_attribute(tokens, item));
  // The source has 12 tokens, and dropping `,` and `ContractType` leaves 10.
  ASSERT_EQ(kept.size(), 10u);
  // Indices 1 and 3 are the opening `[` and `(`. Their close and whole spans still cover the text
  // as written, with the removed entry inside.
  for (size_t i : {size_t{1}, size_t{3}}) {
    EXPECT_EQ(kept[i].span, tokens[i].span);
    EXPECT_EQ(kept[i].close_span(), tokens[i].close_span());
    EXPECT_EQ(kept[i].whole_span(), tokens[i].whole_span());
  }
  EXPECT_EQ(kept[4].span, tokens[4].span);   // Debug
  // Two tokens before it are gone, so what was at index 10 is now at 8.
  EXPECT_EQ(kept[8].span, tokens[10].span);  // S
}

}  // namespace
}  // namespace velmora::expand_tool
