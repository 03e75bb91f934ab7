// A syntax node as the parser's tests read it: the text of what it emits.
#pragma once

#include <string>

#include "parse/ast.h"
#include "testing/token_support.h"

namespace velmora::testing {

template <typename Node>
std::string text_of_node(const Node& node) {
  TokenStream out;
  ast::emit(node, out);
  return text_of(out);
}

}  // namespace velmora::testing
