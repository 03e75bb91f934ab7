// Source positions of lexed spans: each span is two byte offsets, and the
// table indexes its sources (where lines start, where scalars take more than
// a byte) so that a line and a column are worked out only when someone asks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "tokens/token.h"

namespace velmora {

// A position in a source: line from 1, column from 0 in Unicode scalar
// values, and the byte offset from the start of that source.
struct SourcePosition {
  uint32_t line = 1;
  uint32_t column = 0;
  uint32_t offset = 0;
};

struct SourceRange {
  SourcePosition start;
  SourcePosition end;  // exclusive
};

// About how many tokens a source of `bytes` lexes to: code has about a token
// every four bytes. The lexer's stream and the span table (an entry a token,
// fewer for groups) make room for that many from the start, which spares most
// of the copies that growing would make; what is left unused is never touched.
constexpr size_t estimated_token_count(size_t bytes) {
  return bytes / 4;
}

// Where each span handle of a lexed stream points. Handle 0 is the call site
// and has no range; the others are entries of the table, the h-th added with
// handle h. A group takes one entry for its three spans: both delimiters are
// a byte long, so their two offsets say it all, and the top bits of the
// handle tell which of the spans it is. A table may serve several sources,
// one after the other: the spans added after `begin_source` are offsets in
// that source.
class SpanTable {
 public:
  // Indexes `source`, whose spans come next. Positions of a source that is
  // not valid UTF-8 count a byte that begins no scalar as one scalar.
  void begin_source(std::string_view source);
  // The bytes [begin, end) of the current source.
  Span add(uint32_t begin, uint32_t end);
  // A group whose delimiters stand at `open` and `close`, `open` < `close`.
  GroupSpans add_group(uint32_t open, uint32_t close);

  bool has(Span span) const;
  SourceRange range(Span span) const;
  // The entries added, each a range or a group.
  size_t size() const { return ranges_.size(); }

 private:
  // A range, or a group when `end` < `begin`: then `begin` is where the
  // closing delimiter stands and `end` where the opening one does.
  struct ByteRange {
    uint32_t begin;  // offsets in all sources taken together
    uint32_t end;
  };
  enum class Part : uint32_t { Range = 0, Open = 1, Whole = 2 };
  static constexpr unsigned kPartShift = 30;
  static constexpr uint32_t kIndexMask = (uint32_t{1} << kPartShift) - 1;

  Span next_handle(Part part) const;
  uint32_t base() const;
  struct Source {
    uint32_t base;        // where it starts among all sources
    uint32_t first_line;  // the index of its first line in line_starts_
  };
  // A scalar of more than one byte: where it starts, and the bytes beyond
  // one that it and every such scalar before it take.
  struct WideScalar {
    uint32_t offset;
    uint32_t extra_bytes;
  };

  SourcePosition position(uint32_t offset) const;
  uint32_t extra_bytes_before(uint32_t offset) const;

  std::vector<ByteRange> ranges_;
  std::vector<Source> sources_;
  std::vector<uint32_t> line_starts_;
  std::vector<WideScalar> wide_scalars_;
  uint32_t total_ = 0;  // bytes of all sources so far
};

}  // namespace velmora
