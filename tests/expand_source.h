// Test support for the whole-core tests: runs one entry on Rust source, and
// reads the messages out of error reports.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/entries.h"
#include "testing/token_support.h"

namespace velmora::testing {

inline Expansion expand_source(MacroKind kind, std::string_view source) {
  return expand(kind, TokenStream(), lex_text(source).tokens);
}

// The message literals (as written, quotes included) when `out` is nothing but
// error reports `::core::compile_error! { "..." }`; nullopt otherwise.
inline std::optional<std::vector<std::string>> report_messages(const TokenStream& out) {
  constexpr size_t kReportSize = 10;  // 7 tokens, then a brace group of one literal
  std::vector<std::string> messages;
  for (size_t at = 0; at < out.size(); at += kReportSize) {
    if (out.size() - at < kReportSize) return std::nullopt;
    const bool report = out[at].is_punct(':') && out[at + 1].is_punct(':') &&
                        out[at + 2].is_ident("core") && out[at + 3].is_punct(':') &&
                        out[at + 4].is_punct(':') && out[at + 5].is_ident("compile_error") &&
                        out[at + 6].is_punct('!') && out[at + 7].is_group_open(Delimiter::Brace) &&
                        out[at + 7].inner_size == 1 && out[at + 8].is_literal();
    if (!report) return std::nullopt;
    messages.push_back(out[at + 8].text);
  }
  if (messages.empty()) return std::nullopt;
  return messages;
}

}  // namespace velmora::testing
