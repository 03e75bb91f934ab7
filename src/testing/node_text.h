// A syntax node as the parser's tests read it: the text of what it emits.
#pragma once

#include <string>

#include "parse/ast.h"
#include "testing/token_support.h"

namespace velmora::testing {

// Appends what `node` emits to `out`.
template <typename Node>
void emit_into(const Node& node, TokenStream& out) {
  StreamSink sink(out);
  ast::emit(node, sink);
}

template <typename Node>
std::string text_of_node(const Node& node) {
  return text_of(ast::emitted(node));
}

}  // namespace velmora::testing
