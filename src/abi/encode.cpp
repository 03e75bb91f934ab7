#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "abi/abi.h"
#include "abi/codec.h"
#include "tokens/error.h"

namespace velmora::abi {
namespace {

void store_u32(uint8_t* at, uint32_t value) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(at, &value, 4);
  } else {
    for (int shift = 0; shift < 32; shift += 8)
      *at++ = static_cast<uint8_t>(value >> shift);
  }
}

// A record's bytes: its header, its u32 fields little-endian, then its
// trailing bytes, appended with one resize and plain stores.
void put_record(std::vector<uint8_t>& out, uint8_t tag, uint8_t flags,
                std::initializer_list<uint32_t> fields, std::string_view trailing = {}) {
  const size_t at = out.size();
  out.resize(at + 2 + 4 * fields.size() + trailing.size());
  uint8_t* cursor = out.data() + at;
  *cursor++ = tag;
  *cursor++ = flags;
  for (uint32_t field : fields) {
    store_u32(cursor, field);
    cursor += 4;
  }
  if (!trailing.empty()) std::memcpy(cursor, trailing.data(), trailing.size());
}

void put_text_record(std::vector<uint8_t>& out, uint8_t tag, uint8_t flags, Span span,
                     std::string_view text) {
  put_record(out, tag, flags, {span.handle, static_cast<uint32_t>(text.size())}, text);
}

void encode_token(const Token& token, std::vector<uint8_t>& out) {
  switch (token.kind()) {
    case TokenKind::Ident:
      put_text_record(out, VELMORA_TAG_IDENT, token.raw() ? VELMORA_FLAG_RAW : 0, token.span,
                      token.text());
      return;
    case TokenKind::Punct: {
      const char c = token.punct();
      put_record(out, VELMORA_TAG_PUNCT, token.spacing() == Spacing::Joint ? VELMORA_FLAG_JOINT : 0,
                 {token.span.handle}, std::string_view(&c, 1));
      return;
    }
    case TokenKind::Literal:
      put_text_record(out, VELMORA_TAG_LITERAL, 0, token.span, token.text());
      return;
    case TokenKind::GroupOpen:
      put_record(out, VELMORA_TAG_GROUP_OPEN, static_cast<uint8_t>(token.delimiter()),
                 {token.span.handle, token.close_span().handle, token.whole_span().handle});
      return;
    case TokenKind::GroupClose:
      put_record(out, VELMORA_TAG_GROUP_CLOSE, 0, {});
      return;
  }
}

// True when the tree that starts at `stream[first]` encodes to exactly the
// bytes of `tree`, compared token by token so that a mismatch stops early. A
// respanned tree's open record is compared as the input's open record with
// its open and close spans replaced by its whole span.
bool comes_back_unchanged(const TokenStream& stream, size_t first, const InputTrees::Tree& tree,
                          std::vector<uint8_t>& scratch) {
  size_t end = first + stream[first].tree_size();
  if (end - first != tree.tree_size) return false;
  std::array<uint8_t, kGroupOpenRecordSize> respanned_open{};
  if (tree.respanned) {
    std::memcpy(respanned_open.data(), tree.bytes.data(), kGroupOpenRecordSize);
    respan_group_open(respanned_open);
  }
  size_t cursor = 0;
  for (size_t i = first; i < end; ++i) {
    scratch.clear();
    encode_token(stream[i], scratch);
    const uint8_t* expected = tree.bytes.data() + cursor;
    if (i == first && tree.respanned) expected = respanned_open.data();
    if (tree.bytes.size() - cursor < scratch.size()) return false;
    if (std::memcmp(expected, scratch.data(), scratch.size()) != 0) return false;
    cursor += scratch.size();
  }
  return cursor == tree.bytes.size();
}

