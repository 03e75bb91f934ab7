/*
 * Rewrites a result buffer into plain token records and decodes those. decode_result walks the
 * buffer record by record, with sizes from record_size: references to input trees are replaced by
 * the trees' bytes, text runs by the encoded tokens of the next run, and other records are copied.
 * Source text must be the first record, because lex_text_runs splits it into the runs that later
 * records consume in order.
 */
#include "testing/result_reader.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "abi/abi.h"
#include "lex/lexer.h"

namespace velmora::abi::testing {
namespace {

// The caller must have checked that four bytes follow `at`. Each byte is widened before its shift,
// since it would otherwise promote to a signed int, which 0x80 << 24 does not fit.
uint32_t u32_at(std::span<const uint8_t> bytes, size_t at) {
  return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
         static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

// The bytes of the record at `at`, or 0 when the buffer ends inside it or
// its tag is unknown.
size_t record_size(std::span<const uint8_t> bytes, size_t at) {
  const size_t left = bytes.size() - at;
  if (left < 2) return 0;
  size_t size = 0;
  switch (bytes[at]) {
    case VELMORA_TAG_IDENT:
    case VELMORA_TAG_LITERAL:
      // Ten fixed bytes (tag, flags, span, length) come before the text, so an identifier "ab"
      // takes 12. When fewer than ten are left the length cannot be read; the size of 10 then
      // exceeds `left` and the last line returns 0.
      size = left < 10 ? 10 : 10 + size_t{u32_at(bytes, at + 6)};
      break;
    case VELMORA_TAG_PUNCT:
      size = 7;
      break;
    case VELMORA_TAG_GROUP_OPEN:
      size = kGroupOpenRecordSize;
      break;
    case VELMORA_TAG_GROUP_CLOSE:
    case VELMORA_TAG_TEXT_RUN:
      size = 2;
      break;
    case VELMORA_TAG_INPUT_GROUP:
    case VELMORA_TAG_INPUT_TOKEN:
      size = 6;
      break;
    case VELMORA_TAG_SOURCE_TEXT:
      size = left < 6 ? 6 : 6 + size_t{u32_at(bytes, at + 2)};
      break;
  }
  return size <= left ? size : 0;
}

// The runs of a source text record: the lexer's tokens at the call site,
// and where each run's group starts among them.
struct TextRuns {
  TokenStream tokens;
  std::vector<size_t> starts;
};

std::optional<TextRuns> lex_text_runs(std::string_view text) {
  SpanTable spans;
  Result<TokenStream> lexed = lex(text, spans);
  if (!lexed.ok()) return std::nullopt;
  TextRuns runs;
  // Steps from one top-level group to the next: `(a b) (c)` gives the starts 0 and 4.
  for (size_t i = 0; i < lexed.value().size(); i += lexed.value()[i].tree_size()) {
    if (!lexed.value()[i].is_group_open(Delimiter::Parenthesis)) return std::nullopt;
    runs.starts.push_back(i);
  }
  // The spans refer to the local table, which ends with this function, so the tokens must leave
  // with call-site spans instead. An opening entry has two more spans to reset.
  for (Token token : lexed.value()) {
    token.move_to_call_site();
    if (token.is_group_open()) token.set_group_spans(Span::call_site(), Span::call_site());
    runs.tokens.push(token, lexed.value());
  }
  return runs;
}

}  // namespace

Decoded decode_result(std::span<const uint8_t> bytes, const InputTrees& trees) {
  std::vector<uint8_t> plain;
  std::optional<TextRuns> runs;
  size_t next_run = 0;
  for (size_t at = 0; at < bytes.size();) {
    const size_t size = record_size(bytes, at);
    const auto refuse = [&](const std::string& why) {
      Decoded refused;
      refused.failure = why + " (record at byte " + std::to_string(at) + ")";
      return refused;
    };
    if (size == 0) return refuse("not a record of a result");
    const bool text_record =
        bytes[at] == VELMORA_TAG_SOURCE_TEXT || bytes[at] == VELMORA_TAG_TEXT_RUN;
    if (text_record && bytes[at + 1] != 0) return refuse("unknown flags");
    switch (bytes[at]) {
      case VELMORA_TAG_INPUT_GROUP:
      case VELMORA_TAG_INPUT_TOKEN: {
        const bool group = bytes[at] == VELMORA_TAG_INPUT_GROUP;
        const uint8_t flags = bytes[at + 1];
        // Respanning applies to groups alone; for an input token any set bit is refused.
        if ((flags & ~(group ? VELMORA_FLAG_RESPANNED : 0)) != 0) return refuse("unknown flags");
        const InputTrees::Tree* tree = trees.find(Span{u32_at(bytes, at + 2)});
        if (tree == nullptr) return refuse("an input tree that the input never had");
        // A tree's first byte is its tag. This check also guarantees that a tree to be respanned
        // begins with a group's opening record.
        if ((tree->bytes[0] == VELMORA_TAG_GROUP_OPEN) != group) {
          return refuse("an input tree of the other kind");
        }
        // An offset is kept and not a pointer, since the insert may reallocate `plain`. Respanning
        // then changes this copy and leaves the tree in `trees` as it was for further records.
        const size_t start = plain.size();
        plain.insert(plain.end(), tree->bytes.begin(), tree->bytes.end());
        if ((flags & VELMORA_FLAG_RESPANNED) != 0) {
          respan_group_open(
              std::span<uint8_t, kGroupOpenRecordSize>(plain.data() + start, kGroupOpenRecordSize));
        }
        break;
      }
      case VELMORA_TAG_SOURCE_TEXT:
        if (at != 0) return refuse("source text after the first record");
        runs = lex_text_runs(
            std::string_view(reinterpret_cast<const char*>(bytes.data()) + 6, size - 6));
        if (!runs) return refuse("source text that is not a sequence of runs");
        break;
      case VELMORA_TAG_TEXT_RUN: {
        if (!runs || next_run == runs->starts.size()) return refuse("a text run without text");
        const size_t open = runs->starts[next_run++];
        TokenStream run;
        // The parentheses merely delimit the run and are left out: for `(a b)` at 0 the inner size
        // is 2 and entries 1 and 2 are taken.
        run.append_range(runs->tokens, open + 1, open + 1 + runs->tokens[open].inner_size());
        encode_stream(run, plain);
        break;
      }
      default:
        plain.insert(plain.end(), bytes.begin() + at, bytes.begin() + at + size);
    }
    at += size;
  }
  // Text left over is a fault too: two runs in the source text with one run record leave
  // `next_run` at 1.
  if (runs && next_run != runs->starts.size()) {
    Decoded refused;
    refused.failure = "a source text of more runs than the result has";
    return refused;
  }
  return decode_stream(plain);
}

}  // namespace velmora::abi::testing
