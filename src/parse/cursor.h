// A position in a flat token stream, scoped to the contents of one group (or
// to the whole stream). Copying a cursor is cheap, and stepping over a group
// is O(1) whatever its size.
//
// Invisible groups (the compiler wraps declarative-macro fragments such as
// `$t:ty` in them) have two views. The structural view (`peek`, `advance`)
// sees through them: it enters such a group and leaves it at its end as if
// the delimiters were not there. The tree view (`peek_tree`, `advance_tree`)
// takes an invisible group as the one token tree it is, so that token runs the
// parser keeps unparsed can be copied as they stand.
#pragma once

#include <cstddef>

#include "tokens/token.h"

namespace velmora::parse {

class TokenCursor {
 public:
  explicit TokenCursor(const TokenStream& stream);

  // The next token (a group's open entry for a group), or nullptr at the end
  // of the scope.
  const Token* peek() const;
  const Token* peek_tree() const;

  // Step over the token that `peek` (or `peek_tree`) returns; a group is one
  // step.
  void advance();
  void advance_tree();

  // The contents of the group that `peek` (or `peek_tree`) returns.
  TokenCursor group_contents() const;
  TokenCursor tree_group_contents() const;

  bool at_end() const { return peek() == nullptr; }

  // Where the next tree stands in the stream.
  size_t index() const { return tree_position(); }

  // The stream the cursor walks, which owns the texts of its tokens.
  const TokenStream& stream() const { return *stream_; }

  // Where the scope ends: the closing delimiter of its group, or the last
  // token of the stream.
  Span end_span() const { return end_span_; }
  // Whether the scope is the contents of a group (rather than the whole
  // stream), and that group's delimiter.
  bool in_group() const { return end_ < stream_->size(); }
  Delimiter group_delimiter() const { return (*stream_)[end_].delimiter(); }

  // The whole tree that `peek_tree` (or `peek`) returns, appended to `out`
  // unchanged.
  void copy_tree(TokenStream& out) const;
  void copy_peeked_tree(TokenStream& out) const;

 private:
  TokenCursor(const TokenStream& stream, size_t pos, size_t end, Span end_span)
      : stream_(&stream), pos_(pos), end_(end), end_span_(end_span) {}
  TokenCursor contents_at(size_t open) const;
  void copy_tree_at(size_t pos, TokenStream& out) const;

  // The position of the next tree, past the closing entries of invisible
  // groups that the structural view entered.
  size_t tree_position() const;
  size_t structural_position() const;

  const TokenStream* stream_;
  size_t pos_;
  size_t end_;  // index of the scope's GroupClose entry, or the stream's size
  Span end_span_;
};

}  // namespace velmora::parse
