// A result of the exported interface, owned for the length of a test and
// freed the way the adapter frees it.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "abi/abi.h"

namespace velmora::abi::testing {

class HeldResult {
 public:
  explicit HeldResult(VelmoraResult result) : result_(result) {}
  ~HeldResult() { velmora_result_free(result_); }
  HeldResult(const HeldResult&) = delete;
  HeldResult& operator=(const HeldResult&) = delete;

  bool failed() const { return result_.failed != 0; }
  // The bytes as text: the message of a failed result.
  std::string text() const {
    return std::string(reinterpret_cast<const char*>(result_.data), result_.len);
  }
  std::span<const uint8_t> bytes() const { return {result_.data, result_.len}; }

 private:
  VelmoraResult result_;
};

}  // namespace velmora::abi::testing
