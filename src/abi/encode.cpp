#include <algorithm>
#include <cstring>
#include <optional>

#include "abi/abi.h"
#include "abi/codec.h"
#include "tokens/error.h"

namespace velmora::abi {
namespace {

void put_u8(std::vector<uint8_t>& out, uint8_t value) {
  out.push_back(value);
}

void put_u32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8)
    out.push_back(static_cast<uint8_t>(value >> shift));
}

void put_text(std::vector<uint8_t>& out, std::string_view text) {
  put_u32(out, static_cast<uint32_t>(text.size()));
  out.insert(out.end(), text.begin(), text.end());
}

void put_header(std::vector<uint8_t>& out, uint8_t tag, uint8_t flags) {
  put_u8(out, tag);
  put_u8(out, flags);
}

void encode_token(const Token& token, std::vector<uint8_t>& out) {
  switch (token.kind()) {
    case TokenKind::Ident:
      put_header(out, VELMORA_TAG_IDENT, token.raw() ? VELMORA_FLAG_RAW : 0);
      put_u32(out, token.span.handle);
      put_text(out, token.text());
      return;
    case TokenKind::Punct:
      put_header(out, VELMORA_TAG_PUNCT,
                 token.spacing() == Spacing::Joint ? VELMORA_FLAG_JOINT : 0);
      put_u32(out, token.span.handle);
      put_u8(out, static_cast<uint8_t>(token.punct()));
      return;
    case TokenKind::Literal:
      put_header(out, VELMORA_TAG_LITERAL, 0);
      put_u32(out, token.span.handle);
      put_text(out, token.text());
      return;
    case TokenKind::GroupOpen:
      put_header(out, VELMORA_TAG_GROUP_OPEN, static_cast<uint8_t>(token.delimiter()));
      put_u32(out, token.span.handle);
      put_u32(out, token.close_span().handle);
      put_u32(out, token.whole_span().handle);
      return;
    case TokenKind::GroupClose:
      put_header(out, VELMORA_TAG_GROUP_CLOSE, 0);
      return;
  }
}

// True when the tree that starts at `stream[first]` encodes to exactly the
// bytes of `tree`, compared token by token so that a mismatch stops early.
bool comes_back_unchanged(const TokenStream& stream, size_t first, const InputTrees::Tree& tree,
                          std::vector<uint8_t>& scratch) {
  size_t end = first + stream[first].tree_size();
  if (end - first != tree.tree_size) return false;
  size_t cursor = 0;
  for (size_t i = first; i < end; ++i) {
    scratch.clear();
    encode_token(stream[i], scratch);
    if (tree.bytes.size() - cursor < scratch.size()) return false;
    if (std::memcmp(tree.bytes.data() + cursor, scratch.data(), scratch.size()) != 0) return false;
    cursor += scratch.size();
  }
  return cursor == tree.bytes.size();
}

// The record that stands for the input tree starting with `token`, or none
// when such a tree is always encoded in full.
std::optional<uint8_t> input_tree_tag(const Token& token) {
  if (token.is_group_open()) return VELMORA_TAG_INPUT_GROUP;
  if (is_given_back_by_handle(token)) return VELMORA_TAG_INPUT_TOKEN;
  return std::nullopt;
}

[[noreturn]] void cannot_give_back(const Token& token) {
  const std::string text = token.is_ident() ? token.display_text() : std::string(token.text());
  throw ExpansionFailure{"the token `" + text +
                         "` lost its place in the input and cannot be given back to the compiler"};
}

}  // namespace

bool is_compiler_only_ident(std::string_view text, bool raw) {
  return !raw && text == "$crate";
}

bool is_given_back_by_handle(const Token& token) {
  return token.verbatim() ||
         (token.is_ident() && is_compiler_only_ident(token.text(), token.raw()));
}

void InputTrees::add(Span span, size_t tree_size, std::span<const uint8_t> bytes) {
  // The call-site handle never identifies an input tree.
  if (span.is_call_site()) return;
  trees_.push_back(Tree{span.handle, tree_size, bytes});
}

void InputTrees::seal() {
  std::stable_sort(trees_.begin(), trees_.end(),
                   [](const Tree& a, const Tree& b) { return a.handle < b.handle; });
}

const InputTrees::Tree* InputTrees::find(Span span) const {
  auto found =
      std::lower_bound(trees_.begin(), trees_.end(), span.handle,
                       [](const Tree& tree, uint32_t handle) { return tree.handle < handle; });
  if (found == trees_.end() || found->handle != span.handle) return nullptr;
  return &*found;
}

void encode_stream(const TokenStream& stream, std::vector<uint8_t>& out, const InputTrees* trees) {
  std::vector<uint8_t> scratch;
  for (size_t i = 0; i < stream.size();) {
    const Token& token = stream[i];
    const std::optional<uint8_t> tag = trees != nullptr ? input_tree_tag(token) : std::nullopt;
    if (tag) {
      const InputTrees::Tree* tree = trees->find(token.span);
      if (tree != nullptr && comes_back_unchanged(stream, i, *tree, scratch)) {
        put_header(out, *tag, 0);
        put_u32(out, token.span.handle);
        i += token.tree_size();
        continue;
      }
      if (token.verbatim()) cannot_give_back(token);
    }
    encode_token(token, out);
    ++i;
  }
}

}  // namespace velmora::abi
