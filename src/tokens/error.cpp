#include "tokens/error.h"

#include <exception>
#include <utility>

#include "tokens/literal.h"

namespace velmora {

namespace {

// `::core::compile_error! { "text" }`: the path and the `!` sit at the start
// span, the braces and the message at the end span, so that the compiler's
// report covers the whole faulty range.
void render_message(const ErrorMessage& message, TokenSink& out) {
  const Span start = message.start;
  const Span end = message.end;
  out.write_punct(':', Spacing::Joint, start);
  out.write_punct(':', Spacing::Alone, start);
  out.write_ident("core", false, start);
  out.write_punct(':', Spacing::Joint, start);
  out.write_punct(':', Spacing::Alone, start);
  out.write_ident("compile_error", false, start);
  out.write_punct('!', Spacing::Alone, start);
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

std::string_view current_exception_message() noexcept {
  try {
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
