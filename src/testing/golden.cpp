#include "testing/golden.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "testing/token_support.h"

namespace velmora::testing {
namespace {

bool updating() {
  const char* update = std::getenv("VELMORA_UPDATE_GOLDEN");
  return update != nullptr && std::string_view(update) != "" && std::string_view(update) != "0";
}

std::string token_line(const Token& token, const SpanTable& spans) {
  const std::string at = " @" + position_of(token.span, spans);
  switch (token.kind()) {
    case TokenKind::Ident:
      return "ident " + token.display_text() + at;
    case TokenKind::Punct:
      return std::string("punct ") + token.punct() +
             (token.spacing() == Spacing::Joint ? " joint" : " alone") + at;
    case TokenKind::Literal:
      return "literal " + std::to_string(static_cast<int>(token.literal_kind())) + " " +
             std::string(token.text()) + " suffix " + std::to_string(token.suffix_len()) + at;
    case TokenKind::GroupOpen:
      return "group " + token_text(token) + at + " close @" +
             position_of(token.close_span(), spans) + " whole @" +
             position_of(token.whole_span(), spans);
    case TokenKind::GroupClose:
      return token_text(token);
  }
  return "?";
}

}  // namespace

void expect_golden(const std::string& path, const std::string& actual) {
  if (updating()) {
    std::ofstream out(path, std::ios::binary);
    out << actual;
    EXPECT_TRUE(out.good()) << "cannot write " << path;
    return;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ADD_FAILURE() << path << " is missing; run with VELMORA_UPDATE_GOLDEN=1 to write it";
    return;
  }
  std::stringstream golden;
  golden << in.rdbuf();
  EXPECT_EQ(actual, golden.str()) << "golden file: " << path;
}

std::string expansion_text(std::string_view input, const TokenStream& output,
                           const SpanTable& spans) {
  std::string text = "--- input\n";
  text.append(input);
  if (!input.ends_with('\n')) text += '\n';
  return text + "--- output\n" + token_lines(output, spans);
}

std::string token_lines(const TokenStream& tokens, const SpanTable& spans) {
  std::string out;
  size_t depth = 0;
  for (const Token& token : tokens) {
    if (token.is_group_close() && depth > 0) --depth;
    out += std::string(2 * depth, ' ') + token_line(token, spans) + "\n";
    if (token.is_group_open()) ++depth;
  }
  return out;
}

}  // namespace velmora::testing
