// The token dump: one line per token tree, depth first, for exact comparisons
// by the tool's `dump` command and by every test that compares whole streams.
//
//   ident NAME SPAN | ident r#NAME SPAN
//   punct C joint SPAN | punct C alone SPAN
//   literal TEXT SPAN
//   group D OPEN CLOSE WHOLE      (D: ( [ { or _ for an invisible group)
//
// indented by two spaces per enclosing group. SPAN is `call_site` or
// `L:C-L:C` (lines from 1, columns from 0 in characters, end exclusive).
// Without a span table the spans are left out, so that streams made from
// different sources compare by what they are made of alone.
#pragma once

#include <ostream>

#include <string>

#include "lex/lexer.h"
#include "tokens/token.h"
#include "tokens/token_sink.h"

namespace velmora {

// A sink that writes the dump of what it receives as it arrives, a line for
// each token tree's head, so that an output is never held to be dumped.
class TokenDumpSink final : public TokenSink {
 public:
  // `spans` as for dump_tokens.
  TokenDumpSink(const SpanTable* spans, std::ostream& out) : spans_(spans), out_(out) {}

  void write(std::span<const Token> trees, const TokenStream& owner) override;
  void write(const Token& token) override;
  void write_punct(char c, Spacing spacing, Span span) override;
  void write_ident(std::string_view text, bool raw, Span span) override;
  void write_literal(LiteralKind kind, std::string_view text, uint32_t suffix_len,
                     Span span) override;
  void open_group(Delimiter delimiter, Span open, Span close, Span whole) override;
  void close_group() override;
  using TokenSink::write;

 private:
  void start_line();
  void end_line();

  const SpanTable* spans_;
  std::ostream& out_;
  std::string line_;
  size_t depth_ = 0;
};

// Writes the dump of `tokens`, whose spans were made in `spans` (or null to
// leave the spans out), line by line: the dump of a large stream is never held
// in memory as a whole.
void dump_tokens(const TokenStream& tokens, const SpanTable* spans, std::ostream& out);

}  // namespace velmora
