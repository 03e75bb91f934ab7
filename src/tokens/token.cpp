#include "tokens/token.h"

#include <utility>

namespace velmora {

namespace {

// Both texts of a delimiter, opening half first.
std::string_view delimiter_pair(Delimiter delimiter) {
  switch (delimiter) {
    case Delimiter::Parenthesis:
      return "()";
    case Delimiter::Brace:
      return "{}";
    case Delimiter::Bracket:
      return "[]";
    case Delimiter::None:
      break;
  }
  return "";
}

}  // namespace

std::string_view open_text(Delimiter delimiter) {
  const std::string_view pair = delimiter_pair(delimiter);
  return pair.substr(0, pair.size() / 2);
}

std::string_view close_text(Delimiter delimiter) {
  const std::string_view pair = delimiter_pair(delimiter);
  return pair.substr(pair.size() / 2);
}

TokenStream TokenStream::clone() const {
  TokenStream copy;
  copy.tokens_ = tokens_;
  return copy;
}

void TokenStream::push_ident(std::string text, bool raw, Span span) {
  Token& token = tokens_.emplace_back();
  token.kind = TokenKind::Ident;
  token.text = std::move(text);
  token.raw = raw;
  token.span = span;
}

void TokenStream::push_punct(char c, Spacing spacing, Span span) {
  Token& token = tokens_.emplace_back();
  token.kind = TokenKind::Punct;
  token.punct = c;
  token.spacing = spacing;
  token.span = span;
}

void TokenStream::push_literal(LiteralKind kind, std::string text, uint32_t suffix_len, Span span) {
  Token& token = tokens_.emplace_back();
  token.kind = TokenKind::Literal;
  token.literal_kind = kind;
  token.text = std::move(text);
  token.suffix_len = suffix_len;
  token.span = span;
}

size_t TokenStream::open_group(Delimiter delimiter, Span open_span) {
  Token& token = tokens_.emplace_back();
  token.kind = TokenKind::GroupOpen;
  token.delimiter = delimiter;
  token.span = open_span;
  return tokens_.size() - 1;
}

void TokenStream::close_group(size_t open_index, Span close_span, Span whole_span) {
  Token& open = tokens_[open_index];
  open.inner_size = static_cast<uint32_t>(tokens_.size() - open_index - 1);
  open.close_span = close_span;
  open.whole_span = whole_span;
  Token& close = tokens_.emplace_back();
  close.kind = TokenKind::GroupClose;
  close.delimiter = tokens_[open_index].delimiter;
  close.span = close_span;
}

void TokenStream::push_group(Delimiter delimiter, TokenStream inner, Span open_span,
                             Span close_span, Span whole_span) {
  size_t open = open_group(delimiter, open_span);
  append(std::move(inner));
  close_group(open, close_span, whole_span);
}

void TokenStream::append(const TokenStream& other) {
  tokens_.insert(tokens_.end(), other.tokens_.begin(), other.tokens_.end());
}

void TokenStream::append(TokenStream&& other) {
  if (tokens_.empty()) {
    tokens_ = std::move(other.tokens_);
    return;
  }
  tokens_.insert(tokens_.end(), std::make_move_iterator(other.tokens_.begin()),
                 std::make_move_iterator(other.tokens_.end()));
  other.tokens_.clear();
}

void TokenStream::append_range(const TokenStream& other, size_t begin, size_t end) {
  tokens_.insert(tokens_.end(), other.tokens_.begin() + static_cast<std::ptrdiff_t>(begin),
                 other.tokens_.begin() + static_cast<std::ptrdiff_t>(end));
}

bool same_token(const Token& a, const Token& b) {
  if (a.kind != b.kind || a.span != b.span) return false;
  switch (a.kind) {
    case TokenKind::Ident:
      return a.raw == b.raw && a.text == b.text;
    case TokenKind::Punct:
      return a.punct == b.punct && a.spacing == b.spacing;
    case TokenKind::Literal:
      return a.literal_kind == b.literal_kind && a.suffix_len == b.suffix_len && a.text == b.text;
    case TokenKind::GroupOpen:
      return a.delimiter == b.delimiter && a.inner_size == b.inner_size &&
             a.close_span == b.close_span && a.whole_span == b.whole_span;
    case TokenKind::GroupClose:
      return a.delimiter == b.delimiter;
  }
  return false;
}

bool operator==(const TokenStream& a, const TokenStream& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (!same_token(a[i], b[i])) return false;
  }
  return true;
}

}  // namespace velmora
