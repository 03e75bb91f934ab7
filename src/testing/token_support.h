// Helpers for the core's tests: lexing source text and looking at token
// streams.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "lex/lexer.h"
#include "tokens/token.h"
#include "tokens/token_sink.h"

namespace velmora::testing {

// What `write` writes into a sink, kept as a stream.
template <typename Write>
TokenStream written(Write write) {
  TokenStream out;
  StreamSink sink(out);
  write(sink);
  return out;
}

// Lexed source together with the table of its spans.
struct Source {
  SpanTable spans;
  TokenStream tokens;
};

// Lexes `text`; a lexing fault fails the test.
Source lex_text(std::string_view text);

// Lexes `text` with every `$( ... )` turned into an invisible group holding
// `...`, as the compiler hands over declarative-macro fragments.
Source lex_with_invisible_groups(std::string_view text);

// One token as text: identifiers as they print, literals as written, `«` and
// `»` for the delimiters of an invisible group.
std::string token_text(const Token& token);

// The tokens as text, one space between tokens: `struct S { a : u8 }`;
// invisible groups show as `«` and `»`.
std::string text_of(const TokenStream& tokens);

// The tokens as compact text that shows spacing and spans: joint punctuation
// glued to what follows, `@SPAN` after a token whose span is not the call
// site, `@OPEN/CLOSE/WHOLE` after a group's opening when any of its spans is
// not. SPAN is the line:column made in `spans`, or the bare handle without a
// table: `a ::b@3 (@4/5/6 x )`.
std::string text_with_spans(const TokenStream& tokens, const SpanTable* spans);

// The token dump (see token_dump.h) as one string, with the spans made in
// `spans`, or without spans.
std::string token_dump(const TokenStream& tokens, const SpanTable& spans);
std::string token_dump(const TokenStream& tokens);

// "line:column" of a span, "call" for the call site, "?" and the handle for a
// span the table does not know.
std::string position_of(Span span, const SpanTable& spans);

// Whether `actual` is `expected` token for token (kinds, texts, spacing,
// spans), where a group may also come back rebuilt: all three of its spans
// the input group's whole span.
::testing::AssertionResult same_tokens_up_to_rebuilt_groups(const TokenStream& actual,
                                                            const TokenStream& expected);

}  // namespace velmora::testing
