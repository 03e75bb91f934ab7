/*
 * Turns Rust text into the tokens a test compares with. parse_input lexes and parses the derive
 * input and keeps its span table; expected_tokens lexes the expected text on its own, then
 * replaces its spans by the given one or, after a `$`, by that of the matching input token. Faults
 * in the test's own texts are recorded as non-fatal failures, so the functions still return a
 * value.
 */
#include "testing/expansion_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parse/parser.h"
#include "quote/quote.h"

namespace velmora::testing {
namespace {

// The span of the one input identifier or literal that prints as `text`.
Span input_span_of(const TokenStream& input, const std::string& text) {
  const Token* found = nullptr;
  for (const Token& token : input) {
    if ((token.is_ident() || token.is_literal()) && token_text(token) == text) {
      // Text alone cannot tell two equal tokens apart, so a repeat fails the test; the scan goes
      // on and the last match supplies the span.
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

}  // namespace

ParsedInput parse_input(std::string_view source) {
  ParsedInput input{lex_text(source), {}};
  Result<ast::DeriveInput> parsed = parse_derive_input(input.tokens);
  if (!parsed.ok()) {
    ADD_FAILURE() << "input does not parse: " << source;
    return input;
  }
  input.item = std::move(parsed.value());
  return input;
}

TokenStream expected_tokens(std::string_view expected, const ParsedInput& input, Span span) {
  const Source lexed = lex_text(expected);
  const TokenStream& tokens = lexed.tokens;
  // Groups are rebuilt, since dropping the `$` marks changes their sizes.
  TokenStream out;
  // These are indices in `out`, which fall behind those in `tokens` once a `$` is dropped: in `$a
  // (b)` the group opens at 2 in `tokens` but at 1 in `out`.
  std::vector<size_t> open_groups;
  for (size_t i = 0; i < tokens.size(); ++i) {
    Token token = tokens[i];
    if (token.is_group_open()) {
      open_groups.push_back(out.open_group(token.delimiter(), span));
    } else if (token.is_group_close()) {
      out.close_group(open_groups.back(), span, span);
      open_groups.pop_back();
    } else if (token.is_punct('$') && i + 1 < tokens.size()) {
      // Stepping `i` here drops the mark and keeps the loop from visiting the marked token again.
      token = tokens[++i];
      token.span = input_span_of(input.tokens, token_text(token));
      out.push(std::move(token));
    } else {
      token.span = span;
      out.push(std::move(token));
    }
  }
  // The input's tokens are no punctuation, so the generator's rule applies
  // to the whole stream once their `$` marks are gone.
  set_emitted_spacing(out);
  return out;
}

void expect_tokens(const TokenStream& actual, const TokenStream& expected, const SpanTable& spans) {
  EXPECT_EQ(token_dump(actual, spans), token_dump(expected, spans));
  EXPECT_TRUE(actual == expected) << "the streams differ beyond their dumps (literal kinds)";
}

void expect_expansion(const TokenStream& actual, std::string_view expected,
                      const ParsedInput& input) {
  expect_tokens(actual, expected_tokens(expected, input), input.spans);
}

}  // namespace velmora::testing
