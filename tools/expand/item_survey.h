// Finding every struct, enum, union and impl item of a file, at any depth:
// in modules, function bodies, impl and trait blocks, blocks of expressions.
//
// An item starts where a statement can: at the start of a brace group or of
// the file, or after a `;` or a brace group, then its outer attributes and
// the words that may stand before its keyword. The bodies of macro
// invocations (`m! { .. }`, `macro_rules! m { .. }`) and attributes are not
// Rust yet and are left out. The walk goes over the flat stream in one pass
// and never recurses.
#pragma once

#include <cstddef>
#include <vector>

#include "tokens/token.h"

namespace velmora::expand_tool {

enum class SurveyedKind { DeriveInput, ImplBlock };

struct SurveyedItem {
  SurveyedKind kind = SurveyedKind::DeriveInput;
  size_t begin = 0;    // first token of the outer attributes
  size_t keyword = 0;  // `struct`, `enum`, `union` or `impl`
  size_t end = 0;      // one past the body or the `;`
};

// The items in stream order (an item before the items inside it).
std::vector<SurveyedItem> survey_items(const TokenStream& tokens);

}  // namespace velmora::expand_tool
