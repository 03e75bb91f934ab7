// libFuzzer harness: the lexer on raw bytes. Whatever the bytes, lexing gives a
// sound stream or an error value, and every span it hands out is in its table.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "lex/lexer.h"
#include "stream_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  velmora::SpanTable spans;
  std::string_view source(reinterpret_cast<const char*>(data), size);
  velmora::Result<velmora::TokenStream> lexed = velmora::lex(source, spans);
  if (!lexed.ok()) {
    velmora::fuzz::check(!lexed.error().messages().empty());
    for (const velmora::ErrorMessage& message : lexed.error().messages()) {
      velmora::fuzz::check(spans.has(message.start) && spans.has(message.end));
    }
    return 0;
  }
  velmora::fuzz::check_lexed(lexed.value(), spans);
  return 0;
}
