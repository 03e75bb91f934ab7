// Making identifiers: validation, formatting and the XID check for
// non-ASCII names.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "tokens/token.h"
#include "tokens/token_sink.h"

namespace velmora {

// A non-ASCII identifier text (without "r#") as rustc takes it, judged by the
// Unicode XID tables: the text, or nullopt when it is no identifier.
std::optional<std::string> xid_ident_check(std::string_view text);

// Appends one identifier with `span`: a text that starts with "r#" gives a raw
// identifier named by the rest. An invalid text ends the expansion outright
// (throws ExpansionFailure with a message naming the text).
void append_ident(TokenSink& out, std::string_view text, Span span);

// `prefix` followed by `number` in decimal, with the call-site span ("arg", 0
// gives `arg0`).
void append_formatted_ident(TokenSink& out, std::string_view prefix, size_t number);

// True when `text` (without "r#") is a valid identifier by the ASCII rules
// alone; non-ASCII texts are `xid_ident_check`'s business.
bool is_valid_ascii_ident(std::string_view text, bool raw);

// False for `_` and the path keywords `self`, `Self`, `super` and `crate`,
// which no raw identifier (or raw lifetime) may name.
bool can_be_raw(std::string_view text);

}  // namespace velmora
