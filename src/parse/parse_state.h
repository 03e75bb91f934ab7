// The state that every part of the item parser shares: the cursor, the first
// error, the nesting depth, and the small steps that the grammar is made of.
//
// Parsing functions return false once an error is recorded; the caller passes
// the false on without touching the stream, so the first error is the one
// reported. Parts that the parser builds are written as their re-emission:
// tokens copied with their spans and spacing, and groups the parser takes apart
// rebuilt with all three spans set to the input group's whole span.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "parse/ast.h"
#include "parse/cursor.h"
#include "parse/part_writer.h"
#include "tokens/error.h"
#include "tokens/token.h"

namespace velmora::parse {

// Types, bounds and paths nest; beyond this depth the parser gives up with an
// error instead of recursing further. A macro runs on the compiler's own
// thread and shares its stack: the limit keeps the frames of the deepest type
// to a fraction of what is left there when the macro is called (the frame
// size is in docs/measurements.md, and the nesting tests run on a stack of
// the compiler's size). Code written by hand or by a recursive `macro_rules!`
// (two levels per `$t:ty` step) stays far below the limit.
inline constexpr int kMaxNesting = 4096;

// Where the lists of one kind of node of an item go: each is parsed into one
// vector, reused, then moved to the item's store. Such lists do not nest.
template <typename Node>
struct NodeLists {
  ast::NodeStore<Node>& store;
  std::vector<Node> parsing;
};

class ParseState {
 public:
  ParseState(const TokenStream& input, PartWriter& parts) : cursor_(input), parts_(&parts) {}

  // The stream being parsed, which owns the texts of its tokens.
  const TokenStream& input() const { return cursor_.stream(); }

  // Looking ahead, structurally (invisible groups seen through); `n` counts
  // tokens after the next one, a group being one token.
  const Token* peek(size_t n = 0) const;
  bool at_end() const { return cursor_.at_end(); }
  bool peek_punct(char c, size_t n = 0) const;
  bool peek_ident(std::string_view name, size_t n = 0) const;  // a plain (not raw) identifier
  bool peek_any_ident(size_t n = 0) const;
  bool peek_group(Delimiter delimiter, size_t n = 0) const;
  bool peek_path_sep(size_t n = 0) const;      // `::`
  bool peek_single_colon(size_t n = 0) const;  // `:` that does not begin `::`
  bool peek_arrow() const;                     // `->`
  bool peek_ellipsis() const;                  // `...`
  bool peek_lifetime(size_t n = 0) const;      // `'` joined to an identifier

  // Consuming. `copy` takes the next token (not a group) into `out`.
  void copy(TokenStream& out);
  void copy(TokenStream& out, size_t count);
  // The next token, which stays in the stream.
  const Token& take();
  bool eat_punct(char c, TokenStream& out);
  bool eat_ident(std::string_view name, TokenStream& out);
  [[nodiscard]] bool expect_punct(char c, TokenStream& out);
  [[nodiscard]] bool expect_ident(std::string_view name, TokenStream& out);
  [[nodiscard]] bool expect_any_ident(TokenStream& out);
  [[nodiscard]] bool expect_lifetime(TokenStream& out);

  // Token runs kept unparsed: whole trees, invisible groups included, copied
  // until `stop()` holds for the next tree or the scope ends. `stop` looks
  // with `peek_tree`.
  template <typename Stop>
  void copy_trees_until(TokenStream& out, Stop stop) {
    while (cursor_.peek_tree() != nullptr && !stop())
      copy_next_tree(out);
  }
  void copy_next_tree(TokenStream& out);
  const Token* peek_tree(size_t n = 0) const;
  bool tree_is_punct(char c, size_t n = 0) const;
  bool tree_is_invisible_group(size_t n = 0) const;  // as macro fragments come
  bool tree_is_path_sep() const;

  // Parses the contents of the group that `peek` (or, in the tree view,
  // `peek_tree`) returns with `body`, which must take them all, then steps
  // over the group.
  enum class View { Structural, Tree };
  template <typename Body>
  [[nodiscard]] bool within_group(Body&& body, View view = View::Structural) {
    const TokenCursor outer = cursor_;
    cursor_ = view == View::Tree ? outer.tree_group_contents() : outer.group_contents();
    if (!body() || !expect_end()) return false;
    cursor_ = outer;
    if (view == View::Tree) {
      cursor_.advance_tree();
    } else {
      cursor_.advance();
    }
    return true;
  }

