/*
 * Keeps token entries in flat vectors and their texts in reference-counted arenas that several
 * streams can share. Pushing a bare text copies it into the stream's own arena, chosen on first
 * need; appending from another stream copies the entries and shares the arenas behind them. Each
 * listing in arenas_ stands for one reference, so listing, cloning and dropping must stay in step.
 * A group is opened first and gets its size and remaining spans when it is closed.
 */
#include "tokens/token.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

#include "tokens/text_arena.h"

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

TextArena* TextArena::make_owned() {
  return new TextArena;
}

// The count is kept with the compiler's atomic builtins, which GCC and Clang
// share, so that no unit that holds this file parses <atomic> for it.
void TextArena::add_owner(TextArena* arena) {
  __atomic_fetch_add(&arena->owners_, 1, __ATOMIC_RELAXED);
}

void TextArena::drop_owner(TextArena* arena) {
  // The release and acquire order every owner's writes to the arena before
  // its deletion.
  if (__atomic_fetch_sub(&arena->owners_, 1, __ATOMIC_ACQ_REL) == 1) delete arena;
}

bool TextArena::has_one_owner() const {
  return __atomic_load_n(&owners_, __ATOMIC_ACQUIRE) == 1;
}

void TextArena::reserve(size_t bytes) {
  if (bytes > left_) next_chunk_ = std::max(next_chunk_, bytes);
}

// With an 8-byte header aligned to 4, a 5-byte text takes 13 bytes, rounded up to 16. When a
// record does not fit, a new chunk starts and the tail of the old one stays unused, so earlier
// records keep their addresses.
const TextRecord* TextArena::add(std::string_view text, uint32_t suffix_len) {
  // Records stay aligned for their header.
  const size_t bytes =
      (sizeof(TextRecord) + text.size() + alignof(TextRecord) - 1) & ~(alignof(TextRecord) - 1);
  if (bytes > left_) {
    const size_t chunk = std::max(bytes, next_chunk_);
    // The slot first, so that a failed allocation leaves nothing to leak.
    chunks_.push_back(nullptr);
    chunks_.back() = new std::byte[chunk];
    next_ = chunks_.back();
    left_ = chunk;
    last_chunk_ = chunk;
    // Growing chunks keep a small stream small and a large one at few chunks.
    next_chunk_ = std::min(2 * chunk, kMaxChunk);
  }
  auto* record = new (next_) TextRecord{static_cast<uint32_t>(text.size()), suffix_len};
  std::memcpy(next_ + sizeof(TextRecord), text.data(), text.size());
  next_ += bytes;
  left_ -= bytes;
  return record;
}

TextArena::~TextArena() {
  for (std::byte* chunk : chunks_)
    delete[] chunk;
}

void TextArena::rewind() {
  if (chunks_.empty()) return;
  for (auto chunk = chunks_.begin(); chunk != chunks_.end() - 1; ++chunk)
    delete[] * chunk;
  chunks_.erase(chunks_.begin(), chunks_.end() - 1);
  next_ = chunks_.back();
  left_ = last_chunk_;
}

namespace {
thread_local TextArena* innermost_expansion = nullptr;
}  // namespace

TextArena* innermost_expansion_arena() {
  return innermost_expansion;
}

// arena_ is declared before outer_, so it is already set when the exchange installs it. Saving the
// previous pointer lets scopes nest.
ExpansionTexts::ExpansionTexts()
    : arena_(TextArena::make_owned()), outer_(std::exchange(innermost_expansion, arena_)) {}

// Nested scopes must end in reverse order on the thread that made them, since each restores the
// pointer it saved. The arena outlives the scope while a stream still lists it.
ExpansionTexts::~ExpansionTexts() {
  innermost_expansion = outer_;
  TextArena::drop_owner(arena_);
}

void Token::set_spacing(Spacing spacing) {
  bits_ = (bits_ & ~kFlag) | (spacing == Spacing::Joint ? kFlag : 0);
}

void Token::set_group_spans(Span close_span, Span whole_span) {
  // The payload is a union: writing spans into an identifier or a literal would overwrite its text
  // pointer.
  if (!is_group_open()) return;
  payload_.group = CloseAndWhole{close_span, whole_span};
}

Token Token::moved_to(Span to) const {
  Token moved = *this;
  moved.span = to;
  moved.set_group_spans(to, to);
  return moved;
}

std::string Token::display_text() const {
  std::string out = raw() ? "r#" : "";
  out += text();
  return out;
}

