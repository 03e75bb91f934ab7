#include "commands.h"

#include <algorithm>
#include <iostream>
#include <string>
#include <variant>
#include <vector>

#include "diagnostics.h"
#include "file_expansion.h"
#include "item_check.h"
#include "options.h"
#include "rust_printer.h"
#include "rustfmt.h"
#include "source_input.h"
#include "token_dump.h"

namespace velmora::expand_tool {

namespace {

constexpr std::string_view program_name = "velmora-expand";

void report_line(std::string_view message) {
  std::cerr << program_name << ": " << message << "\n";
}

// A file read and lexed, with what error display needs of it.
struct LexedFile {
  std::string name;
  std::string text;
  SpanTable spans;
  TokenStream tokens;
};

bool load(const std::string& path, Edition edition, LexedFile& file) {
  file.name = display_name(path);
  std::optional<InputFault> fault = read_source(path, file.text);
  if (!fault) fault = lex_source(file.name, file.text, file.spans, file.tokens, edition);
  if (fault) report_line(fault->message);
  return !fault;
}

void print_code(const TokenStream& tokens, bool format) {
  std::string code = print_rust(tokens);
  if (format) {
    if (std::optional<std::string> formatted = format_with_rustfmt(code)) code = *formatted;
  }
  std::cout << code;
}

int show_diagnostics(const std::vector<Diagnostic>& diagnostics, const LexedFile& file) {
  std::string text;
  for (const Diagnostic& diagnostic : diagnostics) {
    render_diagnostic(diagnostic, file.spans, file.name, file.text, text);
  }
  std::cout.flush();
  std::cerr << text;
  return diagnostics.empty() ? exit_success : exit_reported_errors;
}

int expand_files(const Options& options) {
  ExpansionHost host{xid_ident_check};
  int status = exit_success;
  for (const std::string& path : options.files) {
    LexedFile file;
    if (!load(path, options.edition, file)) {
      status = exit_bad_input;
      continue;
    }
    FileExpansion expansion = expand_file(std::move(file.tokens), host);
    if (options.files.size() > 1) std::cout << "// " << file.name << "\n";
    print_code(expansion.tokens, options.format);
    status = std::max(status, show_diagnostics(expansion.diagnostics, file));
  }
  return status;
}

int expand_one_macro(const Options& options) {
  bool dump = options.tokens_file.has_value();
  LexedFile file;
  if (!load(dump ? *options.tokens_file : options.files.front(), options.edition, file)) {
    return exit_bad_input;
  }
  TokenStream attr;
  if (std::optional<InputFault> fault =
          lex_source("--attr", options.attr, file.spans, attr, options.edition)) {
    report_line(fault->message);
    return exit_bad_input;
  }
  // The dump needs only the spans: the source text goes before the expansion
  // runs, which keeps the peak memory of a large input down.
  if (dump) std::string().swap(file.text);
  std::vector<Diagnostic> diagnostics;
  std::optional<TokenStream> output =
      expand_invocation(*options.macro, std::move(attr), std::move(file.tokens), CallSite{},
                        ExpansionHost{xid_ident_check}, diagnostics);
  if (!output) return show_diagnostics(diagnostics, file);
  if (!dump) {
    print_code(*output, options.format);
    return show_diagnostics(diagnostics, file);
  }
  // The dump shows the error reports as tokens; they are its result, not a
  // failure of the tool.
  dump_tokens(*output, file.spans, std::cout);
  return exit_success;
}

// Every refused item is a line on standard output, and the summary after
// them; files that cannot be read or lexed are reported on standard error.
int check_files(const Options& options) {
  size_t parsed = 0;
  size_t refused = 0;
  size_t unreadable = 0;
  for (const std::string& path : options.files) {
    LexedFile file;
    if (!load(path, options.edition, file)) {
      ++unreadable;
      continue;
    }
    ItemCheck check = check_items(file.tokens, file.spans, file.name);
    for (const std::string& refusal : check.refusals)
      std::cout << refusal << "\n";
    parsed += check.parsed;
    refused += check.refusals.size();
  }
  std::cout << "checked " << options.files.size() << " files: " << parsed << " items parsed, "
            << refused << " refused, " << unreadable << " files not read or lexed\n";
  if (unreadable > 0) return exit_bad_input;
  return refused > 0 ? exit_reported_errors : exit_success;
}

}  // namespace

int run_command_line(std::span<const std::string_view> args) {
  std::variant<Options, UsageError> parsed = parse_options(args);
  if (const UsageError* error = std::get_if<UsageError>(&parsed)) {
    report_line(error->message + " (see --help)");
    return exit_bad_input;
  }
  const Options& options = std::get<Options>(parsed);
  switch (options.action) {
    case Action::Help:
      std::cout << help_text();
      return exit_success;
    case Action::Version:
      std::cout << version_text();
      return exit_success;
    case Action::CheckItems:
      return check_files(options);
    case Action::Expand:
      break;
  }
  return options.macro ? expand_one_macro(options) : expand_files(options);
}

}  // namespace velmora::expand_tool
