// Unicode character properties, from tables generated out of the Unicode
// character database (see gen_tables.py for the version and the source).
#pragma once

namespace velmora::unicode {

bool is_grapheme_extend(char32_t c);
// False for the general categories Cc Cf Cs Co Cn Zl Zp Zs, except the ASCII
// space: these are written as \u{..} escapes in string literals.
bool is_printable(char32_t c);
bool is_xid_start(char32_t c);
bool is_xid_continue(char32_t c);

}  // namespace velmora::unicode
