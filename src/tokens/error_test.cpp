/*
 * Checks that rendered errors come out as an exact token sequence and that the recogniser finds
 * such sequences and nothing else. The rendering tests write through a StreamSink into a
 * TokenStream, and several compare it with a table of expected entries that one helper builds and
 * another walks. A rendered message takes ten entries: seven for the path and `!`, then the
 * brace's opening, the literal and the brace's closing. The indices and sizes in the tests follow
 * from that count.
 */
#include "tokens/error.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace velmora {
namespace {

// The two values differ so that a token placed at the wrong end of the range fails the comparison.
constexpr Span kStart{7};
constexpr Span kEnd{9};

// One entry of a rendered report as the compiler will see it.
struct Expected {
  TokenKind kind;
  std::string text;  // identifier or literal text, or the punctuation character
  Spacing spacing;
  Span span;
};

// `literal` is the source text with its quotes and escapes. Spacing is compared for punctuation
// only, so the Alone in the other rows is never looked at.
std::vector<Expected> report_of(const std::string& literal, Span start, Span end) {
  return {
      {TokenKind::Punct, ":", Spacing::Joint, start},
      {TokenKind::Punct, ":", Spacing::Alone, start},
      {TokenKind::Ident, "core", Spacing::Alone, start},
      {TokenKind::Punct, ":", Spacing::Joint, start},
      {TokenKind::Punct, ":", Spacing::Alone, start},
      {TokenKind::Ident, "compile_error", Spacing::Alone, start},
      {TokenKind::Punct, "!", Spacing::Alone, start},
      {TokenKind::GroupOpen, "", Spacing::Alone, end},
      {TokenKind::Literal, literal, Spacing::Alone, end},
      {TokenKind::GroupClose, "", Spacing::Alone, end},
  };
}

void expect_reports(const TokenStream& out, const std::vector<Expected>& expected) {
  // A size mismatch has to end the helper here, because the loop indexes `out` by the expected
  // count. It ends only this function, not the calling test.
  ASSERT_EQ(out.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("entry " + std::to_string(i));
    const Token& token = out[i];
    const Expected& want = expected[i];
    EXPECT_EQ(token.kind(), want.kind);
    EXPECT_EQ(token.span, want.span);
    switch (want.kind) {
      case TokenKind::Punct:
        EXPECT_EQ(std::string(1, token.punct()), want.text);
        EXPECT_EQ(token.spacing(), want.spacing);
        break;
      case TokenKind::Ident:
        EXPECT_EQ(token.text(), want.text);
        EXPECT_FALSE(token.raw());
        break;
      case TokenKind::Literal:
        EXPECT_EQ(token.literal_kind(), LiteralKind::Str);
        EXPECT_EQ(token.text(), want.text);
        EXPECT_EQ(token.suffix_len(), 0u);
        break;
      case TokenKind::GroupOpen:
        EXPECT_EQ(token.delimiter(), Delimiter::Brace);
        EXPECT_EQ(token.inner_size(), 1u);
        // Together with the span compared above, these cover all three spans of the group, which
        // the opening entry carries.
        EXPECT_EQ(token.close_span(), want.span);
        EXPECT_EQ(token.whole_span(), want.span);
        break;
      case TokenKind::GroupClose:
        EXPECT_EQ(token.delimiter(), Delimiter::Brace);
        break;
    }
  }
}

TEST(ErrorReport, ErrorAtOneSpanPutsEveryTokenThere) {
  TokenStream out;
  StreamSink sink(out);
  Error::at(kStart, "unions are unsupported as contract types").render(sink);
  expect_reports(out, report_of("\"unions are unsupported as contract types\"", kStart, kStart));
}

TEST(ErrorReport, PathAtStartSpanAndMessageAtEndSpan) {
  TokenStream out;
  StreamSink sink(out);
  Error::spanning(kStart, kEnd, "expected `struct`").render(sink);
  expect_reports(out, report_of("\"expected `struct`\"", kStart, kEnd));
}

TEST(ErrorReport, MessageIsEscapedIntoTheLiteral) {
  TokenStream out;
  StreamSink sink(out);
  Error::at(kStart, "say \"hi\"\\\nit's").render(sink);
  ASSERT_EQ(out.size(), 10u);
  // Entry 8 is the literal. The quotes, the backslash and the line feed are escaped while the
  // apostrophe stays as it is.
  EXPECT_EQ(out[8].text(), R"("say \"hi\"\\\nit's")");
}

TEST(ErrorReport, ReportIsAppendedAfterExistingTokens) {
  TokenStream out;
  StreamSink sink(out);
  out.push_ident("before", false, Span{1});
  Error::at(kStart, "m").render(sink);
  ASSERT_EQ(out.size(), 11u);
  EXPECT_TRUE(out[0].is_ident("before"));
  EXPECT_TRUE(out[1].is_punct(':'));
}

TEST(ErrorReport, ListRendersReportsBackToBackInOrder) {
  std::vector<Error> errors;
  errors.push_back(Error::at(Span{3}, "first"));
  errors.push_back(Error::at(Span{4}, "second"));
  TokenStream out;
  StreamSink sink(out);
  render_errors(errors, sink);
  std::vector<Expected> expected = report_of("\"first\"", Span{3}, Span{3});
  std::vector<Expected> second = report_of("\"second\"", Span{4}, Span{4});
  expected.insert(expected.end(), second.begin(), second.end());
  expect_reports(out, expected);
}

TEST(ErrorReport, EmptyListRendersNothing) {
  TokenStream out;
  StreamSink sink(out);
  render_errors({}, sink);
  EXPECT_TRUE(out.empty());
}

// Every report that render writes is found where it starts, with its spans,
// its message and its size, and nothing is found anywhere else.
TEST(ErrorReport, ReportAtFindsWhatRenderWrites) {
  std::vector<Error> errors;
  errors.push_back(Error::spanning(kStart, kEnd, "first"));
  errors.push_back(Error::at(Span{4}, "second"));
  TokenStream out;
  StreamSink sink(out);
  sink.write_ident("before", false, Span{1});
  render_errors(errors, sink);
  ASSERT_EQ(out.size(), 21u);
  std::vector<size_t> found;
  // Runs past the end on purpose: report_at clamps the index, so 21 and 22 leave zero entries and
  // give nullopt instead of a wrapped-around size.
  for (size_t i = 0; i < out.size() + 2; ++i) {
    if (report_at(out, i)) found.push_back(i);
  }
  // The identifier holds entry 0, so the first report takes 1 to 10 and the second 11 to 20.
  EXPECT_EQ(found, (std::vector<size_t>{1, 11}));
  const std::optional<RenderedReport> first = report_at(out, 1);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->start, kStart);
  EXPECT_EQ(first->end, kEnd);
  EXPECT_EQ(first->message->text(), "\"first\"");
  EXPECT_EQ(first->size, 10u);
  EXPECT_EQ(report_at(out, 11)->end, Span{4});
}

