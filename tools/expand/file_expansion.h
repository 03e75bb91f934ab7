// Expanding the macro items of a whole file, as the compiler would.
//
// Items carrying `#[contracttype]`, `#[contractimpl]` or a derive of
// `ContractType` are found at top level, in inline modules, function bodies
// and impl and trait blocks. Each is
// replaced by its expansion, which is then searched again: the derive that
// `contracttype` puts in front of its item is expanded in turn. The walk keeps
// its own stack, so neither deep module nesting nor chains of expansions
// recurse; chains stop at `expansion_depth_limit`. The output is handed on
// top-level item by top-level item, so that the expansion of a whole large
// file is never held at once.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "diagnostics.h"
#include "item_scan.h"
#include "lib/entries.h"
#include "tokens/token.h"

namespace velmora::expand_tool {

inline constexpr unsigned expansion_depth_limit = 128;

struct FileExpansion {
  std::vector<Diagnostic> diagnostics;  // in the order the expansions ran
  size_t macro_items = 0;               // invocations written in the file
};

// Receives the output in order, a piece of whole top-level items at a time,
// and may take its tokens; returns false to end the expansion there.
using ExpansionOutput = std::function<bool(TokenStream& piece)>;

// The macros are found under the names that `names` gives them; items in
// function bodies and impl and trait blocks are expanded too.
FileExpansion expand_file(TokenStream file, const MacroNames& names, const ExpansionOutput& output);

// Runs one invocation. Its error reports, or its failure, are added to
// `diagnostics`; a failed invocation gives no tokens.
std::optional<TokenStream> expand_invocation(MacroKind kind, TokenStream attr, TokenStream item,
                                             CallSite call_site,
                                             std::vector<Diagnostic>& diagnostics);

}  // namespace velmora::expand_tool
