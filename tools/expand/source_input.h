// Reading and lexing the tool's input files.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "lex/lexer.h"
#include "tokens/token.h"

namespace velmora::expand_tool {

// A problem with an input file, shown as one line ("FILE:L:C: message").
struct InputFault {
  std::string message;
};

// The name under which messages show `path` ("<stdin>" for "-").
std::string display_name(std::string_view path);

// Reads all of `path`, or of standard input for "-", into `text`, without the
// byte order mark that may start it.
std::optional<InputFault> read_source(const std::string& path, std::string& text);

// Lexes `text` (the contents of the file shown as `name`) as `edition`,
// adding its spans to `spans`. A lexer error becomes a fault at the error's
// position.
std::optional<InputFault> lex_source(std::string_view name, std::string_view text, SpanTable& spans,
                                     TokenStream& tokens, Edition edition = Edition::Rust2021);

// "NAME:L:C" with the column counted from 1, as compilers print positions.
std::string format_position(std::string_view name, const SourcePosition& position);

}  // namespace velmora::expand_tool
