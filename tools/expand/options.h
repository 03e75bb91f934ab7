// The command line of velmora-expand.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "lex/lexer.h"
#include "lib/entries.h"

namespace velmora::expand_tool {

enum class Action { Expand, Check, CheckItems, Help, Version };

struct Options {
  Action action = Action::Expand;
  // Rust mode: the files to expand. With `macro`, the one file (unless
  // `tokens_file` names it) whose whole text is the item.
  std::vector<std::string> files;
  std::optional<MacroKind> macro;
  std::string attr;  // the attribute's argument tokens, as text
  std::optional<std::string> tokens_file;
  bool format = true;
  // The files are crate roots: the module files their `mod name;`
  // declarations load are taken too.
  bool whole_crate = false;
  Edition edition = Edition::Rust2021;
};

// What is wrong with a command line, as one line of text.
struct UsageError {
  std::string message;
};

std::variant<Options, UsageError> parse_options(std::span<const std::string_view> args);

// The macro named on the command line (`contracttype`, `derive`,
// `contractimpl`), and the name under which the tool shows each kind.
std::optional<MacroKind> macro_kind_from_name(std::string_view name);
// `2015`, `2018`, `2021` or `2024`, and back.
std::optional<Edition> edition_from_name(std::string_view name);
std::string_view edition_name(Edition edition);
std::string_view macro_display_name(MacroKind kind);

std::string_view help_text();
std::string_view version_text();

}  // namespace velmora::expand_tool
