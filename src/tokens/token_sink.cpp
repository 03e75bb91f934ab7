/*
 * Passes each call on to the matching append of the target stream. Groups still open wait on a
 * stack, so opens and closes must nest.
 */
#include "tokens/token_sink.h"

namespace velmora {

void StreamSink::write(std::span<const Token> trees, const TokenStream& owner) {
  out_.append_trees(trees, owner);
}

void StreamSink::write(const Token& token) {
  out_.push(token);
}

void StreamSink::write_punct(char c, Spacing spacing, Span span) {
  out_.push_punct(c, spacing, span);
}

void StreamSink::write_ident(std::string_view text, bool raw, Span span) {
  out_.push_ident(text, raw, span);
}

void StreamSink::write_literal(LiteralKind kind, std::string_view text, uint32_t suffix_len,
                               Span span) {
  out_.push_literal(kind, text, suffix_len, span);
}

void StreamSink::open_group(Delimiter delimiter, Span open, Span close, Span whole) {
  // The stream takes the close and whole spans only at the close, so they wait here beside the
  // group's index.
  open_.push_back(OpenGroup{out_.open_group(delimiter, open), close, whole});
}

void StreamSink::close_group() {
  // Needs an open group: back() on an empty vector is undefined.
  const OpenGroup group = open_.back();
  open_.pop_back();
  out_.close_group(group.index, group.close, group.whole);
}

}  // namespace velmora
