/*
 * Turns small span handles back into lines and columns on demand. begin_source lays each source
 * after the last in one shared offset space and records its line starts and multi-byte scalars;
 * add and add_group shift offsets by the current source's base and give out handles. range
 * reverses this with binary searches, which work because the recorded offsets only grow. A source
 * has to be begun before its spans are added, since they take the base of the latest one.
 */
#include "lex/span_table.h"

#include <algorithm>
#include <stdexcept>

#include "unicode/utf8.h"

namespace velmora {

void SpanTable::begin_source(std::string_view source) {
  // Refusing equality too keeps room for the separating byte, so total_ + size + 1 still fits in
  // 32 bits. The check precedes every change, so a throw leaves the table as it was.
  if (source.size() >= UINT32_MAX - total_) throw std::length_error("sources past 4 GiB");
  const uint32_t base = total_;
  sources_.push_back(Source{base, static_cast<uint32_t>(line_starts_.size())});
  ranges_.reserve(ranges_.size() + estimated_token_count(source.size()));
  line_starts_.push_back(base);
  // The count runs on across sources, so position() uses only the difference between two offsets.
  uint32_t extra = wide_scalars_.empty() ? 0 : wide_scalars_.back().extra_bytes;
  size_t offset = 0;
  while (offset < source.size()) {
    const unsigned char byte = static_cast<unsigned char>(source[offset]);
    if (byte < 0x80) {
      ++offset;
      if (byte == '\n') line_starts_.push_back(base + static_cast<uint32_t>(offset));
      continue;
    }
    const size_t length = unicode::decode_utf8(source, offset).length;
    extra += static_cast<uint32_t>(length - 1);
    wide_scalars_.push_back(WideScalar{base + static_cast<uint32_t>(offset), extra});
    offset += length;
  }
  // A byte apart, so that the end of one source is no position of the next.
  total_ = base + static_cast<uint32_t>(source.size()) + 1;
}

uint32_t SpanTable::base() const {
  return sources_.empty() ? 0 : sources_.back().base;
}

// The handle of the entry added next, for `part` of it.
Span SpanTable::next_handle(Part part) const {
  if (ranges_.size() >= kIndexMask) throw std::length_error("more than 2^30 spans");
  const auto index = static_cast<uint32_t>(ranges_.size() + 1);
  return Span{index | (static_cast<uint32_t>(part) << kPartShift)};
}

Span SpanTable::add(uint32_t begin, uint32_t end) {
  const Span span = next_handle(Part::Range);
  ranges_.push_back(ByteRange{base() + begin, base() + end});
  return span;
}

GroupSpans SpanTable::add_group(uint32_t open, uint32_t close) {
  // All three handles carry the same index because the entry is pushed only afterwards. With base
  // 0, open 4 and close 9 are stored as {9, 4}, the reversed order that marks a group.
  const GroupSpans spans{next_handle(Part::Open), next_handle(Part::Range),
                         next_handle(Part::Whole)};
  ranges_.push_back(ByteRange{base() + close, base() + open});
  return spans;
}

bool SpanTable::has(Span span) const {
  const uint32_t index = span.handle & kIndexMask;
  if (index == 0 || index > ranges_.size()) return false;
  const uint32_t part = span.handle >> kPartShift;
  const ByteRange& bytes = ranges_[index - 1];
  // An empty range has equal offsets, so it is not mistaken for a group.
  const bool group = bytes.end < bytes.begin;
  return part == static_cast<uint32_t>(Part::Range) ||
         (group && part <= static_cast<uint32_t>(Part::Whole));
}

// Expects a handle that has() accepts, as the index is used unchecked here.
SourceRange SpanTable::range(Span span) const {
  const ByteRange& bytes = ranges_[(span.handle & kIndexMask) - 1];
  if (bytes.begin <= bytes.end) return SourceRange{position(bytes.begin), position(bytes.end)};
  const uint32_t open = bytes.end;
  const uint32_t close = bytes.begin;
  switch (static_cast<Part>(span.handle >> kPartShift)) {
    case Part::Open:
      return SourceRange{position(open), position(open + 1)};
    case Part::Whole:
      return SourceRange{position(open), position(close + 1)};
    case Part::Range:
      break;
  }
  return SourceRange{position(close), position(close + 1)};
}

// A wide scalar that starts exactly at the offset is not counted, only those before it.
uint32_t SpanTable::extra_bytes_before(uint32_t offset) const {
  auto after =
      std::lower_bound(wide_scalars_.begin(), wide_scalars_.end(), offset,
                       [](const WideScalar& scalar, uint32_t at) { return scalar.offset < at; });
  return after == wide_scalars_.begin() ? 0 : std::prev(after)->extra_bytes;
}

SourcePosition SpanTable::position(uint32_t offset) const {
  // The last source and the last line that start at or before `offset`.
  auto source = std::upper_bound(sources_.begin(), sources_.end(), offset,
                                 [](uint32_t at, const Source& s) { return at < s.base; });
  if (source == sources_.begin()) return SourcePosition{1, 0, offset};
  --source;
  const auto lines_end = std::next(source) == sources_.end()
                             ? line_starts_.end()
                             : line_starts_.begin() + std::next(source)->first_line;
  auto line = std::upper_bound(line_starts_.begin() + source->first_line, lines_end, offset);
  --line;
  // Bytes since the line start, less the surplus bytes of wide scalars in between. In a line "é =
  // 1" the `=` is at byte 3, and é takes one extra byte, so the column is 2.
  const uint32_t column =
      (offset - *line) - (extra_bytes_before(offset) - extra_bytes_before(*line));
  return SourcePosition{
      static_cast<uint32_t>(line - (line_starts_.begin() + source->first_line)) + 1, column,
      offset - source->base};
}

}  // namespace velmora
