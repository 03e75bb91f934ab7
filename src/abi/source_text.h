// The part of a result that goes to the compiler as Rust source: runs of
// whole trees that the macros wrote themselves, printed so that the
// compiler's lexer gives back the very same tokens (layout in abi/abi.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tokens/token.h"

namespace velmora::abi {

// Which trees of a stream source text can say: every entry at the call site
// (a group's three spans too), no invisible group, and every spacing one that
// the lexer would give the printed text.
class SourceTextPlan {
 public:
  explicit SourceTextPlan(const TokenStream& stream);

  // Whether the tree that starts at `stream[index]` can go as text.
  bool is_text(size_t index) const {
    const size_t end = index + (*stream_)[index].tree_size();
    return unsayable_before_[end] == unsayable_before_[index];
  }

 private:
  const TokenStream* stream_;
  // The number of entries before each index that text cannot say.
  std::vector<uint32_t> unsayable_before_;
};

// Appends the trees `stream[begin, end)` to `out` as source.
void write_source(const TokenStream& stream, size_t begin, size_t end, std::string& out);

}  // namespace velmora::abi
