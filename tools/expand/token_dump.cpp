/*
 * Walks a flat token stream once and writes a line per token tree, with nesting kept only as a
 * depth count that group tokens raise and lower. A null span table is passed down to
 * `append_span`, which then adds nothing.
 */
#include "token_dump.h"

#include <string>

namespace velmora {

namespace {

void append_number(std::string& line, uint32_t value) {
  line += std::to_string(value);
}

void append_span(std::string& line, Span span, const SpanTable* spans) {
  // Returns before the separating space, so lines without spans have no trailing blank.
  if (spans == nullptr) return;
  line += ' ';
  if (span.is_call_site()) {
    line += "call_site";
    return;
  }
  // `range` is reached only for spans the table has.
  if (!spans->has(span)) {
    // Only a span from another table can get here; say so rather than guess.
    line += "unknown";
    return;
  }
  const SourceRange& range = spans->range(span);
  append_number(line, range.start.line);
  line += ':';
  append_number(line, range.start.column);
  line += '-';
  append_number(line, range.end.line);
  line += ':';
  append_number(line, range.end.column);
}

char delimiter_mark(Delimiter delimiter) {
  std::string_view text = open_text(delimiter);
  // An invisible group has no opening text, and `front()` needs a non-empty view.
  return text.empty() ? '_' : text.front();
}

void append_tree_head(std::string& line, const Token& token, const SpanTable* spans) {
  switch (token.kind()) {
    case TokenKind::Ident:
      line += "ident ";
      if (token.raw()) line += "r#";
      line += token.text();
      break;
    case TokenKind::Punct:
      line += "punct ";
      line += token.punct();
      line += token.spacing() == Spacing::Joint ? " joint" : " alone";
      break;
    case TokenKind::Literal:
      line += "literal ";
      line += token.text();
      break;
    case TokenKind::GroupOpen:
      line += "group ";
      line += delimiter_mark(token.delimiter());
      // For `f(x)` this gives `group ( 1:1-1:2 1:3-1:4 1:1-1:4`; returning here skips the shared
      // span below.
      append_span(line, token.span, spans);
      append_span(line, token.close_span(), spans);
      append_span(line, token.whole_span(), spans);
      return;
    case TokenKind::GroupClose:
      return;
  }
  append_span(line, token.span, spans);
}

}  // namespace

void dump_tokens(const TokenStream& tokens, const SpanTable* spans, std::ostream& out) {
  std::string line;
  size_t depth = 0;
  for (const Token& token : tokens) {
    if (token.is_group_close()) {
      // Groups must be balanced: `depth` is unsigned and would wrap below zero.
      --depth;
      continue;
    }
    line.assign(2 * depth, ' ');
    append_tree_head(line, token, spans);
    line += '\n';
    out.write(line.data(), static_cast<std::streamsize>(line.size()));
    // Raised after writing, so the group's own line keeps the outer indentation.
    if (token.is_group_open()) ++depth;
  }
}

}  // namespace velmora
