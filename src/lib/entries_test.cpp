// The three entries: what each one returns for an item it takes, for one it
// refuses, and that the attribute arguments never matter.
#include "lib/entries.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "derive_fn/function_set.h"
#include "derive_type/derive_type.h"
#include "parse/parser.h"
#include "testing/node_text.h"
#include "testing/token_support.h"
#include "tokens/error.h"

namespace velmora::testing {
namespace {

// Token text with a space between tokens, so `::` shows up as two separate colons.
constexpr const char* kDeriveAttribute =
    "# [ derive ( velmora_builtin_sdk_macros : : ContractType ) ]";
// The tokens are `#`, `[`, `derive`, `(`, the crate name, two colons, `ContractType`, `)` and `]`:
// each delimiter counts as a token of its own. Tests use this number as the index at which the
// item begins.
constexpr size_t kDeriveAttributeSize = 10;

TokenStream lexed(std::string_view text) {
  return lex_text(text).tokens;
}

// Passes a clone, because expand takes its streams by value and the tests go on comparing against
// the source tokens afterwards. The spans in the clone can thus be checked against the same
// source.
Expansion run(MacroKind kind, const Source& source, std::string_view attr = "") {
  return expand(kind, lexed(attr), source.tokens.clone());
}

// The stream that holds nothing but the rendered error, for comparison with the whole output of a
// refused item.
TokenStream only_report(const Error& error) {
  return written([&](TokenSink& sink) { error.render(sink); });
}

template <typename Item>
TokenStream reemitted(const Result<Item>& parsed) {
  // Goes through the same parsed node that an entry would emit, so the expected stream follows the
  // parser's own re-emission rather than the input text. The caller has to check ok() first, as
  // value() is taken without a test.
  TokenStream out;
  emit_into(parsed.value(), out);
  return out;
}

// Used to cut the derive attribute off and compare what is left with the source.
TokenStream tail(const TokenStream& tokens, size_t from) {
  TokenStream out;
  out.append_range(tokens, from, tokens.size());
  return out;
}

TEST(ContractType, PutsTheDeriveAttributeInFrontOfTheItem) {
  const Source source = lex_text("pub struct S { a: u32 }");
  const Expansion out = run(MacroKind::ContractType, source);
  ASSERT_FALSE(out.failed) << out.failure_message;
  EXPECT_EQ(text_of(out.tokens), std::string(kDeriveAttribute) + " pub struct S { a : u32 }");
  // Every token of the attribute is the call site's, spaced as emitted.
  for (size_t i = 0; i < kDeriveAttributeSize; ++i) {
    const Token& token = out.tokens[i];
    EXPECT_TRUE(token.span.is_call_site()) << i;
    // An opening token also carries the spans of its closing delimiter and of the whole group, so
    // all three are checked here.
    if (token.is_group_open()) {
      EXPECT_TRUE(token.close_span().is_call_site() && token.whole_span().is_call_site()) << i;
    }
    if (token.is_punct()) {
      // In `::` the first colon is followed by another and must be Joint, while the second is
      // followed by a name and must be Alone. The lookahead stays in range because a colon is
      // never the last token of the attribute.
      const bool first_colon = token.is_punct(':') && out.tokens[i + 1].is_punct(':');
      EXPECT_EQ(token.spacing(), first_colon ? Spacing::Joint : Spacing::Alone) << i;
    }
  }
  EXPECT_TRUE(
      same_tokens_up_to_rebuilt_groups(tail(out.tokens, kDeriveAttributeSize), source.tokens));
}

// The source has doc comments and attributes of its own. Doc comments arrive as `#[doc = "
// First."]` with the leading space kept, and the added attribute has to come before all of them,
// leaving their order unchanged.
TEST(ContractType, TheDeriveAttributeStandsBeforeTheItemsOwnAttributes) {
  const Source source =
      lex_text("/// First.\n#[derive(Clone, Debug)]\n/// Second.\n#[repr(u32)]\nenum E { A = 1 }");
  const Expansion out = run(MacroKind::ContractType, source);
  ASSERT_FALSE(out.failed) << out.failure_message;
  EXPECT_EQ(text_of(out.tokens), std::string(kDeriveAttribute) +
                                     " # [ doc = \" First.\" ] # [ derive ( Clone , Debug ) ] # [ "
                                     "doc = \" Second.\" ] # [ repr ( u32 ) ] enum E { A = 1 }");
  EXPECT_TRUE(
      same_tokens_up_to_rebuilt_groups(tail(out.tokens, kDeriveAttributeSize), source.tokens));
}

TEST(ContractType, IgnoresItsArguments) {
  const Source source = lex_text("struct S(u8);");
  const Expansion plain = run(MacroKind::ContractType, source);
  // The arguments range from a single name through nested groups to bare keywords, none of which
  // may change a token of the result or make the expansion fail.
  for (const char* attr : {"x", "1, 2, 3", "what = \"ever\" { [ ( ) ] }", "fn struct impl"}) {
    const Expansion with_args = run(MacroKind::ContractType, source, attr);
    EXPECT_FALSE(with_args.failed) << attr;
    EXPECT_TRUE(with_args.tokens == plain.tokens) << attr;
  }
}

// The attribute macro accepts a union and passes it through; the refusal comes from the derive,
// which RefusesAUnionAtItsKeyword covers. Refusing it here as well would lose the item from the
// output.
TEST(ContractType, KeepsAUnionForTheDeriveToRefuse) {
  const Source source = lex_text("union U { a: u32 }");
  const Expansion out = run(MacroKind::ContractType, source);
  EXPECT_EQ(text_of(out.tokens), std::string(kDeriveAttribute) + " union U { a : u32 }");
}

// `count` copies of `element`, each `$` in copy i replaced by i.
std::string repeated(std::string_view element, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    // For example, "V$, " with a count of 2 gives "V0, V1, ". Both branches have to be strings,
    // since a conditional cannot mix a string and a char.
    for (char c : element)
      out += c == '$' ? std::to_string(i) : std::string(1, c);
  }
  return out;
}

// The item comes back as the parser re-emits it, a long list (fields,
// variants, impl items) written piece by piece: every shape of item, with the
// list in the last group or not, with an impl's inner attributes, short
// lists and long ones.
TEST(Entries, GiveBackTheItemExactlyAsReemitted) {
  // The counts give each long list over forty entries: 40 fields and a last one, 20 pairs of
  // variants and a last one, and 14 times three impl items. The numbered names make a dropped,
  // doubled or swapped entry show up in the comparison.
  const std::string fields = repeated("#[a] pub f$: u32, ", 40);
  const std::string variants = repeated("V$, #[b] W$(u8) = 2, ", 20);
  const std::string items = repeated("fn f$(h: &H) {} const K$: u8 = 1; m!(); ", 14);
  const std::string long_items = "impl C { #![inner] " + items + " }";
  const std::string long_struct = "pub struct S<T: X> where T: Y { " + fields + "b: T }";
  const std::string long_enum = "enum E<T> where T: X { " + variants + "C { x: T } }";
  // The where clause of a tuple struct follows its fields, so here the long list is not in the
  // last group, unlike in the brace forms above.
  const std::string long_tuple = "struct S<T>(" + repeated("pub u8, ", 40) + "T) where T: Fn();";
  struct Case {
    MacroKind kind;
    std::string input;
  } cases[] = {
      {MacroKind::ContractType, "pub struct S<T: X> where T: Y { #[a] pub a: u32, b: T, }"},
      {MacroKind::ContractType, long_struct},
      {MacroKind::ContractType, long_tuple},
      {MacroKind::ContractType, "struct U;"},
      {MacroKind::ContractType, "struct E {}"},
      {MacroKind::ContractType, "enum E<T> where T: X { A, #[b] B(u8) = 2, C { x: T } }"},
      {MacroKind::ContractType, long_enum},
      {MacroKind::ContractType, "enum Never {}"},
      {MacroKind::ContractType, "union U { " + fields + " }"},
      {MacroKind::ContractImpl, "impl C { #![inner] #[x] fn f(h: &H) {} const K: u8 = 1; m!(); }"},
      {MacroKind::ContractImpl, long_items},
      {MacroKind::ContractImpl, "unsafe impl<T> Tr for C<T> where T: X {}"},
  };
  for (const Case& c : cases) {
    const Source source = lex_text(c.input);
    TokenStream expected;
    // Where the re-emitted item begins in the output: at 0 for an impl block, which is written
    // first, and after the derive attribute for the other kind.
    size_t first = 0;
    if (c.kind == MacroKind::ContractImpl) {
      const Result<ast::ItemImpl> parsed = parse_item_impl(source.tokens);
      ASSERT_TRUE(parsed.ok()) << c.input;
      expected = reemitted(parsed);
    } else {
      const Result<ast::DeriveInput> parsed = parse_derive_input(source.tokens);
      ASSERT_TRUE(parsed.ok()) << c.input;
      expected = reemitted(parsed);
      first = kDeriveAttributeSize;
    }
    const Expansion out = run(c.kind, source);
    ASSERT_FALSE(out.failed) << c.input;
    // An assertion rather than an expectation, because the slice below would run past the end of a
    // shorter output. More tokens are allowed, since an impl block is followed by its function
    // set.
    ASSERT_GE(out.tokens.size(), first + expected.size()) << c.input;
    TokenStream given_back;
    given_back.append_range(out.tokens, first, first + expected.size());
    EXPECT_TRUE(given_back == expected) << c.input << "\n" << text_of(given_back);
  }
}

// The item is dropped: only the parser's report stands in its place.
TEST(Entries, ReturnOnlyTheParsersReportForItemsTheyDoNotTake) {
  struct Case {
    MacroKind kind;
    const char* input;
  } cases[] = {
      {MacroKind::ContractType, "fn f() {}"},
      {MacroKind::ContractType, "mod m { struct S; }"},
      {MacroKind::ContractType, "impl C { fn f(&self) {} }"},
      {MacroKind::ContractType, "struct S { a: u32 } struct T;"},
      {MacroKind::DeriveContractType, "trait T {}"},
      {MacroKind::DeriveContractType, "struct S { a }"},
      {MacroKind::ContractImpl, "struct S { a: u32 }"},
      {MacroKind::ContractImpl, "union U { a: u32 }"},
      {MacroKind::ContractImpl, "impl C { fn f(x) {} }"},
  };
  for (const Case& c : cases) {
    const Source source = lex_text(c.input);
    // Parses the same tokens again to get the error the entry should meet, with the same spans. It
    // is held by value, as the Result it comes from is gone at the end of the statement.
    const Error error = c.kind == MacroKind::ContractImpl
                            ? parse_item_impl(source.tokens).error()
                            : parse_derive_input(source.tokens).error();
    const Expansion out = run(c.kind, source, "args");
    // A refused item is still a completed expansion: its output is the report, and failed stays
    // false.
    EXPECT_FALSE(out.failed) << c.input;
    EXPECT_TRUE(out.tokens == only_report(error)) << c.input << "\n" << text_of(out.tokens);
  }
}

TEST(DeriveContractType, HandsStructsAndEnumsToTheirGenerators) {
  for (const char* input : {"pub struct S<T> where T: X { b: u32, a: T }", "struct T(u8, u16);",
                            "struct U;", "/// Doc.\nenum E { A, B(u32), C = 3 }"}) {
    const Source source = lex_text(input);
    Result<ast::DeriveInput> parsed = parse_derive_input(source.tokens);
    ASSERT_TRUE(parsed.ok()) << input;
    const ast::DeriveInput& item = parsed.value();
    // The expected stream comes from calling the generator directly with the parsed parts. The
    // test therefore pins which generator is chosen and what it is given, not the code that the
    // generator writes.
    const TokenStream expected = written([&](TokenSink& sink) {
      if (item.kind == ast::DataKind::Enum) {
        derive_type_enum(item.ident, item.variants, sink);
      } else {
        derive_type_struct(item.ident, item.fields, sink);
      }
    });
    const Expansion out = run(MacroKind::DeriveContractType, source);
    EXPECT_FALSE(out.failed) << input;
    EXPECT_TRUE(out.tokens == expected) << input;
  }
}

TEST(DeriveContractType, RefusesAUnionAtItsKeyword) {
  const Source source = lex_text("/// Doc.\n#[repr(C)] pub union U { a: u32, b: f32 }");
  const Expansion out = run(MacroKind::DeriveContractType, source);
  ASSERT_FALSE(out.failed) << out.failure_message;
  Span keyword;
  // The word occurs once in the source, so the loop finds the one keyword; its span is needed to
  // build the expected error.
  for (const Token& token : source.tokens) {
    if (token.is_ident("union")) keyword = token.span;
  }
  // Lines count from 1 and columns from 0. On the second line `#[repr(C)]` fills columns 0 to 9
  // and `pub` 11 to 13, which puts `union` at 15.
  EXPECT_EQ(position_of(keyword, source.spans), "2:15");
  EXPECT_TRUE(out.tokens ==
              only_report(Error::at(keyword, "unions are unsupported as contract types")));
}

TEST(ContractImpl, ReturnsTheBlockThenTheFunctionSet) {
  // Functions are mixed with a const, a type and a macro call, so the block has to keep every item
  // while the generator gets only `a` and `b`.
  const Source source = lex_text(
      "#[a] impl<T> C<T> where T: X { const K: u8 = 1; pub fn a(&self, x: u32) -> u32 { x } type "
      "Y = u8; m!(); fn b(h: &Host) {} }");
  const Result<ast::ItemImpl> parsed = parse_item_impl(source.tokens);
  ASSERT_TRUE(parsed.ok());
  TokenStream expected = reemitted(parsed);
  // Checked before the function set is appended, while the stream still holds the block alone.
  EXPECT_TRUE(same_tokens_up_to_rebuilt_groups(expected, source.tokens));
  expected.append(written([&](TokenSink& sink) {
    derive_contract_function_set(parsed.value().self_ty, get_methods(parsed.value()), sink);
  }));

  const Expansion out = run(MacroKind::ContractImpl, source, "ignored(args)");
  ASSERT_FALSE(out.failed) << out.failure_message;
  EXPECT_TRUE(out.tokens == expected) << text_of(out.tokens);
}

// An empty method list is still handed to the generator, and whatever it writes for one has to
// follow the block.
TEST(ContractImpl, CallsTheGeneratorForABlockWithoutFunctions) {
  const Source source = lex_text("impl C { const K: u8 = 1; }");
  const Result<ast::ItemImpl> parsed = parse_item_impl(source.tokens);
  ASSERT_TRUE(parsed.ok());
  TokenStream expected = reemitted(parsed);
  expected.append(written(
      [&](TokenSink& sink) { derive_contract_function_set(parsed.value().self_ty, {}, sink); }));
  EXPECT_TRUE(run(MacroKind::ContractImpl, source).tokens == expected);
}

TEST(Expand, DispatchesOnTheMacroKind) {
  const Source item = lex_text("struct S { a: u32 }");
  const Expansion derive = run(MacroKind::DeriveContractType, item);
  EXPECT_TRUE(derive.tokens == derive_contract_type(item.tokens.clone()).tokens);
  const Expansion attribute = run(MacroKind::ContractType, item);
  EXPECT_TRUE(attribute.tokens == contracttype(TokenStream(), item.tokens.clone()).tokens);
  // The enum has a fixed underlying type, so casting 7 is well defined even though no enumerator
  // has that value. The switch matches nothing, and the exception comes back as a failed expansion
  // with a message and no tokens.
  const Expansion unknown = expand(static_cast<MacroKind>(7), TokenStream(), item.tokens.clone());
  EXPECT_TRUE(unknown.failed);
  EXPECT_TRUE(unknown.tokens.empty());
  EXPECT_FALSE(unknown.failure_message.empty());
}

// A generator sizes a stream before it writes, so that a large output is one
// allocation rather than a chain of doublings.
TEST(Expand, AllocatesTheGeneratedOutputOnce) {
  for (const auto& [kind, input] :
       {std::pair{MacroKind::DeriveContractType, "struct S { a: u8, b: u8 }"},
        std::pair{MacroKind::DeriveContractType, "enum E { A, B(u8) }"},
        std::pair{MacroKind::ContractImpl, "impl C { fn f(h: &H, x: u8) {} }"}}) {
    const Expansion out = run(kind, lex_text(input));
    ASSERT_FALSE(out.failed) << input;
    // Equality needs the reserved room to match the output exactly: reserving too much leaves
    // spare capacity, and outgrowing the reservation usually does as well. A change to what a
    // generator writes therefore needs its size estimate changed too.
    EXPECT_EQ(out.tokens.tokens().capacity(), out.tokens.size()) << input;
  }
}

// The sink form is the expansion itself: what it writes is what the stream
// form returns, for output, for error reports and for a failure.
TEST(ExpandInto, WritesWhatTheStreamFormReturns) {
  struct Case {
    MacroKind kind;
    const char* input;
  } cases[] = {
      {MacroKind::ContractType, "struct S { a: u32 }"},
      {MacroKind::DeriveContractType, "enum E { A, B(u32) }"},
      {MacroKind::DeriveContractType, "enum E { A(u8, u8) }"},
      {MacroKind::DeriveContractType, "struct S { a }"},
      {MacroKind::ContractImpl, "impl C { fn f(h: &Host, x: u32) {} }"},
  };
  for (const Case& c : cases) {
    const Source source = lex_text(c.input);
    // This local hides the written() helper inside the loop body.
    TokenStream written;
    StreamSink sink(written);
    // Nullopt is expected even for inputs that produce an error report, because a report counts as
    // output.
    EXPECT_EQ(expand_into(c.kind, TokenStream(), source.tokens.clone(), sink), std::nullopt);
    EXPECT_TRUE(written == run(c.kind, source).tokens) << c.input;
  }
  const Source item = lex_text("struct S;");
  TokenStream written;
  StreamSink sink(written);
  // The unknown kind throws before anything is written, which is why the stream can be expected to
  // be empty. A failure in the middle of a generator would carry no such promise.
  EXPECT_NE(expand_into(static_cast<MacroKind>(7), TokenStream(), item.tokens.clone(), sink),
            std::nullopt);
  EXPECT_TRUE(written.empty());
}

}  // namespace
}  // namespace velmora::testing
