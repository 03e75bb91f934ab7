/*
 * Lexes test input, renders tokens as text and compares streams. lex_text returns the tokens
 * together with the span table that position_of needs to turn their spans into positions;
 * lex_with_invisible_groups builds on it to make groups without delimiters. The renderings differ
 * in detail: text_of shows the tokens alone, text_with_spans adds joint spacing and spans, and
 * token_dump returns what dump_tokens writes.
 */
#include "testing/token_support.h"

#include <sstream>
#include <utility>

#include "dump/token_dump.h"

namespace velmora::testing {

namespace {

// Accepts a group whose three spans have all become the expected group's whole span: for an
// expected 1/5/9 (open, close, whole) the actual group must carry 9/9/9. Delimiter and inner size
// must still agree.
bool rebuilt_from(const Token& actual, const Token& expected) {
  const Span whole = expected.whole_span();
  return actual.is_group_open() && expected.is_group_open() &&
         actual.delimiter() == expected.delimiter() &&
         actual.inner_size() == expected.inner_size() && actual.span == whole &&
         actual.close_span() == whole && actual.whole_span() == whole;
}

// A closing entry carries the closing span, which a rebuilt group changes.
bool same_close(const Token& actual, const Token& expected) {
  return actual.is_group_close() && expected.is_group_close() &&
         actual.delimiter() == expected.delimiter();
}

}  // namespace

std::string token_text(const Token& token) {
  switch (token.kind()) {
    case TokenKind::Ident:
      return token.display_text();
    case TokenKind::Punct:
      return std::string(1, token.punct());
    case TokenKind::Literal:
      return std::string(token.text());
    case TokenKind::GroupOpen:
      // Groups without a delimiter print as « and », so the text still shows where they begin and
      // end.
      return token.delimiter() == Delimiter::None ? "«" : std::string(open_text(token.delimiter()));
    case TokenKind::GroupClose:
      return token.delimiter() == Delimiter::None ? "»"
                                                  : std::string(close_text(token.delimiter()));
  }
  return "";
}

Source lex_text(std::string_view text) {
  Source source;
  Result<TokenStream> lexed = lex(text, source.spans);
  // The streamed operands are evaluated only when the expectation fails, so error() is not called
  // on a successful result.
  EXPECT_TRUE(lexed.ok()) << "the test input does not lex: " << text << ": "
                          << lexed.error().messages().front().text;
  if (lexed.ok()) source.tokens = std::move(lexed.value());
  return source;
}

Source lex_with_invisible_groups(std::string_view text) {
  Source lexed = lex_text(text);
  const TokenStream& input = lexed.tokens;
  Source out;
  // The tokens' spans are handles into this table, so it has to go along with them. `input` refers
  // to `lexed.tokens`, which stays in place.
  out.spans = std::move(lexed.spans);
  std::vector<size_t> open_groups;  // indices in the output
  for (size_t i = 0; i < input.size(); ++i) {
    const Token& token = input[i];
    // `$(a) b` becomes `«a» b`: the mark is dropped here, and the next step looks back at it in
    // `input` to open the group without a delimiter. A `$` before a name, or at the end, stays in
    // the stream.
    const bool marker = token.is_punct('$') && i + 1 < input.size() &&
                        input[i + 1].is_group_open(Delimiter::Parenthesis);
    if (marker) continue;
    if (token.is_group_open()) {
      const bool invisible = i > 0 && input[i - 1].is_punct('$');
      open_groups.push_back(
          out.tokens.open_group(invisible ? Delimiter::None : token.delimiter(), token.span));
      // open_group is given the opening span alone. The other two are stored on the opening entry
      // at once, and the closing branch reads them back from there.
      out.tokens[open_groups.back()].set_group_spans(token.close_span(), token.whole_span());
    } else if (token.is_group_close()) {
      const Token& open = out.tokens[open_groups.back()];
      out.tokens.close_group(open_groups.back(), open.close_span(), open.whole_span());
      open_groups.pop_back();
    } else {
      out.tokens.push(token);
    }
  }
  return out;
}

std::string text_of(const TokenStream& tokens) {
  std::string out;
  for (const Token& token : tokens) {
    if (!out.empty()) out += ' ';
    out += token_text(token);
  }
  return out;
}

namespace {

std::string span_text(Span span, const SpanTable* spans) {
  // Without a table a span can be shown only as its raw handle.
  return spans != nullptr ? position_of(span, *spans) : std::to_string(span.handle);
}

std::string span_marks(const Token& token, const SpanTable* spans) {
  if (!token.is_group_open()) {
    return token.span.is_call_site() ? "" : "@" + span_text(token.span, spans);
  }
  // A group goes unmarked only if all three spans are the call site. Otherwise all three are
  // printed in the order open, close, whole, as in `@call/1:4/call`, so a reader can tell which
  // one differs.
  if (token.span.is_call_site() && token.close_span().is_call_site() &&
      token.whole_span().is_call_site()) {
    return "";
  }
  return "@" + span_text(token.span, spans) + "/" + span_text(token.close_span(), spans) + "/" +
         span_text(token.whole_span(), spans);
}

std::string dump_text(const TokenStream& tokens, const SpanTable* spans) {
  std::ostringstream out;
  dump_tokens(tokens, spans, out);
  return out.str();
}

}  // namespace

std::string text_with_spans(const TokenStream& tokens, const SpanTable* spans) {
  std::string out;
  // Starts true so that no space comes before the first token. Later it is true after joint
  // punctuation: a joint `=` and a `>` print as `=>`, otherwise as `= >`.
  bool glued = true;
  for (const Token& token : tokens) {
    if (!glued) out += ' ';
    glued = token.is_punct() && token.spacing() == Spacing::Joint;
    out += token_text(token);
    // A closing entry gets no mark, because the closing span is already part of the opening
    // entry's marks.
    if (!token.is_group_close()) out += span_marks(token, spans);
  }
  return out;
}

std::string token_dump(const TokenStream& tokens, const SpanTable& spans) {
  return dump_text(tokens, &spans);
}

std::string token_dump(const TokenStream& tokens) {
  return dump_text(tokens, nullptr);
}

std::string position_of(Span span, const SpanTable& spans) {
  if (span.is_call_site()) return "call";
  // A handle that the table does not know prints as, say, `?7`; it must not reach the range lookup
  // below.
  if (!spans.has(span)) return std::string("?").append(std::to_string(span.handle));
  const SourcePosition& start = spans.range(span).start;
  return std::to_string(start.line) + ":" + std::to_string(start.column);
}

::testing::AssertionResult same_tokens_up_to_rebuilt_groups(const TokenStream& actual,
                                                            const TokenStream& expected) {
  // The loop ends with the shorter stream and the lengths are compared afterwards, so a differing
  // token is reported ahead of a differing count: `a b` against `a c d` names token 1, while `a`
  // against `a b` gets as far as the count.
  for (size_t i = 0; i < actual.size() && i < expected.size(); ++i) {
    if (same_token(actual[i], expected[i]) || rebuilt_from(actual[i], expected[i]) ||
        same_close(actual[i], expected[i])) {
      continue;
    }
    return ::testing::AssertionFailure()
           << "token " << i << " differs: `" << token_text(actual[i]) << "` for `"
           << token_text(expected[i]) << "`\n  actual:   " << text_of(actual)
           << "\n  expected: " << text_of(expected);
  }
  if (actual.size() != expected.size()) {
    return ::testing::AssertionFailure()
           << actual.size() << " tokens for " << expected.size()
           << "\n  actual:   " << text_of(actual) << "\n  expected: " << text_of(expected);
  }
  return ::testing::AssertionSuccess();
}

}  // namespace velmora::testing
