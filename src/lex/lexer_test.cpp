#include "lex/lexer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora {
namespace {

const char* kind_name(LiteralKind kind) {
  switch (kind) {
    case LiteralKind::Str:
      return "Str";
    case LiteralKind::RawStr:
      return "RawStr";
    case LiteralKind::ByteStr:
      return "ByteStr";
    case LiteralKind::RawByteStr:
      return "RawByteStr";
    case LiteralKind::CStr:
      return "CStr";
    case LiteralKind::RawCStr:
      return "RawCStr";
    case LiteralKind::Char:
      return "Char";
    case LiteralKind::Byte:
      return "Byte";
    case LiteralKind::Integer:
      return "Integer";
    case LiteralKind::Float:
      return "Float";
  }
  return "?";
}

const char* open_text(Delimiter delimiter) {
  return delimiter == Delimiter::Parenthesis ? "(" : delimiter == Delimiter::Bracket ? "[" : "{";
}
const char* close_text(Delimiter delimiter) {
  return delimiter == Delimiter::Parenthesis ? ")" : delimiter == Delimiter::Bracket ? "]" : "}";
}

// One word per token: `name`, `r#name`, a punct as its character with `j`
// after it when joint, `Kind(text)` or `Kind(text;suffix)`, and delimiters.
std::string dump(const TokenStream& tokens) {
  std::string out;
  for (const Token& token : tokens) {
    if (!out.empty()) out += ' ';
    switch (token.kind) {
      case TokenKind::Ident:
        out += token.display_text();
        break;
      case TokenKind::Punct:
        out += token.punct;
        if (token.spacing == Spacing::Joint) out += 'j';
        break;
      case TokenKind::Literal:
        out += kind_name(token.literal_kind);
        out += '(';
        out += token.literal_body();
        if (token.suffix_len > 0) out += ";" + std::string(token.literal_suffix());
        out += ')';
        break;
      case TokenKind::GroupOpen:
        out += open_text(token.delimiter);
        break;
      case TokenKind::GroupClose:
        out += close_text(token.delimiter);
        break;
    }
  }
  return out;
}

std::string lex_dump(std::string_view source) {
  SpanTable spans;
  Result<TokenStream> lexed = lex(source, spans);
  if (!lexed.ok()) return "error: " + lexed.error().messages().front().text;
  return dump(lexed.value());
}

TEST(Lexer, CommonItem) {
  EXPECT_EQ(lex_dump("fn main() { let x: u8 = 1u8 + 2; }"),
            "fn main ( ) { let x : u8 = Integer(1;u8) + Integer(2) ; }");
  EXPECT_EQ(lex_dump("a::b->c"), "a :j : b -j > c");
  EXPECT_EQ(lex_dump("/// it's \"q\"\nstruct"), "# [ doc = Str(\" it\\'s \\\"q\\\"\") ] struct");
}

}  // namespace
}  // namespace velmora
