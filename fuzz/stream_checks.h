// What every harness checks of a stream that a stage hands out: the flat
// layout is sound (every GroupOpen's inner_size lands on its own GroupClose,
// closes pair with opens) and every span is one that the stage may use.
// A violation traps, so libFuzzer keeps the input as a crash.
#pragma once

#include <cstddef>
#include <vector>

#include "lex/lexer.h"
#include "tokens/token.h"

namespace velmora::fuzz {

inline void check(bool holds) {
  if (!holds) __builtin_trap();
}

// `allowed(span)` says whether a span may appear at all.
template <typename SpanCheck>
void check_stream(const TokenStream& stream, SpanCheck&& allowed) {
  std::vector<size_t> open;
  for (size_t i = 0; i < stream.size(); ++i) {
    const Token& token = stream[i];
    if (token.is_group_close()) {
      check(!open.empty());
      const Token& opener = stream[open.back()];
      check(opener.delimiter() == token.delimiter());
      check(open.back() + opener.inner_size() + 1 == i);
      open.pop_back();
      continue;
    }
    check(allowed(token.span));
    if (token.is_group_open()) {
      check(i + token.inner_size() + 1 < stream.size());
      check(allowed(token.close_span()) && allowed(token.whole_span()));
      open.push_back(i);
    }
  }
  check(open.empty());
}

// Lexed streams: every span is in the table.
inline void check_lexed(const TokenStream& stream, const SpanTable& spans) {
  check_stream(stream, [&](Span span) { return spans.has(span); });
}

// Expansion output: the call site, or a span of the input.
inline void check_expanded(const TokenStream& stream, const SpanTable& spans) {
  check_stream(stream, [&](Span span) { return span.is_call_site() || spans.has(span); });
}

}  // namespace velmora::fuzz
