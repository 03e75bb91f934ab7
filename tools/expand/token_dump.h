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

#include "lex/lexer.h"
#include "tokens/token.h"

namespace velmora {

// Writes the dump of `tokens`, whose spans were made in `spans` (or null to
// leave the spans out), line by line: the dump of a large stream is never held
// in memory as a whole.
void dump_tokens(const TokenStream& tokens, const SpanTable* spans, std::ostream& out);

}  // namespace velmora
