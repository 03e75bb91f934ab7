// Hand-made interface buffers for the tests: records written field by field,
// so that a test can state a layout byte for byte or break it on purpose.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "abi/abi.h"

namespace velmora::abi::testing {

// Appends the bytes of interface records to one growing vector. The record methods are built from
// the u8, u32 and text primitives, and since they return the builder, a test chains them in the
// order the bytes should appear. Nothing is validated: delimiters, spans and the nesting of open
// and close go in as given.
class BufferBuilder {
 public:
  BufferBuilder& u8(uint8_t value) {
    bytes_.push_back(value);
    return *this;
  }
  BufferBuilder& u32(uint32_t value) {
    // The low byte goes first whatever the host's byte order: 0x01020304 becomes 04 03 02 01.
    for (int shift = 0; shift < 32; shift += 8)
      u8(static_cast<uint8_t>(value >> shift));
    return *this;
  }
  BufferBuilder& text(std::string_view text) {
    // The length stands before the bytes, so "ab" takes six: 02 00 00 00 61 62.
    u32(static_cast<uint32_t>(text.size()));
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    return *this;
  }

  BufferBuilder& ident(std::string_view name, uint32_t span, bool raw = false) {
    return u8(VELMORA_TAG_IDENT).u8(raw ? VELMORA_FLAG_RAW : 0).u32(span).text(name);
  }
  BufferBuilder& punct(char c, uint32_t span, bool joint = false) {
    return u8(VELMORA_TAG_PUNCT)
        .u8(joint ? VELMORA_FLAG_JOINT : 0)
        .u32(span)
        .u8(static_cast<uint8_t>(c));
  }
  BufferBuilder& literal(std::string_view text, uint32_t span) {
    return u8(VELMORA_TAG_LITERAL).u8(0).u32(span).text(text);
  }
  BufferBuilder& open(uint8_t delimiter, uint32_t open, uint32_t close, uint32_t whole) {
    return u8(VELMORA_TAG_GROUP_OPEN).u8(delimiter).u32(open).u32(close).u32(whole);
  }
  BufferBuilder& close() { return u8(VELMORA_TAG_GROUP_CLOSE).u8(0); }
  BufferBuilder& input_group(uint32_t open, bool respanned = false) {
    return u8(VELMORA_TAG_INPUT_GROUP).u8(respanned ? VELMORA_FLAG_RESPANNED : 0).u32(open);
  }
  BufferBuilder& input_token(uint32_t span) { return u8(VELMORA_TAG_INPUT_TOKEN).u8(0).u32(span); }

  const std::vector<uint8_t>& bytes() const { return bytes_; }
  // The view points into the builder's vector: a later append may reallocate it, so take the view
  // after the last one.
  std::span<const uint8_t> span() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace velmora::abi::testing
