// The exported entry point with the real core behind it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "abi/abi.h"
#include "abi/codec.h"
#include "lex/lexer.h"
#include "lib/entries.h"
#include "testing/buffer_builder.h"
#include "testing/held_result.h"
#include "testing/result_reader.h"

namespace velmora::abi {
namespace {

using testing::BufferBuilder;
using testing::decode_result;
using testing::HeldResult;

// Runs the entry point on `item` with no attribute tokens: a NULL buffer is accepted when its
// length is 0, unlike in the last test below.
HeldResult expand(uint32_t kind, const BufferBuilder& item) {
  return HeldResult(velmora_expand(kind, nullptr, 0, item.bytes().data(), item.bytes().size()));
}

TEST(Entry, UnionGivenToTheDeriveComesBackAsAReport) {
  // union U { a: u32 }
  BufferBuilder item = BufferBuilder()
                           .ident("union", 1)
                           .ident("U", 2)
                           .open(1, 3, 4, 5)
                           .ident("a", 6)
                           .punct(':', 7)
                           .ident("u32", 8)
                           .close();
  HeldResult result = expand(VELMORA_MACRO_DERIVE_CONTRACT_TYPE, item);
  ASSERT_FALSE(result.failed()) << result.text();
  Decoded report = decode_stream(result.bytes());
  ASSERT_TRUE(report.ok()) << report.failure;
  bool has_message = false;
  for (const Token& token : report.tokens) {
    if (token.is_literal() && token.text() == "\"unions are unsupported as contract types\"") {
      has_message = true;
      EXPECT_EQ(token.span, Span{1});
    }
  }
  EXPECT_TRUE(has_message);
}

TEST(Entry, GroupsRebuiltAroundUnchangedContentsComeBackAsInputGroups) {
  // impl S { fn f(&self) { g(1) } }: the parser takes the block apart and
  // rebuilds the method's parameter list and body around their contents,
  // which come back unchanged.
  BufferBuilder item = BufferBuilder()
                           .ident("impl", 1)
                           .ident("S", 2)
                           .open(1, 3, 4, 5)
                           .ident("fn", 6)
                           .ident("f", 7)
                           .open(0, 8, 9, 10)
                           .punct('&', 11)
                           .ident("self", 12)
                           .close()
                           .open(1, 13, 14, 15)
                           .ident("g", 16)
                           .open(0, 17, 18, 19)
                           .literal("1", 20)
                           .close()
                           .close()
                           .close();
  HeldResult result = expand(VELMORA_MACRO_CONTRACTIMPL, item);
  ASSERT_FALSE(result.failed()) << result.text();
  std::vector<uint8_t> method =
      BufferBuilder().input_token(7).input_group(8, true).input_group(13, true).bytes();
  std::string output = result.text();
  EXPECT_NE(output.find(std::string(method.begin(), method.end())), std::string::npos);
}

// impl S { fn f(x: $crate::Symbol) {} }, as a `macro_rules!` expansion hands
// it over: the generated call converts its argument into the parameter's type,
// and every copy of that `$crate` goes back as the compiler's own identifier.
TEST(Entry, DollarCrateInAParameterTypeComesBackByHandle) {
  BufferBuilder item = BufferBuilder()
                           .ident("impl", 1)
                           .ident("S", 2)
                           .open(1, 3, 4, 5)
                           .ident("fn", 6)
                           .ident("f", 7)
                           .open(0, 8, 9, 10)
                           .ident("x", 11)
                           .punct(':', 12)
                           .ident("$crate", 13)
                           .punct(':', 14, true)
                           .punct(':', 15)
                           .ident("Symbol", 16)
                           .close()
                           .open(1, 17, 18, 19)
                           .close()
                           .close();
  HeldResult result = expand(VELMORA_MACRO_CONTRACTIMPL, item);
  ASSERT_FALSE(result.failed()) << result.text();
  EXPECT_EQ(result.text().find("$crate"), std::string::npos);
  InputTrees trees;
  ASSERT_TRUE(decode_stream(item.span(), &trees).ok());
  trees.seal();
  Decoded output = decode_result(result.bytes(), trees);
  ASSERT_TRUE(output.ok()) << output.failure;
  size_t copies = 0;
  for (const Token& token : output.tokens) {
    if (!token.is_ident("$crate")) continue;
    EXPECT_EQ(token.span, Span{13});
    ++copies;
  }
  EXPECT_GE(copies, 1u);
}

// The buffer of `source` (every token's span its own handle, from 1) with
// the identifier `HALF` replaced by `half`, a verbatim token, as an IDE's
// server hands over what the user is typing. Gives the replaced spans too.
struct HalfTyped {
  std::vector<uint8_t> buffer;
  std::vector<uint32_t> spans;
};

HalfTyped with_half_typed(std::string_view source, const Token& half, const TokenStream& owner) {
  SpanTable spans;
  Result<TokenStream> lexed = lex(source, spans);
  EXPECT_TRUE(lexed.ok()) << source;
  HalfTyped made;
  TokenStream tokens;
  for (const Token& token : lexed.value()) {
    if (!token.is_ident("HALF")) {
      tokens.push(token);
      continue;
    }
    made.spans.push_back(token.span.handle);
    tokens.push(half, owner);
    tokens[tokens.size() - 1].span = token.span;
  }
  encode_stream(tokens, made.buffer);
  return made;
}

bool contains(const HeldResult& result, const std::vector<uint8_t>& bytes) {
  return result.text().find(std::string(bytes.begin(), bytes.end())) != std::string::npos;
}

// The half-typed tokens of an IDE in a body and a discriminant, which the
// generators only pass through: every expansion is one without a report, and
// the token goes back inside its input group or by its own handle, never as a
// record that the adapter would have to make.
TEST(Entry, HalfTypedTokensInBodiesAndDiscriminantsGoBackAsTheyCame) {
  TokenStream halves;
  for (const char* literal : {"0x", "0b", "1e", "1.0e+", "'ab'", "\"\\q\"", "\"abc\\"})
    halves.push_literal(LiteralKind::Verbatim, literal, 0, Span::call_site());
  for (const char* name : {"crate", "self", "Self", "super", "_"})
    halves.push_verbatim_ident(name, true, Span::call_site());
  const struct {
    uint32_t kind;
    const char* source;
  } cases[] = {
      {VELMORA_MACRO_CONTRACTIMPL, "impl S { fn f(h: &H) -> R { let x = HALF; g(HALF) } }"},
      {VELMORA_MACRO_CONTRACTIMPL, "impl S { fn f(h: &H, x: [u8; HALF]) {} }"},
      {VELMORA_MACRO_DERIVE_CONTRACT_TYPE, "enum E { A = HALF, B(u8) }"},
      {VELMORA_MACRO_CONTRACTTYPE, "enum E { A = HALF + 1, B }"},
      {VELMORA_MACRO_CONTRACTTYPE, "enum E { A = { HALF }, B }"},
      {VELMORA_MACRO_DERIVE_CONTRACT_TYPE, "struct S { #[doc = HALF] a: [u8; HALF] }"},
  };
  for (const auto& c : cases) {
    for (const Token& half : halves) {
      const std::string what = std::string(c.source) + " with " + half.display_text();
      const HalfTyped input = with_half_typed(c.source, half, halves);
      HeldResult expanded(
          velmora_expand(c.kind, nullptr, 0, input.buffer.data(), input.buffer.size()));
      ASSERT_FALSE(expanded.failed()) << what << ": " << expanded.text();
      for (uint32_t span : input.spans) {
        const std::vector<uint8_t> plain =
            half.is_ident() ? BufferBuilder().ident(half.text(), span, true).bytes()
                            : BufferBuilder().literal(half.text(), span).bytes();
        EXPECT_FALSE(contains(expanded, plain)) << what;
      }
      EXPECT_EQ(expanded.text().find("compile_error"), std::string::npos) << what;
      InputTrees trees;
      ASSERT_TRUE(decode_stream(input.buffer, &trees).ok()) << what;
      trees.seal();
      const Decoded output = decode_result(expanded.bytes(), trees);
      ASSERT_TRUE(output.ok()) << what << ": " << output.failure;
      for (const Token& token : output.tokens) {
        if (!token.verbatim()) continue;
        EXPECT_NE(std::find(input.spans.begin(), input.spans.end(), token.span.handle),
                  input.spans.end())
            << what;
      }
    }
  }
}

// Where a generator reads a name, a verbatim identifier is none: the report
// stands at its span, as for any item the parser refuses.
TEST(Entry, VerbatimIdentifierWhereANameIsReadIsReportedAtItsSpan) {
  TokenStream halves;
  halves.push_verbatim_ident("crate", true, Span::call_site());
  const char* sources[] = {
      "struct S { HALF: u8 }",
      "enum E { HALF }",
      "impl S { fn HALF(h: &H) {} }",
      "impl HALF { fn f(h: &H) {} }",
      "impl S { fn f(h: &H, x: HALF) {} }",
  };
  for (const char* source : sources) {
    const HalfTyped input = with_half_typed(source, halves[0], halves);
    const uint32_t kind =
        source[0] == 'i' ? VELMORA_MACRO_CONTRACTIMPL : VELMORA_MACRO_DERIVE_CONTRACT_TYPE;
    HeldResult expanded(velmora_expand(kind, nullptr, 0, input.buffer.data(), input.buffer.size()));
    ASSERT_FALSE(expanded.failed()) << source << ": " << expanded.text();
    EXPECT_TRUE(
        contains(expanded, BufferBuilder().ident("compile_error", input.spans.at(0)).bytes()))
        << source;
    EXPECT_NE(expanded.text().find("found `r#crate`"), std::string::npos) << source;
  }
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The items of the golden cases: the tool's inputs whole, and the inputs of
// the generators' golden files.
std::vector<std::string> golden_items() {
  const std::filesystem::path root = VELMORA_SOURCE_DIR;
  std::vector<std::filesystem::path> files;
  for (const char* folder :
       {"tools/expand/testdata/inputs", "src/derive_type/testdata", "src/derive_fn/testdata"}) {
    for (const auto& entry : std::filesystem::directory_iterator(root / folder)) {
      if (entry.is_regular_file()) files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  std::vector<std::string> items;
  for (const std::filesystem::path& file : files) {
    std::string text = read_file(file);
    if (file.extension() == ".txt") {
      const size_t input = text.find("--- input\n");
      const size_t output = text.find("--- output\n");
      if (input == std::string::npos || output == std::string::npos) continue;
      text = text.substr(input + 10, output - input - 10);
    }
    items.push_back(std::move(text));
  }
  return items;
}

// Through the interface, every golden item under every macro gives back the
// very tokens of the core's own expansion, spans and spacing included, once
// the result's input trees and text runs are read back as the adapter reads
// them (the core's lexer standing in for the compiler's).
TEST(Entry, ResultsOfTheGoldenItemsDecodeToTheCoresOwnExpansion) {
  const std::vector<std::string> items = golden_items();
  ASSERT_GT(items.size(), 20u);
  size_t with_text = 0;
  for (const std::string& source : items) {
    SpanTable spans;
    Result<TokenStream> lexed = lex(source, spans);
    if (!lexed.ok()) continue;
    std::vector<uint8_t> buffer;
    encode_stream(lexed.value(), buffer);
    for (uint32_t kind : {VELMORA_MACRO_CONTRACTTYPE, VELMORA_MACRO_DERIVE_CONTRACT_TYPE,
                          VELMORA_MACRO_CONTRACTIMPL}) {
      const std::string what = source + " under macro " + std::to_string(kind);
      HeldResult result(velmora_expand(kind, nullptr, 0, buffer.data(), buffer.size()));
      ASSERT_FALSE(result.failed()) << what << ": " << result.text();
      InputTrees trees;
      const Decoded input = decode_stream(buffer, &trees);
      ASSERT_TRUE(input.ok()) << what;
      trees.seal();
      const Decoded output = decode_result(result.bytes(), trees);
      ASSERT_TRUE(output.ok()) << what << ": " << output.failure;
      Expansion direct =
          velmora::expand(static_cast<MacroKind>(kind), TokenStream(), input.tokens.clone());
      EXPECT_TRUE(output.tokens == direct.tokens) << what;
      if (!result.bytes().empty() && result.bytes()[0] == VELMORA_TAG_SOURCE_TEXT) ++with_text;
    }
  }
  EXPECT_GT(with_text, items.size());
}

TEST(Entry, MalformedInputIsAFailedResult) {
  // The single close record is the first in the buffer, hence byte 0. The prefix `item tokens: `
  // tells which of the two buffers was refused.
  HeldResult result = expand(VELMORA_MACRO_CONTRACTTYPE, BufferBuilder().close());
  EXPECT_TRUE(result.failed());
  EXPECT_EQ(result.text(), "item tokens: group close without an open group (record at byte 0)");
}

TEST(Entry, NullBufferWithALengthIsRefused) {
  // The item is NULL with a length of 5 and causes the refusal; the attribute buffer is NULL too,
  // but its length is 0.
  HeldResult result(velmora_expand(VELMORA_MACRO_CONTRACTTYPE, nullptr, 0, nullptr, 5));
  EXPECT_TRUE(result.failed());
  EXPECT_EQ(result.text(), "a token buffer is NULL but has a nonzero length");
}

}  // namespace
}  // namespace velmora::abi
