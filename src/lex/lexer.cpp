/*
 * Turns source text into one flat token stream in a single loop. `run` checks the encoding, skips
 * a shebang and calls `next_token` until the cursor reaches the end; `scan_token` finds where a
 * token ends and its kind, and the helpers here validate it, record its span and append it to
 * `out_`. Groups are tracked on an explicit stack instead of by recursion. The helpers return an
 * empty optional on success, and the first error ends the run. `start_` and the cursor together
 * delimit the current token, so span helpers are meaningful only after a scan.
 */
#include "lex/lexer.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "lex/cursor.h"
#include "lex/doc_comment.h"
#include "lex/literal_check.h"
#include "lex/scan.h"
#include "tokens/ident.h"
#include "unicode/utf8.h"

namespace velmora {

namespace {

using lexing::DocStyle;
using lexing::quote_char;
using lexing::RawKind;
using lexing::RawToken;
using lexing::SourceCursor;

// `///` `//!` `/**` `/*!`
constexpr size_t kDocMarkerLength = 3;

// Both sides of a pair map to one value, which lets `close_group` compare an opener with a closer.
// Whatever is no parenthesis or bracket counts as a brace, so callers pass only delimiters.
Delimiter delimiter_of(char c) {
  switch (c) {
    case '(':
    case ')':
      return Delimiter::Parenthesis;
    case '[':
    case ']':
      return Delimiter::Bracket;
    default:
      return Delimiter::Brace;
  }
}

// The bytes [begin, end) of the source.
struct ByteRange {
  uint32_t begin;
  uint32_t end;
};

struct OpenGroup {
  // An index stays right while `out_` grows, and entries are never removed from `out_`.
  size_t index;  // of the GroupOpen entry
  char delimiter;
  ByteRange range;  // of the opening delimiter
};

class Lexer {
 public:
  Lexer(std::string_view source, SpanTable& spans, Edition edition)
      : source_(source), cursor_(source), spans_(spans), edition_(edition) {
    // Comes before any span is added, so that lines and columns count from the start of this
    // source.
    spans_.begin_source(source);
  }

  Result<TokenStream> run() {
    // Must come first: the cursor and the scanner decode without checking.
    if (std::optional<Error> error = check_utf8()) return std::move(*error);
    skip_shebang();
    // Texts take no more room than the source they come from, plus a header
    // each; reserving that much keeps them in one chunk.
    out_.reserve_texts(2 * source_.size());
    out_.reserve(estimated_token_count(source_.size()));
    while (!cursor_.at_end()) {
      if (std::optional<Error> error = next_token()) return std::move(*error);
    }
    if (!open_groups_.empty()) {
      // The innermost open group is reported: for `{`, a line break and `(`, that is the
      // parenthesis.
      const OpenGroup& group = open_groups_.back();
      return error_at(group.range, std::string("unclosed delimiter `") + group.delimiter + "`");
    }
    // `out_` is a member, so it needs an explicit move to avoid a copy.
    return std::move(out_);
  }

 private:
  std::optional<Error> check_utf8() {
    const size_t bad = unicode::find_invalid_utf8(source_);
    // The search gives the size of the source when nothing is wrong.
    if (bad == source_.size()) return std::nullopt;
    const uint32_t length = unicode::decode_utf8(source_, bad).length;
    const auto begin = static_cast<uint32_t>(bad);
    return error_at({begin, begin + length}, "source is not valid UTF-8");
  }

  // A first line `#!...` is a shebang and no Rust, unless `[` comes next
  // (after whitespace and plain comments): then `#!` opens an attribute.
  void skip_shebang() {
    if (!source_.starts_with("#!")) return;
    // Looks ahead on a copy, so `cursor_` still stands at `#!` if an attribute follows and both
    // characters are lexed as punctuation.
    SourceCursor ahead = cursor_;
    ahead.bump();
    ahead.bump();
    while (!ahead.at_end()) {
      const size_t start = ahead.offset();
      const RawToken raw = lexing::scan_token(ahead, edition_);
      const bool comment = raw.kind == RawKind::LineComment || raw.kind == RawKind::BlockComment;
      // A doc comment is not skipped: it ends the search, and the line is taken for a shebang even
      // if `[` comes on the next line.
      if (raw.kind == RawKind::Whitespace || (comment && raw.doc_style == DocStyle::None)) continue;
      if (raw.kind == RawKind::OpenDelimiter && source_[start] == '[') return;
      break;
    }
    // Stops in front of the line feed, which is then lexed as whitespace; tokens after the shebang
    // keep their true line numbers.
    cursor_.eat_while([](char32_t c) { return c != '\n'; });
  }

