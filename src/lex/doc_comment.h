// Doc comments reach a procedural macro as `doc` attributes.
#pragma once

#include <string_view>

#include "tokens/token.h"

namespace velmora::lexing {

// Appends `#`, `!` for an inner comment, and the bracket group `[doc = "text"]`
// with `text` escaped as rustc escapes it; every token, the group's three
// spans included, carries `span`.
void append_doc_attribute(TokenStream& out, std::string_view text, bool inner, Span span);

}  // namespace velmora::lexing
