// How the three entries scale with the size of their input. Each case runs
// one entry on a generated item at three sizes (x1, x10, x100) and reports the
// time per input token and the output tokens per second, so that any growth
// worse than linear shows in the figures.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "lex/lexer.h"
#include "lib/entries.h"

namespace velmora {
namespace {

TokenStream lex_or_die(const std::string& source) {
  SpanTable spans;
  Result<TokenStream> lexed = lex(source, spans);
  if (!lexed.ok()) {
    std::fprintf(stderr, "benchmark input does not lex: %s\n",
                 lexed.error().messages().front().text.c_str());
    std::abort();
  }
  return std::move(lexed.value());
}

std::string struct_source(int fields) {
  std::string source = "pub struct Big {\n";
  for (int i = 0; i < fields; ++i) {
    source += "    pub field_" + std::to_string(fields - i) + ": u32,\n";
  }
  return source + "}\n";
}

std::string enum_source(int variants) {
  std::string source = "pub enum Big {\n";
  for (int i = 0; i < variants; ++i) {
    source +=
        i % 2 ? "    V" + std::to_string(i) + "(u64),\n" : "    V" + std::to_string(i) + ",\n";
  }
  return source + "}\n";
}

std::string impl_source(int methods) {
  std::string source = "impl Big {\n";
  for (int i = 0; i < methods; ++i) {
    source += "    pub fn method_" + std::to_string(i) +
              "(host: &Host, a: u32, b: Vec<u8>, c: &'static str) -> Result<u32, HostError> "
              "{ Ok(a) }\n";
  }
  return source + "}\n";
}

// The two figures every case reports, from the tokens one iteration reads
// and writes.
void report_rates(benchmark::State& state, size_t input_tokens, size_t output_tokens) {
  using benchmark::Counter;
  state.counters["s_per_input_token"] = Counter(
      static_cast<double>(input_tokens), Counter::kIsIterationInvariantRate | Counter::kInvert);
  state.counters["output_tokens_per_s"] =
      Counter(static_cast<double>(output_tokens), Counter::kIsIterationInvariantRate);
  state.counters["input_tokens"] = static_cast<double>(input_tokens);
}

// Runs `kind` on `item` once per iteration; the copy of the input that each
// call consumes is made outside the timed region.
void run_entry(benchmark::State& state, MacroKind kind, const TokenStream& item) {
  ExpansionHost host;
  size_t output_tokens = 0;
  for (auto _ : state) {
    state.PauseTiming();
    TokenStream input = item.clone();
    state.ResumeTiming();
    Expansion expansion = expand(kind, TokenStream(), std::move(input), host);
    if (expansion.failed) {
      state.SkipWithError(expansion.failure_message.c_str());
      return;
    }
    output_tokens = expansion.tokens.size();
    benchmark::DoNotOptimize(expansion.tokens);
  }
  report_rates(state, item.size(), output_tokens);
}

void BM_DeriveStruct(benchmark::State& state) {
  TokenStream item = lex_or_die(struct_source(static_cast<int>(state.range(0))));
  run_entry(state, MacroKind::DeriveContractType, item);
}

void BM_DeriveEnum(benchmark::State& state) {
  TokenStream item = lex_or_die(enum_source(static_cast<int>(state.range(0))));
  run_entry(state, MacroKind::DeriveContractType, item);
}

void BM_ContractImpl(benchmark::State& state) {
  TokenStream item = lex_or_die(impl_source(static_cast<int>(state.range(0))));
  run_entry(state, MacroKind::ContractImpl, item);
}

// Many small items, one call each: what a single macro call costs.
void BM_SmallItems(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const TokenStream items[] = {lex_or_die("#[doc = \"x\"] pub struct Small { b: u32, a: bool }"),
                               lex_or_die("pub enum Small { A, B(u32) }"),
                               lex_or_die("impl Small { pub fn f(h: &Host, x: u32) -> R { x } }")};
  const MacroKind kinds[] = {MacroKind::ContractType, MacroKind::DeriveContractType,
                             MacroKind::ContractImpl};
  ExpansionHost host;
  size_t input_tokens = 0;
  size_t output_tokens = 0;
  for (auto _ : state) {
    input_tokens = output_tokens = 0;
    for (int i = 0; i < count; ++i) {
      const TokenStream& item = items[i % 3];
      input_tokens += item.size();
      Expansion expansion = expand(kinds[i % 3], TokenStream(), item.clone(), host);
      output_tokens += expansion.tokens.size();
      benchmark::DoNotOptimize(expansion.tokens);
    }
  }
  report_rates(state, input_tokens, output_tokens);
}

BENCHMARK(BM_DeriveStruct)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeriveEnum)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContractImpl)->Arg(2000)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmallItems)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora

BENCHMARK_MAIN();
