/*
 * Tests identifier making from both sides: texts that must arrive in the stream with the right
 * name, raw flag and span, and texts that must be refused. Refusals by append_ident go through one
 * helper that turns the exception into a string, with the empty string for success. The two
 * validity checks are also called directly, which shows where the ASCII rules stop and the XID
 * tables take over.
 */
#include "tokens/ident.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tokens/error.h"

namespace velmora {
namespace {

// The message of the failure that appending `text` ends in, or "" if none.
std::string failure_of(std::string_view text) {
  TokenStream out;
  StreamSink sink(out);
  try {
    append_ident(sink, text, Span::call_site());
  } catch (const ExpansionFailure& failure) {
    // The text is checked before the sink is written to, so a refusal must leave no token behind.
    EXPECT_TRUE(out.empty());
    return failure.message;
  }
  return "";
}

TEST(AppendIdent, PlainRawAndKeywords) {
  TokenStream out;
  StreamSink sink(out);
  append_ident(sink, "self", Span::call_site());
  // The prefix becomes the raw flag and is left out of text(); display_text() puts it back.
  append_ident(sink, "r#type", Span{7});
  append_ident(sink, "_", Span::call_site());
  append_ident(sink, "Self", Span::call_site());
  ASSERT_EQ(out.size(), 4u);
  EXPECT_TRUE(out[0].is_ident("self"));
  EXPECT_TRUE(out[0].span.is_call_site());
  EXPECT_TRUE(out[1].raw());
  EXPECT_EQ(out[1].text(), "type");
  EXPECT_EQ(out[1].span, Span{7});
  EXPECT_EQ(out[1].display_text(), "r#type");
  EXPECT_TRUE(out[2].is_ident("_"));
  EXPECT_TRUE(out[3].is_ident("Self"));
}

TEST(AppendIdent, RefusesInvalidTexts) {
  EXPECT_EQ(failure_of("1a"), "`1a` is not a valid identifier");
  EXPECT_EQ(failure_of("12"), "`12` is not a valid identifier");
  EXPECT_EQ(failure_of(""), "`` is not a valid identifier");
  EXPECT_EQ(failure_of("a-b"), "`a-b` is not a valid identifier");
  EXPECT_EQ(failure_of("a b"), "`a b` is not a valid identifier");
  // An empty or malformed name behind `r#` would fail without the prefix too, so the message
  // quotes the text in full.
  EXPECT_EQ(failure_of("r#"), "`r#` is not a valid identifier");
  EXPECT_EQ(failure_of("r#1"), "`r#1` is not a valid identifier");
  // These are the five names can_be_raw refuses. Each is valid without the prefix, so the message
  // quotes the bare word.
  for (const char* word : {"self", "Self", "super", "crate", "_"}) {
    EXPECT_EQ(failure_of(std::string("r#") + word),
              std::string("`") + word + "` cannot be a raw identifier");
  }
  // The compiler hands `$crate` over, but no macro can make one.
  EXPECT_EQ(failure_of("$crate"), "`$crate` is not a valid identifier");
  EXPECT_EQ(failure_of("r#fn"), "");
  EXPECT_EQ(failure_of("a_1"), "");
}

TEST(AppendIdent, NonAsciiTextsFollowTheXidTables) {
  TokenStream out;
  StreamSink sink(out);
  append_ident(sink, "caf\xC3\xA9", Span::call_site());
  append_ident(sink, "r#\xCE\xB1", Span::call_site());
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].text(), "caf\xC3\xA9");
  EXPECT_TRUE(out[1].raw());
  EXPECT_EQ(out[1].text(), "\xCE\xB1");

  EXPECT_NE(failure_of("\xE2\x82\xAC"), "");  // euro sign: not XID_Start
  // `a` passes as a start, then the euro sign fails as a continuation at offset 1.
  EXPECT_NE(failure_of("a\xE2\x82\xAC"), "");
}

TEST(XidIdentCheck, StartAndContinue) {
  EXPECT_EQ(xid_ident_check("\xCE\xB1\xCC\x81"), "\xCE\xB1\xCC\x81");  // alpha + combining acute
  EXPECT_EQ(xid_ident_check("_\xC3\xA9"), "_\xC3\xA9");
  EXPECT_EQ(xid_ident_check("\xCC\x81"), std::nullopt);  // a mark cannot start
  EXPECT_EQ(xid_ident_check("1\xC3\xA9"), std::nullopt);
  EXPECT_EQ(xid_ident_check(""), std::nullopt);
  EXPECT_EQ(xid_ident_check("\xC3"), std::nullopt);  // truncated UTF-8
  // Letters and joiners that came after Unicode 15.0, as the compiler takes them.
  EXPECT_EQ(xid_ident_check("\xF0\x90\xB5\xB0"), "\xF0\x90\xB5\xB0");  // Garay (16.0)
  EXPECT_EQ(xid_ident_check("a\xE2\x80\x8Dz"), "a\xE2\x80\x8Dz");      // joiner (15.1)
  EXPECT_EQ(xid_ident_check("\xE2\x80\x8Dz"), std::nullopt);           // joiner cannot start
}

TEST(AppendFormattedIdent, PrefixAndDecimalAtTheCallSite) {
  TokenStream out;
  StreamSink sink(out);
  append_formatted_ident(sink, "arg", 12);
  append_formatted_ident(sink, "arg", 0);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_TRUE(out[0].is_ident("arg12"));
  EXPECT_TRUE(out[0].span.is_call_site());
  EXPECT_TRUE(out[1].is_ident("arg0"));
  EXPECT_EQ(out[1].display_text(), "arg0");
}

TEST(IsValidAsciiIdent, RawRestrictions) {
  EXPECT_TRUE(is_valid_ascii_ident("_", false));
  // `_` passes the character rules and fails only on the raw restriction.
  EXPECT_FALSE(is_valid_ascii_ident("_", true));
  EXPECT_TRUE(is_valid_ascii_ident("type", true));
  EXPECT_FALSE(is_valid_ascii_ident("crate", true));
  // False here does not mean the name is invalid: the ASCII rules reject the bytes of `é`, and
  // append_ident hands such a text to xid_ident_check instead.
  EXPECT_FALSE(is_valid_ascii_ident("caf\xC3\xA9", false));
}

}  // namespace
}  // namespace velmora
