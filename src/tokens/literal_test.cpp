/*
 * Checks how string contents become Rust escapes and how literals reach a token stream. The first
 * two tests compare whole escaped strings. The last appends through a StreamSink and reads the
 * tokens back by index, so its expectations depend on the order of the appends.
 */
#include "tokens/literal.h"

#include <gtest/gtest.h>

#include <string>

namespace velmora {
namespace {

TEST(EscapeStringContent, FollowsTheRulesInOrder) {
  struct Case {
    std::string text;
    std::string escaped;
  };
  // The explicit length 4 keeps the trailing NUL, which a std::string built from a plain C string
  // would drop. Escapes name the code point, not its bytes: CC 81 decodes as 0xC << 6 | 1 = 0x301.
  const Case cases[] = {
      {"get \"x\"\n", "get \\\"x\\\"\\n"},
      {"a\\b", "a\\\\b"},
      {std::string("nul\0", 4), "nul\\0"},
      {"\t\r", "\\t\\r"},
      {"it's", "it's"},
      {"e\xCC\x81", "e\\u{301}"},           // U+0301 combining acute: Grapheme_Extend
      {"\xE2\x80\x8D", "\\u{200d}"},        // zero width joiner: Cf
      {"\x7F", "\\u{7f}"},                  // Cc
      {"\x01", "\\u{1}"},                   // no leading zeros
      {"a b", "a b"},                       // the ASCII space is printable
      {"\xC2\xA0", "\\u{a0}"},              // no-break space, Zs
      {"\xE2\x80\xA8", "\\u{2028}"},        // line separator, Zl
      {"\xC2\xAD", "\\u{ad}"},              // soft hyphen, Cf
      {"\xEE\x80\x80", "\\u{e000}"},        // private use, Co
      {"\xCD\xB8", "\\u{378}"},             // unassigned, Cn
      {"\xF4\x8F\xBF\xBF", "\\u{10ffff}"},  // the last code point
      {"caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC"},  // printable letters stay
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(escape_string_content(c.text), c.escaped) << testing::PrintToString(c.text);
  }
}

TEST(EscapeStringContent, DocCommentTextEscapesTheApostrophe) {
  EXPECT_EQ(escape_string_content(" it's \"q\"", ApostropheEscape::Backslash), " it\\'s \\\"q\\\"");
  // Passing Unchanged must give what the table expects of the call without a mode.
  EXPECT_EQ(escape_string_content("it's", ApostropheEscape::Unchanged), "it's");
}

TEST(AppendLiteral, WritesStringsAndIntegersAtTheCallSite) {
  TokenStream out;
  StreamSink sink(out);
  append_string_literal(sink, "a\"b");
  append_unsuffixed_integer(sink, 0);
  append_unsuffixed_integer(sink, 12);
  append_usize_integer(sink, 3);
  append_usize_integer(sink, 0);
  // Fatal on a mismatch, because the checks below index up to out[4].
  ASSERT_EQ(out.size(), 5u);
  EXPECT_EQ(out[0].literal_kind(), LiteralKind::Str);
  EXPECT_EQ(out[0].text(), "\"a\\\"b\"");
  EXPECT_EQ(out[0].suffix_len(), 0u);
  EXPECT_EQ(out[1].text(), "0");
  EXPECT_EQ(out[2].text(), "12");
  EXPECT_EQ(out[2].literal_kind(), LiteralKind::Integer);
  EXPECT_EQ(out[3].text(), "3usize");
  // The suffix is counted within the text: `usize` is 5 of the 6 bytes of `3usize`.
  EXPECT_EQ(out[3].suffix_len(), 5u);
  EXPECT_EQ(out[4].text(), "0usize");
  for (const Token& token : out) {
    EXPECT_TRUE(token.is_literal());
    EXPECT_TRUE(token.span.is_call_site());
  }
}

}  // namespace
}  // namespace velmora
