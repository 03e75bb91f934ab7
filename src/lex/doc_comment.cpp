/*
 * Spells a doc comment as attribute tokens, keeping the bracket group's index so that the group
 * can be closed around the tokens pushed in between.
 */
#include "lex/doc_comment.h"

#include "tokens/literal.h"

namespace velmora::lexing {

void append_doc_attribute(TokenStream& out, std::string_view text, bool inner, Span span) {
  out.push_punct('#', Spacing::Alone, span);
  if (inner) out.push_punct('!', Spacing::Alone, span);
  const size_t group = out.open_group(Delimiter::Bracket, span);
  out.push_ident("doc", false, span);
  out.push_punct('=', Spacing::Alone, span);
  // Quotes are added after escaping, so they stay delimiters.
  out.push_literal(LiteralKind::Str,
                   '"' + escape_string_content(text, ApostropheEscape::Backslash) + '"', 0, span);
  out.close_group(group, span, span);
}

}  // namespace velmora::lexing
