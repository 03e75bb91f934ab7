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
#include "standard_output.h"

#include "dump/token_dump.h"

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

// "1 file", "2 files".
std::string count_of(size_t count, std::string_view noun) {
  return std::to_string(count) + " " + std::string(noun) + (count == 1 ? "" : "s");
}

bool output_wanted() {
  return std::cout.good();
}

// Prints an expansion as Rust, a piece of whole items at a time. Through
// rustfmt the pieces are gathered to `format_batch_size` bytes first, so that
// a large file takes a few runs of rustfmt, each on a bounded text.
class CodeWriter {
 public:
  static constexpr size_t format_batch_size = size_t{4} << 20;

  explicit CodeWriter(const Options& options)
      : format_(options.format), edition_(edition_name(options.edition)) {}
  CodeWriter(const CodeWriter&) = delete;
  CodeWriter& operator=(const CodeWriter&) = delete;

  void add(const TokenStream& tokens) {
    pending_ += print_rust(tokens);
    if (!format_ || pending_.size() >= format_batch_size) flush();
  }

  // Writes what is gathered: at the end, and whenever a batch is full.
  void flush() {
    if (format_ && !pending_.empty()) {
      Formatting formatting = format_with_rustfmt(pending_, edition_);
      if (formatting.formatted) {
        pending_ = std::move(*formatting.formatted);
      } else {
        // Without rustfmt on PATH, or after it failed once, the rest of the
        // expansion is printed as it is.
        format_ = false;
        if (!formatting.failure.empty()) {
          report_line(formatting.failure + "; the expansion follows unformatted");
        }
      }
    }
    std::cout << pending_;
    pending_.clear();
  }

 private:
  bool format_;
  std::string_view edition_;
  std::string pending_;
};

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
// read or lexed are reported and counted as faults; a module that cannot be
// loaded (its file missing, unreadable, or one of the modules around it, a
// cycle) is reported at its declaration, as rustc reports it, and counted as
// a module error.
class FileWalk {
 public:
  explicit FileWalk(const Options& options) : options_(options) {
    for (auto path = options.files.rbegin(); path != options.files.rend(); ++path)
      pending_.push_back(PendingFile{ModuleFile{*path, true}, identity(*path), no_parent, ""});
  }

  // Loads the next file into `file`, or gives false when none is left.
  bool next(LexedFile& file) {
    while (!pending_.empty()) {
      PendingFile next_file = std::move(pending_.back());
      pending_.pop_back();
      if (options_.whole_crate && !visited_.insert(next_file.identity).second) continue;
      file = LexedFile();
      if (!load(next_file, file)) continue;
      walked_.push_back(WalkedFile{next_file.identity, file.name, next_file.parent});
      if (options_.whole_crate) queue_modules(file, next_file.module, walked_.size() - 1);
      return true;
    }
    return false;
  }

  size_t loaded() const { return walked_.size(); }
  size_t faults() const { return faults_; }
  size_t module_errors() const { return module_errors_; }
  // Every file that the walk met, whether it was loaded or not.
  size_t files_met() const { return loaded() + faults() + module_errors(); }

  // The worst status that the walk itself gives.
  int status() const {
    if (faults_ > 0) return exit_bad_input;
    return module_errors_ > 0 ? exit_reported_errors : exit_success;
  }

 private:
  static constexpr size_t no_parent = static_cast<size_t>(-1);

  struct PendingFile {
    ModuleFile module;
    std::string identity;
    size_t parent = no_parent;  // in walked_: the file that declares it
    std::string declaration;    // where, as FILE:L:C; empty for a named file
  };

  struct WalkedFile {
    std::string identity;
    std::string name;
    size_t parent;
  };

  // The same file under any of its names (two roots sharing a module, a
  // `#[path]` back to a file already open).
  static std::string identity(const std::string& path) {
    std::error_code error;
    std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
    return error ? path : canonical.string();
  }

  bool load(const PendingFile& pending, LexedFile& file) {
    file.name = display_name(pending.module.path);
    std::optional<InputFault> fault = read_source(pending.module.path, file.text);
    if (fault && !pending.declaration.empty()) {
      report_line(pending.declaration + ": couldn't read `" + file.name +
                  "`: " + fault->read_reason);
      ++module_errors_;
      return false;
    }
    if (!fault) fault = lex_source(file.name, file.text, file.spans, file.tokens, options_.edition);
    if (fault) {
      report_line(fault->message);
      ++faults_;
    }
    return !fault;
  }

  // Puts the files that the `mod name;` declarations of `file` load next, in
  // order.
  void queue_modules(const LexedFile& file, const ModuleFile& module, size_t walked_index) {
    std::vector<PendingFile> found;
    for (const ModuleDeclaration& declaration : module_declarations(file.tokens)) {
      std::string position =
          format_position(file.name, file.spans.range(declaration.keyword).start);
      ModuleLookup lookup = find_module_file(module, declaration);
      if (!lookup.file) {
        std::string tried;
        for (const std::string& candidate : lookup.candidates)
          tried += (tried.empty() ? "" : " or ") + candidate;
        module_error(position,
                     "file not found for module `" + declaration.name + "` (no " + tried + ")");
        continue;
      }
      std::string file_identity = identity(lookup.file->path);
      if (std::optional<std::string> cycle = module_cycle(walked_index, file_identity)) {
        module_error(position, "circular modules: " + *cycle + " -> " + lookup.file->path);
        continue;
      }
      found.push_back(PendingFile{std::move(*lookup.file), std::move(file_identity), walked_index,
                                  std::move(position)});
    }
    pending_.insert(pending_.end(), std::make_move_iterator(found.rbegin()),
                    std::make_move_iterator(found.rend()));
  }

