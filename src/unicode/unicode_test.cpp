#include <gtest/gtest.h>

#include <string>

#include "unicode/tables.h"
#include "unicode/utf8.h"

namespace velmora::unicode {
namespace {

TEST(UnicodeTables, PropertiesAtRangeEdges) {
  EXPECT_TRUE(is_grapheme_extend(0x300));
  EXPECT_TRUE(is_grapheme_extend(0x36F));
  EXPECT_FALSE(is_grapheme_extend(0x370));
  EXPECT_FALSE(is_grapheme_extend('a'));
  EXPECT_TRUE(is_grapheme_extend(0x200C));   // zero width non-joiner: Other_Grapheme_Extend
  EXPECT_FALSE(is_grapheme_extend(0x200D));  // zero width joiner
  EXPECT_TRUE(is_grapheme_extend(0xE01EF));

  EXPECT_TRUE(is_printable(' '));
  EXPECT_TRUE(is_printable('~'));
  EXPECT_FALSE(is_printable(0x00));
  EXPECT_FALSE(is_printable(0x7F));
  EXPECT_FALSE(is_printable(0xA0));      // Zs
  EXPECT_FALSE(is_printable(0xAD));      // Cf
  EXPECT_FALSE(is_printable(0x2028));    // Zl
  EXPECT_FALSE(is_printable(0x2029));    // Zp
  EXPECT_FALSE(is_printable(0xD800));    // Cs
  EXPECT_FALSE(is_printable(0xE000));    // Co
  EXPECT_FALSE(is_printable(0x378));     // unassigned
  EXPECT_FALSE(is_printable(0x10FFFF));  // Co, last code point
  EXPECT_TRUE(is_printable(0xE9));
  EXPECT_TRUE(is_printable(0x4E00));  // first of a First/Last range
  EXPECT_TRUE(is_printable(0x9FFF));  // last of it
  EXPECT_TRUE(is_printable(0x1F600));
}

// The identifier tables follow the compiler, which is ahead of the Unicode
// version of the other tables: letters and marks added since Unicode 15.0
// must count, and the characters that Unicode 15.1 let into identifiers.
TEST(UnicodeTables, IdentifierCharactersAreTheCompilers) {
  struct Case {
    char32_t code;
    bool start;
    bool continues;
    const char* what;
  };
  const Case cases[] = {
      {'a', true, true, "ASCII letter"},
      {'_', false, true, "underscore: XID_Continue only; the lexer lets it start by itself"},
      {'1', false, true, "ASCII digit"},
      {0x3B1, true, true, "Greek alpha"},
      {0x301, false, true, "combining acute accent"},
      {0x2EBF0, true, true, "CJK ideograph of extension I (15.1)"},
      {0x2EE5D, true, true, "last ideograph of extension I (15.1)"},
      {0x2EE5E, false, false, "unassigned after extension I"},
      {0x200C, false, true, "zero width non-joiner (continues since 15.1)"},
      {0x200D, false, true, "zero width joiner (continues since 15.1)"},
      {0x30FB, false, true, "katakana middle dot (continues since 15.1)"},
      {0xFF65, false, true, "halfwidth katakana middle dot (continues since 15.1)"},
      {0x10D4A, true, true, "Garay letter (16.0)"},
      {0x10D40, false, true, "Garay digit (16.0)"},
      {0x16D40, true, true, "Kirat Rai letter (16.0)"},
      {0x16D70, false, true, "Kirat Rai digit (16.0)"},
      {0x1E5D0, true, true, "Ol Onal letter (16.0)"},
      {0x1CCF0, false, true, "outlined digit (16.0)"},
      {0x11DB0, true, true, "Tolong Siki letter (17.0)"},
      {0x1CC00, false, false, "legacy computing symbol (16.0)"},
      {0x20AC, false, false, "euro sign"},
      {0x1F600, false, false, "emoji"},
      {0xE000, false, false, "private use"},
      {0xFFFF, false, false, "noncharacter"},
      {0x10FFFF, false, false, "last code point"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_xid_start(c.code), c.start) << c.what;
    EXPECT_EQ(is_xid_continue(c.code), c.continues) << c.what;
  }
}

TEST(Utf8, DecodesEveryLength) {
  const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
  const char32_t expected[] = {'a', 0xE9, 0x20AC, 0x1F600};
  size_t offset = 0;
  for (char32_t value : expected) {
    const DecodedScalar scalar = decode_utf8(text, offset);
    ASSERT_TRUE(scalar.valid);
    EXPECT_EQ(scalar.value, value);
    offset += scalar.length;
  }
  EXPECT_EQ(offset, text.size());
  EXPECT_EQ(find_invalid_utf8(text), text.size());
}

// Each length's first and last scalar, encoded and decoded back.
TEST(Utf8, EncodesEveryLengthAtItsEdges) {
  const char32_t scalars[] = {0, 0x7F, 0x80, 0x7FF, 0x800, 0xFFFF, 0x10000, 0x10FFFF};
  const size_t lengths[] = {1, 1, 2, 2, 3, 3, 4, 4};
  for (size_t i = 0; i < std::size(scalars); ++i) {
    char bytes[4];
    const size_t length = encode_utf8(scalars[i], bytes);
    ASSERT_EQ(length, lengths[i]) << i;
    const DecodedScalar decoded = decode_utf8(std::string_view(bytes, length), 0);
    EXPECT_TRUE(decoded.valid) << i;
    EXPECT_EQ(decoded.value, scalars[i]);
    EXPECT_EQ(decoded.length, length);
  }
}

TEST(Utf8, RejectsMalformedSequences) {
  struct Case {
    std::string bytes;
    uint32_t length;
  };
  const Case cases[] = {
      {"\x80", 1},              // lone continuation byte
      {"\xC0\x80", 1},          // overlong NUL
      {"\xE0\x80\x80", 1},      // overlong three-byte form
      {"\xED\xA0\x80", 1},      // surrogate U+D800
      {"\xF4\x90\x80\x80", 1},  // above U+10FFFF
      {"\xF5\x80\x80\x80", 1},  // lead byte that never occurs
      {"\xE2\x82", 2},          // truncated at the end
      {"\xE2\x82z", 2},         // truncated by an ASCII byte
      {"\xF0\x9F\x98", 3},
  };
  for (const Case& c : cases) {
    const DecodedScalar scalar = decode_utf8(c.bytes, 0);
    EXPECT_FALSE(scalar.valid) << testing::PrintToString(c.bytes);
    EXPECT_EQ(scalar.length, c.length) << testing::PrintToString(c.bytes);
  }
  EXPECT_EQ(find_invalid_utf8("ok \xC3\xA9 \xFF"), 6u);
}

}  // namespace
}  // namespace velmora::unicode
