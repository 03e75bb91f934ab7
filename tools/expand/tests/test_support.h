// Helpers shared by the tool's unit tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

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

// What a stream is made of, spans left out: streams with equal shapes print
// the same Rust.
inline std::vector<std::string> shapes(const TokenStream& tokens) {
  std::vector<std::string> out;
  for (const Token& token : tokens) {
    switch (token.kind()) {
      case TokenKind::Ident:
        out.push_back("ident " + token.display_text());
        break;
      case TokenKind::Punct:
        out.push_back(std::string("punct ") + token.punct() +
                      (token.spacing() == Spacing::Joint ? " joint" : " alone"));
        break;
      case TokenKind::Literal:
        out.push_back("literal " + std::string(token.text()));
        break;
      case TokenKind::GroupOpen:
        out.push_back("open " + std::to_string(static_cast<int>(token.delimiter())) + " " +
                      std::to_string(token.inner_size()));
        break;
      case TokenKind::GroupClose:
        out.push_back("close");
        break;
    }
  }
  return out;
}

}  // namespace velmora::expand_tool::testing
