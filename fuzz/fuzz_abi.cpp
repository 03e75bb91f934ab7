// libFuzzer harness: the C interface on raw buffers. Byte 0 picks the macro
// (modulo 3), the rest is the item buffer. The decoder refuses a malformed
// buffer with a reason and gives back exactly the bytes it accepted (verbatim
// tokens among them); the whole call accepts what the decoder accepts (but a
// verbatim token that cannot go back by its handle) and answers with a result
// that reads back, its input trees and text runs replaced by what they stand
// for, as the core's own expansion of the input, and whose other records the
// adapter can make: none is a verbatim token. The same bytes read as a
// result are refused or give a sound stream.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "abi/abi.h"
#include "abi/codec.h"
#include "lib/entries.h"
#include "stream_checks.h"
#include "testing/result_reader.h"

namespace velmora::fuzz {
namespace {

uint32_t read_u32(std::span<const uint8_t> bytes, size_t at) {
  check(bytes.size() >= at + 4);
  return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
         static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

// Bytes of the record at `at` (the encoder's output only, so every tag is known).
size_t record_size(std::span<const uint8_t> bytes, size_t at) {
  switch (bytes[at]) {
    case VELMORA_TAG_IDENT:
    case VELMORA_TAG_LITERAL:
      return 10 + read_u32(bytes, at + 6);
    case VELMORA_TAG_PUNCT:
      return 7;
    case VELMORA_TAG_GROUP_OPEN:
      return 14;
    case VELMORA_TAG_GROUP_CLOSE:
    case VELMORA_TAG_TEXT_RUN:
      return 2;
    case VELMORA_TAG_INPUT_GROUP:
    case VELMORA_TAG_INPUT_TOKEN:
      return 6;
    case VELMORA_TAG_SOURCE_TEXT:
      return 6 + read_u32(bytes, at + 2);
  }
  check(false);
  return 0;
}

// The records that the adapter makes itself: all but the source text, the
// text runs and the input tree records.
std::vector<uint8_t> written_records(std::span<const uint8_t> output) {
  std::vector<uint8_t> written;
  for (size_t at = 0; at < output.size();) {
    check(output.size() - at >= 2);
    const size_t size = record_size(output, at);
    check(output.size() - at >= size);
    switch (output[at]) {
      case VELMORA_TAG_SOURCE_TEXT:
      case VELMORA_TAG_TEXT_RUN:
      case VELMORA_TAG_INPUT_GROUP:
      case VELMORA_TAG_INPUT_TOKEN:
        break;
      default:
        written.insert(written.end(), output.begin() + at, output.begin() + at + size);
    }
    at += size;
  }
  return written;
}

std::vector<uint32_t> handles_of(const TokenStream& stream) {
  std::vector<uint32_t> handles;
  for (const Token& token : stream) {
    handles.push_back(token.span.handle);
    if (token.is_group_open()) {
      handles.push_back(token.close_span().handle);
      handles.push_back(token.whole_span().handle);
    }
  }
  std::sort(handles.begin(), handles.end());
  return handles;
}

// A verbatim token whose handle is the call site's or another token's too
// cannot go back by its handle; the adapter gives each token a handle of its
// own, but a buffer here may not.
bool is_lost_verbatim_token(const VelmoraResult& result) {
  const std::string_view message(reinterpret_cast<const char*>(result.data), result.len);
  return message.find("cannot be given back to the compiler") != std::string_view::npos;
}

void check_result(uint32_t kind, const VelmoraResult& result, const abi::Decoded& input,
                  const abi::InputTrees& trees) {
  check(result.len == 0 || result.data != nullptr);
  if (result.failed) {
    check(result.len > 0);
    check(!input.ok() || is_lost_verbatim_token(result));
    return;
  }
  check(input.ok());
  const std::span<const uint8_t> bytes(result.data, result.len);
  // Read back as the adapter reads it, the result is the core's own
  // expansion, token for token.
  const abi::Decoded output = abi::testing::decode_result(bytes, trees);
  check(output.ok());
  const Expansion direct =
      expand(static_cast<MacroKind>(kind), TokenStream(), input.tokens.clone());
  check(!direct.failed && output.tokens == direct.tokens);
  // Input trees are whole groups or single tokens and text runs whole
  // trees, so what is left pairs up.
  abi::Decoded written = abi::decode_stream(written_records(bytes));
  check(written.ok());
  check(std::none_of(written.tokens.begin(), written.tokens.end(),
                     [](const Token& token) { return token.verbatim(); }));
  const std::vector<uint32_t> input_handles = handles_of(input.tokens);
  check_stream(output.tokens, [&](Span span) {
    return span.is_call_site() ||
           std::binary_search(input_handles.begin(), input_handles.end(), span.handle);
  });
}

}  // namespace
}  // namespace velmora::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace velmora;
  if (size == 0) return 0;
  const uint32_t kind = data[0] % 3;
  std::span<const uint8_t> item(data + 1, size - 1);

  abi::InputTrees trees;
  abi::Decoded decoded = abi::decode_stream(item, &trees);
  trees.seal();
  if (decoded.ok()) {
    fuzz::check_stream(decoded.tokens, [](Span) { return true; });
    std::vector<uint8_t> again;
    abi::encode_stream(decoded.tokens, again);
    fuzz::check(std::equal(again.begin(), again.end(), item.begin(), item.end()));
  } else {
    fuzz::check(!decoded.failure.empty());
  }

  VelmoraResult result = velmora_expand(kind, nullptr, 0, item.data(), item.size());
  fuzz::check_result(kind, result, decoded, trees);
  velmora_result_free(result);

  // The same bytes as a result, against the input trees they hold: the
  // result decoder refuses or gives a sound stream, never a crash.
  abi::Decoded as_result = abi::testing::decode_result(item, trees);
  if (as_result.ok()) {
    fuzz::check_stream(as_result.tokens, [](Span) { return true; });
  } else {
    fuzz::check(!as_result.failure.empty());
  }
  return 0;
}
