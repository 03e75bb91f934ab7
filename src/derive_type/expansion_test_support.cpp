/*
 * Builds the input and expected sides of a token comparison and prints streams for it. An input is
 * lexed into its own span table, which later resolves both the spans copied into the expectation
 * and those in the dumps. Expected text is lexed separately and each of its tokens is given a new
 * span. Faults are recorded with ADD_FAILURE, so a helper still returns a value and the test runs
 * on.
 */
#include "derive_type/expansion_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parse/parser.h"

namespace velmora::testing {
namespace {

// Other pairs, such as `&&` or `<=`, give false, so their halves stay alone.
bool forms_emitted_pair(char first, char second) {
  return (first == ':' && second == ':') || (first == '=' && second == '=') ||
         (first == '=' && second == '>') || (first == '-' && second == '>');
}

Spacing emitted_spacing(const TokenStream& lexed, size_t i) {
  const Token& token = lexed[i];
  // An identifier follows the apostrophe, so the pair test below would make it alone.
  if (token.punct == '\'') return Spacing::Joint;
  const bool next_is_punct = i + 1 < lexed.size() && lexed[i + 1].is_punct();
  // Both tests are needed: `: :` fails the first, and in `::$x` the lexer joins the second colon
  // to the `$` mark, which the pair test undoes.
  if (token.spacing == Spacing::Joint && next_is_punct &&
      forms_emitted_pair(token.punct, lexed[i + 1].punct)) {
    return Spacing::Joint;
  }
  return Spacing::Alone;
}

std::string printed(const Token& token) {
  return token.is_ident() ? token.display_text() : token.text;
}

// The span of the one input identifier or literal that prints as `text`.
Span input_span_of(const TokenStream& input, const std::string& text) {
  // On a duplicate the failure is recorded and the later token's span wins.
  const Token* found = nullptr;
  for (const Token& token : input) {
    if ((token.is_ident() || token.is_literal()) && printed(token) == text) {
      if (found != nullptr) ADD_FAILURE() << "`" << text << "` occurs twice in the input";
      found = &token;
    }
  }
  if (found == nullptr) {
    ADD_FAILURE() << "`" << text << "` is not in the input";
    return Span::call_site();
  }
  return found->span;
}

std::string span_text(Span span, const SpanTable& spans) {
  if (span.is_call_site()) return "call";
  // A handle this table lacks is printed as a number instead of being looked up.
  if (!spans.has(span)) return "?" + std::to_string(span.handle);
  const SourcePosition& start = spans.range(span).start;
  return std::to_string(start.line) + ":" + std::to_string(start.column);
}

std::string delimiter_text(Delimiter delimiter, bool open) {
  switch (delimiter) {
    case Delimiter::Parenthesis:
      return open ? "(" : ")";
    case Delimiter::Brace:
      return open ? "{" : "}";
    case Delimiter::Bracket:
      return open ? "[" : "]";
    // This delimiter has no character of its own, so words stand in for it.
    case Delimiter::None:
      return open ? "<none" : "none>";
  }
  return "?";
}

std::string token_line(const Token& token, const SpanTable& spans) {
  const std::string at = " @" + span_text(token.span, spans);
  switch (token.kind) {
    case TokenKind::Ident:
      return "ident " + token.display_text() + at;
    case TokenKind::Punct:
      return std::string("punct ") + token.punct +
             (token.spacing == Spacing::Joint ? " joint" : " alone") + at;
    // The text includes the suffix, so `1u8` prints as `1u8 suffix 2`.
    case TokenKind::Literal:
      return "literal " + std::to_string(static_cast<int>(token.literal_kind)) + " " + token.text +
             " suffix " + std::to_string(token.suffix_len) + at;
    // The opening line carries all three group spans, which is why the closing line below prints
    // just its delimiter.
    case TokenKind::GroupOpen:
      return "group " + delimiter_text(token.delimiter, true) + at + " close @" +
             span_text(token.close_span, spans) + " whole @" + span_text(token.whole_span, spans);
    case TokenKind::GroupClose:
      return delimiter_text(token.delimiter, false);
  }
  return "?";
}

}  // namespace

ParsedInput parse_input(std::string_view source) {
  ParsedInput input;
  Result<TokenStream> lexed = lex(source, input.spans);
  if (!lexed.ok()) {
    ADD_FAILURE() << "input does not lex: " << source;
    return input;
  }
  input.tokens = std::move(lexed.value());
  // The tokens are stored first, so they remain available to the caller even if parsing fails.
  Result<ast::DeriveInput> parsed = parse_derive_input(input.tokens);
  if (!parsed.ok()) {
    ADD_FAILURE() << "input does not parse: " << source;
    return input;
  }
  input.item = std::move(parsed.value());
  return input;
}

TokenStream expected_tokens(std::string_view expected, const ParsedInput& input, Span span) {
  // Positions in the expected text don't matter, since each span is replaced below.
  SpanTable own_spans;
  Result<TokenStream> lexed = lex(expected, own_spans);
  if (!lexed.ok()) {
    ADD_FAILURE() << "expected text does not lex: " << expected;
    return {};
  }
  const TokenStream& tokens = lexed.value();
  // Groups are rebuilt, since dropping the `$` marks changes their sizes.
  TokenStream out;
  // Holds indices into `out`, not `tokens`. The lexer has rejected unbalanced delimiters, so a
  // close finds its opening on top.
  std::vector<size_t> open_groups;
  for (size_t i = 0; i < tokens.size(); ++i) {
    Token token = tokens[i];
    if (token.is_group_open()) {
      open_groups.push_back(out.open_group(token.delimiter, span));
    } else if (token.is_group_close()) {
      out.close_group(open_groups.back(), span, span);
      // The mark is skipped and the token after it is pushed with its input span; a `$` at the
      // very end counts as plain punctuation.
      open_groups.pop_back();
    } else if (token.is_punct('$') && i + 1 < tokens.size()) {
      token = tokens[++i];
      token.span = input_span_of(input.tokens, printed(token));
      out.push(std::move(token));
    } else {
      token.span = span;
      // Looks at the lexed stream because the next token isn't in `out` yet.
      if (token.is_punct()) token.spacing = emitted_spacing(tokens, i);
      out.push(std::move(token));
    }
  }
  return out;
}

std::string dump(const TokenStream& tokens, const SpanTable& spans) {
  std::string out;
  size_t depth = 0;
  for (const Token& token : tokens) {
    // Stepping back before printing aligns a close with its opening; the depth check keeps the
    // unsigned count from wrapping.
    if (token.is_group_close() && depth > 0) --depth;
    out += std::string(2 * depth, ' ') + token_line(token, spans) + "\n";
    if (token.is_group_open()) ++depth;
  }
  return out;
}

void expect_tokens(const TokenStream& actual, const TokenStream& expected, const SpanTable& spans) {
  EXPECT_EQ(dump(actual, spans), dump(expected, spans));
  EXPECT_TRUE(actual == expected) << "the streams differ beyond their dumps (group sizes)";
}

}  // namespace velmora::testing
