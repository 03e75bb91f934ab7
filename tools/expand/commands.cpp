#include "commands.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "diagnostics.h"
#include "file_expansion.h"
#include "item_check.h"
#include "item_scan.h"
#include "module_files.h"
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

void print_code(const TokenStream& tokens, const Options& options) {
  std::string code = print_rust(tokens);
  if (options.format) {
    Formatting formatting = format_with_rustfmt(code, edition_name(options.edition));
    if (formatting.formatted) {
      code = std::move(*formatting.formatted);
    } else if (!formatting.failure.empty()) {
      report_line(formatting.failure + "; the expansion follows unformatted");
    }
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

// The files that a command works on, each read and lexed in turn: those
// named, and with --crate the module files that they load (and those
// theirs), in depth-first declaration order, each once. Files that cannot be
// read or lexed, and modules whose file is missing, are reported and counted.
class FileWalk {
 public:
  explicit FileWalk(const Options& options) : options_(options) {
    for (auto path = options.files.rbegin(); path != options.files.rend(); ++path)
      pending_.push_back(ModuleFile{*path, true});
  }

  // Loads the next file into `file`, or gives false when none is left.
  bool next(LexedFile& file) {
    while (!pending_.empty()) {
      const ModuleFile module = std::move(pending_.back());
      pending_.pop_back();
      if (options_.whole_crate && !first_visit(module.path)) continue;
      file = LexedFile();
      if (!load(module.path, options_.edition, file)) {
        ++faults_;
        continue;
      }
      if (options_.whole_crate) queue_modules(file, module);
      ++loaded_;
      return true;
    }
    return false;
  }

  size_t loaded() const { return loaded_; }
  size_t faults() const { return faults_; }

 private:
  // Puts the files that the `mod name;` declarations of `file` load next, in
  // order.
  void queue_modules(const LexedFile& file, const ModuleFile& module) {
    std::vector<ModuleFile> found;
    for (const ModuleDeclaration& declaration : module_declarations(file.tokens)) {
      ModuleLookup lookup = find_module_file(module, declaration);
      if (lookup.file) {
        found.push_back(std::move(*lookup.file));
        continue;
      }
      std::string tried;
      for (const std::string& candidate : lookup.candidates)
        tried += (tried.empty() ? "" : " or ") + candidate;
      report_line(format_position(file.name, file.spans.range(declaration.keyword).start) +
                  ": file not found for module `" + declaration.name + "` (no " + tried + ")");
      ++faults_;
    }
    pending_.insert(pending_.end(), found.rbegin(), found.rend());
  }

  // A file reached twice (two roots sharing a module) is taken once.
  bool first_visit(const std::string& path) {
    std::error_code error;
    std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
    return visited_.insert(error ? path : canonical.string()).second;
  }

  const Options& options_;
  std::vector<ModuleFile> pending_;  // the next one last
  std::set<std::string> visited_;
  size_t loaded_ = 0;
  size_t faults_ = 0;
};

int expand_files(const Options& options) {
  int status = exit_success;
  const bool headers = options.files.size() > 1 || options.whole_crate;
  FileWalk walk(options);
  LexedFile file;
  while (walk.next(file)) {
    const MacroNames names = macro_names_in(file.tokens);
    FileExpansion expansion = expand_file(std::move(file.tokens), names);
    if (headers) std::cout << "// " << file.name << "\n";
    print_code(expansion.tokens, options);
    status = std::max(status, show_diagnostics(expansion.diagnostics, file));
  }
  return walk.faults() > 0 ? exit_bad_input : status;
}

// The dump of one invocation's output, written line by line as the core
// makes it, so that neither the output nor the source text is held: the dump
// needs only the spans. It shows the error reports as tokens; they are its
// result, not a failure of the tool.
int dump_one_macro(MacroKind kind, TokenStream attr, LexedFile& file) {
  std::string().swap(file.text);
  TokenDumpSink sink(&file.spans, std::cout);
  std::optional<std::string> failure =
      expand_into(kind, std::move(attr), std::move(file.tokens), sink);
  if (!failure) return exit_success;
  return show_diagnostics({expansion_failure(kind, *failure, CallSite{})}, file);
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
  if (dump) return dump_one_macro(*options.macro, std::move(attr), file);
  std::vector<Diagnostic> diagnostics;
  std::optional<TokenStream> output = expand_invocation(
      *options.macro, std::move(attr), std::move(file.tokens), CallSite{}, diagnostics);
  if (output) print_code(*output, options);
  return show_diagnostics(diagnostics, file);
}

// Every refused item is a line on standard output, and the summary after
// them; files that cannot be read or lexed are reported on standard error.
int check_files(const Options& options) {
  size_t parsed = 0;
  size_t refused = 0;
  FileWalk walk(options);
  LexedFile file;
  while (walk.next(file)) {
    ItemCheck check = check_items(file.tokens, file.spans, file.name);
    for (const std::string& refusal : check.refusals)
      std::cout << refusal << "\n";
    parsed += check.parsed;
    refused += check.refusals.size();
  }
  std::cout << "checked " << walk.loaded() + walk.faults() << " files: " << parsed
            << " items parsed, " << refused << " refused, " << walk.faults()
            << " files not read or lexed\n";
  if (walk.faults() > 0) return exit_bad_input;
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
