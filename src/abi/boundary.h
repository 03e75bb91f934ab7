// The C++ side of the interface: decoding the inputs, running a core function
// and encoding its result, with every exception turned into a failed result.
//
// `run_expansion` takes the core function as a parameter so that tests can run
// the whole boundary around a function of their own (one that throws, say).
#pragma once

#include <cstdint>
#include <exception>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "abi/abi.h"
#include "abi/codec.h"
#include "lib/entries.h"
#include "tokens/error.h"

namespace velmora::abi {

// Results own their bytes through a heap vector; `release_result` frees it.
// Neither throws: when even the failure cannot be allocated, the result
// carries a fixed out-of-memory message that owns nothing.
VelmoraResult succeeded_result(std::vector<uint8_t> bytes) noexcept;
VelmoraResult failed_result(std::string_view message) noexcept;
void release_result(VelmoraResult result) noexcept;

// Runs `body` (returning a VelmoraResult); whatever it throws becomes a
// failed result with the exception's message.
template <typename Body>
VelmoraResult guarded(Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return failed_result(current_exception_message());
  }
}

// Decodes both buffers, calls `core(kind, attr, item)` (the signature of
// velmora::expand) and encodes what it returns.
template <typename Core>
VelmoraResult run_expansion(uint32_t kind, std::span<const uint8_t> attr,
                            std::span<const uint8_t> item, Core&& core) noexcept {
  return guarded([&]() -> VelmoraResult {
    if (kind > static_cast<uint32_t>(MacroKind::ContractImpl)) {
      return failed_result("unknown macro kind " + std::to_string(kind));
    }
    InputTrees trees;
    Decoded attr_tokens = decode_stream(attr, &trees);
    if (!attr_tokens.ok()) return failed_result("attribute tokens: " + attr_tokens.failure);
    Decoded item_tokens = decode_stream(item, &trees);
    if (!item_tokens.ok()) return failed_result("item tokens: " + item_tokens.failure);
    trees.seal();
    Expansion expansion = core(static_cast<MacroKind>(kind), std::move(attr_tokens.tokens),
                               std::move(item_tokens.tokens));
    if (expansion.failed) return failed_result(expansion.failure_message);
    std::vector<uint8_t> bytes;
    encode_result(expansion.tokens, bytes, trees);
    return succeeded_result(std::move(bytes));
  });
}

}  // namespace velmora::abi
