#include "abi/source_text.h"

#include "abi/codec.h"

namespace velmora::abi {
namespace {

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

}  // namespace

SourceTextPlan::SourceTextPlan(const TokenStream& stream)
    : stream_(&stream), unsayable_before_(stream.size() + 1, 0) {
  // Each punctuation depends on the entry after it, so the entries are
  // judged from the last to the first.
  std::vector<bool> sayable(stream.size() + 1, false);
  for (size_t i = stream.size(); i-- > 0;) {
    const Token& token = stream[i];
    sayable[i] = sayable_apart_from_spacing(token) &&
                 (!token.is_punct() ||
                  spacing_is_sayable(token, i + 1 < stream.size() ? &stream[i + 1] : nullptr,
                                     sayable[i + 1]));
  }
  for (size_t i = 0; i < stream.size(); ++i)
    unsayable_before_[i + 1] = unsayable_before_[i] + (sayable[i] ? 0 : 1);
}

void write_source(const TokenStream& stream, size_t begin, size_t end, std::string& out) {
  for (size_t i = begin; i < end; ++i) {
    const Token& token = stream[i];
    switch (token.kind()) {
      case TokenKind::Ident:
        if (token.raw()) out += "r#";
        out += token.text();
        break;
      case TokenKind::Literal:
        out += token.text();
        break;
      case TokenKind::Punct:
        out += token.punct();
        if (token.spacing() == Spacing::Joint) continue;
        break;
      case TokenKind::GroupOpen:
        out += open_text(token.delimiter());
        break;
      case TokenKind::GroupClose:
        out += close_text(token.delimiter());
        break;
    }
    out += ' ';
  }
}

}  // namespace velmora::abi
