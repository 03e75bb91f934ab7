/*
 * Turns the command line into an `Options` value or a single usage error, and holds the names and
 * texts that go with it. One loop sorts each argument into an input file, an option with a value
 * or a bare flag and applies it at once; the first error ends the parse. Rules that span several
 * options are checked after the loop, so they do not depend on argument order. Macro and edition
 * names must match exactly, case included.
 */
#include "options.h"

namespace velmora::expand_tool {

namespace {

// Walks the arguments, taking an option's value from "--opt=value" or from the
// next argument.
class ArgumentReader {
 public:
  explicit ArgumentReader(std::span<const std::string_view> args) : args_(args) {}

  bool done() const { return index_ >= args_.size(); }
  std::string_view next() { return args_[index_++]; }

  // The value of the option `name` whose argument was just read as `arg`.
  std::optional<std::string_view> value(std::string_view arg, std::string_view name) {
    // `name` is `arg` up to its first `=`, so a longer `arg` has one: `--attr=a=b` gives `a=b`,
    // and `--attr=` gives an empty value rather than a missing one.
    if (arg.size() > name.size()) return arg.substr(name.size() + 1);
    if (done()) return std::nullopt;
    // The next argument is taken whatever it looks like, so in `--tokens -` the `-` is the value
    // and not an input file.
    return next();
  }

