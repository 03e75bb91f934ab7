// Token streams to and from the flat buffers of the C interface (layout in
// abi/abi.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tokens/token.h"

namespace velmora::abi {

// The input's trees that the adapter can hand back to the compiler as they
// came: its groups, and its identifiers and literals that no macro could
// write itself. The encoder recognises such a tree when it comes back
// unchanged and sends the adapter an input group or input token record in its
// place.
class InputTrees {
 public:
  // `span` is the tree's first span (a group's open span); `tree_size` counts
  // entries as Token::tree_size does; `bytes` is the tree's encoding (a
  // group's from its open record to its close record, inclusive) and must
  // outlive this index.
  void add(Span span, size_t tree_size, std::span<const uint8_t> bytes);
  // Sorts the index; call once, after the last `add` and before `find`.
  void seal();

  struct Tree {
    uint32_t handle;
    size_t tree_size;
    std::span<const uint8_t> bytes;
  };
  const Tree* find(Span span) const;

 private:
  std::vector<Tree> trees_;
};

// True for an identifier that the compiler hands over but that the adapter
// cannot make: `$crate`, which a `macro_rules!` expansion writes for the crate
// that defined the macro. It is valid input and goes back by its handle.
bool is_compiler_only_ident(std::string_view text, bool raw);

// True for an input token that goes back by its handle because the adapter
// cannot make it: a compiler-only identifier, or a verbatim token
// (tokens/token.h).
bool is_given_back_by_handle(const Token& token);

struct Decoded {
  TokenStream tokens;
  std::string failure;  // why the buffer was refused; empty on success

  bool ok() const { return failure.empty(); }
};

// Decodes a whole buffer, validating its layout: record tags and flags,
// truncation, delimiter balance, UTF-8. A malformed buffer gives a failure
// naming the byte offset, never a crash. Identifier and literal texts are
// judged, not refused: one that rustc's lexer would not make is taken as a
// verbatim token. When `trees` is given, every decoded group and every token
// that goes back by its handle is added to it.
Decoded decode_stream(std::span<const uint8_t> bytes, InputTrees* trees = nullptr);

// Appends the encoding of `stream` to `out`. With `trees`, a group or a token
// that goes back by its handle and matches an input tree record for record is
// sent as an input group or input token record; a token that goes back by
// its handle and matches none (a verbatim token that a generator moved) ends
// the expansion (ExpansionFailure), since the adapter could not make it.
void encode_stream(const TokenStream& stream, std::vector<uint8_t>& out,
                   const InputTrees* trees = nullptr);

}  // namespace velmora::abi