// The record that stands for the input tree starting with `token`, or none
// when such a tree is always encoded in full: a group's close, and a token
// at the call site, which the macros wrote themselves (but one that only its
// handle could give back).
std::optional<uint8_t> input_tree_tag(const Token& token) {
  if (token.is_group_open()) return VELMORA_TAG_INPUT_GROUP;
  if (token.is_group_close()) return std::nullopt;
  if (token.span.is_call_site() && !is_given_back_by_handle(token)) return std::nullopt;
  return VELMORA_TAG_INPUT_TOKEN;
}

[[noreturn]] void cannot_give_back(const Token& token) {
  const std::string text = token.is_ident() ? token.display_text() : std::string(token.text());
  throw ExpansionFailure{"the token `" + text +
                         "` lost its place in the input and cannot be given back to the compiler"};
}

// The part of a result that goes to the compiler as Rust source: runs of
// whole trees that the macros wrote themselves, printed so that the
// compiler's lexer gives back the very same tokens (layout in abi/abi.h).

// Whether text can say `token` as it is, apart from its spacing: the lexer
// gives every token it makes the call-site span, and makes no `$crate`, no
// verbatim token and no invisible group. A literal written with its sign
// would come back as a `-` and a literal. Raw identifiers and literals with
// a suffix go as records too: a record says exactly what they are, where
// text would leave it to how the lexer of the call site's edition reads them.
bool sayable_apart_from_spacing(const Token& token) {
  switch (token.kind()) {
    case TokenKind::Ident:
      return token.span.is_call_site() && !token.raw() && !is_given_back_by_handle(token);
    case TokenKind::Literal:
      return token.span.is_call_site() && !token.verbatim() && token.suffix_len() == 0 &&
             !token.text().starts_with('-');
    case TokenKind::Punct:
      return token.span.is_call_site();
    case TokenKind::GroupOpen:
      return token.span.is_call_site() && token.close_span().is_call_site() &&
             token.whole_span().is_call_site() && token.delimiter() != Delimiter::None;
    case TokenKind::GroupClose:
      return true;
  }
  return false;
}

// The lexer makes a punctuation joint exactly when another one follows it
// with nothing between, and makes the `'` of a lifetime joint with its name;
// a `'` elsewhere starts a character literal or is no token at all. So a
// joint punctuation is said by printing the next one right after it, which
// must then be in the text too, and must not start a comment with it (nor
// `##`, which edition 2024 reserves).
bool spacing_is_sayable(const Token& token, const Token* next, bool next_is_sayable) {
  const char c = token.punct();
  const bool joint = token.spacing() == Spacing::Joint;
  if (c == '\'') return joint && next_is_sayable && next->is_ident();
  if (!joint) return true;
  if (!next_is_sayable || !next->is_punct() || next->punct() == '\'') return false;
  const char after = next->punct();
  return !(c == '/' && (after == '/' || after == '*')) && !(c == '#' && after == '#');
}

// Which trees of a stream source text can say: every entry at the call site
// (a group's three spans too), no invisible group, and every spacing one that
// the lexer would give the printed text.
class SourceTextPlan {
 public:
  explicit SourceTextPlan(const TokenStream& stream);

  // Whether the tree that starts at `stream[index]` can go as text.
  bool is_text(size_t index) const {
    const size_t end = index + (*stream_)[index].tree_size();
    return unsayable_before_[end] == unsayable_before_[index];
  }

 private:
  const TokenStream* stream_;
  // The number of entries before each index that text cannot say.
  std::vector<uint32_t> unsayable_before_;
};

SourceTextPlan::SourceTextPlan(const TokenStream& stream)
    : stream_(&stream), unsayable_before_(stream.size() + 1) {
  // Each punctuation depends on the entry after it, so the entries are
  // judged from the last to the first, each mark left one place on for the
  // count that follows.
  const std::vector<Token>& tokens = stream.tokens();
  const size_t size = tokens.size();
  bool next_sayable = false;
  for (size_t i = size; i-- > 0;) {
    const Token& token = tokens[i];
    const bool sayable =
        sayable_apart_from_spacing(token) &&
        (!token.is_punct() ||
         spacing_is_sayable(token, i + 1 < size ? &tokens[i + 1] : nullptr, next_sayable));
    unsayable_before_[i + 1] = sayable ? 0 : 1;
    next_sayable = sayable;
  }
  unsayable_before_[0] = 0;
  for (size_t i = 1; i <= size; ++i)
    unsayable_before_[i] += unsayable_before_[i - 1];
}

