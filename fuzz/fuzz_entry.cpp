// libFuzzer harness: one macro entry (VELMORA_FUZZ_MACRO, a MacroKind value) on
// any token stream the lexer accepts. The entries never end an expansion
// outright on such input: problems come back as error reports, so a failed
// expansion is a fault, and so is a crash or an output token whose span is
// neither the call site nor one of the input's.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "lex/lexer.h"
#include "lib/entries.h"
#include "stream_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  velmora::SpanTable spans;
  std::string_view source(reinterpret_cast<const char*>(data), size);
  velmora::Result<velmora::TokenStream> lexed = velmora::lex(source, spans);
  if (!lexed.ok()) return 0;
  velmora::Expansion expansion =
      velmora::expand(static_cast<velmora::MacroKind>(VELMORA_FUZZ_MACRO), velmora::TokenStream(),
                      std::move(lexed.value()));
  velmora::fuzz::check(!expansion.failed);
  velmora::fuzz::check_expanded(expansion.tokens, spans);
  return 0;
}