  // The same, with the group rebuilt in `out` around what `body` writes.
  template <typename Body>
  [[nodiscard]] bool rebuild_group(TokenStream& out, Body&& body, View view = View::Structural) {
    const Token& group = view == View::Tree ? *peek_tree() : *peek();
    const Span whole = group.whole_span();
    const size_t open = out.open_group(group.delimiter(), whole);
    if (!within_group(std::forward<Body>(body), view)) return false;
    out.close_group(open, whole, whole);
    return true;
  }

  // Elements up to the end of the group, each written by `element`, with the
  // `,` between them (and any trailing one) copied to `out`.
  template <typename Element>
  [[nodiscard]] bool comma_separated(TokenStream& out, Element element) {
    while (!at_end()) {
      if (!element()) return false;
      if (at_end()) break;
      if (!eat_punct(',', out)) return fail_expected_comma_or_close();
    }
    return true;
  }
  bool fail_expected_comma_or_close();

  // How many trees at the top level of the group that `peek` returns are
  // `counted`, for sizing a list before parsing it.
  template <typename Counted>
  size_t count_in_group(Counted counted) const {
    size_t count = 0;
    for (TokenCursor contents = cursor_.group_contents(); contents.peek_tree() != nullptr;
         contents.advance_tree()) {
      if (counted(*contents.peek_tree())) ++count;
    }
    return count;
  }
  // Commas there, one fewer than the elements of a list written without a
  // trailing one.
  size_t count_commas_in_group() const {
    return count_in_group([](const Token& token) { return token.is_punct(','); });
  }

  // A parser over the contents of the group that `peek` (or `peek_tree`)
  // returns, for looking into it before deciding how to parse it.
  ParseState inside_group(View view = View::Structural) const;

  // Copies the group that `peek` returns: rebuilt, its contents as they stand.
  void copy_group_unparsed(TokenStream& out);
  // Copies the whole tree that `peek` returns, a group exactly as it stands.
  void copy_tree(TokenStream& out);

  // Parses a part that a node keeps (see ast::Tokens) with `body(out)`,
  // which writes the part's re-emission to `out`. With `from`, the part began
  // there, and `body` may write parts parsed since then first.
  template <typename Body>
  [[nodiscard]] bool keep(ast::Tokens& part, Body&& body) {
    const TokenCursor from = cursor_;
    return keep(part, from, std::forward<Body>(body));
  }
  template <typename Body>
  [[nodiscard]] bool keep(ast::Tokens& part, const TokenCursor& from, Body&& body) {
    TokenStream& out = parts_->open();
    const bool ok = body(out);
    part = parts_->close(from.index(), cursor_.index(), ok);
    return ok;
  }

  // A node's attributes, moved to the item's store for the node to keep.
  std::span<const ast::Attribute> keep_attributes(std::vector<ast::Attribute>& parsed) {
    return parts_->keep_attributes(parsed);
  }

  // Runs `body` one nesting level deeper, refusing to go past kMaxNesting.
  template <typename Body>
  [[nodiscard]] bool nested(Body&& body) {
    if (depth_ >= kMaxNesting) return fail(next_span(), "nesting too deep");
    ++depth_;
    const bool ok = body();
    --depth_;
    return ok;
  }

  // Going back to an earlier position, to take an item as raw tokens after
  // all.
  TokenCursor position() const { return cursor_; }
  void rewind(const TokenCursor& position) { cursor_ = position; }

  // Errors. `fail` records an error (the first one wins) and returns false;
  // `fail_expected` says what was expected and what was found, at the next
  // token or at the end of the scope.
  bool fail(Span span, std::string message);
  bool fail_expected(std::string_view expected);
  [[nodiscard]] bool expect_end();
  // The whole stream must be one item: a token after it is an error.
  [[nodiscard]] bool expect_item_end();
  Span next_span() const;
  std::string describe_next() const;
  Error take_error() { return std::move(error_.value()); }

 private:
  TokenCursor cursor_;
  PartWriter* parts_;
  std::optional<Error> error_;
  int depth_ = 0;
};

// Parses the whole of `input` as one item with `parse_item(p, item)`: the
// item refers to its input and keeps the parts and attributes it rebuilds in
// its own stores; a token left after it is an error.
template <typename Item, typename ParseItem>
Result<Item> parse_whole_item(const TokenStream& input, ParseItem parse_item) {
  Item item;
  item.input = &input;
  PartWriter parts(input, item.rebuilt, item.attribute_store);
  ParseState p(input, parts);
  if (!parse_item(p, item) || !p.expect_item_end()) return p.take_error();
  return item;
}

}  // namespace velmora::parse
