// Finding items in a token stream and the macro attributes that they carry.
//
// Item boundaries come from the tokens alone: an item is its outer attributes
// and then every token tree up to a `;` or a brace group at depth 0. Items
// whose keyword takes an initializer (`const`, `static`, `type`, `use`) end
// only at their `;`, so a brace inside `const X: T = { .. };` or
// `use a::{b, c};` does not cut them short.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lib/entries.h"
#include "tokens/token.h"

namespace velmora::expand_tool {

inline constexpr size_t no_index = static_cast<size_t>(-1);

// Indices into the stream that was scanned.
struct ItemExtent {
  size_t begin = 0;              // first token of the outer attributes
  size_t attrs_end = 0;          // first token after them
  size_t end = 0;                // one past the item
  size_t keyword = no_index;     // `struct`, `impl`, `mod`, ...
  size_t body_brace = no_index;  // the brace group that ends the item, if one does
};

// The item that starts at `pos`, within [pos, end). An inner attribute
// (`#![...]`) is an item of its own.
ItemExtent next_item(const TokenStream& tokens, size_t pos, size_t end);

// The brace group of `mod name { ... }`, or no_index for any other item.
size_t inline_module_body(const TokenStream& tokens, const ItemExtent& item);

// The brace group whose items a walk looks into: an inline module's, a
// function's (its statements), an impl or trait block's; or no_index.
size_t nested_items_body(const TokenStream& tokens, const ItemExtent& item);

// The names that a file's `use` and `extern crate` items give the crate or
// its macros (`use velmora_builtin_sdk_macros as vm;`, `use
// velmora_builtin_sdk_macros::{contracttype as ct};`), besides their own,
// which always hold. They hold for the whole file, whatever module the `use`
// stands in.
struct MacroNames {
  std::vector<std::string> crate_names;                    // `vm`
  std::vector<std::pair<std::string, MacroKind>> aliases;  // `ct`, ContractType
};

MacroNames macro_names_in(const TokenStream& tokens);

// One of the three macros, written as an outer attribute of an item.
struct MacroAttribute {
  MacroKind kind = MacroKind::ContractType;
  size_t begin = 0;  // the `#`
  size_t end = 0;    // one past the bracket group
  // Attribute macros: the argument tokens (inside the group after the path).
  size_t args_begin = 0;
  size_t args_end = 0;
  // The derive: the `ContractType` path within the derive list.
  size_t entry_begin = 0;
  size_t entry_end = 0;
};

// The first of the item's attributes that invokes one of the macros, by its
// name, a path through one of the crate's names or an alias, in attribute
// order, as the compiler takes them.
std::optional<MacroAttribute> first_macro_attribute(const TokenStream& tokens,
                                                    const ItemExtent& item,
                                                    const MacroNames& names);
std::optional<MacroAttribute> first_macro_attribute(const TokenStream& tokens,
                                                    const ItemExtent& item);

// The stream an attribute macro receives: the item without that attribute.
TokenStream item_without_attribute(const TokenStream& tokens, const ItemExtent& item,
                                   const MacroAttribute& attribute);
// The attribute's argument tokens.
TokenStream attribute_arguments(const TokenStream& tokens, const MacroAttribute& attribute);
// The item with `ContractType` taken out of its derive list (the whole
// attribute when nothing else is left in it): what the compiler keeps and what
// the derive receives.
TokenStream item_without_derive_entry(const TokenStream& tokens, const ItemExtent& item,
                                      const MacroAttribute& derive);

}  // namespace velmora::expand_tool
