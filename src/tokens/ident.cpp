/*
 * Turns a text into an identifier token, or throws ExpansionFailure before anything reaches the
 * sink. An `r#` prefix is split off first; the remaining name is then checked by plain ASCII rules
 * or, when it holds other characters, scalar by scalar against the Unicode XID tables. Numbered
 * names are built as text and take the same path.
 */
#include "tokens/ident.h"

#include <algorithm>
#include <string>

#include "tokens/error.h"
#include "unicode/tables.h"
#include "unicode/utf8.h"

namespace velmora {

namespace {

constexpr std::string_view kRawPrefix = "r#";

bool is_ascii_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_ascii_decimal(char c) {
  return c >= '0' && c <= '9';
}

std::string display(std::string_view text, bool raw) {
  return (raw ? std::string(kRawPrefix) : std::string()) + std::string(text);
}

// A raw name that would be valid without `r#` gets the more specific message: `r#self` reports
// that `self` cannot be raw, while `r#1` is quoted whole as invalid.
[[noreturn]] void refuse(std::string_view text, bool raw) {
  if (raw && is_valid_ascii_ident(text, false)) {
    throw ExpansionFailure{"`" + std::string(text) + "` cannot be a raw identifier"};
  }
  throw ExpansionFailure{"`" + display(text, raw) + "` is not a valid identifier"};
}

}  // namespace

bool can_be_raw(std::string_view text) {
  return text != "_" && text != "super" && text != "self" && text != "Self" && text != "crate";
}

bool is_valid_ascii_ident(std::string_view text, bool raw) {
  if (text.empty() || !(is_ascii_letter(text[0]) || text[0] == '_')) return false;
  const bool rest_valid = std::all_of(text.begin() + 1, text.end(), [](char c) {
    return is_ascii_letter(c) || is_ascii_decimal(c) || c == '_';
  });
  return rest_valid && (!raw || can_be_raw(text));
}

std::optional<std::string> xid_ident_check(std::string_view text) {
  size_t offset = 0;
  while (offset < text.size()) {
    const unicode::DecodedScalar scalar = unicode::decode_utf8(text, offset);
    if (!scalar.valid) return std::nullopt;
    // `_` is not in XID_Start, so it is admitted by name as a first character.
    const bool fits = offset == 0 ? scalar.value == '_' || unicode::is_xid_start(scalar.value)
                                  : unicode::is_xid_continue(scalar.value);
    if (!fits) return std::nullopt;
    offset += scalar.length;
  }
  // An empty text never enters the loop, so it is turned away here.
  if (text.empty()) return std::nullopt;
  return std::string(text);
}

void append_ident(TokenSink& out, std::string_view text, Span span) {
  const bool raw = text.substr(0, kRawPrefix.size()) == kRawPrefix;
  const std::string_view name = raw ? text.substr(kRawPrefix.size()) : text;
  if (unicode::is_ascii(name)) {
    if (!is_valid_ascii_ident(name, raw)) refuse(name, raw);
    out.write_ident(name, raw, span);
    return;
  }
  // No raw check is needed on this side: the names can_be_raw rejects are all ASCII.
  std::optional<std::string> checked = xid_ident_check(name);
  if (!checked) refuse(name, raw);
  out.write_ident(*checked, raw, span);
}

void append_formatted_ident(TokenSink& out, std::string_view prefix, size_t number) {
  append_ident(out, std::string(prefix) + std::to_string(number), Span::call_site());
}

}  // namespace velmora
