// Reading a result of the C interface back into tokens as the adapter
// reads it, for the core's tests and the fuzz harness: input tree records
// replaced by the input's own trees, text runs by what the core's lexer
// makes of their text (standing in for the compiler's).
#pragma once

#include <cstdint>
#include <span>

#include "abi/codec.h"

namespace velmora::abi::testing {

// Decodes a result of `velmora_expand` whose input tree records `trees`
// knows; a failure names the fault.
Decoded decode_result(std::span<const uint8_t> bytes, const InputTrees& trees);

}  // namespace velmora::abi::testing
