// Inputs far beyond what anyone writes, through the lexer, the parser and the
// entries (and the C interface that the compiler reaches them by): each is
// refused with a clear error or expanded, never a crash or a stack overflow.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "abi/abi.h"
#include "abi/codec.h"
#include "expand_source.h"
#include "testing/compiler_stack.h"

namespace velmora::testing {
namespace {

constexpr size_t kMillion = 1'000'000;
constexpr size_t kMegabyte = 1 << 20;

std::string repeated(std::string_view piece, size_t count) {
  std::string text;
  text.reserve(piece.size() * count);
  for (size_t i = 0; i < count; ++i)
    text += piece;
  return text;
}

std::string nested(std::string_view open, std::string_view inside, std::string_view close) {
  return repeated(open, kMillion) + std::string(inside) + repeated(close, kMillion);
}

const std::string kDeepParens = nested("(", "", ")");

// Expanded: neither a failure nor only error reports.
void expect_expansion(const Expansion& out) {
  ASSERT_FALSE(out.failed) << out.failure_message;
  EXPECT_FALSE(out.tokens.empty());
  EXPECT_FALSE(report_messages(out.tokens).has_value());
}

void expect_refusal(const Expansion& out, std::string_view message) {
  ASSERT_FALSE(out.failed) << out.failure_message;
  std::optional<std::vector<std::string>> messages = report_messages(out.tokens);
  ASSERT_TRUE(messages.has_value()) << "expanded instead of refused";
  EXPECT_EQ(*messages, std::vector<std::string>{"\"" + std::string(message) + "\""});
}

size_t count_ident(const TokenStream& tokens, std::string_view name) {
  size_t count = 0;
  for (const Token& token : tokens)
    count += token.is_ident(name);
  return count;
}

TEST(Stress, LexerTakesAMillionNestedGroupsAndRefusesThemUnbalanced) {
  EXPECT_EQ(lex_text(nested("(", "x", ")")).tokens.size(), 2 * kMillion + 1);
  EXPECT_EQ(lex_text(nested("([{", "x", "}])")).tokens.size(), 6 * kMillion + 1);

  struct Unbalanced {
    std::string source;
    std::string message;
  };
  const Unbalanced cases[] = {
      {repeated("(", kMillion), "unclosed delimiter `(`"},
      {repeated(")", kMillion), "unexpected closing delimiter `)`"},
      {repeated("(", kMillion) + "]", "mismatched closing delimiter `]`"},
  };
  for (const Unbalanced& c : cases) {
    SpanTable spans;
    Result<TokenStream> lexed = lex(c.source, spans);
    ASSERT_FALSE(lexed.ok());
    EXPECT_EQ(lexed.error().messages().front().text, c.message);
  }
}

// The three entries, with `type` as a field type or as a parameter and the
// return type of a method.
std::vector<std::pair<MacroKind, std::string>> items_with_type(const std::string& type) {
  return {
      {MacroKind::ContractType, "struct S { a: " + type + " }"},
      {MacroKind::DeriveContractType, "enum E { A(" + type + "), B }"},
      {MacroKind::ContractImpl, "impl C { pub fn f(h: &H, a: " + type + ") -> " + type + " {} }"},
  };
}

// What the parser takes apart (types, bounds) is refused past its depth
// limit, whether the nesting is made of groups or of flat tokens.
TEST(Stress, AMillionLevelsOfTypeAreRefused) {
  const std::string types[] = {
      nested("(", "u8", ")"),
      nested("[", "u8", "; 1]"),
      nested("Vec<", "u8", ">"),
      repeated("&", kMillion) + "u8",
  };
  on_compiler_stack([&] {
    for (const std::string& type : types) {
      for (const auto& [kind, source] : items_with_type(type)) {
        expect_refusal(expand_source(kind, source), "nesting too deep");
      }
    }
  });
}

// Deep types that code does contain (a thousand levels written out, five
// hundred built by a recursive macro through `$t:ty`) expand.
TEST(Stress, TypesAThousandLevelsDeepExpand) {
  const std::string written = repeated("Vec<", 1000) + "u8" + repeated(">", 1000);
  const std::string built = repeated("&$(", 500) + "u8" + repeated(")", 500);
  on_compiler_stack([&] {
    for (const auto& [kind, source] : items_with_type(written)) {
      Expansion out = expand_source(kind, source);
      expect_expansion(out);
      if (kind != MacroKind::DeriveContractType) {
        EXPECT_GE(count_ident(out.tokens, "Vec"), 1000u) << "the item comes back whole";
      }
    }
    for (const auto& [kind, source] : items_with_type(built)) {
      Expansion out = expand(kind, TokenStream(), lex_with_invisible_groups(source).tokens);
      expect_expansion(out);
    }
  });
}

// What the parser keeps as token runs is copied, however deep.
TEST(Stress, AMillionNestedGroupsInAnAttributeAreCopied) {
  const std::string source = "#[doc" + kDeepParens + "] struct S { a: u8 }";
  Expansion marked = expand_source(MacroKind::ContractType, source);
  expect_expansion(marked);
  EXPECT_GT(marked.tokens.size(), 2 * kMillion);

  Expansion derived = expand_source(MacroKind::DeriveContractType, source);
  expect_expansion(derived);
  EXPECT_LT(derived.tokens.size(), 1000u) << "the item's attributes never reach the generator";
}

TEST(Stress, AMillionNestedGroupsInAMethodBodyOrADiscriminantAreCopied) {
  Expansion block =
      expand_source(MacroKind::ContractImpl, "impl C { fn f(h: &H) { " + kDeepParens + " } }");
  expect_expansion(block);
  EXPECT_GT(block.tokens.size(), 2 * kMillion);

  expect_expansion(expand_source(MacroKind::DeriveContractType,
                                 "enum E { A = " + nested("(", "1", ")") + ", B }"));
}

TEST(Stress, AMillionTokenAttribute) {
  const std::string source = "#[doc(" + repeated("a ", kMillion) + ")] pub struct S { a: u32 }";
  Expansion marked = expand_source(MacroKind::ContractType, source);
  expect_expansion(marked);
  EXPECT_GT(marked.tokens.size(), kMillion);
  EXPECT_TRUE(marked.tokens[0].is_punct('#') && marked.tokens[2].is_ident("derive"));

  expect_expansion(expand_source(MacroKind::DeriveContractType, source));
}

TEST(Stress, AHundredThousandVariantEnum) {
  constexpr int kVariants = 100'000;
  std::string source = "enum E {";
  for (int i = 0; i < kVariants; ++i)
    source += " V" + std::to_string(i) + (i % 2 ? "(u32)," : ",");
  source += " }";
  Expansion out = expand_source(MacroKind::DeriveContractType, source);
  expect_expansion(out);
  size_t case_names = 0;
  for (const Token& token : out.tokens)
    case_names += token.is_literal() && token.text == "\"V99999\"";
  EXPECT_EQ(case_names, 3u) << "the last variant's name in CASES, discriminant_sym and encoding";
  EXPECT_GT(count_ident(out.tokens, "V99999"), 3u);
}

// A megabyte-long name: ASCII, non-ASCII (checked and escaped character by
// character) and raw, as the type's and a field's name.
TEST(Stress, MegabyteIdentifiers) {
  struct Name {
    std::string written;
    std::string text;  // the identifier's text, without r#
  };
  const Name names[] = {
      {std::string(kMegabyte, 'a'), std::string(kMegabyte, 'a')},
      {repeated("\xC3\xA9", kMegabyte / 2), repeated("\xC3\xA9", kMegabyte / 2)},
      {"r#" + std::string(kMegabyte, 'b'), std::string(kMegabyte, 'b')},
  };
  for (const Name& name : names) {
    const std::string source = "struct " + name.written + " { " + name.written + ": u32 }";
    for (MacroKind kind : {MacroKind::ContractType, MacroKind::DeriveContractType}) {
      Expansion out = expand_source(kind, source);
      expect_expansion(out);
      size_t copies = 0;
      for (const Token& token : out.tokens)
        copies += token.is_ident() && token.text == name.text;
      EXPECT_GE(copies, 2u) << "type and field name, copied";
    }
  }
}

TEST(Stress, MegabyteDocComment) {
  const std::string source = "/// " + std::string(kMegabyte, 'd') + "\nstruct S { a: u32 }";
  expect_expansion(expand_source(MacroKind::ContractType, source));
  expect_expansion(expand_source(MacroKind::DeriveContractType, source));
}

// The whole road from the compiler: encoded input, the C entry, encoded output.
TEST(Stress, TheCEntryTakesDeepAndLongInputs) {
  const std::string sources[] = {
      "impl C { fn f(h: &H) { " + kDeepParens + " } }",
      "#[doc(" + repeated("a ", kMillion) + ")] pub struct S { a: u32 }",
      "struct S { a: " + nested("Vec<", "u8", ">") + " }",
  };
  on_compiler_stack([&] {
    for (const std::string& source : sources) {
      std::vector<uint8_t> item;
      abi::encode_stream(lex_text(source).tokens, item);
      for (uint32_t kind : {VELMORA_MACRO_CONTRACTTYPE, VELMORA_MACRO_CONTRACTIMPL}) {
        VelmoraResult result = velmora_expand(kind, nullptr, 0, item.data(), item.size());
        EXPECT_EQ(result.failed, 0u) << std::string(reinterpret_cast<const char*>(result.data),
                                                    result.failed ? result.len : 0);
        EXPECT_GT(result.len, 0u);
        velmora_result_free(result);
      }
    }
  });
}

}  // namespace
}  // namespace velmora::testing
