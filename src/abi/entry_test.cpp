// The exported entry point with the real core behind it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "abi/abi.h"
#include "abi/codec.h"
#include "testing/buffer_builder.h"
#include "testing/held_result.h"

namespace velmora::abi {
namespace {

using testing::BufferBuilder;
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
  // An unsupported item is not a failed result: the expansion succeeds and its tokens carry the
  // message.
  ASSERT_FALSE(result.failed()) << result.text();
  Decoded report = decode_stream(result.bytes());
  ASSERT_TRUE(report.ok()) << report.failure;
  bool has_message = false;
  for (const Token& token : report.tokens) {
    // A string literal's text includes its quotes. The message has to carry span 1, that of the
    // `union` keyword, so that the compiler points there.
    if (token.is_literal() && token.text == "\"unions are unsupported as contract types\"") {
      has_message = true;
      EXPECT_EQ(token.span, Span{1});
    }
  }
  // Without this, a report that lacks the literal would pass the loop unnoticed.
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
  // `g` is written in full with its span, and the argument list `(1)` follows as one record
  // holding only its handle, 17.
  std::vector<uint8_t> call = BufferBuilder().ident("g", 16).input_group(17).bytes();
  // The raw bytes are searched instead of decoded because decode_stream refuses input group
  // records. std::string keeps the zero bytes of the spans as well.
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
  // The joint `:` with span 14 must follow directly, so the match is the start of the path and not
  // a lone identifier.
  std::vector<uint8_t> path = BufferBuilder().input_ident(13).punct(':', 14, true).bytes();
  EXPECT_NE(output.find(std::string(path.begin(), path.end())), std::string::npos);
  // A copy written in full would contain the name as text, so its absence shows that each one went
  // by handle.
  EXPECT_EQ(output.find("$crate"), std::string::npos);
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
