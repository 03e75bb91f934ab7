// Where the parser writes the parts of one item (see ast::Tokens): each part
// first goes to a scratch stream, then stays a range of the input when the
// input re-emits as it, and is copied to the item's rebuilt parts only when
// it does not.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "parse/ast.h"
#include "parse/node_store.h"
#include "tokens/token.h"

namespace velmora::parse {

class PartWriter {
 public:
  PartWriter(const TokenStream& input, ast::RebuiltParts& rebuilt,
             ast::NodeStore<ast::Attribute>& attributes)
      : input_(input), rebuilt_(rebuilt), attributes_(attributes) {}

  // An empty scratch stream for the next part. Parts nest (a part may be
  // written from parts parsed inside it), each in a scratch stream of its
  // own; the streams are reused, so a part costs no allocation once the
  // largest has been seen.
  TokenStream& open();
  // The part that the stream opened last holds, taken from the input entries
  // [begin, end); `keep` false drops it. The stream is free again afterwards.
  ast::Tokens close(size_t begin, size_t end, bool keep);

  // A node's attributes, moved to the item's store.
  std::span<const ast::Attribute> keep_attributes(std::vector<ast::Attribute>& parsed) {
    return attributes_.add(parsed);
  }

 private:
  ast::Tokens keep_part(const TokenStream& written, size_t begin, size_t end);

  const TokenStream& input_;
  ast::RebuiltParts& rebuilt_;
  ast::NodeStore<ast::Attribute>& attributes_;
  // In chunks that never grow past the room reserved for them, so that the
  // streams that are open keep their place as more open.
  static constexpr size_t kChunk = 16;
  std::vector<std::vector<TokenStream>> scratch_;
  size_t open_ = 0;
};

}  // namespace velmora::parse
