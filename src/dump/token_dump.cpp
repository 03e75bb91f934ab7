/*
 * Turns token trees into lines of text, whether they arrive as stored tokens or piece by piece.
 * Both routes share the append helpers, so a token reads the same either way. The sink's methods
 * build a line in `line_` between start_line and end_line, and `depth_` carries the nesting from
 * one line to the next, so group calls must balance.
 */
#include "dump/token_dump.h"

#include <string>

namespace velmora {

namespace {

void append_number(std::string& line, uint32_t value) {
  line += std::to_string(value);
}

void append_span(std::string& line, Span span, const SpanTable* spans) {
  if (spans == nullptr) return;
  line += ' ';
  if (span.is_call_site()) {
    line += "call_site";
    return;
  }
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

// An invisible group has no opening text, and front() on an empty view is undefined, hence the
// test first.
char delimiter_mark(Delimiter delimiter) {
  std::string_view text = open_text(delimiter);
  return text.empty() ? '_' : text.front();
}

void append_group_head(std::string& line, Delimiter delimiter, Span open, Span close, Span whole,
                       const SpanTable* spans) {
  line += "group ";
  line += delimiter_mark(delimiter);
  append_span(line, open, spans);
  append_span(line, close, spans);
  append_span(line, whole, spans);
}

void append_punct(std::string& line, char c, Spacing spacing) {
  line += "punct ";
  line += c;
  line += spacing == Spacing::Joint ? " joint" : " alone";
}

// `text` comes without its prefix; the flag keeps a raw `type` (`ident r#type`) distinct from a
// plain one.
void append_ident(std::string& line, std::string_view text, bool raw) {
  line += "ident ";
  if (raw) line += "r#";
  line += text;
}

void append_literal(std::string& line, std::string_view text) {
  line += "literal ";
  line += text;
}

// The head of a tree that is no group.
void append_token(std::string& line, const Token& token, const SpanTable* spans) {
  switch (token.kind()) {
    case TokenKind::Ident:
      append_ident(line, token.text(), token.raw());
      break;
    case TokenKind::Punct:
      append_punct(line, token.punct(), token.spacing());
      break;
    case TokenKind::Literal:
      append_literal(line, token.text());
      break;
    case TokenKind::GroupOpen:
    // Group tokens leave before the span is added; their heads are written by append_group_head
    // with three spans.
    case TokenKind::GroupClose:
      return;
  }
  append_span(line, token.span, spans);
}

}  // namespace

// The trees lie flat, with groups marked by open and close tokens, so one loop covers any nesting
// without recursion.
void TokenDumpSink::write(std::span<const Token> trees, const TokenStream& /*owner*/) {
  for (const Token& token : trees) {
    if (token.is_group_close()) {
      close_group();
    } else if (token.is_group_open()) {
      open_group(token.delimiter(), token.span, token.close_span(), token.whole_span());
    } else {
      write(token);
    }
  }
}

void TokenDumpSink::write(const Token& token) {
  start_line();
  append_token(line_, token, spans_);
  end_line();
}

void TokenDumpSink::write_punct(char c, Spacing spacing, Span span) {
  start_line();
  append_punct(line_, c, spacing);
  append_span(line_, span, spans_);
  end_line();
}

void TokenDumpSink::write_ident(std::string_view text, bool raw, Span span) {
  start_line();
  append_ident(line_, text, raw);
  append_span(line_, span, spans_);
  end_line();
}

// Kind and suffix length leave no trace: literals with equal text and span give equal lines.
void TokenDumpSink::write_literal(LiteralKind /*kind*/, std::string_view text,
                                  uint32_t /*suffix_len*/, Span span) {
  start_line();
  append_literal(line_, text);
  append_span(line_, span, spans_);
  end_line();
}

void TokenDumpSink::open_group(Delimiter delimiter, Span open, Span close, Span whole) {
  start_line();
  append_group_head(line_, delimiter, open, close, whole, spans_);
  end_line();
  // Raised after the head is written, so the head stands at the outer depth and the contents two
  // spaces further in.
  ++depth_;
}

void TokenDumpSink::close_group() {
  // Writes no line. It needs an earlier open_group, as `depth_` is unsigned and would wrap below
  // zero.
  --depth_;
}

void TokenDumpSink::start_line() {
  // Replaces the previous line, so nothing carries over; at depth 2 the line starts with four
  // spaces.
  line_.assign(2 * depth_, ' ');
}

void TokenDumpSink::end_line() {
  line_ += '\n';
  out_.write(line_.data(), static_cast<std::streamsize>(line_.size()));
}

void dump_tokens(const TokenStream& tokens, const SpanTable* spans, std::ostream& out) {
  // This overload is inherited from TokenSink; the sink's using declaration keeps the overrides
  // from hiding it.
  TokenDumpSink(spans, out).write(tokens);
}

}  // namespace velmora
