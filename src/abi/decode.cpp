// The decoder faces whatever the other side of the interface sends, so it
// checks every byte before it trusts it and reports the first fault with its
// offset.
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "abi/abi.h"
#include "abi/codec.h"
#include "lex/lexer.h"
#include "tokens/ident.h"
#include "unicode/utf8.h"

namespace velmora::abi {
namespace {

// A delimiter byte is the Delimiter it names.
static_assert(VELMORA_DELIMITER_PARENTHESIS == static_cast<int>(Delimiter::Parenthesis) &&
              VELMORA_DELIMITER_BRACE == static_cast<int>(Delimiter::Brace) &&
              VELMORA_DELIMITER_BRACKET == static_cast<int>(Delimiter::Bracket) &&
              VELMORA_DELIMITER_NONE == static_cast<int>(Delimiter::None));

bool is_valid_utf8(std::string_view text) {
  return unicode::find_invalid_utf8(text) == text.size();
}

// Every identifier that rustc's lexer makes; the compiler's own `$crate`
// too.
bool is_valid_ident_text(std::string_view text, bool raw) {
  // `$crate` is let through first because `$` belongs to no ordinary identifier and the checks
  // below would turn it away.
  if (is_compiler_only_ident(text, raw)) return true;
  if (unicode::is_ascii(text)) return is_valid_ascii_ident(text, raw);
  // `raw` plays no part here: the names that cannot be raw, such as `self` and `crate`, are ASCII
  // and are judged on the line above.
  return is_valid_utf8(text) && xid_ident_check(text).has_value();
}

struct ClassifiedLiteral {
  LiteralKind kind;
  uint32_t suffix_len;
};

// A literal's kind and suffix as the lexer sees its text: the text must lex
// as exactly one literal token, nothing more.
std::optional<ClassifiedLiteral> classify_literal(std::string_view text) {
  // The lexer needs a span table, but its spans are dropped; the token gets the span of its
  // record.
  SpanTable spans;
  Result<TokenStream> lexed = lex(text, spans);
  if (!lexed.ok() || lexed.value().size() != 1) return std::nullopt;
  const Token& token = lexed.value()[0];
  // Comparing the text catches what the lexer skips: `1 // one` gives the single literal `1`,
  // which is shorter than the record's text, so it is not classified.
  if (!token.is_literal() || token.text() != text) return std::nullopt;
  return ClassifiedLiteral{token.literal_kind(), token.suffix_len()};
}

// Reads one buffer from front to back, once per object. A method that returns false has already
// stored the reason through `fail`, so callers just pass the false on and the first fault ends the
// run.
class Decoder {
 public:
  Decoder(std::span<const uint8_t> bytes, InputTrees* trees) : bytes_(bytes), trees_(trees) {}

  Decoded run() {
    if (bytes_.size() > UINT32_MAX) return refuse("the token buffer is larger than 4 GiB");
    while (pos_ < bytes_.size()) {
      // Set before the record is read, since `fail` reports this offset and `add_input_token`
      // starts its view here.
      record_start_ = pos_;
      if (!record()) return std::move(result_);
    }
    // The buffer ended cleanly between two records. No single record is at fault, so the message
    // goes through `refuse` without an offset.
    if (!open_groups_.empty()) {
      return refuse(std::to_string(open_groups_.size()) +
                    " group(s) left open at the end of the token buffer");
    }
    return std::move(result_);
  }

 private:
  // The open record carries all three spans and the close record none, so the close and whole
  // spans wait here until the group ends.
  struct OpenGroup {
    size_t index;
    size_t record_start;
    Span close_span;
    Span whole_span;
  };

  bool record() {
    uint8_t tag = 0;
    uint8_t flags = 0;
    if (!read_u8(tag) || !read_u8(flags)) return false;
    switch (tag) {
      case VELMORA_TAG_IDENT:
        return ident(flags);
      case VELMORA_TAG_PUNCT:
        return punct(flags);
      case VELMORA_TAG_LITERAL:
        return literal(flags);
      case VELMORA_TAG_GROUP_OPEN:
        return group_open(flags);
      case VELMORA_TAG_GROUP_CLOSE:
        return group_close(flags);
      default:
        return fail("unknown record tag " + std::to_string(tag));
    }
  }

  bool ident(uint8_t flags) {
    Span span;
    std::string text;
    if (!known_flags(flags, VELMORA_FLAG_RAW) || !read_span(span) || !read_text(text)) {
      return false;
    }
    bool raw = (flags & VELMORA_FLAG_RAW) != 0;
    // Checked before the identifier rules, so that invalid UTF-8 refuses the buffer instead of
    // becoming a verbatim token below.
    if (!is_valid_utf8(text)) return fail("identifier text is not valid UTF-8");
    if (is_valid_ident_text(text, raw)) {
      result_.tokens.push_ident(text, raw, span);
    } else {
      result_.tokens.push_verbatim_ident(text, raw, span);
    }
    add_input_token(span);
    return true;
  }

