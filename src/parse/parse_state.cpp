/*
 * Moves a cursor over the item's tokens and turns an unexpected token into an error message.
 * Lookahead leaves the cursor where it is; the eat and expect steps test first and only then copy
 * and advance, so a failed step changes neither position nor output. The peek family sees through
 * invisible groups while the tree family meets them as tokens, so a step has to use the view its
 * check was made in. Failures end in `fail`, which keeps the first error and returns false for
 * callers to pass on.
 */
#include "parse/parse_state.h"

namespace velmora::parse {

namespace {

std::string quoted(std::string_view text) {
  return std::string("`").append(text).append("`");
}

std::string describe(const Token& token) {
  switch (token.kind()) {
    case TokenKind::Ident:
      return quoted(token.display_text());
    case TokenKind::Punct: {
      const char punct = token.punct();
      // The view points at the local `punct`, which is enough because `quoted` copies it into a
      // new string.
      return quoted(std::string_view(&punct, 1));
    }
    case TokenKind::Literal:
      return quoted(token.text());
    case TokenKind::GroupOpen:
    case TokenKind::GroupClose:
      break;
  }
  // A group is named by its opening delimiter alone, so a stray `{}` reads as found `{`.
  return quoted(open_text(token.delimiter()));
}

}  // namespace

// Walks a copy of the cursor, so the parser's position stays put. Looking past the end of the
// scope gives null, which the predicates below turn into false.
const Token* ParseState::peek(size_t n) const {
  TokenCursor ahead = cursor_;
  for (size_t i = 0; i < n && !ahead.at_end(); ++i)
    ahead.advance();
  return ahead.peek();
}

bool ParseState::peek_punct(char c, size_t n) const {
  const Token* token = peek(n);
  return token != nullptr && token->is_punct(c);
}

bool ParseState::peek_ident(std::string_view name, size_t n) const {
  const Token* token = peek(n);
  return token != nullptr && token->is_ident(name);
}

bool ParseState::peek_any_ident(size_t n) const {
  const Token* token = peek(n);
  return token != nullptr && token->is_ident();
}

bool ParseState::peek_group(Delimiter delimiter, size_t n) const {
  const Token* token = peek(n);
  return token != nullptr && token->is_group_open(delimiter);
}

// The first colon must be joined to the second: `a::b` has a separator, `a: :b` does not.
bool ParseState::peek_path_sep(size_t n) const {
  const Token* first = peek(n);
  return first != nullptr && first->is_punct(':') && first->spacing() == Spacing::Joint &&
         peek_punct(':', n + 1);
}

// Tells the colon of `T: X` from the first one of `T::X`.
bool ParseState::peek_single_colon(size_t n) const {
  return peek_punct(':', n) && !peek_path_sep(n);
}

bool ParseState::peek_arrow() const {
  const Token* first = peek();
  return first != nullptr && first->is_punct('-') && first->spacing() == Spacing::Joint &&
         peek_punct('>', 1);
}

// The first two dots must each be joined to the next; the spacing of the third does not matter.
bool ParseState::peek_ellipsis() const {
  const Token* first = peek();
  const Token* second = peek(1);
  return first != nullptr && first->is_punct('.') && first->spacing() == Spacing::Joint &&
         second != nullptr && second->is_punct('.') && second->spacing() == Spacing::Joint &&
         peek_punct('.', 2);
}

bool ParseState::peek_lifetime(size_t n) const {
  const Token* apostrophe = peek(n);
  return apostrophe != nullptr && apostrophe->is_punct('\'') &&
         apostrophe->spacing() == Spacing::Joint && peek_any_ident(n + 1);
}

// Needs a token ahead, since `peek` is dereferenced unchecked; callers test first. The input
// stream goes along with the token because it owns the token's text.
void ParseState::copy(TokenStream& out) {
  out.push(*peek(), cursor_.stream());
  cursor_.advance();
}

void ParseState::copy(TokenStream& out, size_t count) {
  for (size_t i = 0; i < count; ++i)
    copy(out);
}

// Also needs a token ahead. The reference outlives the step, as advancing moves the cursor and not
// the token.
const Token& ParseState::take() {
  const Token& token = *peek();
  cursor_.advance();
  return token;
}

bool ParseState::eat_punct(char c, TokenStream& out) {
  if (!peek_punct(c)) return false;
  copy(out);
  return true;
}

bool ParseState::eat_ident(std::string_view name, TokenStream& out) {
  if (!peek_ident(name)) return false;
  copy(out);
  return true;
}

bool ParseState::expect_punct(char c, TokenStream& out) {
  return eat_punct(c, out) || fail_expected(quoted(std::string_view(&c, 1)));
}

bool ParseState::expect_ident(std::string_view name, TokenStream& out) {
  return eat_ident(name, out) || fail_expected(quoted(name));
}

bool ParseState::expect_any_ident(TokenStream& out) {
  if (!peek_any_ident()) return fail_expected("an identifier");
  copy(out);
  return true;
}

bool ParseState::expect_lifetime(TokenStream& out) {
  if (!peek_lifetime()) return fail_expected("a lifetime");
  // The apostrophe and the identifier are separate tokens, and `peek_lifetime` has just seen both.
  copy(out, 2);
  return true;
}

void ParseState::copy_next_tree(TokenStream& out) {
  // Copy first: the tree is read at the cursor, which the next line moves past it.
  cursor_.copy_tree(out);
  cursor_.advance_tree();
}

const Token* ParseState::peek_tree(size_t n) const {
  TokenCursor ahead = cursor_;
  for (size_t i = 0; i < n && ahead.peek_tree() != nullptr; ++i)
    ahead.advance_tree();
  return ahead.peek_tree();
}

bool ParseState::tree_is_punct(char c, size_t n) const {
  const Token* token = peek_tree(n);
  return token != nullptr && token->is_punct(c);
}

bool ParseState::tree_is_invisible_group(size_t n) const {
  const Token* token = peek_tree(n);
  return token != nullptr && token->is_group_open(Delimiter::None);
}

// The tree view's `peek_path_sep`, for the next position only; a colon inside an invisible group
// does not count.
bool ParseState::tree_is_path_sep() const {
  const Token* token = peek_tree();
  return token != nullptr && token->is_punct(':') && token->spacing() == Spacing::Joint &&
         tree_is_punct(':', 1);
}

// Opens a new group with the input group's delimiter and whole span, then fills it tree by tree.
// The contents are walked in the tree view, so invisible groups among them are kept.
void ParseState::copy_group_unparsed(TokenStream& out) {
  const Token& group = *peek();
  const Span whole = group.whole_span();
  const size_t open = out.open_group(group.delimiter(), whole);
  for (TokenCursor contents = cursor_.group_contents(); contents.peek_tree() != nullptr;
       contents.advance_tree()) {
    contents.copy_tree(out);
  }
  out.close_group(open, whole, whole);
  // One step passes the entire group, because only the separate `contents` cursor went inside.
  cursor_.advance();
}

void ParseState::copy_tree(TokenStream& out) {
  cursor_.copy_peeked_tree(out);
  cursor_.advance();
}

// The result is a copy with its own cursor and error, so parsing on it neither moves this parser
// nor records a failure here.
ParseState ParseState::inside_group(View view) const {
  ParseState inner(*this);
  inner.cursor_ = view == View::Tree ? cursor_.tree_group_contents() : cursor_.group_contents();
  return inner;
}

// A later failure, such as one raised by a caller on the way out, does not replace the recorded
// one.
bool ParseState::fail(Span span, std::string message) {
  if (!error_) error_ = Error::at(span, std::move(message));
  return false;
}

bool ParseState::fail_expected(std::string_view expected) {
  return fail(next_span(), "expected " + std::string(expected) + ", found " + describe_next());
}

// The closer comes from the group being parsed: `struct S(u8 u8);` gives "expected `,` or `)`".
bool ParseState::fail_expected_comma_or_close() {
  return fail_expected("`,` or " + quoted(close_text(cursor_.group_delimiter())));
}

// `within_group` calls this after its body, so contents left over become an error instead of being
// skipped.
bool ParseState::expect_end() {
  if (at_end()) return true;
  // An invisible group has no closing delimiter to name, so it gets the same general message as
  // the top level.
  if (cursor_.in_group() && cursor_.group_delimiter() != Delimiter::None) {
    return fail_expected(quoted(close_text(cursor_.group_delimiter())));
  }
  return fail(next_span(), "unexpected token " + describe_next());
}

bool ParseState::expect_item_end() {
  if (at_end()) return true;
  return fail(next_span(), "unexpected token after the item: " + describe_next());
}

Span ParseState::next_span() const {
  const Token* token = peek();
  return token != nullptr ? token->span : cursor_.end_span();
}

// At the end of a visible group the closer counts as the token found: `struct S { a: }` reports
// `}`. In an invisible group or at the top level it is the end of input.
std::string ParseState::describe_next() const {
  if (const Token* token = peek()) return describe(*token);
  if (cursor_.in_group() && cursor_.group_delimiter() != Delimiter::None) {
    return quoted(close_text(cursor_.group_delimiter()));
  }
  return "end of input";
}

}  // namespace velmora::parse
