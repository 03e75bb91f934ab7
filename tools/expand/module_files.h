// The files that `mod name;` declarations load, found by rustc's rules.
//
// A crate root, a `mod.rs` and a file loaded through `#[path]` own their
// folder: `mod a;` there loads `a.rs` or `a/mod.rs` beside them. Any other
// file `x.rs` keeps its modules in the folder `x/`. Inline modules add their
// name (or their own `#[path]`) as a folder. `#[path = "p"]` on a
// declaration is relative to the file's folder, or, inside inline modules,
// to the folder that they stand for.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tokens/token.h"

namespace velmora::expand_tool {

struct ModuleFile {
  std::string path;
  bool owns_folder = true;  // a root, a mod.rs or a #[path] file
};

struct ModuleDeclaration {
  std::string name;
  std::optional<std::string> path_attribute;
  std::vector<std::string> inline_folders;  // of the inline modules around it
  Span keyword;                             // the `mod`
};

// The declarations of `tokens`, at top level and in inline modules, in order.
std::vector<ModuleDeclaration> module_declarations(const TokenStream& tokens);

struct ModuleLookup {
  std::optional<ModuleFile> file;  // none when no candidate exists
  std::vector<std::string> candidates;
};

ModuleLookup find_module_file(const ModuleFile& parent, const ModuleDeclaration& declaration);

}  // namespace velmora::expand_tool