TokenStream::~TokenStream() {
  drop_arenas();
}

TokenStream::TokenStream(TokenStream&& other) noexcept
    : tokens_(std::move(other.tokens_)),
      arenas_(std::move(other.arenas_)),
      own_(std::exchange(other.own_, nullptr)) {
  other.tokens_.clear();
  other.arenas_.clear();
}

TokenStream& TokenStream::operator=(TokenStream&& other) noexcept {
  // Without this test, self-assignment would release the arenas that the stream's own tokens still
  // use.
  if (this != &other) {
    drop_arenas();
    tokens_ = std::move(other.tokens_);
    arenas_ = std::move(other.arenas_);
    own_ = std::exchange(other.own_, nullptr);
    other.tokens_.clear();
    other.arenas_.clear();
  }
  return *this;
}

void TokenStream::drop_arenas() {
  for (TextArena* arena : arenas_)
    TextArena::drop_owner(arena);
  arenas_.clear();
}

void TokenStream::clear() {
  tokens_.clear();
  drop_arenas();
  // drop_arenas leaves own_ alone, and that arena may now be freed, so the next text must choose
  // afresh.
  own_ = nullptr;
}

// The copy's own_ stays null, so its later texts go where own_arena decides. One reference is
// added per listing, duplicates included, to match drop_arenas.
TokenStream TokenStream::clone() const {
  TokenStream copy;
  copy.tokens_ = tokens_;
  copy.arenas_ = arenas_;
  for (TextArena* arena : arenas_)
    TextArena::add_owner(arena);
  return copy;
}

TextArena& TokenStream::own_arena() {
  if (own_ == nullptr) {
    TextArena* expansion = innermost_expansion_arena();
    if (expansion != nullptr) {
      share_arena(expansion);
      own_ = expansion;
    } else {
      reserve_texts(0);
    }
  }
  return *own_;
}

const TextRecord* TokenStream::store(std::string_view text, uint32_t suffix_len) {
  return own_arena().add(text, suffix_len);
}

// The new arena starts with one owner, and that reference passes to arenas_, so no add_owner
// follows. A previous own arena stays listed, because earlier tokens still point into it.
void TokenStream::reserve_texts(size_t bytes) {
  TextArena* arena = TextArena::make_owned();
  try {
    arenas_.push_back(arena);
  } catch (...) {
    TextArena::drop_owner(arena);
    throw;
  }
  own_ = arena;
  own_->reserve(bytes);
}

void TokenStream::reuse() {
  tokens_.clear();
  // A living ExpansionTexts holds a reference of its own, so an arena taken from it is not rewound
  // under the texts of other streams.
  if (arenas_.size() == 1 && arenas_.front() == own_ && own_->has_one_owner()) {
    own_->rewind();
    return;
  }
  drop_arenas();
  reserve_texts(0);
}

void TokenStream::share_arena(TextArena* arena) {
  // A stream mostly shares with the streams it shared with lately, so only
  // the latest few arenas are searched: a stream that gathers the outputs of
  // many expansions would otherwise search a list as long as their number
  // for every one. An arena met again after that is listed twice, which
  // costs a reference, never a text.
  constexpr size_t kRecentArenas = 16;
  // With 20 arenas listed, the newest 16 are searched; one among the oldest 4 is listed again and
  // later dropped once per listing.
  const auto recent_end = arenas_.rbegin() + std::min(arenas_.size(), kRecentArenas);
  if (std::find(arenas_.rbegin(), recent_end, arena) != recent_end) return;
  arenas_.push_back(arena);
  TextArena::add_owner(arena);
}

void TokenStream::share_texts(const TokenStream& other) {
  for (TextArena* arena : other.arenas_)
    share_arena(arena);
}

void TokenStream::push_ident(std::string_view text, bool raw, Span span) {
  Token token = Token::make(TokenKind::Ident, raw ? 1 : 0, span);
  token.payload_.text = store(text, 0);
  tokens_.push_back(token);
}

void TokenStream::push_verbatim_ident(std::string_view text, bool raw, Span span) {
  push_ident(text, raw, span);
  tokens_.back().bits_ |= Token::kVerbatimIdent;
}

