// Errors that the macros report, shown the way rustc shows them.
//
// An expansion reports a problem as `::core::compile_error! { "message" }` at
// the problem's span; the compiler would print it as an error there. The tool
// finds these reports in each expansion's output and prints them the same way.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lex/lexer.h"
#include "lib/entries.h"
#include "tokens/token.h"

namespace velmora::expand_tool {

// Where a macro was invoked: what the call-site span stands for in its
// output. Both spans are the call site when the invocation itself was
// generated and no source position is known.
struct CallSite {
  Span start;
  Span end;
};

struct Diagnostic {
  std::string message;
  std::string help;  // an extra "= help:" line when not empty
  Span start;
  Span end;
};

// Appends a diagnostic for each error report at the top level of `expansion`,
// in stream order; reports at the call-site span are placed at `call_site`.
void collect_error_reports(const TokenStream& expansion, CallSite call_site,
                           std::vector<Diagnostic>& into);

// What the compiler says when a macro ends outright with `message`.
Diagnostic expansion_failure(MacroKind kind, std::string_view message, CallSite call_site);

// Appends the rustc-style display of `diagnostic`: the message, the position,
// the source line and a caret under the span. `source` is the text `spans`
// were made from, and `file_name` the name it is shown under.
void render_diagnostic(const Diagnostic& diagnostic, const SpanTable& spans,
                       std::string_view file_name, std::string_view source, std::string& out);

// The text a string literal (`"..."` with escapes, or a raw `r#"..."#`) stands
// for; any other text comes back unchanged.
std::string string_literal_value(std::string_view literal);

}  // namespace velmora::expand_tool
