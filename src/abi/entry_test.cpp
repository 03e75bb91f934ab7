// The exported entry point with the real core behind it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "abi/abi.h"
#include "abi/codec.h"
#include "lex/lexer.h"
#include "testing/buffer_builder.h"
#include "testing/held_result.h"

namespace velmora::abi {
namespace {

using testing::BufferBuilder;
using testing::HeldResult;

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

TEST(Entry, GroupsThatTheParserKeepsWholeComeBackAsInputGroups) {
  // impl S { fn f(&self) { g(1) } }: the parser takes the block apart, not
  // the call's parentheses inside it.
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
  std::vector<uint8_t> call = BufferBuilder().ident("g", 16).input_group(17).bytes();
  std::string output = result.text();
  EXPECT_NE(output.find(std::string(call.begin(), call.end())), std::string::npos);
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
  std::string output = result.text();
  std::vector<uint8_t> path = BufferBuilder().input_token(13).punct(':', 14, true).bytes();
  EXPECT_NE(output.find(std::string(path.begin(), path.end())), std::string::npos);
  EXPECT_EQ(output.find("$crate"), std::string::npos);
}

// The buffer of `source` (every token's span its own handle, from 1) with
// the identifier `HALF` replaced by `half`, a verbatim token, as an IDE's
// server hands over what the user is typing. Gives the replaced span too.
struct HalfTyped {
  std::vector<uint8_t> buffer;
  uint32_t span = 0;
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
    made.span = token.span.handle;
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
  struct Case {
    uint32_t kind;
    const char* source;
    // In the output by its own handle: not inside a group that goes back
    // whole, nor left out (the derive gives back its code alone).
    bool by_handle;
  };
  const Case cases[] = {
      {VELMORA_MACRO_CONTRACTIMPL, "impl S { fn f(h: &H) -> R { let x = HALF; g(HALF) } }", false},
      {VELMORA_MACRO_CONTRACTIMPL, "impl S { fn f(h: &H, x: [u8; HALF]) {} }", true},
      {VELMORA_MACRO_DERIVE_CONTRACT_TYPE, "enum E { A = HALF, B(u8) }", false},
      {VELMORA_MACRO_CONTRACTTYPE, "enum E { A = HALF + 1, B }", true},
      {VELMORA_MACRO_CONTRACTTYPE, "enum E { A = { HALF }, B }", false},
      {VELMORA_MACRO_DERIVE_CONTRACT_TYPE, "struct S { #[doc = HALF] a: [u8; HALF] }", false},
  };
  for (const Case& c : cases) {
    for (const Token& half : halves) {
      const std::string what = std::string(c.source) + " with " + half.display_text();
      const HalfTyped input = with_half_typed(c.source, half, halves);
      HeldResult expanded(
          velmora_expand(c.kind, nullptr, 0, input.buffer.data(), input.buffer.size()));
      ASSERT_FALSE(expanded.failed()) << what << ": " << expanded.text();
      const std::vector<uint8_t> plain =
          half.is_ident() ? BufferBuilder().ident(half.text(), input.span, true).bytes()
                          : BufferBuilder().literal(half.text(), input.span).bytes();
      EXPECT_FALSE(contains(expanded, plain)) << what;
      EXPECT_EQ(contains(expanded, BufferBuilder().input_token(input.span).bytes()), c.by_handle)
          << what;
      EXPECT_EQ(expanded.text().find("compile_error"), std::string::npos) << what;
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
    EXPECT_TRUE(contains(expanded, BufferBuilder().ident("compile_error", input.span).bytes()))
        << source;
    EXPECT_NE(expanded.text().find("found `r#crate`"), std::string::npos) << source;
  }
}

TEST(Entry, MalformedInputIsAFailedResult) {
  HeldResult result = expand(VELMORA_MACRO_CONTRACTTYPE, BufferBuilder().close());
  EXPECT_TRUE(result.failed());
  EXPECT_EQ(result.text(), "item tokens: group close without an open group (record at byte 0)");
}

TEST(Entry, NullBufferWithALengthIsRefused) {
  HeldResult result(velmora_expand(VELMORA_MACRO_CONTRACTTYPE, nullptr, 0, nullptr, 5));
  EXPECT_TRUE(result.failed());
  EXPECT_EQ(result.text(), "a token buffer is NULL but has a nonzero length");
}

}  // namespace
}  // namespace velmora::abi
