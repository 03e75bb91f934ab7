// Making literals: string-literal escaping and integers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tokens/token.h"
#include "tokens/token_sink.h"

namespace velmora {

// The content of a string literal for `text` (UTF-8), without the quotes,
// escaped character by character:
//   `"` -> \"   `\` -> \\   NUL -> \0   TAB -> \t   LF -> \n   CR -> \r
//   `'` unchanged
//   Grapheme_Extend at or above U+0300 -> \u{h}
//   not printable (Cc Cf Cs Co Cn Zl Zp Zs, but not the ASCII space) -> \u{h}
//   everything else unchanged.
std::string escape_string_content(std::string_view text);

// How the escaping writes an apostrophe. Doc comments reach a macro as `doc`
// attributes whose text rustc escapes with `\'`; everything else keeps it.
enum class ApostropheEscape : uint8_t { Unchanged, Backslash };
std::string escape_string_content(std::string_view text, ApostropheEscape apostrophe);

// `c` as a `\u{h}` escape: lowercase hexadecimal without leading zeros.
std::string unicode_escape(char32_t c);

// Appends a string literal of `text` with the call-site span.
void append_string_literal(TokenSink& out, std::string_view text);
// `0`, `12`: an unsuffixed integer literal with the call-site span.
void append_unsuffixed_integer(TokenSink& out, size_t value);
// `3usize`: a usize-suffixed integer literal with the call-site span.
void append_usize_integer(TokenSink& out, size_t value);

}  // namespace velmora
