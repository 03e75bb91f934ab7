// The token dump: one line per token tree, depth first, for exact comparisons.
//
//   ident NAME SPAN | ident r#NAME SPAN
//   punct C joint SPAN | punct C alone SPAN
//   literal TEXT SPAN
//   group D OPEN CLOSE WHOLE      (D: ( [ { or _ for an invisible group)
//
// indented by two spaces per enclosing group. SPAN is `call_site` or
// `L:C-L:C` (lines from 1, columns from 0 in characters, end exclusive).
#pragma once

#include <ostream>

#include "lex/lexer.h"
#include "tokens/token.h"

namespace velmora::expand_tool {

// Writes the dump of `tokens`, whose spans were made in `spans`, line by line:
// the dump of a large stream is never held in memory as a whole.
void dump_tokens(const TokenStream& tokens, const SpanTable& spans, std::ostream& out);

}  // namespace velmora::expand_tool
