#include "tokens/error.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <string_view>
#include <utility>

#include "tokens/literal.h"

namespace velmora {

namespace {

// A token of a report's path, `::core::compile_error!`: a punctuation, or
// the identifier `ident` when that is not empty.
struct PathToken {
  char punct;
  Spacing spacing;
  std::string_view ident;
};

constexpr PathToken kReportPath[] = {
    {':', Spacing::Joint, {}}, {':', Spacing::Alone, {}}, {0, Spacing::Alone, "core"},
    {':', Spacing::Joint, {}}, {':', Spacing::Alone, {}}, {0, Spacing::Alone, "compile_error"},
    {'!', Spacing::Alone, {}},
};
constexpr size_t kReportPathSize = std::size(kReportPath);

bool is_path_token(const Token& token, const PathToken& expected) {
  if (!expected.ident.empty()) return token.is_ident(expected.ident);
  return token.is_punct(expected.punct) && token.spacing() == expected.spacing;
}

// `::core::compile_error! { "text" }`: the path and the `!` sit at the start
// span, the braces and the message at the end span, so that the compiler's
// report covers the whole faulty range.
void render_message(const ErrorMessage& message, TokenSink& out) {
  const Span start = message.start;
  const Span end = message.end;
  for (const PathToken& token : kReportPath) {
    if (token.ident.empty()) {
      out.write_punct(token.punct, token.spacing, start);
    } else {
      out.write_ident(token.ident, false, start);
    }
  }
  out.open_group(Delimiter::Brace, end, end, end);
  out.write_literal(LiteralKind::Str, '"' + escape_string_content(message.text) + '"', 0, end);
  out.close_group();
}

}  // namespace

Error Error::at(Span span, std::string message) {
  return spanning(span, span, std::move(message));
}

Error Error::spanning(Span start, Span end, std::string message) {
  Error error;
  error.messages_.push_back(ErrorMessage{start, end, std::move(message)});
  return error;
}

void Error::render(TokenSink& out) const {
  for (const ErrorMessage& message : messages_)
    render_message(message, out);
}

void render_errors(const std::vector<Error>& errors, TokenSink& out) {
  for (const Error& error : errors)
    error.render(out);
}

std::optional<RenderedReport> report_at(const TokenStream& tokens, size_t i) {
  // The path, the brace group's open entry, the message and the close entry.
  constexpr size_t kSize = kReportPathSize + 3;
  if (tokens.size() - std::min(i, tokens.size()) < kSize) return std::nullopt;
  for (size_t k = 0; k < kReportPathSize; ++k) {
    if (!is_path_token(tokens[i + k], kReportPath[k])) return std::nullopt;
  }
  const Token& group = tokens[i + kReportPathSize];
  const Token& message = tokens[i + kReportPathSize + 1];
  const bool string = message.is_literal() && (message.literal_kind() == LiteralKind::Str ||
                                               message.literal_kind() == LiteralKind::RawStr);
  if (!group.is_group_open(Delimiter::Brace) || group.inner_size() != 1 || !string) {
    return std::nullopt;
  }
  return RenderedReport{tokens[i].span, group.span, &message, kSize};
}

std::string_view current_exception_message() noexcept {
  try {
    // Rethrowing lets the handlers below sort the current exception by type; with none being
    // handled it would terminate the program. They catch by reference, so the view points into the
    // exception object that the caller's handler keeps alive.
    throw;
  } catch (const ExpansionFailure& failure) {
    return failure.message;
  } catch (const std::exception& exception) {
    return exception.what();
  } catch (...) {
    return "the expansion ended with an exception of unknown type";
  }
}

}  // namespace velmora
