/*
 * Turns the `mod name;` items of one tokenised file into paths on disk, in two steps. The first
 * walks the tokens with a stack of bodies and records each declaration with the folders of the
 * inline modules around it. The second joins those folders to the parent file's location, lists
 * the candidate paths and takes the first that is present. The file found can be the parent of a
 * further lookup, so a wrong `owns_folder` would misplace the modules below it.
 */
#include "module_files.h"

#include <filesystem>
#include <system_error>

#include "diagnostics.h"
#include "item_scan.h"

namespace velmora::expand_tool {

namespace {

namespace fs = std::filesystem;

// The value of `#[path = "..."]` among the item's outer attributes.
std::optional<std::string> path_attribute(const TokenStream& tokens, const ItemExtent& item) {
  // An attribute is a `#` and a bracket group, so a step is 1 plus the group's tree size; `path =
  // "p"` is exactly three tokens inside the group.
  for (size_t pos = item.begin; pos + 1 < item.attrs_end; pos += 1 + tokens[pos + 1].tree_size()) {
    const size_t inner = pos + 2;
    if (tokens[pos + 1].inner_size() == 3 && tokens[inner].is_ident("path") &&
        tokens[inner + 1].is_punct('=') && tokens[inner + 2].is_literal()) {
      return string_literal_value(tokens[inner + 2].text());
    }
  }
  return std::nullopt;
}

struct Body {
  size_t pos;
  size_t end;
  std::vector<std::string> folders;
};

// Whether anything is at `path`, a link that leads nowhere included: rustc
// takes the first candidate that is there and says why it cannot read it.
bool is_present(const fs::path& path) {
  // The error-code overload does not throw; a failure other than absence gives a type that is not
  // `not_found`, so such a path counts as present.
  std::error_code error;
  return fs::symlink_status(path, error).type() != fs::file_type::not_found;
}

}  // namespace

std::vector<ModuleDeclaration> module_declarations(const TokenStream& tokens) {
  std::vector<ModuleDeclaration> found;
  std::vector<Body> bodies{Body{0, tokens.size(), {}}};
  while (!bodies.empty()) {
    Body& body = bodies.back();
    if (body.pos >= body.end) {
      bodies.pop_back();
      continue;
    }
    const ItemExtent item = next_item(tokens, body.pos, body.end);
    body.pos = item.end;
    if (item.keyword == no_index || !tokens[item.keyword].is_ident("mod") ||
        item.keyword + 1 >= item.end || !tokens[item.keyword + 1].is_ident()) {
      continue;
    }
    const std::string name(tokens[item.keyword + 1].text());
    std::optional<std::string> path = path_attribute(tokens, item);
    if (const size_t inner = inline_module_body(tokens, item); inner != no_index) {
      // Copied because `push_back` may reallocate `bodies` and leave `body` dangling. Its `pos` is
      // already past this module, so the walk resumes there after the inner body, which keeps
      // source order.
      std::vector<std::string> folders = body.folders;
      folders.push_back(path.value_or(name));
      bodies.push_back(Body{inner + 1, inner + 1 + tokens[inner].inner_size(), std::move(folders)});
    } else if (tokens[item.end - 1].is_punct(';')) {
      found.push_back(
          ModuleDeclaration{name, std::move(path), body.folders, tokens[item.keyword].span});
    }
  }
  return found;
}

ModuleLookup find_module_file(const ModuleFile& parent, const ModuleDeclaration& declaration) {
  const fs::path parent_path(parent.path);
  fs::path folder = parent_path.parent_path();
  ModuleLookup lookup;
  // For `src/x.rs`, `#[path = "p.rs"] mod a;` gives `src/p.rs`, while a plain `mod a;` gives
  // `src/x/a.rs`, then `src/x/a/mod.rs`.
  if (declaration.path_attribute && declaration.inline_folders.empty()) {
    lookup.candidates.push_back((folder / *declaration.path_attribute).lexically_normal().string());
  } else {
    if (!parent.owns_folder) folder /= parent_path.stem();
    for (const std::string& inline_folder : declaration.inline_folders)
      folder /= inline_folder;
    if (declaration.path_attribute) {
      lookup.candidates.push_back(
          (folder / *declaration.path_attribute).lexically_normal().string());
    } else {
      lookup.candidates.push_back(
          (folder / (declaration.name + ".rs")).lexically_normal().string());
      lookup.candidates.push_back(
          (folder / declaration.name / "mod.rs").lexically_normal().string());
    }
  }
  for (size_t i = 0; i < lookup.candidates.size(); ++i) {
    if (!is_present(lookup.candidates[i])) continue;
    // Only `name.rs` found beside the parent keeps its modules in a folder
    // of its own.
    const bool owns_folder = declaration.path_attribute || i == 1;
    lookup.file = ModuleFile{lookup.candidates[i], owns_folder};
    break;
  }
  return lookup;
}

}  // namespace velmora::expand_tool
