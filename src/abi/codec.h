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
// came: its groups and its single tokens. The encoder recognises such a tree
// when it comes back unchanged and sends the adapter an input group or input
// token record in its place, which the adapter answers with the compiler's
// own tree; for an identifier or a literal that no macro could write itself
// (`$crate`, a verbatim token) that is the only way back.
class InputTrees {
 public:
  // `span` is the tree's first span (a group's open span); `tree_size` counts
  // entries as Token::tree_size does; `bytes` is the tree's encoding (a
  // group's from its open record to its close record, inclusive) and must
  // outlive this index.
  void add(Span span, size_t tree_size, std::span<const uint8_t> bytes);
  // A group, found by its open span as it came and by its whole span as it
  // comes back respanned (abi/abi.h).
  void add_group(GroupSpans spans, size_t tree_size, std::span<const uint8_t> bytes);
  // Sorts the index; call once, after the last `add` and before `find`.
  void seal();

  struct Tree {
    uint32_t handle;       // the span it is found by
    uint32_t open_handle;  // the span its input tree record names
    bool respanned;
    size_t tree_size;
    std::span<const uint8_t> bytes;
  };
  // The tree found by `span` as it came, or (`respanned`) as a group that
  // comes back respanned.
  const Tree* find(Span span, bool respanned = false) const;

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
// verbatim token. When `trees` is given, every decoded group and token is
// added to it (but those at the call site).
Decoded decode_stream(std::span<const uint8_t> bytes, InputTrees* trees = nullptr);

// The bytes of a group open record (abi/abi.h).
constexpr size_t kGroupOpenRecordSize = 14;

// Turns a group open record into the record of the group as it comes back
// respanned: its whole span over its open and close spans.
void respan_group_open(std::span<uint8_t, kGroupOpenRecordSize> record);

// Appends the encoding of `stream` to `out`. With `trees`, a group or a token
// that matches an input tree record for record is sent as an input group or
// input token record; a verbatim token that matches none (one that a
// generator moved) ends the expansion (ExpansionFailure), since the adapter
// could not make it.
void encode_stream(const TokenStream& stream, std::vector<uint8_t>& out,
                   const InputTrees* trees = nullptr);

// The same for a result: also with source text and text run records for
// what text can say (abi/abi.h).
void encode_result(const TokenStream& stream, std::vector<uint8_t>& out, const InputTrees& trees);

}  // namespace velmora::abi