// Appends the trees `stream[begin, end)` to `out` as source.
void write_source(const TokenStream& stream, size_t begin, size_t end, std::string& out) {
  // Sized first, then written with plain stores: the text is most of what
  // the core hands over.
  size_t bound = 0;
  for (size_t i = begin; i < end; ++i)
    bound += stream[i].text().size() + 3;
  const size_t start = out.size();
  out.resize(start + bound);
  char* cursor = out.data() + start;
  const auto put = [&](std::string_view text) {
    std::memcpy(cursor, text.data(), text.size());
    cursor += text.size();
  };
  for (size_t i = begin; i < end; ++i) {
    const Token& token = stream[i];
    switch (token.kind()) {
      case TokenKind::Ident:
        if (token.raw()) put("r#");
        put(token.text());
        break;
      case TokenKind::Literal:
        put(token.text());
        break;
      case TokenKind::Punct:
        *cursor++ = token.punct();
        if (token.spacing() == Spacing::Joint) continue;
        break;
      case TokenKind::GroupOpen:
        put(open_text(token.delimiter()));
        break;
      case TokenKind::GroupClose:
        put(close_text(token.delimiter()));
        break;
    }
    *cursor++ = ' ';
  }
  out.resize(static_cast<size_t>(cursor - out.data()));
}

// A run of text of fewer entries than this goes as records: a text run costs
// the adapter a group of the parsed text and the splicing of its contents,
// which a few tokens do not repay (docs/measurements.md).
constexpr size_t kShortestTextRun = 6;

class Encoder {
 public:
  Encoder(const TokenStream& stream, const InputTrees* trees) : stream_(stream), trees_(trees) {}

  void records(std::vector<uint8_t>& out) {
    out.reserve(out.size() + 8 * stream_.size());
    for (size_t i = 0; i < stream_.size();)
      i = record(i, out);
  }

  // Records and text runs; the source text goes in front of the records
  // once they are known.
  void records_and_text(std::vector<uint8_t>& out) {
    const SourceTextPlan plan(stream_);
    std::vector<uint8_t> records;
    records.reserve(4 * stream_.size());
    std::string text;
    // Most entries print in a few bytes; what is longer grows the text.
    text.reserve(8 * stream_.size());
    for (size_t i = 0; i < stream_.size();) {
      const size_t run_end = text_run_end(plan, i);
      if (run_end - i < kShortestTextRun) {
        i = record(i, records);
        continue;
      }
      text += '(';
      write_source(stream_, i, run_end, text);
      text += ')';
      put_record(records, VELMORA_TAG_TEXT_RUN, 0, {});
      i = run_end;
    }
    out.reserve(out.size() + 6 + text.size() + records.size());
    if (!text.empty()) {
      put_record(out, VELMORA_TAG_SOURCE_TEXT, 0, {static_cast<uint32_t>(text.size())}, text);
    }
    out.insert(out.end(), records.begin(), records.end());
  }

 private:
  // Where the run of text trees that starts at `begin` ends: the first
  // sibling that text cannot say, or the end of the group.
  size_t text_run_end(const SourceTextPlan& plan, size_t begin) const {
    size_t end = begin;
    while (end < stream_.size() && !stream_[end].is_group_close() && plan.is_text(end))
      end += stream_[end].tree_size();
    return end;
  }