 private:
  std::span<const std::string_view> args_;
  size_t index_ = 0;
};

// The option name of "--opt" or "--opt=value".
std::string_view option_name(std::string_view arg) {
  size_t eq = arg.find('=');
  return eq == std::string_view::npos ? arg : arg.substr(0, eq);
}

// A name listed here needs its own branch in `apply_value_option`, whose last branch stores the
// value of whatever name is left as the tokens file.
bool takes_value(std::string_view name) {
  return name == "--macro" || name == "--attr" || name == "--tokens" || name == "--edition";
}

std::optional<UsageError> apply_value_option(Options& options, std::string_view name,
                                             std::string_view value) {
  if (name == "--macro") {
    options.macro = macro_kind_from_name(value);
    if (!options.macro) {
      return UsageError{"unknown macro '" + std::string(value) +
                        "' (expected contracttype, derive or contractimpl)"};
    }
  } else if (name == "--edition") {
    std::optional<Edition> edition = edition_from_name(value);
    if (!edition) {
      return UsageError{"unknown edition '" + std::string(value) +
                        "' (expected 2015, 2018, 2021 or 2024)"};
    }
    options.edition = *edition;
  } else if (name == "--attr") {
    options.attr = value;
  } else {
    options.tokens_file = std::string(value);
  }
  return std::nullopt;
}

// Gets the whole argument, not the name cut at `=`, so `--check=1` is an unknown option. The
// action flags share one field, so the last one given wins.
std::optional<UsageError> apply_flag(Options& options, std::string_view arg) {
  if (arg == "--help" || arg == "-h") {
    options.action = Action::Help;
  } else if (arg == "--version" || arg == "-V") {
    options.action = Action::Version;
  } else if (arg == "--no-format") {
    options.format = false;
  } else if (arg == "--check") {
    options.action = Action::Check;
  } else if (arg == "--check-items") {
    options.action = Action::CheckItems;
  } else if (arg == "--crate") {
    options.whole_crate = true;
  } else {
    return UsageError{"unknown option '" + std::string(arg) + "'"};
  }
  return std::nullopt;
}

// `attr_given` is passed separately because an empty `options.attr` cannot tell `--attr=` from no
// `--attr` at all.
std::optional<UsageError> check_combination(const Options& options, bool attr_given) {
  if (options.action == Action::CheckItems && options.macro) {
    return UsageError{"--check-items takes no --macro"};
  }
  if (options.action == Action::Check && options.macro)
    return UsageError{"--check takes no --macro"};
  if (options.macro && options.whole_crate) return UsageError{"--crate takes no --macro"};
  if (!options.macro) {
    if (attr_given) return UsageError{"--attr needs --macro"};
    if (options.tokens_file) return UsageError{"--tokens needs --macro"};
    if (options.files.empty()) return UsageError{"no input files (use - for standard input)"};
    return std::nullopt;
  }
  // The item comes from a listed file or from `--tokens`, not both: `--macro derive --tokens d.txt
  // a.rs` counts two inputs and is refused, as is a line that names none.
  size_t inputs = options.files.size() + (options.tokens_file ? 1 : 0);
  if (inputs != 1) return UsageError{"--macro takes exactly one input file"};
  return std::nullopt;
}

}  // namespace

std::variant<Options, UsageError> parse_options(std::span<const std::string_view> args) {
  Options options;
  bool attr_given = false;
  bool only_files = false;
  ArgumentReader reader(args);
  while (!reader.done()) {
    std::string_view arg = reader.next();
    // A lone `-` is an input, and so is an empty argument. After the first `--` everything is, so
    // `-- --check` names a file called `--check`.
    if (only_files || arg == "-" || !arg.starts_with("-")) {
      options.files.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      only_files = true;
      continue;
    }
    std::string_view name = option_name(arg);
    std::optional<UsageError> error;
    if (takes_value(name)) {
      std::optional<std::string_view> value = reader.value(arg, name);
      if (!value) return UsageError{"option '" + std::string(name) + "' needs a value"};
      attr_given = attr_given || name == "--attr";
      error = apply_value_option(options, name, *value);
    } else {
      error = apply_flag(options, arg);
    }
    if (error) return *error;
  }
  // Help and version need no input files, so they skip the combination rules; an unknown option or
  // a bad value anywhere on the line has already been reported by now.
  if (options.action == Action::Help || options.action == Action::Version) return options;
  if (std::optional<UsageError> error = check_combination(options, attr_given)) return *error;
  return options;
}

// Case alone separates two macros here: `contracttype` is the attribute, `ContractType` the
// derive. Taking the latter beside `derive` lets each name from `macro_display_name` map back to
// its kind.
std::optional<MacroKind> macro_kind_from_name(std::string_view name) {
  if (name == "contracttype") return MacroKind::ContractType;
  if (name == "derive" || name == "ContractType") return MacroKind::DeriveContractType;
  if (name == "contractimpl") return MacroKind::ContractImpl;
  return std::nullopt;
}

std::string_view macro_display_name(MacroKind kind) {
  switch (kind) {
    case MacroKind::ContractType:
      return "contracttype";
    case MacroKind::DeriveContractType:
      return "ContractType";
    case MacroKind::ContractImpl:
      return "contractimpl";
  }
  return "";
}

std::optional<Edition> edition_from_name(std::string_view name) {
  // Comparing with `edition_name` keeps the spellings in one place, but a new edition must be
  // added to this list as well as to that switch.
  for (Edition edition :
       {Edition::Rust2015, Edition::Rust2018, Edition::Rust2021, Edition::Rust2024}) {
    if (name == edition_name(edition)) return edition;
  }
  return std::nullopt;
}

std::string_view edition_name(Edition edition) {
  switch (edition) {
    case Edition::Rust2015:
      return "2015";
    case Edition::Rust2018:
      return "2018";
    case Edition::Rust2021:
      return "2021";
    case Edition::Rust2024:
      return "2024";
  }
  return "";
}

std::string_view help_text() {
  // The raw string keeps its line breaks and indentation as they stand. Nothing ties it to the
  // parser, so a new option has to be described here by hand.
  return R"(Usage: velmora-expand [--crate] [--edition YEAR] [--no-format] FILE...
       velmora-expand --macro KIND [--attr TEXT] [--edition YEAR] [--no-format] FILE
       velmora-expand --macro KIND [--attr TEXT] [--edition YEAR] --tokens FILE
       velmora-expand --check [--crate] [--edition YEAR] FILE...
       velmora-expand --check-items [--crate] [--edition YEAR] FILE...

Prints Rust source with every item marked #[contracttype], #[contractimpl] or
#[derive(ContractType)] replaced by what the macros expand it to, as the
compiler would. Errors that the macros report are shown as rustc shows them.
Only the macro items are checked: a syntax error elsewhere goes unnoticed
unless the lexer meets it. A FILE of - is standard input.

Options:
  --crate         each FILE is a crate root: the files that its `mod name;`
                  declarations load (and theirs, by rustc's rules) are taken
                  too; an expansion prints each after a `// FILE` line
  --edition YEAR  lex as edition 2015, 2018, 2021 (the default) or 2024
  --check         expand every macro item of each FILE without printing the
                  expansion, and show every error that the macros report,
                  as the compiler would, then a summary line
  --check-items   parse every struct, enum, union and impl item of each FILE,
                  at any depth, as the macros would, and report each item
                  that the parser refuses, then a summary line
  --macro KIND    run one invocation of KIND (contracttype, derive or
                  contractimpl) with the whole file as the item
  --attr TEXT     with --macro: the attribute's argument tokens (default: none)
  --tokens FILE   with --macro: take the item from FILE and print the output
                  stream as a token dump, one token tree per line
  --no-format     print the tokens without passing them through rustfmt
  -h, --help      print this help and exit
  -V, --version   print the version and exit

A source FILE must be a regular file of at most 1 GiB (standard input is read
up to the same size).

Exit status: 0 on success; 1 when an expansion reports errors (with --tokens
only when it fails outright, since the dump shows the reports), an item is
refused or a module cannot be loaded; 2 on bad input, a bad command line or
output that could not be written.
)";
}

std::string_view version_text() {
  // The macro must expand to a string literal: adjacent literals are joined at compile time, so
  // the returned view points at static storage and stays valid.
  return "velmora-expand " VELMORA_EXPAND_VERSION "\n";
}

}  // namespace velmora::expand_tool