  std::optional<Error> next_token() {
    // Punctuation is joint only with punctuation that follows at once, so
    // every other token, whitespace and comments included, ends the run.
    const std::optional<size_t> joinable = std::exchange(joinable_, std::nullopt);
    // Set before the scan moves the cursor, since every range of this token is measured from it.
    start_ = static_cast<uint32_t>(cursor_.offset());
    const RawToken raw = lexing::scan_token(cursor_, edition_);
    const std::string_view text = source_.substr(start_, cursor_.offset() - start_);
    switch (raw.kind) {
      case RawKind::Whitespace:
        return std::nullopt;
      case RawKind::LineComment:
      case RawKind::BlockComment:
        return comment(raw, text);
      case RawKind::Ident:
        // Taken as written: rustc would NFC-normalize a non-ASCII name.
        push_ident(text, false, token_span());
        return std::nullopt;
      case RawKind::RawIdent:
        // Drops `r#`; the raw flag stands for it in the token.
        return raw_ident(text.substr(2));
      case RawKind::UnknownPrefix:
      case RawKind::UnknownPrefixLifetime:
        return error_at(token_range(), "prefix `" + std::string(text) + "` is unknown");
      case RawKind::ReservedGuardedString:
        return error_at(token_range(), "invalid string literal");
      case RawKind::ReservedMultiHash:
        return error_at(token_range(), "reserved multi-hash token is forbidden");
      case RawKind::Lifetime:
        return lifetime(raw, text);
      case RawKind::RawLifetime:
        return raw_lifetime(text);
      case RawKind::Literal:
        return literal(raw, text);
      case RawKind::Punct:
        punct(text[0], joinable);
        return std::nullopt;
      case RawKind::OpenDelimiter:
        open_group(text[0]);
        return std::nullopt;
      case RawKind::CloseDelimiter:
        return close_group(text[0]);
      case RawKind::Unknown:
        break;
    }
    // The first scalar alone is named in the message.
    const char32_t c = unicode::decode_utf8(text, 0).value;
    return error_at(token_range(), "unknown start of token: " + quote_char(c));
  }

  std::optional<Error> comment(const RawToken& raw, std::string_view text) {
    const bool doc = raw.doc_style != DocStyle::None;
    // Tested before the doc style, so an unterminated plain comment is an error too and not
    // silently dropped.
    if (!raw.terminated) {
      return error_at(token_range(),
                      doc ? "unterminated block doc-comment" : "unterminated block comment");
    }
    if (!doc) return std::nullopt;
    const bool block = raw.kind == RawKind::BlockComment;
    const std::string_view content =
        text.substr(kDocMarkerLength, text.size() - kDocMarkerLength - (block ? 2 : 0));
    if (const size_t cr = lexing::find_bare_cr(content); cr != std::string_view::npos) {
      // `cr` counts from the content, the range from the token: in `/// a` CR `b` the CR is at 2
      // in the content and at 5 in the token.
      const size_t offset = kDocMarkerLength + cr;
      return error_at(range_within_token(offset, offset + 1), "bare CR not allowed in doc-comment");
    }
    lexing::append_doc_attribute(out_, lexing::fold_crlf(content), raw.doc_style == DocStyle::Inner,
                                 token_span());
    return std::nullopt;
  }

  std::optional<Error> raw_ident(std::string_view name) {
    if (!can_be_raw(name)) {
      return error_at(token_range(),
                      std::string("`").append(name).append("` cannot be a raw identifier"));
    }
    push_ident(name, true, token_span());
    return std::nullopt;
  }

  // A lifetime is a joint `'` and an identifier, both with the lifetime's span.
  void push_lifetime(std::string_view name, bool raw) {
    // Taken once and used twice, because each call of `token_span` adds to the table.
    const Span span = token_span();
    out_.push_punct('\'', Spacing::Joint, span);
    push_ident(name, raw, span);
  }

  std::optional<Error> lifetime(const RawToken& raw, std::string_view text) {
    if (raw.starts_with_number)
      return error_at(token_range(), "lifetimes cannot start with a number");
    push_lifetime(text.substr(1), false);
    return std::nullopt;
  }

  std::optional<Error> raw_lifetime(std::string_view text) {
    if (cursor_.peek() == '\'') {
      // Takes in the closing quote, so the error covers all of `'r#a'` and not just `'r#a`.
      cursor_.bump();
      return error_at(token_range(), "character literal may only contain one codepoint");
    }
    // Drops `'r#`.
    const std::string_view name = text.substr(3);
    if (!can_be_raw(name)) {
      return error_at(token_range(),
                      std::string("`").append(name).append("` cannot be a raw lifetime"));
    }
    push_lifetime(name, true);
    return std::nullopt;
  }

  std::optional<Error> literal(const RawToken& raw, std::string_view text) {
    // The fault's range counts from the start of the token and is shifted to source offsets.
    if (std::optional<lexing::LiteralFault> fault = lexing::check_literal(raw, text)) {
      return error_at(range_within_token(fault->begin, fault->end), std::move(fault->message));
    }
    // Measured on the text before CR LF is folded. Folding shortens only what stands before the
    // suffix, so the length still holds afterwards. For `1u8` it is 3 - 1 = 2.
    const auto suffix_len = static_cast<uint32_t>(text.size() - raw.suffix_start);
    out_.push_literal(raw.literal_kind, lexing::fold_crlf(text), suffix_len, token_span());
    return std::nullopt;
  }

