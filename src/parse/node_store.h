// How the parser puts an item's lists into the item's node stores.
#pragma once

#include <algorithm>
#include <iterator>
#include <span>
#include <vector>

#include "parse/ast.h"

namespace velmora::ast {

// Short lists share chunks, so that many small ones take no heap block each;
// a long list is a chunk of its own.
template <typename Node>
std::span<const Node> NodeStore<Node>::add(std::vector<Node>& nodes) {
  if (nodes.empty()) return {};
  if (nodes.size() >= kChunk) {
    const std::vector<Node>& own = chunks_.emplace_back(std::move(nodes));
    nodes.clear();
    return own;
  }
  // A shared chunk never grows past the room reserved for it. Chunks
  // start small, for the many items that have few lists.
  if (shared_ >= chunks_.size() ||
      chunks_[shared_].capacity() - chunks_[shared_].size() < nodes.size()) {
    shared_ = chunks_.size();
    chunks_.emplace_back().reserve(std::max(next_chunk_, nodes.size()));
    next_chunk_ = std::min(2 * next_chunk_, kChunk);
  }
  std::vector<Node>& chunk = chunks_[shared_];
  const size_t first = chunk.size();
  std::move(nodes.begin(), nodes.end(), std::back_inserter(chunk));
  nodes.clear();
  return std::span<const Node>(chunk).subspan(first);
}

}  // namespace velmora::ast
