// Token streams printed as Rust source.
//
// The text lexes back to the same tokens: no space follows a joint
// punctuation character, and a space always separates an alone one from the
// punctuation after it. Elsewhere spaces are a matter of readability, and so
// are the line breaks after `;`, `{`, `}` and attributes; rustfmt tidies the
// rest when it is there.
#pragma once

#include <string>

#include "tokens/token.h"

namespace velmora::expand_tool {

std::string print_rust(const TokenStream& tokens);

}  // namespace velmora::expand_tool
