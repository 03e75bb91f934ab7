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
#include <span>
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

// The three spans of a delimited group: its opening and closing delimiters,
// and the whole group.
struct GroupSpans {
  Span open;
  Span close;
  Span whole;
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
  Verbatim,    // a text that lexes as no one literal (see Token::verbatim)
};

// The text of an identifier or a literal, stored once in an arena of texts
// (tokens/text_arena.h, internal to this stage): its length, the bytes of it
// that are a literal's suffix, then the bytes. Here because Token::text(),
// which every stage calls in its loops, reads it inline.
struct TextRecord {
  uint32_t size;
  uint32_t suffix_len;

  std::string_view text() const { return {reinterpret_cast<const char*>(this + 1), size}; }
};

class TextArena;

// The texts that the core makes during one expansion share one arena, rather
// than one for each of the many small streams a generator builds: while an
// ExpansionTexts lives on a thread, a stream there that needs an arena of its
// own takes (and shares the ownership of) the expansion's. Such a stream
// stays on the thread of its expansion while it takes new texts.
class ExpansionTexts {
 public:
  ExpansionTexts();
  ~ExpansionTexts();
  ExpansionTexts(const ExpansionTexts&) = delete;
  ExpansionTexts& operator=(const ExpansionTexts&) = delete;

 private:
  TextArena* arena_;
  TextArena* outer_;
};

// One entry of a stream: 16 bytes whatever its kind. Which accessors mean
// something depends on `kind()`:
//   Ident:      text() (without any r# prefix), raw(), verbatim(), span
//   Punct:      punct(), spacing(), span
//   Literal:    text() (exactly as written, suffix included), literal_kind(),
//               suffix_len() (bytes of text that are the suffix), span
//   GroupOpen:  delimiter(), span (opening delimiter), close_span(), whole_span(),
//               inner_size() (entries between this one and its GroupClose)
//   GroupClose: delimiter(), span (closing delimiter)
// A text belongs to an arena that the stream holding the token keeps alive; a
// Token copied out of its stream is valid while that stream lives.
class Token {
 public:
  TokenKind kind() const { return static_cast<TokenKind>(bits_ & kKindMask); }
  bool raw() const { return (bits_ & kFlag) != 0; }
  // A token that the compiler handed over as an identifier or a literal
  // although rustc's lexer makes no such token, as an IDE's server does while
  // the user types (`0x`, `1e`, `'ab'`, `r#crate`): its text is kept exactly
  // as it came, never read, and it goes back to the compiler as the token it
  // was. A verbatim literal has the kind Verbatim, no suffix and the text of
  // the literal record.
  bool verbatim() const {
    return is_ident() ? (bits_ & kVerbatimIdent) != 0
                      : is_literal() && literal_kind() == LiteralKind::Verbatim;
  }
  Spacing spacing() const { return (bits_ & kFlag) != 0 ? Spacing::Joint : Spacing::Alone; }
  char punct() const { return static_cast<char>(bits_ >> kPunctShift); }
  LiteralKind literal_kind() const { return static_cast<LiteralKind>(sub() & 0xf); }
  Delimiter delimiter() const { return static_cast<Delimiter>(sub() & 0x3); }
  std::string_view text() const { return has_text() ? payload_.text->text() : std::string_view(); }
  uint32_t suffix_len() const { return has_text() ? payload_.text->suffix_len : 0; }
  uint32_t inner_size() const { return is_group_open() ? bits_ >> kInnerShift : 0; }
  Span close_span() const { return is_group_open() ? payload_.group.close : Span(); }
  Span whole_span() const { return is_group_open() ? payload_.group.whole : Span(); }

  void set_spacing(Spacing spacing);
  // Gives a group's opening entry both of its other spans.
  void set_group_spans(Span close_span, Span whole_span);
  // Every span of the entry becomes the call site, as for generated code.
  void move_to_call_site() { *this = moved_to(Span::call_site()); }
  // A copy of the entry with every span `span`: how a group that the parser
  // took apart comes back around its contents.
  Token moved_to(Span span) const;

  bool is_ident() const { return kind() == TokenKind::Ident; }
  bool is_punct() const { return kind() == TokenKind::Punct; }
  bool is_literal() const { return kind() == TokenKind::Literal; }
  bool is_group_open() const { return kind() == TokenKind::GroupOpen; }
  bool is_group_close() const { return kind() == TokenKind::GroupClose; }
  bool is_ident(std::string_view name) const { return is_ident() && !raw() && text() == name; }
  bool is_punct(char c) const { return is_punct() && punct() == c; }
  bool is_group_open(Delimiter d) const { return is_group_open() && delimiter() == d; }

  // The span that stands for this token as a whole: a group's whole span,
  // every other token's own span.
  Span outer_span() const { return is_group_open() ? whole_span() : span; }

  // Entries taken by the token tree that starts here (a group with its contents
  // and both delimiters counts as one tree).
  size_t tree_size() const { return is_group_open() ? inner_size() + 2 : 1; }

  // The identifier as it prints: raw identifiers with their "r#" prefix.
  std::string display_text() const;

  // The most entries a group may hold.
  static constexpr size_t kMaxInnerSize = (size_t{1} << 27) - 1;  // what bits_ leaves for it

