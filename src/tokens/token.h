// The token model: spans, token trees and the flat token stream that every stage
// of the core reads and writes.
//
// A stream is one flat vector. A group occupies a `GroupOpen` entry, its inner
// tokens and a `GroupClose` entry; the open entry records how many entries lie
// between the two, so skipping a group is O(1) and no stage needs recursion to
// walk, copy or free a stream, however deep its nesting.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// An opaque position handed out by whoever feeds the core: the Rust adapter maps
// handles to compiler spans, the tool and the tests to source positions. The
// core never interprets a handle; handle 0 is the call site of the expansion.
struct Span {
  uint32_t handle = 0;

  static constexpr Span call_site() { return Span{0}; }
  constexpr bool is_call_site() const { return handle == 0; }
  friend constexpr bool operator==(Span a, Span b) { return a.handle == b.handle; }
  friend constexpr bool operator!=(Span a, Span b) { return a.handle != b.handle; }
};

enum class TokenKind : uint8_t { Ident, Punct, Literal, GroupOpen, GroupClose };

enum class Delimiter : uint8_t { Parenthesis, Brace, Bracket, None };

// How a delimiter is written: "(" and ")" and so on; empty for an invisible
// group, which has no text of its own.
std::string_view open_text(Delimiter delimiter);
std::string_view close_text(Delimiter delimiter);

enum class Spacing : uint8_t { Alone, Joint };

enum class LiteralKind : uint8_t {
  Str,         // "..."
  RawStr,      // r"..." r#"..."#
  ByteStr,     // b"..."
  RawByteStr,  // br"..."
  CStr,        // c"..."
  RawCStr,     // cr"..."
  Char,        // 'c'
  Byte,        // b'c'
  Integer,     // 12, 0x1f, 3usize
  Float,       // 1.5, 1e3, 2f32
};

// One entry of a stream. Which fields mean something depends on `kind`:
//   Ident:      text (without any r# prefix), raw, span
//   Punct:      punct, spacing, span
//   Literal:    text (exactly as written, suffix included), literal_kind,
//               suffix_len (bytes of text that are the suffix), span
//   GroupOpen:  delimiter, span (opening delimiter), close_span, whole_span,
//               inner_size (entries between this one and its GroupClose)
//   GroupClose: delimiter
struct Token {
  TokenKind kind = TokenKind::Punct;
  Delimiter delimiter = Delimiter::None;
  Spacing spacing = Spacing::Alone;
  LiteralKind literal_kind = LiteralKind::Integer;
  bool raw = false;
  char punct = 0;
  uint32_t suffix_len = 0;
  uint32_t inner_size = 0;
  Span span;
  Span close_span;
  Span whole_span;
  std::string text;

  bool is_ident() const { return kind == TokenKind::Ident; }
  bool is_punct() const { return kind == TokenKind::Punct; }
  bool is_literal() const { return kind == TokenKind::Literal; }
  bool is_group_open() const { return kind == TokenKind::GroupOpen; }
  bool is_group_close() const { return kind == TokenKind::GroupClose; }
  bool is_ident(std::string_view name) const { return is_ident() && !raw && text == name; }
  bool is_punct(char c) const { return is_punct() && punct == c; }
  bool is_group_open(Delimiter d) const { return is_group_open() && delimiter == d; }

  // The span that stands for this token as a whole: a group's whole span,
  // every other token's own span.
  Span outer_span() const { return is_group_open() ? whole_span : span; }

  // Entries taken by the token tree that starts here (a group with its contents
  // and both delimiters counts as one tree).
  size_t tree_size() const { return is_group_open() ? inner_size + 2 : 1; }

  // The identifier as it prints: raw identifiers with their "r#" prefix.
  std::string display_text() const { return raw ? "r#" + text : text; }

  // The literal's text without its suffix.
  std::string_view literal_body() const {
    return std::string_view(text).substr(0, text.size() - suffix_len);
  }
  std::string_view literal_suffix() const {
    return std::string_view(text).substr(text.size() - suffix_len);
  }
};

class TokenStream {
 public:
  TokenStream() = default;
  TokenStream(TokenStream&&) noexcept = default;
  TokenStream& operator=(TokenStream&&) noexcept = default;
  // Copies are explicit (`clone`) so that an accidental copy of a large stream
  // cannot hide in a by-value call.
  TokenStream(const TokenStream&) = delete;
  TokenStream& operator=(const TokenStream&) = delete;
  TokenStream clone() const;

  // Appending. None of these validate: making a valid identifier or literal
  // is the business of tokens/ident.h and tokens/literal.h.
  void push_ident(std::string text, bool raw, Span span);
  void push_punct(char c, Spacing spacing, Span span);
  void push_literal(LiteralKind kind, std::string text, uint32_t suffix_len, Span span);
  // Opens a group; every push until the matching `close_group` lands inside it.
  // Returns the index of the open entry.
  size_t open_group(Delimiter delimiter, Span open_span);
  void close_group(size_t open_index, Span close_span, Span whole_span);
  void push_group(Delimiter delimiter, TokenStream inner, Span open_span, Span close_span,
                  Span whole_span);
  void push(const Token& token) { tokens_.push_back(token); }
  void push(Token&& token) { tokens_.push_back(std::move(token)); }

  void append(const TokenStream& other);
  void append(TokenStream&& other);
  // Copies the entries [begin, end) of `other`; the range must hold whole trees.
  void append_range(const TokenStream& other, size_t begin, size_t end);

  bool empty() const { return tokens_.empty(); }
  size_t size() const { return tokens_.size(); }
  const Token& operator[](size_t i) const { return tokens_[i]; }
  Token& operator[](size_t i) { return tokens_[i]; }
  const std::vector<Token>& tokens() const { return tokens_; }
  std::vector<Token>::const_iterator begin() const { return tokens_.begin(); }
  std::vector<Token>::const_iterator end() const { return tokens_.end(); }
  void reserve(size_t n) { tokens_.reserve(n); }
  void clear() { tokens_.clear(); }

  // Structural equality: kinds, texts, flags, spacing, delimiters and every span.
  friend bool operator==(const TokenStream& a, const TokenStream& b);

 private:
  std::vector<Token> tokens_;
};

bool same_token(const Token& a, const Token& b);

}  // namespace velmora
