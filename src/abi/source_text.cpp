#include "abi/source_text.h"

#include <cstring>
#include <string_view>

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
    : stream_(&stream), unsayable_before_(stream.size() + 1) {
  // Each punctuation depends on the entry after it, so the entries are
  // judged from the last to the first, each mark left one place on for the
  // count that follows.
  const std::vector<Token>& tokens = stream.tokens();
  const size_t size = tokens.size();
  bool next_sayable = false;
  for (size_t i = size; i-- > 0;) {
    const Token& token = tokens[i];
    const bool sayable =
        sayable_apart_from_spacing(token) &&
        (!token.is_punct() ||
         spacing_is_sayable(token, i + 1 < size ? &tokens[i + 1] : nullptr, next_sayable));
    unsayable_before_[i + 1] = sayable ? 0 : 1;
    next_sayable = sayable;
  }
  unsayable_before_[0] = 0;
  for (size_t i = 1; i <= size; ++i)
    unsayable_before_[i] += unsayable_before_[i - 1];
}

void write_source(const TokenStream& stream, size_t begin, size_t end, std::string& out) {
  // Sized first, then written with plain stores: the text is most of what
  // the core hands over.
  size_t bound = 0;
  for (size_t i = begin; i < end; ++i)
    bound += stream[i].text().size() + 3;
  const size_t start = out.size();
  out.resize(start + bound);
  char* cursor = out.data() + start;
  const auto put = [&](std::string_view text) {
    std::memcpy(cursor, text.data(), text.size());
    cursor += text.size();
  };
  for (size_t i = begin; i < end; ++i) {
    const Token& token = stream[i];
    switch (token.kind()) {
      case TokenKind::Ident:
        if (token.raw()) put("r#");
        put(token.text());
        break;
      case TokenKind::Literal:
        put(token.text());
        break;
      case TokenKind::Punct:
        *cursor++ = token.punct();
        if (token.spacing() == Spacing::Joint) continue;
        break;
      case TokenKind::GroupOpen:
        put(open_text(token.delimiter()));
        break;
      case TokenKind::GroupClose:
        put(close_text(token.delimiter()));
        break;
    }
    *cursor++ = ' ';
  }
  out.resize(static_cast<size_t>(cursor - out.data()));
}

}  // namespace velmora::abi
