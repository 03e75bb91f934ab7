// Sorted, disjoint code point ranges and their lookup, shared by the generated
// property tables.
#pragma once

#include <algorithm>
#include <cstddef>

namespace velmora::unicode {

struct CodePointRange {
  char32_t first;
  char32_t last;  // inclusive
};

template <size_t N>
bool in_ranges(const CodePointRange (&ranges)[N], char32_t c) {
  const CodePointRange* after =
      std::upper_bound(ranges, ranges + N, c,
                       [](char32_t value, const CodePointRange& r) { return value < r.first; });
  return after != ranges && c <= (after - 1)->last;
}

}  // namespace velmora::unicode
