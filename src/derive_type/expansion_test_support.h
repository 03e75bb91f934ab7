// Token-exact expectations for the generators' tests.
//
// The input is Rust source, lexed and parsed as the derive entry would. The
// expected output is Rust text too, turned into the tokens a generator must
// write: every token gets the call-site span (or a given span, for error
// reports) and the emitted spacing, where punctuation is joint only as the
// first half of `::` `==` `=>` `->` and as the apostrophe of a lifetime. A
// token written `$name` is one copied from the input: it must carry the span
// of the one input token that prints as `name`.
#pragma once

#include <string>
#include <string_view>

#include "lex/lexer.h"
#include "parse/ast.h"
#include "testing/token_support.h"
#include "tokens/token.h"

namespace velmora::testing {

struct ParsedInput : Source {
  ast::DeriveInput item;
};

// Lexes and parses `source`; a fault in it fails the test.
ParsedInput parse_input(std::string_view source);

// The tokens that `expected` stands for, as described above.
TokenStream expected_tokens(std::string_view expected, const ParsedInput& input,
                            Span span = Span::call_site());

// One line per token, indented by group depth: kind, text, spacing, literal
// kind and suffix, and every span as "call" or the input's line:column.
std::string dump(const TokenStream& tokens, const SpanTable& spans);

// Compares the dumps (for a readable diff) and the streams themselves.
void expect_tokens(const TokenStream& actual, const TokenStream& expected, const SpanTable& spans);

}  // namespace velmora::testing