 private:
  friend class TokenStream;

  // bits_: the kind in bits 0-2; from bit 3 a raw or joint flag, a literal
  // kind or a delimiter; bit 4 an identifier's verbatim flag; from bit 5 a
  // group's inner size, from bit 8 a punct's character.
  static constexpr uint32_t kKindMask = 0x7;
  static constexpr uint32_t kFlag = 0x8;
  static constexpr uint32_t kVerbatimIdent = 0x10;
  static constexpr unsigned kSubShift = 3;
  static constexpr unsigned kInnerShift = 5;
  static constexpr unsigned kPunctShift = 8;

  // A group's spans besides the opening one, which is `span`.
  struct CloseAndWhole {
    Span close;
    Span whole;
  };
  union Payload {
    const TextRecord* text;
    CloseAndWhole group;
  };

  bool has_text() const { return is_ident() || is_literal(); }
  uint32_t sub() const { return bits_ >> kSubShift; }

  static Token make(TokenKind kind, uint32_t sub, Span span) {
    Token token;
    token.span = span;
    token.bits_ = static_cast<uint32_t>(kind) | (sub << kSubShift);
    return token;
  }

  Payload payload_{.text = nullptr};

 public:
  Span span;

 private:
  uint32_t bits_ = static_cast<uint32_t>(TokenKind::Punct);
};

static_assert(sizeof(Token) == 16, "a stream entry is 16 bytes");

class TokenStream {
 public:
  TokenStream() = default;
  ~TokenStream();
  // A moved-from stream is empty and makes a fresh arena for its next text.
  TokenStream(TokenStream&& other) noexcept;
  TokenStream& operator=(TokenStream&& other) noexcept;
  // Copies are explicit (`clone`) so that an accidental copy of a large stream
  // cannot hide in a by-value call.
  TokenStream(const TokenStream&) = delete;
  TokenStream& operator=(const TokenStream&) = delete;
  TokenStream clone() const;

  // Appending. None of these validate: making a valid identifier or literal
  // is the business of tokens/ident.h and tokens/literal.h. A text given here
  // is copied into the stream's own arena.
  void push_ident(std::string_view text, bool raw, Span span);
  // An identifier record that no identifier of rustc's is (see
  // Token::verbatim).
  void push_verbatim_ident(std::string_view text, bool raw, Span span);
  void push_punct(char c, Spacing spacing, Span span);
  void push_literal(LiteralKind kind, std::string_view text, uint32_t suffix_len, Span span);
  // Opens a group; every push until the matching `close_group` lands inside it.
  // Returns the index of the open entry.
  size_t open_group(Delimiter delimiter, Span open_span);
  void close_group(size_t open_index, Span close_span, Span whole_span);
  // A token of another stream, which may not outlive this one: its text is
  // copied.
  void push(const Token& token);
  // A token of `owner`, whose texts this stream then shares.
  void push(const Token& token, const TokenStream& owner);

  // Whole streams and ranges share the other stream's texts.
  void append(const TokenStream& other);
  void append(TokenStream&& other);
  // Copies the entries [begin, end) of `other`; the range must hold whole trees.
  void append_range(const TokenStream& other, size_t begin, size_t end);
  // Copies `trees`, whole trees of entries of `owner`.
  void append_trees(std::span<const Token> trees, const TokenStream& owner);

  // Room for `bytes` of texts pushed from now on, in an arena of the stream's
  // alone rather than its expansion's: the lexer knows how much its stream
  // takes, and a template lexed during an expansion outlives it.
  void reserve_texts(size_t bytes);

  // Empties the stream for reuse as scratch space. When it alone holds its
  // own arena, the arena is rewound, its storage kept for the next texts;
  // otherwise the stream takes a fresh arena of its own.
  void reuse();

  bool empty() const { return tokens_.empty(); }
  size_t size() const { return tokens_.size(); }
  const Token& operator[](size_t i) const { return tokens_[i]; }
  Token& operator[](size_t i) { return tokens_[i]; }
  const std::vector<Token>& tokens() const { return tokens_; }
  std::vector<Token>::const_iterator begin() const { return tokens_.begin(); }
  std::vector<Token>::const_iterator end() const { return tokens_.end(); }
  void reserve(size_t n) { tokens_.reserve(n); }
  void clear();

  // Structural equality: kinds, texts, flags, spacing, delimiters and every span.
  friend bool operator==(const TokenStream& a, const TokenStream& b);

 private:
  TextArena& own_arena();
  const TextRecord* store(std::string_view text, uint32_t suffix_len);
  // Keeps `arena` alive with this stream, unless it is among the arenas the
  // stream listed last.
  void share_arena(TextArena* arena);
  void share_texts(const TokenStream& other);
  void drop_arenas();

  std::vector<Token> tokens_;
  // Every arena that a text of tokens_ lives in, each owned by the stream
  // once for each time it is listed. Shared with the streams the tokens came
  // from, so that no text outlives its storage, whichever stream goes first.
  std::vector<TextArena*> arenas_;
  // Where texts pushed into this stream go; also one of arenas_.
  TextArena* own_ = nullptr;
};

bool same_token(const Token& a, const Token& b);

}  // namespace velmora
