// Sorted, disjoint code point ranges and their lookup, shared by the generated
// property tables.
#pragma once

#include <cstddef>

namespace velmora::unicode {

struct CodePointRange {
  char32_t first;
  char32_t last;  // inclusive
};

template <size_t N>
bool in_ranges(const CodePointRange (&ranges)[N], char32_t c) {
  // Binary search for the first range that starts after `c`; `c` is in the
  // one before it, if any, when it ends at or after `c`.
  size_t low = 0;
  size_t high = N;
  while (low < high) {
    const size_t middle = low + (high - low) / 2;
    if (c < ranges[middle].first) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  return low != 0 && c <= ranges[low - 1].last;
}

}  // namespace velmora::unicode
