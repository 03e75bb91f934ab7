/*
 * Splits a token stream into items by shape alone, without parsing them, and finds and removes the
 * macro attributes on them. next_item gives an extent of indices, first_macro_attribute searches
 * the attributes of that extent, and the functions that build a new stream cut by the indices both
 * have found. Those indices hold only for the stream they were taken from. macro_names_in gathers
 * the renames beforehand, so that macros are also recognised under their aliases. Groups are
 * passed by tree size, which keeps separators inside them from being taken for the item's own.
 */
#include "item_scan.h"

#include <string_view>

namespace velmora::expand_tool {

namespace {

constexpr std::string_view crate_name = "velmora_builtin_sdk_macros";

// The bracket sits one entry after the `#`, or two when a `!` comes between. Checking its index
// against `end` first covers the earlier reads too.
bool is_attribute_at(const TokenStream& tokens, size_t pos, size_t end, bool inner) {
  size_t bracket = pos + (inner ? 2 : 1);
  return bracket < end && tokens[pos].is_punct('#') && (!inner || tokens[pos + 1].is_punct('!')) &&
         tokens[bracket].is_group_open(Delimiter::Bracket);
}

// Words that may stand in front of an item's keyword.
bool is_qualifier(const Token& token) {
  // `const` isn't in the list, so in `const unsafe fn` the keyword is `const`;
  // ends_only_at_semicolon and is_function_item both allow for that.
  for (std::string_view word : {"pub", "unsafe", "async", "extern", "default", "auto", "safe"}) {
    if (token.is_ident(word)) return true;
  }
  return false;
}

// For `pub(crate) unsafe extern "C" fn f()` this is the index of `fn`. When no word follows the
// qualifiers, as in `extern "C" { ... }`, it is no_index.
size_t find_keyword(const TokenStream& tokens, size_t pos, size_t end) {
  while (pos < end && is_qualifier(tokens[pos])) {
    const Token& qualifier = tokens[pos++];
    if (pos >= end) break;
    // `pub(crate)`, `extern "C"`
    if (qualifier.is_ident("pub") && tokens[pos].is_group_open(Delimiter::Parenthesis)) {
      pos += tokens[pos].tree_size();
    } else if (qualifier.is_ident("extern") && tokens[pos].is_literal()) {
      ++pos;
    }
  }
  return pos < end && tokens[pos].is_ident() ? pos : no_index;
}

// Tells next_item to pass over braces that belong to a path list or a value: `use a::{b, c};` and
// `const P: T = T { x: 1 };` both run on to their semicolon.
bool ends_only_at_semicolon(const TokenStream& tokens, size_t keyword, size_t end) {
  if (keyword == no_index) return false;
  const Token& word = tokens[keyword];
  if (word.is_ident("type") || word.is_ident("use")) return true;
  if (!word.is_ident("const") && !word.is_ident("static")) return false;
  // `const fn`, `const unsafe fn` and the like are functions with a body.
  size_t next = keyword + 1;
  if (next >= end) return true;
  for (std::string_view word_after : {"fn", "unsafe", "async", "extern"}) {
    if (tokens[next].is_ident(word_after)) return false;
  }
  return true;
}

// The first colon must be joint with the second, so two colons written apart don't count as `::`.
bool is_path_separator(const TokenStream& tokens, size_t pos, size_t end) {
  return pos + 1 < end && tokens[pos].is_punct(':') && tokens[pos].spacing() == Spacing::Joint &&
         tokens[pos + 1].is_punct(':');
}

constexpr std::string_view contracttype_name = "contracttype";
constexpr std::string_view contractimpl_name = "contractimpl";
constexpr std::string_view derive_name = "ContractType";

std::string_view canonical_name(MacroKind kind) {
  switch (kind) {
    case MacroKind::ContractType:
      return contracttype_name;
    case MacroKind::ContractImpl:
      return contractimpl_name;
    case MacroKind::DeriveContractType:
      break;
  }
  return derive_name;
}

// Goes through canonical_name so that the spelling of each macro is kept in one place.
std::optional<MacroKind> kind_of_name(std::string_view name) {
  for (MacroKind kind :
       {MacroKind::ContractType, MacroKind::ContractImpl, MacroKind::DeriveContractType}) {
    if (name == canonical_name(kind)) return kind;
  }
  return std::nullopt;
}

// The crate's real name is accepted even when the file also renames it.
bool is_crate_name(const Token& token, const MacroNames& names) {
  if (token.is_ident(crate_name)) return true;
  for (const std::string& name : names.crate_names) {
    if (token.is_ident(name)) return true;
  }
  return false;
}

// An alias counts just for the macro it was given to: after `contracttype as ct`, `ct` doesn't
// match as a derive.
bool is_alias_of(const Token& token, MacroKind kind, const MacroNames& names) {
  for (const auto& [alias, aliased] : names.aliases) {
    if (aliased == kind && token.is_ident(alias)) return true;
  }
  return false;
}

// The index after the path that names the macro `kind` starting at `pos`:
// its name or an alias of it, or `crate::name` (with or without a leading
// `::`) for one of the crate's names; no_index for any other path.
size_t match_macro_path(const TokenStream& tokens, size_t pos, size_t end, MacroKind kind,
                        const MacroNames& names) {
  bool leading_separator = is_path_separator(tokens, pos, end);
  if (leading_separator) pos += 2;
  if (pos < end && is_crate_name(tokens[pos], names) && is_path_separator(tokens, pos + 1, end)) {
    // Skips the crate name and the two colons. In `::velmora_builtin_sdk_macros::contracttype` the
    // name is then at offset 5 and the result is 6. Aliases aren't tried here, because they name a
    // macro without its crate.
    pos += 3;
    return pos < end && tokens[pos].is_ident(canonical_name(kind)) ? pos + 1 : no_index;
  }
  // A leading `::` has to be followed by the crate, so `::contracttype` is no match.
  if (leading_separator || pos >= end) return no_index;
  const bool named =
      tokens[pos].is_ident(canonical_name(kind)) || is_alias_of(tokens[pos], kind, names);
  return named ? pos + 1 : no_index;
}

// `#[contracttype]`, `#[contractimpl(...)]`, with or without the crate path.
std::optional<MacroAttribute> attribute_macro(const TokenStream& tokens, size_t inner_begin,
                                              size_t inner_end, const MacroNames& names) {
  for (MacroKind kind : {MacroKind::ContractType, MacroKind::ContractImpl}) {
    size_t after = match_macro_path(tokens, inner_begin, inner_end, kind, names);
    if (after == no_index) continue;
    MacroAttribute attribute;
    attribute.kind = kind;
    if (after == inner_end) {
      // Without a group the argument range is empty, and attribute_arguments then gives an empty
      // stream.
      attribute.args_begin = attribute.args_end = after;
      return attribute;
    }
    const Token& group = tokens[after];
    // The group must be the last thing in the attribute; `contracttype = "x"` or tokens after the
    // arguments rule it out.
    if (!group.is_group_open() || after + group.tree_size() != inner_end) return std::nullopt;
    attribute.args_begin = after + 1;
    attribute.args_end = after + 1 + group.inner_size();
    return attribute;
  }
  return std::nullopt;
}

// `#[derive(..., ContractType, ...)]`: the list entry that names the derive.
std::optional<MacroAttribute> derive_entry(const TokenStream& tokens, size_t inner_begin,
                                           size_t inner_end, const MacroNames& names) {
  // In `derive(Clone, ContractType)` the entries are split at the commas. `Clone` fails to match,
  // and the second entry matches because its path ends exactly where the entry does.
  size_t list = inner_begin + 1;
  if (list >= inner_end || !tokens[inner_begin].is_ident("derive") ||
      !tokens[list].is_group_open(Delimiter::Parenthesis) ||
      list + tokens[list].tree_size() != inner_end) {
    return std::nullopt;
  }
  size_t list_end = list + 1 + tokens[list].inner_size();
  size_t entry_begin = list + 1;
  while (entry_begin < list_end) {
    size_t entry_end = entry_begin;
    while (entry_end < list_end && !tokens[entry_end].is_punct(',')) {
      entry_end += tokens[entry_end].tree_size();
    }
    // The path has to fill the whole entry. Empty entries, such as one between two commas, are
    // passed over.
    if (entry_end > entry_begin &&
        match_macro_path(tokens, entry_begin, entry_end, MacroKind::DeriveContractType, names) ==
            entry_end) {
      MacroAttribute derive;
      derive.kind = MacroKind::DeriveContractType;
      derive.entry_begin = entry_begin;
      derive.entry_end = entry_end;
      return derive;
    }
    entry_begin = entry_end + 1;
  }
  return std::nullopt;
}

// `NAME as ALIAS` or `self as ALIAS` at `pos` inside a use tree of the crate.
void add_renamed_entry(const TokenStream& tokens, size_t pos, size_t end, MacroNames& names) {
  // An entry without `as` needs no record, since the macros' own names are matched anyway.
  if (pos + 2 >= end || !tokens[pos].is_ident() || !tokens[pos + 1].is_ident("as") ||
      !tokens[pos + 2].is_ident()) {
    return;
  }
  const std::string alias(tokens[pos + 2].text());
  if (tokens[pos].is_ident("self")) {
    names.crate_names.push_back(alias);
  } else if (std::optional<MacroKind> kind = kind_of_name(tokens[pos].text())) {
    names.aliases.emplace_back(alias, *kind);
  }
}

// The renames of `use [::]velmora_builtin_sdk_macros...` or `extern crate
// velmora_builtin_sdk_macros as ..` whose crate name is at `pos`.
void add_renames(const TokenStream& tokens, size_t pos, size_t end, MacroNames& names) {
  // Covers both `use velmora_builtin_sdk_macros as m` and `extern crate velmora_builtin_sdk_macros
  // as m`, which look alike from the crate name on.
  if (pos + 2 < end && tokens[pos + 1].is_ident("as") && tokens[pos + 2].is_ident()) {
    names.crate_names.emplace_back(tokens[pos + 2].text());
    return;
  }
  if (!is_path_separator(tokens, pos + 1, end) || pos + 3 >= end) return;
  const size_t tree = pos + 3;
  if (!tokens[tree].is_group_open(Delimiter::Brace)) {
    add_renamed_entry(tokens, tree, end, names);
    return;
  }
  const size_t tree_end = tree + 1 + tokens[tree].inner_size();
  // From `{self as m, contracttype as ct}` this records `m` as a crate name and `ct` as an alias.
  // Each round reads the start of an entry, then moves past the next comma; the last step may go
  // beyond tree_end, which ends the loop.
  for (size_t entry = tree + 1; entry < tree_end;) {
    add_renamed_entry(tokens, entry, tree_end, names);
    while (entry < tree_end && !tokens[entry].is_punct(','))
      entry += tokens[entry].tree_size();
    ++entry;
  }
}

bool is_function_item(const TokenStream& tokens, const ItemExtent& item) {
  // Looks between the keyword and the body because the keyword may be `const`. The caller must
  // have checked that both indices are set.
  for (size_t pos = item.keyword; pos < item.body_brace; pos += tokens[pos].tree_size()) {
    if (tokens[pos].is_ident("fn")) return true;
  }
  return false;
}

}  // namespace

ItemExtent next_item(const TokenStream& tokens, size_t pos, size_t end) {
  ItemExtent item;
  item.begin = item.attrs_end = pos;
  // An inner attribute such as `#![no_std]` is an item by itself. Its attrs_end stays at its
  // start, so no macro is looked for in it.
  if (is_attribute_at(tokens, pos, end, true)) {
    item.end = pos + 2 + tokens[pos + 2].tree_size();
    return item;
  }
  while (is_attribute_at(tokens, pos, end, false))
    pos += 1 + tokens[pos + 1].tree_size();
  item.attrs_end = pos;
  item.keyword = find_keyword(tokens, pos, end);
  // Has to be known before the loop, where it decides whether a brace group is the item's body or
  // part of its value.
  bool semicolon_only = ends_only_at_semicolon(tokens, item.keyword, end);
  while (pos < end) {
    const Token& token = tokens[pos];
    if (token.is_punct(';')) {
      ++pos;
      break;
    }
    if (!semicolon_only && token.is_group_open(Delimiter::Brace)) {
      item.body_brace = pos;
      pos += token.tree_size();
      break;
    }
    // Takes a group in one step, so the semicolon in `[u8; 4]` doesn't end the item.
    pos += token.tree_size();
  }
  item.end = pos;
  return item;
}

size_t inline_module_body(const TokenStream& tokens, const ItemExtent& item) {
  if (item.keyword == no_index || !tokens[item.keyword].is_ident("mod")) return no_index;
  // The comparison comes first: a brace at keyword + 2 proves that keyword + 1 can be read. `mod
  // name;` has no body brace and gives no_index.
  bool named_then_body = item.body_brace == item.keyword + 2 && tokens[item.keyword + 1].is_ident();
  return named_then_body ? item.body_brace : no_index;
}

// Chooses the bodies that can hold further items. The braces of a struct or an enum hold fields or
// variants, so for those the answer is no_index and expand_file copies the item whole.
size_t nested_items_body(const TokenStream& tokens, const ItemExtent& item) {
  if (item.keyword == no_index || item.body_brace == no_index) return no_index;
  const Token& word = tokens[item.keyword];
  if (word.is_ident("mod")) return inline_module_body(tokens, item);
  if (word.is_ident("impl") || word.is_ident("trait") || is_function_item(tokens, item)) {
    return item.body_brace;
  }
  return no_index;
}

MacroNames macro_names_in(const TokenStream& tokens) {
  MacroNames names;
  // Moves entry by entry, not by tree, so renames inside modules and function bodies are found as
  // well. The names then hold for the whole stream, whatever scope they were written in.
  for (size_t pos = 0; pos + 1 < tokens.size(); ++pos) {
    const Token& token = tokens[pos];
    if (token.is_ident("use")) {
      size_t path = pos + 1;
      if (is_path_separator(tokens, path, tokens.size())) path += 2;
      if (path < tokens.size() && tokens[path].is_ident(crate_name)) {
        add_renames(tokens, path, tokens.size(), names);
      }
    } else if (token.is_ident("extern") && tokens[pos + 1].is_ident("crate") &&
               pos + 2 < tokens.size() && tokens[pos + 2].is_ident(crate_name)) {
      add_renames(tokens, pos + 2, tokens.size(), names);
    }
  }
  return names;
}

std::optional<MacroAttribute> first_macro_attribute(const TokenStream& tokens,
                                                    const ItemExtent& item) {
  // With no renames given, just the macros' own names match, bare or after the crate's real name.
  return first_macro_attribute(tokens, item, MacroNames{});
}

std::optional<MacroAttribute> first_macro_attribute(const TokenStream& tokens,
                                                    const ItemExtent& item,
                                                    const MacroNames& names) {
  for (size_t pos = item.begin; pos < item.attrs_end;) {
    // Relies on the extent coming from next_item, which lets nothing but `#[...]` groups in before
    // attrs_end; that is why the bracket is at pos + 1.
    const Token& bracket = tokens[pos + 1];
    size_t inner_begin = pos + 2;
    size_t inner_end = inner_begin + bracket.inner_size();
    std::optional<MacroAttribute> found = attribute_macro(tokens, inner_begin, inner_end, names);
    if (!found) found = derive_entry(tokens, inner_begin, inner_end, names);
    size_t next = pos + 1 + bracket.tree_size();
    if (found) {
      // The matchers see only the tokens inside the brackets, so the bounds of the whole attribute
      // are filled in here.
      found->begin = pos;
      found->end = next;
      return found;
    }
    pos = next;
  }
  return std::nullopt;
}

TokenStream item_without_attribute(const TokenStream& tokens, const ItemExtent& item,
                                   const MacroAttribute& attribute) {
  TokenStream out;
  out.reserve(item.end - item.begin - (attribute.end - attribute.begin));
  // Attributes on either side are kept in order, so another macro among them is still there for
  // the expansion to receive.
  out.append_range(tokens, item.begin, attribute.begin);
  out.append_range(tokens, attribute.end, item.end);
  return out;
}

TokenStream attribute_arguments(const TokenStream& tokens, const MacroAttribute& attribute) {
  TokenStream out;
  // Meant for attribute macros: derive_entry doesn't set the argument range.
  out.append_range(tokens, attribute.args_begin, attribute.args_end);
  return out;
}

// The entry must go because expand_file searches the kept item again and would otherwise find the
// same derive once more.
TokenStream item_without_derive_entry(const TokenStream& tokens, const ItemExtent& item,
                                      const MacroAttribute& derive) {
  size_t bracket = derive.begin + 1;
  size_t list = derive.begin + 3;  // `#` `[` `derive` `(`
  size_t list_begin = list + 1;
  size_t list_end = list_begin + tokens[list].inner_size();
  // The entry goes with the comma after it, or, as the last entry, the one before.
  size_t cut_begin = derive.entry_begin;
  size_t cut_end = derive.entry_end;
  // With the list starting at 4, `(ContractType, Clone)` has its entry at 4 to 5 and cuts 4 to 6;
  // `(Clone, ContractType)` has it at 6 to 7 and cuts 5 to 7. Both leave `Clone`.
  if (cut_end < list_end) {
    ++cut_end;
  } else if (cut_begin > list_begin) {
    --cut_begin;
  }
  TokenStream out;
  out.append_range(tokens, item.begin, derive.begin);
  // When the cut takes the whole list, as for `derive(ContractType)` or `derive(ContractType,)`,
  // the attribute is dropped instead of being left empty.
  if (cut_end - cut_begin < list_end - list_begin) {
    out.push(tokens[derive.begin]);
    // The list gets shorter, so both groups are opened anew rather than copied with their old
    // sizes. They keep the original spans, and the inner one must be closed first.
    size_t new_bracket = out.open_group(Delimiter::Bracket, tokens[bracket].span);
    out.push(tokens[derive.begin + 2]);
    size_t new_list = out.open_group(Delimiter::Parenthesis, tokens[list].span);
    out.append_range(tokens, list_begin, cut_begin);
    out.append_range(tokens, cut_end, list_end);
    out.close_group(new_list, tokens[list].close_span(), tokens[list].whole_span());
    out.close_group(new_bracket, tokens[bracket].close_span(), tokens[bracket].whole_span());
  }
  out.append_range(tokens, derive.end, item.end);
  return out;
}

}  // namespace velmora::expand_tool
