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
  // Why the file could not be read, without its name ("Is a directory"), for
  // a fault that a reading gave; empty for one that the lexer gave.
  std::string read_reason = "";
};

// No real source file comes near this size; a larger one is refused rather
// than read, and standard input is read no further.
inline constexpr size_t source_size_limit = size_t{1} << 30;

// The name under which messages show `path` ("<stdin>" for "-").
std::string display_name(std::string_view path);

// Reads all of `path`, or of standard input for "-", into `text`, without the
// byte order mark that may start it. A path must name a regular file (or a
// link to one): a directory, a FIFO or a device is refused unopened or
// unread, so that nothing blocks on a writer or reads without end.
std::optional<InputFault> read_source(const std::string& path, std::string& text);

// Lexes `text` (the contents of the file shown as `name`) as `edition`,
// adding its spans to `spans`. A lexer error becomes a fault at the error's
// position.
std::optional<InputFault> lex_source(std::string_view name, std::string_view text, SpanTable& spans,
                                     TokenStream& tokens, Edition edition = Edition::Rust2021);

// "NAME:L:C" with the column counted from 1, as compilers print positions.
std::string format_position(std::string_view name, const SourcePosition& position);

}  // namespace velmora::expand_tool