  // Writes the record of `stream_[i]` to `out`, or the input tree record of
  // the tree that starts there; returns the index after what it wrote.
  size_t record(size_t i, std::vector<uint8_t>& out) {
    const Token& token = stream_[i];
    const std::optional<uint8_t> tag = trees_ != nullptr ? input_tree_tag(token) : std::nullopt;
    if (tag) {
      for (bool respanned : {false, true}) {
        const InputTrees::Tree* tree = trees_->find(token.span, respanned);
        if (tree == nullptr || !comes_back_unchanged(stream_, i, *tree, scratch_)) continue;
        put_record(out, *tag, respanned ? VELMORA_FLAG_RESPANNED : 0, {tree->open_handle});
        return i + token.tree_size();
      }
      if (token.verbatim()) cannot_give_back(token);
    }
    encode_token(token, out);
    return i + 1;
  }

  const TokenStream& stream_;
  const InputTrees* trees_;
  std::vector<uint8_t> scratch_;
};

}  // namespace

void respan_group_open(std::span<uint8_t, kGroupOpenRecordSize> record) {
  std::memcpy(record.data() + 2, record.data() + 10, 4);
  std::memcpy(record.data() + 6, record.data() + 10, 4);
}

bool is_compiler_only_ident(std::string_view text, bool raw) {
  return !raw && text == "$crate";
}

bool is_given_back_by_handle(const Token& token) {
  return token.verbatim() ||
         (token.is_ident() && is_compiler_only_ident(token.text(), token.raw()));
}

void InputTrees::add(Span span, size_t tree_size, std::span<const uint8_t> bytes) {
  // The call-site handle never identifies an input tree.
  if (span.is_call_site()) return;
  trees_.push_back(Tree{span.handle, span.handle, false, tree_size, bytes});
}

void InputTrees::add_group(GroupSpans spans, size_t tree_size, std::span<const uint8_t> bytes) {
  if (spans.open.is_call_site()) return;
  trees_.push_back(Tree{spans.open.handle, spans.open.handle, false, tree_size, bytes});
  // A group rebuilt around the input's contents carries the whole span
  // three times; the call site and a whole span that is the open span too
  // (which the adapter never hands over) stand for no rebuilt group.
  if (spans.whole.is_call_site() || spans.whole == spans.open) return;
  trees_.push_back(Tree{spans.whole.handle, spans.open.handle, true, tree_size, bytes});
}

void InputTrees::seal() {
  const auto key = [](const Tree& tree) { return std::pair(tree.handle, tree.respanned); };
  std::stable_sort(trees_.begin(), trees_.end(),
                   [&](const Tree& a, const Tree& b) { return key(a) < key(b); });
  // A handle that two input trees share (which the adapter never sends)
  // names neither of them.
  std::vector<uint32_t> shared;
  for (size_t i = 1; i < trees_.size(); ++i) {
    if (key(trees_[i - 1]) == key(trees_[i]) && !trees_[i].respanned) {
      shared.push_back(trees_[i].handle);
    }
  }
  std::erase_if(trees_, [&](const Tree& tree) {
    return std::binary_search(shared.begin(), shared.end(), tree.open_handle);
  });
}

const InputTrees::Tree* InputTrees::find(Span span, bool respanned) const {
  const std::pair wanted(span.handle, respanned);
  auto found = std::lower_bound(trees_.begin(), trees_.end(), wanted,
                                [](const Tree& tree, const std::pair<uint32_t, bool>& key) {
                                  return std::pair(tree.handle, tree.respanned) < key;
                                });
  if (found == trees_.end() || found->handle != span.handle || found->respanned != respanned) {
    return nullptr;
  }
  return &*found;
}

void encode_stream(const TokenStream& stream, std::vector<uint8_t>& out, const InputTrees* trees) {
  Encoder(stream, trees).records(out);
}

void encode_result(const TokenStream& stream, std::vector<uint8_t>& out, const InputTrees& trees) {
  Encoder(stream, &trees).records_and_text(out);
}

}  // namespace velmora::abi
