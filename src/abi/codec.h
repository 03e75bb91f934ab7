// Token streams to and from the flat buffers of the C interface (layout in
// abi/abi.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tokens/token.h"

namespace velmora::abi {

// The groups of the input buffers, by open span, so that the encoder can
// recognise a group that comes back unchanged and send the adapter an input
// group record in its place.
class InputGroups {
 public:
  // `tree_size` counts entries as Token::tree_size does; `bytes` is the
  // group's encoding from its open record to its close record, inclusive, and
  // must outlive this index.
  void add(Span open_span, size_t tree_size, std::span<const uint8_t> bytes);
  // Sorts the index; call once, after the last `add` and before `find`.
  void seal();

  struct Group {
    uint32_t open_handle;
    size_t tree_size;
    std::span<const uint8_t> bytes;
  };
  const Group* find(Span open_span) const;

 private:
  std::vector<Group> groups_;
};

struct Decoded {
  TokenStream tokens;
  std::string failure;  // why the buffer was refused; empty on success

  bool ok() const { return failure.empty(); }
};

// Decodes a whole buffer, validating everything: record tags and flags,
// truncation, delimiter balance, UTF-8, identifier and literal texts. A
// malformed buffer gives a failure naming the byte offset, never a crash.
// When `groups` is given, every decoded group is added to it.
Decoded decode_stream(std::span<const uint8_t> bytes, InputGroups* groups = nullptr);

// Appends the encoding of `stream` to `out`. With `groups`, a group that
// matches an input group record for record is sent as an input group record.
void encode_stream(const TokenStream& stream, std::vector<uint8_t>& out,
                   const InputGroups* groups = nullptr);

}  // namespace velmora::abi