  // The chain of modules from the file `identity` down to walked_[index],
  // when that file is among them: loading it again would be a cycle.
  std::optional<std::string> module_cycle(size_t index, const std::string& identity) const {
    std::string chain;
    for (size_t at = index; at != no_parent; at = walked_[at].parent) {
      chain = walked_[at].name + (chain.empty() ? "" : " -> " + chain);
      if (walked_[at].identity == identity) return chain;
    }
    return std::nullopt;
  }

  void module_error(const std::string& position, const std::string& message) {
    report_line(position + ": " + message);
    ++module_errors_;
  }

  const Options& options_;
  std::vector<PendingFile> pending_;  // the next one last
  std::vector<WalkedFile> walked_;    // in the order loaded
  std::set<std::string> visited_;
  size_t faults_ = 0;
  size_t module_errors_ = 0;
};

struct CheckTotals {
  size_t macro_items = 0;
  size_t errors = 0;  // the macros' reports
};

// Expands each file of the walk, printing its output as it is made when
// `print` is set, and its diagnostics after it. Gives the worst status and
// adds up the macro items and the reports in `totals`.

int expand_walk(const Options& options, bool print, FileWalk& walk, CheckTotals& totals) {
  int status = exit_success;
  const bool headers = print && (options.files.size() > 1 || options.whole_crate);
  LexedFile file;
  while (output_wanted() && walk.next(file)) {
    const MacroNames names = macro_names_in(file.tokens);
    if (headers) std::cout << "// " << file.name << "\n";
    CodeWriter writer(options);
    FileExpansion expansion = expand_file(std::move(file.tokens), names, [&](TokenStream& piece) {
      if (print) writer.add(piece);
      return output_wanted();
    });
    writer.flush();
    totals.macro_items += expansion.macro_items;
    totals.errors += expansion.diagnostics.size();
    status = std::max(status, show_diagnostics(expansion.diagnostics, file));
  }
  return std::max(status, walk.status());
}

int expand_files(const Options& options) {
  FileWalk walk(options);
  CheckTotals totals;
  return expand_walk(options, true, walk, totals);
}

// Every report that the expansions would make, on standard error as an
// expansion shows them, and the summary on standard output.
int check_expansions(const Options& options) {
  FileWalk walk(options);
  CheckTotals totals;
  const int status = expand_walk(options, false, walk, totals);
  std::cout << "checked " << count_of(walk.files_met(), "file") << ": "
            << count_of(totals.macro_items, "macro item") << ", "
            << count_of(totals.errors + walk.module_errors(), "error");
  if (walk.faults() > 0)
    std::cout << ", " << count_of(walk.faults(), "file") << " not read or lexed";
  std::cout << "\n";
  return status;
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

bool load_one(const std::string& path, Edition edition, LexedFile& file) {
  file.name = display_name(path);
  std::optional<InputFault> fault = read_source(path, file.text);
  if (!fault) fault = lex_source(file.name, file.text, file.spans, file.tokens, edition);
  if (fault) report_line(fault->message);
  return !fault;
}

int expand_one_macro(const Options& options) {
  bool dump = options.tokens_file.has_value();
  LexedFile file;
  if (!load_one(dump ? *options.tokens_file : options.files.front(), options.edition, file)) {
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
  if (output) {
    CodeWriter writer(options);
    writer.add(*output);
    writer.flush();
  }
  return show_diagnostics(diagnostics, file);
}

// Every refused item is a line on standard output, and the summary after
// them; files that cannot be read or lexed are reported on standard error.
int check_files(const Options& options) {
  size_t parsed = 0;
  size_t refused = 0;
  FileWalk walk(options);
  LexedFile file;
  while (output_wanted() && walk.next(file)) {
    ItemCheck check = check_items(file.tokens, file.spans, file.name);
    for (const std::string& refusal : check.refusals)
      std::cout << refusal << "\n";
    parsed += check.parsed;
    refused += check.refusals.size();
  }
  const size_t not_loaded = walk.faults() + walk.module_errors();
  std::cout << "checked " << count_of(walk.files_met(), "file") << ": " << count_of(parsed, "item")
            << " parsed, " << refused << " refused, " << count_of(not_loaded, "file")
            << " not read or lexed\n";
  if (walk.status() != exit_success) return walk.status();
  return refused > 0 ? exit_reported_errors : exit_success;
}

int run_action(const Options& options) {
  switch (options.action) {
    case Action::Help:
      std::cout << help_text();
      return exit_success;
    case Action::Version:
      std::cout << version_text();
      return exit_success;
    case Action::CheckItems:
      return check_files(options);
    case Action::Check:
      return check_expansions(options);
    case Action::Expand:
      break;
  }
  return options.macro ? expand_one_macro(options) : expand_files(options);
}

}  // namespace

int run_command_line(std::span<const std::string_view> args) {
  std::variant<Options, UsageError> parsed = parse_options(args);
  if (const UsageError* error = std::get_if<UsageError>(&parsed)) {
    report_line(error->message + " (see --help)");
    return exit_bad_input;
  }
  StandardOutput output;
  // With standard output closed, nothing is run that would write to it.
  const int status = output.failed() ? exit_bad_input : run_action(std::get<Options>(parsed));
  if (std::optional<std::string> failure = output.finish()) {
    report_line(*failure);
    return exit_bad_input;
  }
  return status;
}

}  // namespace velmora::expand_tool
