// The Rust lexer: UTF-8 source text to a token stream, exactly as rustc hands
// tokens to a procedural macro (doc comments desugared to `doc` attributes,
// lifetimes as a joint apostrophe and an identifier, joint spacing when the
// next source character is punctuation).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lex/span_table.h"
#include "tokens/error.h"
#include "tokens/token.h"

namespace velmora {

// The editions lex a few things differently. 2021 reserves every prefix that
// no literal claims (`ident#`, `ident"`, `ident'`, `'lifetime#`) and adds raw
// lifetimes (`'r#a`) and C strings (`c"..."`), which earlier editions read as
// several tokens; 2024 also reserves guarded strings (`#"..."#`) and `##`.
// Keywords are no matter of the lexer: `async`, `dyn` or `gen` is an
// identifier token in every edition, and so is its raw form.
enum class Edition : uint8_t { Rust2015, Rust2018, Rust2021, Rust2024 };

// Lexes `source` as `edition` does, skipping a shebang line (`#!...` that
// opens no attribute) at its start, and adding the spans of its tokens to
// `spans` (one entry per token, and one for the three spans of a group). A fault (invalid UTF-8, an
// unterminated literal or comment, an unbalanced or mismatched delimiter, a stray character) is an
// error at the span of the fault; its spans are in `spans` too.
Result<TokenStream> lex(std::string_view source, SpanTable& spans,
                        Edition edition = Edition::Rust2021);

// The characters that a punctuation token may hold. `'` is one of them, though
// in source text the lexer takes it for a lifetime or a character literal.
bool is_punct_char(char32_t c);

}  // namespace velmora
