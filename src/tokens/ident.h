// Making identifiers: validation, formatting and the host's check for
// non-ASCII names.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "tokens/token.h"

namespace velmora {

// The host's judgement of a non-ASCII identifier text (without "r#"): the text
// to use (possibly normalized), or nullopt to refuse it. The adapter, the tool
// and the tests supply one; `xid_ident_check` is the one built on the Unicode
// XID tables.
using IdentCheck = std::optional<std::string> (*)(std::string_view text);
std::optional<std::string> xid_ident_check(std::string_view text);

// Appends one identifier with `span`: a text that starts with "r#" gives a raw
// identifier named by the rest. An invalid text ends the expansion outright
// (throws ExpansionFailure with a message naming the text).
void append_ident(TokenStream& out, std::string_view text, Span span, IdentCheck check);

// `prefix` followed by `number` in decimal, with the call-site span ("arg", 0
// gives `arg0`). Formatted names are ASCII, so no host check is involved.
void append_formatted_ident(TokenStream& out, std::string_view prefix, size_t number);

// True when `text` (without "r#") is a valid identifier by the ASCII rules
// alone; non-ASCII texts are the host check's business.
bool is_valid_ascii_ident(std::string_view text, bool raw);

// False for `_` and the path keywords `self`, `Self`, `super` and `crate`,
// which no raw identifier (or raw lifetime) may name.
bool can_be_raw(std::string_view text);

}  // namespace velmora
