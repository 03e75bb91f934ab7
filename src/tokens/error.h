// Error values and their rendering as compile-error invocations.
//
// Problems found in the input are values: an `Error` is an ordered list of
// messages, each with a start and an end span. Rendering turns each message into
// `::core::compile_error! { "message" }`, which the compiler reports at the span.
#pragma once

#include <cstddef>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tokens/token.h"
#include "tokens/token_sink.h"

namespace velmora {

struct ErrorMessage {
  Span start;
  Span end;
  std::string text;
};

class Error {
 public:
  // An error with one message whose start and end are `span`.
  static Error at(Span span, std::string message);
  static Error spanning(Span start, Span end, std::string message);

  const std::vector<ErrorMessage>& messages() const { return messages_; }

  // Writes the report: eight tokens per message (`:` `:` `core` `:` `:`
  // `compile_error` `!` and a brace group holding the message literal),
  // which `report_at` recognises.
  void render(TokenSink& out) const;

 private:
  std::vector<ErrorMessage> messages_;
};

// Renders every error in list order, the reports back to back.
void render_errors(const std::vector<Error>& errors, TokenSink& out);

// A report of one message as it stands in a stream, for a reader of an
// expansion's output (the tool shows each as the compiler would).
struct RenderedReport {
  Span start;            // the path's and the `!`'s
  Span end;              // the braces' and the message's
  const Token* message;  // the string literal, raw or not
  size_t size;           // the entries the report takes
};

// The report that starts at entry `i` of `tokens`, if one does.
std::optional<RenderedReport> report_at(const TokenStream& tokens, size_t i);

// A parsed value or the error that stopped the parse. A tagged union rather
// than std::variant, whose machinery each unit would instantiate for every T.
template <typename T>
class Result {
 public:
  Result(T value) : value_(std::move(value)), ok_(true) {}
  Result(Error error) : error_(std::move(error)), ok_(false) {}
  Result(Result&& other) noexcept : ok_(other.ok_) {
    if (ok_) {
      new (&value_) T(std::move(other.value_));
    } else {
      new (&error_) Error(std::move(other.error_));
    }
  }
  Result& operator=(Result&& other) noexcept {
    if (this != &other) {
      this->~Result();
      new (this) Result(std::move(other));
    }
    return *this;
  }
  ~Result() {
    if (ok_) {
      value_.~T();
    } else {
      error_.~Error();
    }
  }

  bool ok() const { return ok_; }
  T& value() { return value_; }
  const T& value() const { return value_; }
  Error& error() { return error_; }
  const Error& error() const { return error_; }

 private:
  union {
    T value_;
    Error error_;
  };
  bool ok_;
};

// Thrown when an expansion cannot go on at all (the host refused an identifier,
// say). Entry points catch it and hand the host a failed result carrying the
// message; it never leaves the core.
struct ExpansionFailure {
  std::string message;
};

// Inside a `catch (...)`, the message of the exception being handled: an
// ExpansionFailure's, a std::exception's `what()`, or a fixed one. The view
// lives as long as the handler that called it.
std::string_view current_exception_message() noexcept;

}  // namespace velmora
