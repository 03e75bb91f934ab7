// The exported entry points: the only symbols of the core that the adapter's
// shared object makes visible.
#include "abi/abi.h"

#include <span>

#include "abi/boundary.h"
#include "lib/entries.h"

extern "C" VelmoraResult velmora_expand(uint32_t kind, const uint8_t* attr, size_t attr_len,
                                        const uint8_t* item, size_t item_len) {
  if ((attr == nullptr && attr_len != 0) || (item == nullptr && item_len != 0)) {
    return velmora::abi::failed_result("a token buffer is NULL but has a nonzero length");
  }
  return velmora::abi::run_expansion(kind, std::span<const uint8_t>(attr, attr_len),
                                     std::span<const uint8_t>(item, item_len), velmora::expand);
}

extern "C" void velmora_result_free(VelmoraResult result) {
  velmora::abi::release_result(result);
}