void TokenStream::push_punct(char c, Spacing spacing, Span span) {
  Token token = Token::make(TokenKind::Punct, spacing == Spacing::Joint ? 1 : 0, span);
  // The cast through unsigned char stops a negative char from sign-extending into the higher bits.
  // A joint `:` (0x3A) is stored as 0x3A00 | 0x8 | 0x1 = 0x3A09.
  token.bits_ |= static_cast<uint32_t>(static_cast<unsigned char>(c)) << Token::kPunctShift;
  tokens_.push_back(token);
}

void TokenStream::push_literal(LiteralKind kind, std::string_view text, uint32_t suffix_len,
                               Span span) {
  Token token = Token::make(TokenKind::Literal, static_cast<uint32_t>(kind), span);
  token.payload_.text = store(text, suffix_len);
  tokens_.push_back(token);
}

// The inner size stays 0 until close_group fills it in. The result is an index because later
// pushes can reallocate the vector and invalidate a pointer.
size_t TokenStream::open_group(Delimiter delimiter, Span open_span) {
  tokens_.push_back(Token::make(TokenKind::GroupOpen, static_cast<uint32_t>(delimiter), open_span));
  tokens_.back().payload_.group = Token::CloseAndWhole{};
  return tokens_.size() - 1;
}

// Groups must be closed innermost first. With the open entry at index 2 and three entries after
// it, the size is 6 and inner is 6 - 2 - 1 = 3; the delimiters of nested groups count too. The
// limit is checked before anything is written.
void TokenStream::close_group(size_t open_index, Span close_span, Span whole_span) {
  const size_t inner = tokens_.size() - open_index - 1;
  if (inner > Token::kMaxInnerSize) throw std::length_error("a group holds too many tokens");
  Token& open = tokens_[open_index];
  // Keeps the low 5 bits, the kind and delimiter, and writes the count above them: a brace group
  // of 3 entries gives 3 | 8 | 96 = 107.
  open.bits_ = (open.bits_ & ((1u << Token::kInnerShift) - 1)) |
               static_cast<uint32_t>(inner << Token::kInnerShift);
  open.set_group_spans(close_span, whole_span);
  // Read before the push, which may reallocate the vector and leave `open` dangling.
  const auto delimiter = static_cast<uint32_t>(open.delimiter());
  tokens_.push_back(Token::make(TokenKind::GroupClose, delimiter, close_span));
}

void TokenStream::push(const Token& token) {
  Token copy = token;
  if (token.has_text()) copy.payload_.text = store(token.text(), token.suffix_len());
  tokens_.push_back(copy);
}

void TokenStream::push(const Token& token, const TokenStream& owner) {
  tokens_.push_back(token);
  share_texts(owner);
}

void TokenStream::append(const TokenStream& other) {
  tokens_.insert(tokens_.end(), other.tokens_.begin(), other.tokens_.end());
  share_texts(other);
}

void TokenStream::append(TokenStream&& other) {
  // Taking over `other` whole also requires that no arena is listed, or the assignment would
  // discard one set aside by reserve_texts. Either path leaves `other` empty.
  if (tokens_.empty() && arenas_.empty()) {
    *this = std::move(other);
    return;
  }
  append(std::as_const(other));
  other.clear();
}

void TokenStream::append_range(const TokenStream& other, size_t begin, size_t end) {
  append_trees(std::span<const Token>(other.tokens_).subspan(begin, end - begin), other);
}

// Group sizes are counts rather than indices, so whole trees need no adjusting at their new
// position.
void TokenStream::append_trees(std::span<const Token> trees, const TokenStream& owner) {
  tokens_.insert(tokens_.end(), trees.begin(), trees.end());
  share_texts(owner);
}

// Texts compare by content, so tokens from different arenas can be equal. Spans count as well: the
// same word at two positions differs.
bool same_token(const Token& a, const Token& b) {
  if (a.kind() != b.kind() || a.span != b.span) return false;
  switch (a.kind()) {
    case TokenKind::Ident:
      return a.raw() == b.raw() && a.verbatim() == b.verbatim() && a.text() == b.text();
    case TokenKind::Punct:
      return a.punct() == b.punct() && a.spacing() == b.spacing();
    case TokenKind::Literal:
      return a.literal_kind() == b.literal_kind() && a.suffix_len() == b.suffix_len() &&
             a.text() == b.text();
    case TokenKind::GroupOpen:
      return a.delimiter() == b.delimiter() && a.inner_size() == b.inner_size() &&
             a.close_span() == b.close_span() && a.whole_span() == b.whole_span();
    case TokenKind::GroupClose:
      return a.delimiter() == b.delimiter();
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
