// Token-exact expectations for the generators' tests.
//
// The input is Rust source, lexed and parsed as the derive entry would. The
// expected output is Rust text too, turned into the tokens a generator must
// write: every token gets the call-site span (or a given span, for error
// reports) and the emitted spacing of the templates (set_emitted_spacing). A
// token written `$name` is one copied from the input: it must carry the span
// of the one input token that prints as `name`.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lex/lexer.h"
#include "parse/ast.h"
#include "testing/golden.h"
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

// Compares the token dumps (for a readable diff) and the streams themselves.
void expect_tokens(const TokenStream& actual, const TokenStream& expected, const SpanTable& spans);

// `expect_tokens` against the tokens `expected` stands for, with call-site spans.
void expect_expansion(const TokenStream& actual, std::string_view expected,
                      const ParsedInput& input);

// Compares the golden text of what `generate` makes of the derive input
// `c.input` with the golden file of `c` in `folder`.
template <typename Generate>
void expect_golden_expansion(std::string_view folder, const GoldenCase& c, Generate generate) {
  const ParsedInput input = parse_input(c.input);
  expect_golden(golden_file(folder, c), expansion_text(c.input, generate(input), input.spans));
}

}  // namespace velmora::testing