  // Every input token can go back as the compiler's own, by its handle.
  void add_input_token(Span span) {
    // Call only after the whole record has been read: `pos_` then stands just past it and the view
    // covers exactly its bytes.
    if (trees_ != nullptr)
      trees_->add(span, 1, bytes_.subspan(record_start_, pos_ - record_start_));
  }

  bool punct(uint8_t flags) {
    Span span;
    uint8_t c = 0;
    if (!known_flags(flags, VELMORA_FLAG_JOINT) || !read_span(span) || !read_u8(c)) return false;
    if (!is_punct_char(c)) return fail("invalid punctuation character " + std::to_string(c));
    Spacing spacing = (flags & VELMORA_FLAG_JOINT) != 0 ? Spacing::Joint : Spacing::Alone;
    result_.tokens.push_punct(static_cast<char>(c), spacing, span);
    add_input_token(span);
    return true;
  }

  bool literal(uint8_t flags) {
    Span span;
    std::string text;
    if (!known_flags(flags, 0) || !read_span(span) || !read_text(text)) return false;
    if (!is_valid_utf8(text)) return fail("literal text is not valid UTF-8");
    const ClassifiedLiteral classified =
        classify_literal(text).value_or(ClassifiedLiteral{LiteralKind::Verbatim, 0});
    result_.tokens.push_literal(classified.kind, text, classified.suffix_len, span);
    add_input_token(span);
    return true;
  }

  bool group_open(uint8_t delimiter) {
    // The second byte of this record is the delimiter and not a set of flags. The bound makes the
    // cast below valid.
    if (delimiter > static_cast<uint8_t>(Delimiter::None)) {
      return fail("unknown delimiter " + std::to_string(delimiter));
    }
    Span open_span;
    Span close_span;
    Span whole_span;
    if (!read_span(open_span) || !read_span(close_span) || !read_span(whole_span)) return false;
    size_t index = result_.tokens.open_group(static_cast<Delimiter>(delimiter), open_span);
    open_groups_.push_back(OpenGroup{index, record_start_, close_span, whole_span});
    return true;
  }

  bool group_close(uint8_t flags) {
    if (!known_flags(flags, 0)) return false;
    if (open_groups_.empty()) return fail("group close without an open group");
    // Copied, because `pop_back` destroys the entry. The last one is the innermost open group, the
    // one a close belongs to.
    OpenGroup group = open_groups_.back();
    open_groups_.pop_back();
    result_.tokens.close_group(group.index, group.close_span, group.whole_span);
    if (trees_ != nullptr) {
      // Read after `close_group`, once the group is complete. The view runs from the open record
      // to the close just read: `(b)` gives 14 + 11 + 2 = 27 bytes. Inner groups are added before
      // the groups around them.
      const Token& open = result_.tokens[group.index];
      trees_->add_group(GroupSpans{open.span, group.close_span, group.whole_span}, open.tree_size(),
                        bytes_.subspan(group.record_start, pos_ - group.record_start));
    }
    return true;
  }

  bool known_flags(uint8_t flags, uint8_t allowed) {
    if ((flags & ~allowed) != 0) return fail("unknown flags " + std::to_string(flags));
    return true;
  }

  bool read_u8(uint8_t& value) {
    // `pos_` never passes the end, so the subtraction cannot wrap around.
    if (bytes_.size() - pos_ < 1) return truncated();
    value = bytes_[pos_++];
    return true;
  }

  bool read_u32(uint32_t& value) {
    if (bytes_.size() - pos_ < 4) return truncated();
    value = 0;
    // Little-endian, taken from the highest byte down: the bytes 7, 0, 0, 0 give 7.
    for (int i = 3; i >= 0; --i)
      value = (value << 8) | bytes_[pos_ + static_cast<size_t>(i)];
    pos_ += 4;
    return true;
  }

  bool read_span(Span& span) { return read_u32(span.handle); }

  bool read_text(std::string& text) {
    uint32_t length = 0;
    if (!read_u32(length)) return false;
    // Compared before anything is copied, so a length of 4294967295 in a short buffer fails here
    // without allocating.
    if (bytes_.size() - pos_ < length) return truncated();
    if (length == 0) return fail("empty text");
    text.assign(reinterpret_cast<const char*>(bytes_.data() + pos_), length);
    pos_ += length;
    return true;
  }

  bool truncated() { return fail("the token buffer ends inside a record"); }

  bool fail(const std::string& why) {
    // Replaces the whole result, which drops the tokens decoded so far.
    result_ = refuse(why + " (record at byte " + std::to_string(record_start_) + ")");
    return false;
  }

  static Decoded refuse(std::string why) {
    Decoded refused;
    refused.failure = std::move(why);
    return refused;
  }

  std::span<const uint8_t> bytes_;
  InputTrees* trees_;
  size_t pos_ = 0;
  size_t record_start_ = 0;
  std::vector<OpenGroup> open_groups_;
  Decoded result_;
};

}  // namespace

Decoded decode_stream(std::span<const uint8_t> bytes, InputTrees* trees) {
  return Decoder(bytes, trees).run();
}

}  // namespace velmora::abi
