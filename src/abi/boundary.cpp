/*
 * Keeps each result's bytes in a heap vector whose address travels in `owner`, so releasing needs
 * nothing but the result.
 */
#include "abi/boundary.h"

#include <new>

namespace velmora::abi {
namespace {

constexpr std::string_view kOutOfMemory = "the expansion ran out of memory";
constexpr std::string_view kNoMessage = "the expansion failed without a message";

VelmoraResult owning_result(uint32_t failed, std::vector<uint8_t>* owner) {
  return VelmoraResult{failed, owner->data(), owner->size(), owner};
}

}  // namespace

VelmoraResult succeeded_result(std::vector<uint8_t> bytes) noexcept {
  // The bytes are moved, not copied, so the vector object itself is the only allocation that can
  // fail here.
  auto* owner = new (std::nothrow) std::vector<uint8_t>(std::move(bytes));
  if (owner == nullptr) return failed_result(kOutOfMemory);
  return owning_result(0, owner);
}

VelmoraResult failed_result(std::string_view message) noexcept {
  if (message.empty()) message = kNoMessage;
  try {
    auto* owner = new std::vector<uint8_t>(message.begin(), message.end());
    return owning_result(1, owner);
  } catch (...) {
    // The text has static storage, and the null owner makes the later `delete` do nothing.
    return VelmoraResult{1, reinterpret_cast<const uint8_t*>(kOutOfMemory.data()),
                         kOutOfMemory.size(), nullptr};
  }
}

void release_result(VelmoraResult result) noexcept {
  delete static_cast<std::vector<uint8_t>*>(result.owner);
}

}  // namespace velmora::abi
