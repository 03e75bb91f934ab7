// libFuzzer harness: the lexer on raw bytes. Whatever the bytes, lexing gives a
// stream or an error value; every span it hands out must be in its table.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "lex/lexer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  velmora::SpanTable spans;
  std::string_view source(reinterpret_cast<const char*>(data), size);
  velmora::Result<velmora::TokenStream> lexed = velmora::lex(source, spans);
  if (!lexed.ok()) {
    for (const velmora::ErrorMessage& message : lexed.error().messages()) {
      if (!spans.has(message.start) || !spans.has(message.end)) __builtin_trap();
    }
    return 0;
  }
  for (const velmora::Token& token : lexed.value()) {
    if (!spans.has(token.span)) __builtin_trap();
  }
  return 0;
}
