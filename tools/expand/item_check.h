// Running the item parser over every struct, enum, union and impl item of a
// file, as the macros would parse them, to find the items it refuses.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "lex/lexer.h"
#include "tokens/token.h"

namespace velmora::expand_tool {

struct ItemCheck {
  size_t parsed = 0;
  // One line per refused item: "FILE:L:C: enum refused: MESSAGE at L:C",
  // the item's keyword first, then where the parser stopped.
  std::vector<std::string> refusals;
};

// Parses each item of `tokens` (lexed into `spans` from the file shown as
// `file_name`) with the derive-input or the impl-block parser.
ItemCheck check_items(const TokenStream& tokens, const SpanTable& spans,
                      std::string_view file_name);

}  // namespace velmora::expand_tool
