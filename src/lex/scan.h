// The first stage of lexing: cutting the source into raw tokens (kind and
// extent) the way rustc's lexer does, before any token is made or any
// literal checked.
#pragma once

#include <cstddef>
#include <cstdint>

#include "lex/cursor.h"
#include "tokens/token.h"

namespace velmora::lexing {

enum class RawKind : uint8_t {
  Whitespace,
  LineComment,
  BlockComment,
  Ident,
  RawIdent,               // r#name
  UnknownPrefix,          // name directly followed by `#`, `"` or `'`
  Lifetime,               // 'name
  RawLifetime,            // 'r#name
  UnknownPrefixLifetime,  // 'name directly followed by `#`
  ReservedGuardedString,  // #"..."# (edition 2024)
  ReservedMultiHash,      // ## not starting a guarded string (edition 2024)
  Literal,
  Punct,
  OpenDelimiter,
  CloseDelimiter,
  Unknown,  // one character that starts no token
};

enum class DocStyle : uint8_t { None, Outer, Inner };

enum class RawStringFault : uint8_t { None, InvalidStarter, TooManyHashes };

struct RawToken {
  RawKind kind = RawKind::Unknown;
  // Comments and quoted literals: whether the closing part was found.
  bool terminated = true;
  DocStyle doc_style = DocStyle::None;
  // Lifetimes: `'1a`, which rustc reports.
  bool starts_with_number = false;

  LiteralKind literal_kind = LiteralKind::Integer;
  size_t suffix_start = 0;  // bytes from the start of the token
  // Numbers.
  unsigned base = 10;
  bool empty_int = false;  // `0x` with no digit
  bool empty_exponent = false;
  // Raw strings.
  RawStringFault raw_fault = RawStringFault::None;
  char32_t bad_char = 0;  // InvalidStarter: the character in place of `"`
  size_t hash_count = 0;  // the opening `#`s
};

// Scans one token from `cursor`, which is not at the end, as `edition` cuts
// the source, and leaves the cursor right after it.
RawToken scan_token(SourceCursor& cursor, Edition edition);

}  // namespace velmora::lexing