// A report cut short, with other spacing, another path or a group holding
// more than the message is no report.
TEST(ErrorReport, ReportAtRefusesWhatRenderDoesNotWrite) {
  TokenStream whole;
  StreamSink sink(whole);
  Error::at(kStart, "m").render(sink);
  ASSERT_TRUE(report_at(whole, 0));
  TokenStream cut;
  // Entries 0 to 6 are the path and `!`. Seven entries are fewer than ten, so the length check
  // refuses before any token is compared.
  cut.append_range(whole, 0, 7);
  EXPECT_FALSE(report_at(cut, 0));

  TokenStream spaced = whole.clone();
  spaced[0].set_spacing(Spacing::Alone);
  EXPECT_FALSE(report_at(spaced, 0));

  TokenStream renamed;
  // The range's end is exclusive: entries 0 to 4 and 6 to 9 are copied, and the new name stands in
  // for entry 5.
  renamed.append_range(whole, 0, 5);
  renamed.push_ident("compile_warning", false, kStart);
  renamed.append_range(whole, 6, whole.size());
  EXPECT_FALSE(report_at(renamed, 0));

  TokenStream two_literals;
  two_literals.append_range(whole, 0, 7);
  const size_t brace = two_literals.open_group(Delimiter::Brace, kEnd);
  // Eleven entries pass the length check and the path matches, so the refusal comes from the
  // group's inner size of 2.
  two_literals.push(whole[8]);
  two_literals.push(whole[8]);
  two_literals.close_group(brace, kEnd, kEnd);
  EXPECT_FALSE(report_at(two_literals, 0));
}

TEST(ErrorValue, AtMakesOneMessageWhoseStartAndEndAreTheSpan) {
  Error error = Error::at(kStart, "m");
  ASSERT_EQ(error.messages().size(), 1u);
  EXPECT_EQ(error.messages()[0].start, kStart);
  EXPECT_EQ(error.messages()[0].end, kStart);
  EXPECT_EQ(error.messages()[0].text, "m");
}

// Value and error share one union, so ok() is asserted before either is read.
TEST(ErrorValue, ResultHoldsValueOrError) {
  Result<int> good(5);
  ASSERT_TRUE(good.ok());
  EXPECT_EQ(good.value(), 5);
  Result<int> bad(Error::at(kStart, "m"));
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().messages()[0].text, "m");
}

}  // namespace
}  // namespace velmora
