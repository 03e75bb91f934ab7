// Helpers shared by the tool's unit tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "lex/lexer.h"
#include "tokens/token.h"

namespace velmora::expand_tool::testing {

// Lexes `text` into `spans`; a lexer error fails the test.
inline TokenStream lex_ok(std::string_view text, SpanTable& spans) {
  Result<TokenStream> lexed = lex(text, spans);
  EXPECT_TRUE(lexed.ok()) << "cannot lex: " << text;
  return lexed.ok() ? std::move(lexed.value()) : TokenStream();
}

inline TokenStream lex_ok(std::string_view text) {
  SpanTable spans;
  return lex_ok(text, spans);
}

}  // namespace velmora::expand_tool::testing