  void punct(char c, std::optional<size_t> joinable) {
    // Each punctuation token is pushed as alone and corrected when its neighbour arrives: in `>>=`
    // the second `>` makes the first joint, `=` makes the second joint, and `=` itself stays
    // alone.
    if (joinable) out_[*joinable].set_spacing(Spacing::Joint);
    out_.push_punct(c, Spacing::Alone, token_span());
    joinable_ = out_.size() - 1;
  }

  // The group's spans are made when it closes, all three from one entry of
  // the table.
  void open_group(char c) {
    // The call site is a placeholder until `close_group` writes the real spans.
    const size_t index = out_.open_group(delimiter_of(c), Span::call_site());
    open_groups_.push_back(OpenGroup{index, c, token_range()});
  }

  std::optional<Error> close_group(char c) {
    const ByteRange range = token_range();
    // Must precede `back()`, which needs a non-empty stack.
    if (open_groups_.empty()) {
      return error_at(range, std::string("unexpected closing delimiter `") + c + "`");
    }
    const OpenGroup group = open_groups_.back();
    // The closer is blamed, not the opener: `fn f(]` fails at `]`.
    if (delimiter_of(group.delimiter) != delimiter_of(c)) {
      return error_at(range, std::string("mismatched closing delimiter `") + c + "`");
    }
    open_groups_.pop_back();
    // Each delimiter is one byte long, so the two start offsets are enough for all three spans.
    const GroupSpans spans = spans_.add_group(group.range.begin, range.begin);
    out_[group.index].span = spans.open;
    out_.close_group(group.index, spans.close, spans.whole);
    return std::nullopt;
  }

  // Names repeat (keywords, types, the parameters of every method), so a
  // name seen lately shares the text of its last occurrence instead of
  // storing it again. Each slot holds one recent name, found by its hash.
  void push_ident(std::string_view name, bool raw, Span span) {
    uint32_t& slot = recent_names_[recent_name_slot(name, raw)];
    if (slot != 0) {
      // A copy, because its span is changed and the entry already in the stream must keep its own.
      Token seen = out_[slot - 1];
      // The hash only picks the slot, and different names can meet there, so both the flag and the
      // text are compared. On a mismatch the new name is stored and takes over the slot.
      if (seen.raw() == raw && seen.text() == name) {
        seen.span = span;
        out_.push(seen, out_);
        // The size after the push is one past the index of the new token, which keeps 0 free to
        // mean an empty slot.
        slot = static_cast<uint32_t>(out_.size());
        return;
      }
    }
    out_.push_ident(name, raw, span);
    slot = static_cast<uint32_t>(out_.size());
  }

  static size_t recent_name_slot(std::string_view name, bool raw) {
    // The two start values differ in their low ten bits, and each step below is reversible in
    // those bits, so `a` and `r#a` never land in the same slot and do not evict each other.
    uint32_t hash = raw ? 0x9e3779b9u : 2166136261u;  // FNV-1a
    for (const char c : name)
      hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    // The mask works as a remainder only while `kRecentNames` is a power of two.
    return hash & (kRecentNames - 1);
  }

  ByteRange token_range() const {
    return ByteRange{start_, static_cast<uint32_t>(cursor_.offset())};
  }
  Span token_span() { return add_span(token_range()); }

  // The bytes [begin, end) of the current token.
  ByteRange range_within_token(size_t begin, size_t end) const {
    return ByteRange{start_ + static_cast<uint32_t>(begin), start_ + static_cast<uint32_t>(end)};
  }

  Span add_span(ByteRange range) { return spans_.add(range.begin, range.end); }

  Error error_at(ByteRange range, std::string message) {
    // The span goes into the caller's table, so the position can be looked up after the lexer is
    // gone.
    return Error::at(add_span(range), std::move(message));
  }

  std::string_view source_;
  SourceCursor cursor_;
  SpanTable& spans_;
  Edition edition_;
  TokenStream out_;
  std::vector<OpenGroup> open_groups_;
  // Per slot, one past the index in out_ of a recent name, or 0.
  static constexpr size_t kRecentNames = 1024;
  std::vector<uint32_t> recent_names_ = std::vector<uint32_t>(kRecentNames);
  std::optional<size_t> joinable_;  // the last punctuation, while nothing came between
  uint32_t start_ = 0;              // offset of the current token
};

}  // namespace

Result<TokenStream> lex(std::string_view source, SpanTable& spans, Edition edition) {
  return Lexer(source, spans, edition).run();
}

bool is_punct_char(char32_t c) {
  switch (c) {
    case ';':
    case ',':
    case '.':
    case '@':
    case '#':
    case '~':
    case '?':
    case ':':
    case '$':
    case '\'':
    case '=':
    case '!':
    case '<':
    case '>':
    case '-':
    case '&':
    case '|':
    case '+':
    case '*':
    case '/':
    case '^':
    case '%':
      return true;
    default:
      return false;
  }
}

}  // namespace velmora
