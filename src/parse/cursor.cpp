#include "parse/cursor.h"

namespace velmora::parse {

namespace {

// The closing delimiter of a final group, or the final token itself.
Span last_token_span(const TokenStream& stream) {
  if (stream.empty()) return Span::call_site();
  size_t last = 0;
  for (size_t pos = 0; pos < stream.size(); pos += stream[pos].tree_size())
    last = pos;
  return stream[last].is_group_open() ? stream[last].close_span() : stream[last].span;
}

}  // namespace

TokenCursor::TokenCursor(const TokenStream& stream)
    : stream_(&stream), pos_(0), end_(stream.size()), end_span_(last_token_span(stream)) {}

size_t TokenCursor::tree_position() const {
  size_t pos = pos_;
  // Inside the scope, a closing entry can only be that of an invisible group
  // the structural view entered: groups with delimiters are entered only
  // through `group_contents`, which narrows the scope to them.
  while (pos < end_ && (*stream_)[pos].is_group_close())
    ++pos;
  return pos;
}

size_t TokenCursor::structural_position() const {
  size_t pos = pos_;
  while (pos < end_) {
    const Token& token = (*stream_)[pos];
    if (!token.is_group_close() && !token.is_group_open(Delimiter::None)) break;
    ++pos;
  }
  return pos;
}

const Token* TokenCursor::peek() const {
  const size_t pos = structural_position();
  return pos < end_ ? &(*stream_)[pos] : nullptr;
}

const Token* TokenCursor::peek_tree() const {
  const size_t pos = tree_position();
  return pos < end_ ? &(*stream_)[pos] : nullptr;
}

void TokenCursor::advance() {
  const size_t pos = structural_position();
  if (pos < end_) pos_ = pos + (*stream_)[pos].tree_size();
}

void TokenCursor::advance_tree() {
  const size_t pos = tree_position();
  if (pos < end_) pos_ = pos + (*stream_)[pos].tree_size();
}

TokenCursor TokenCursor::contents_at(size_t open) const {
  const Token& group = (*stream_)[open];
  return TokenCursor(*stream_, open + 1, open + 1 + group.inner_size(), group.close_span());
}

TokenCursor TokenCursor::group_contents() const {
  return contents_at(structural_position());
}

TokenCursor TokenCursor::tree_group_contents() const {
  return contents_at(tree_position());
}

void TokenCursor::copy_tree_at(size_t pos, TokenStream& out) const {
  out.append_range(*stream_, pos, pos + (*stream_)[pos].tree_size());
}

void TokenCursor::copy_tree(TokenStream& out) const {
  copy_tree_at(tree_position(), out);
}

void TokenCursor::copy_peeked_tree(TokenStream& out) const {
  copy_tree_at(structural_position(), out);
}

}  // namespace velmora::parse
