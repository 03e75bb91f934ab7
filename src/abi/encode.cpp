#include <algorithm>
#include <cstring>

#include "abi/abi.h"
#include "abi/codec.h"

namespace velmora::abi {
namespace {

void put_u8(std::vector<uint8_t>& out, uint8_t value) {
  out.push_back(value);
}

void put_u32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8)
    out.push_back(static_cast<uint8_t>(value >> shift));
}

void put_text(std::vector<uint8_t>& out, const std::string& text) {
  put_u32(out, static_cast<uint32_t>(text.size()));
  out.insert(out.end(), text.begin(), text.end());
}

void put_header(std::vector<uint8_t>& out, uint8_t tag, uint8_t flags) {
  put_u8(out, tag);
  put_u8(out, flags);
}

void encode_token(const Token& token, std::vector<uint8_t>& out) {
  switch (token.kind) {
    case TokenKind::Ident:
      put_header(out, VELMORA_TAG_IDENT, token.raw ? VELMORA_FLAG_RAW : 0);
      put_u32(out, token.span.handle);
      put_text(out, token.text);
      return;
    case TokenKind::Punct:
      put_header(out, VELMORA_TAG_PUNCT, token.spacing == Spacing::Joint ? VELMORA_FLAG_JOINT : 0);
      put_u32(out, token.span.handle);
      put_u8(out, static_cast<uint8_t>(token.punct));
      return;
    case TokenKind::Literal:
      put_header(out, VELMORA_TAG_LITERAL, 0);
      put_u32(out, token.span.handle);
      put_text(out, token.text);
      return;
    case TokenKind::GroupOpen:
      put_header(out, VELMORA_TAG_GROUP_OPEN, static_cast<uint8_t>(token.delimiter));
      put_u32(out, token.span.handle);
      put_u32(out, token.close_span.handle);
      put_u32(out, token.whole_span.handle);
      return;
    case TokenKind::GroupClose:
      put_header(out, VELMORA_TAG_GROUP_CLOSE, 0);
      return;
  }
}

// True when the tree that starts at `stream[open]` encodes to exactly the
// bytes of `group`, compared token by token so that a mismatch stops early.
bool comes_back_unchanged(const TokenStream& stream, size_t open, const InputGroups::Group& group,
                          std::vector<uint8_t>& scratch) {
  size_t end = open + stream[open].tree_size();
  if (end - open != group.tree_size) return false;
  size_t cursor = 0;
  for (size_t i = open; i < end; ++i) {
    scratch.clear();
    encode_token(stream[i], scratch);
    if (group.bytes.size() - cursor < scratch.size()) return false;
    if (std::memcmp(group.bytes.data() + cursor, scratch.data(), scratch.size()) != 0) return false;
    cursor += scratch.size();
  }
  return cursor == group.bytes.size();
}

}  // namespace

void InputGroups::add(Span open_span, size_t tree_size, std::span<const uint8_t> bytes) {
  // The call-site handle never identifies an input group.
  if (open_span.is_call_site()) return;
  groups_.push_back(Group{open_span.handle, tree_size, bytes});
}

void InputGroups::seal() {
  std::stable_sort(groups_.begin(), groups_.end(),
                   [](const Group& a, const Group& b) { return a.open_handle < b.open_handle; });
}

const InputGroups::Group* InputGroups::find(Span open_span) const {
  auto found = std::lower_bound(
      groups_.begin(), groups_.end(), open_span.handle,
      [](const Group& group, uint32_t handle) { return group.open_handle < handle; });
  if (found == groups_.end() || found->open_handle != open_span.handle) return nullptr;
  return &*found;
}

void encode_stream(const TokenStream& stream, std::vector<uint8_t>& out,
                   const InputGroups* groups) {
  std::vector<uint8_t> scratch;
  for (size_t i = 0; i < stream.size();) {
    const Token& token = stream[i];
    if (token.is_group_open() && groups != nullptr) {
      const InputGroups::Group* group = groups->find(token.span);
      if (group != nullptr && comes_back_unchanged(stream, i, *group, scratch)) {
        put_header(out, VELMORA_TAG_INPUT_GROUP, 0);
        put_u32(out, token.span.handle);
        i += token.tree_size();
        continue;
      }
    }
    encode_token(token, out);
    ++i;
  }
}

}  // namespace velmora::abi
