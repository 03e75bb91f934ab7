#include "parse/part_writer.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <type_traits>

namespace velmora::parse {

namespace {

// Entries compare by their bytes: a token copied from the input keeps its
// text pointer, so this is exact and needs no look at the texts.
static_assert(std::is_trivially_copyable_v<Token>);
bool same_entry(const Token& a, const Token& b) {
  return std::memcmp(&a, &b, sizeof(Token)) == 0;
}

// The levels that, respanned in input[begin, end), give `written`, if any
// do. Each group entry that the parser rebuilt asks for at least its depth
// plus one; each it copied as it stands, for at most its depth. (An entry
// whose spans are all its whole span already asks for nothing.)
std::optional<unsigned> respanned_levels(const TokenStream& written, const TokenStream& input,
                                         size_t begin, size_t end) {
  if (end < begin || end - begin != written.size()) return std::nullopt;
  constexpr unsigned kMax = ast::Tokens::kMaxRespannedLevels;
  Span wholes[kMax];
  size_t least = 0;    // levels that the rebuilt groups need
  size_t most = kMax;  // levels that the groups kept as they stand allow
  size_t depth = 0;
  for (size_t i = 0; i < written.size(); ++i) {
    const Token& actual = written[i];
    const Token& source = input[begin + i];
    const bool group = source.is_group_open() || source.is_group_close();
    if (!group) {
      if (!same_entry(actual, source)) return std::nullopt;
      continue;
    }
    const size_t at = source.is_group_open() ? depth++ : --depth;
    if (source.is_group_open() && at < kMax) wholes[at] = source.whole_span();
    const bool as_is = same_entry(actual, source);
    const bool rebuilt = at < kMax && same_entry(actual, source.moved_to(wholes[at]));
    if (!as_is && !rebuilt) return std::nullopt;
    if (!as_is) least = std::max(least, at + 1);
    if (!rebuilt) most = std::min(most, at);
  }
  if (least > most) return std::nullopt;
  return static_cast<unsigned>(least);
}

}  // namespace

TokenStream& PartWriter::open() {
  if (open_ / kChunk == scratch_.size()) scratch_.emplace_back().reserve(kChunk);
  std::vector<TokenStream>& chunk = scratch_[open_ / kChunk];
  if (open_ % kChunk == chunk.size()) chunk.emplace_back();
  return chunk[open_++ % kChunk];
}

ast::Tokens PartWriter::close(size_t begin, size_t end, bool keep) {
  --open_;
  TokenStream& written = scratch_[open_ / kChunk][open_ % kChunk];
  ast::Tokens part;
  if (keep && !written.empty()) part = keep_part(written, begin, end);
  written.clear();
  return part;
}

ast::Tokens PartWriter::keep_part(const TokenStream& written, size_t begin, size_t end) {
  if (const std::optional<unsigned> levels = respanned_levels(written, input_, begin, end)) {
    return ast::Tokens(input_, begin, end, *levels);
  }
  TokenStream& rebuilt = rebuilt_.stream();
  const size_t start = rebuilt.size();
  rebuilt.append(written);
  return ast::Tokens(rebuilt, start, rebuilt.size(), 0);
}

}  // namespace velmora::parse
