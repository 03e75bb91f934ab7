// How the three entries scale with the size of their input. Each case runs
// one entry on a generated item at three sizes (x1, x10, x100) and reports the
// time per input token and the output tokens per second, so that any growth
// worse than linear shows in the figures.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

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
// call consumes is made outside the timed region. One untimed expansion comes
// first: a large case runs a single timed iteration, which would otherwise
// pay for the first touch of every page its output takes.
void run_entry(benchmark::State& state, MacroKind kind, const TokenStream& item) {
  benchmark::DoNotOptimize(expand(kind, TokenStream(), item.clone()).tokens);
  size_t output_tokens = 0;
  for (auto _ : state) {
    state.PauseTiming();
    TokenStream input = item.clone();
    state.ResumeTiming();
    Expansion expansion = expand(kind, TokenStream(), std::move(input));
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
  size_t input_tokens = 0;
  size_t output_tokens = 0;
  for (auto _ : state) {
    input_tokens = output_tokens = 0;
    for (int i = 0; i < count; ++i) {
      const TokenStream& item = items[i % 3];
      input_tokens += item.size();
      Expansion expansion = expand(kinds[i % 3], TokenStream(), item.clone());
      output_tokens += expansion.tokens.size();
      benchmark::DoNotOptimize(expansion.tokens);
    }
  }
  report_rates(state, input_tokens, output_tokens);
}

// The warm-up brings the caches and the heap to the case's size first (see
// run_entry for the cases whose single iteration outlasts it).
void sizes(benchmark::internal::Benchmark* case_, int64_t base) {
  case_->Arg(base)
      ->Arg(10 * base)
      ->Arg(100 * base)
      ->MinWarmUpTime(0.5)
      ->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_DeriveStruct)->Apply([](auto* b) { sizes(b, 1000); });
BENCHMARK(BM_DeriveEnum)->Apply([](auto* b) { sizes(b, 10000); });
BENCHMARK(BM_ContractImpl)->Apply([](auto* b) { sizes(b, 2000); });
BENCHMARK(BM_SmallItems)->Apply([](auto* b) { sizes(b, 1000); });

// The console table, then for each case how the time grew from one size to
// the next against how the input grew: linear when the time grew by at most
// 1.2 times the input's factor (x10 input, at most x12 time).
class GrowthReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      auto tokens = run.counters.find("input_tokens");
      if (run.error_occurred || tokens == run.counters.end() || !stands_for_its_size(run)) {
        continue;
      }
      sizes_[run.run_name.function_name].push_back(
          Size{tokens->second.value, run.real_accumulated_time / run.iterations});
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-18s %12s %12s %8s %8s %8s  %s\n", "growth", "input tok", "time (s)", "x input",
                "x time", "ratio", "verdict");
    for (const auto& [name, sizes] : sizes_) {
      for (size_t i = 1; i < sizes.size(); ++i) {
        double input_factor = sizes[i].input_tokens / sizes[i - 1].input_tokens;
        double time_factor = sizes[i].seconds / sizes[i - 1].seconds;
        double ratio = time_factor / input_factor;
        std::printf("%-18s %12.0f %12.6f %8.1f %8.1f %8.2f  %s\n", name.c_str(),
                    sizes[i].input_tokens, sizes[i].seconds, input_factor, time_factor, ratio,
                    ratio <= 1.2 ? "linear" : "WORSE THAN LINEAR");
      }
    }
  }

 private:
  // With --benchmark_repetitions a size is its median, not each repetition
  // nor the other aggregates (a deviation is no time to grow from).
  static bool stands_for_its_size(const Run& run) {
    if (run.run_type == Run::RT_Aggregate) return run.aggregate_name == "median";
    return run.repetitions <= 1;
  }

  struct Size {
    double input_tokens;
    double seconds;
  };
  std::map<std::string, std::vector<Size>> sizes_;
};

// Inside the compiler the core allocates from an allocator that keeps freed
// memory for reuse. glibc by default gives blocks past its mmap threshold
// back to the kernel, so each iteration of a large case would fault in fresh
// pages for its output and its big vectors, and the figures would time the
// kernel rather than the core. Unless `--glibc-malloc-defaults` is given,
// every block comes from the heap and the heap is never trimmed.
bool keep_freed_memory(int& argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--glibc-malloc-defaults") == 0) {
      std::memmove(argv + i, argv + i + 1, sizeof(char*) * static_cast<size_t>(argc - i));
      --argc;
      return false;
    }
  }
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, -1);  // -1: never trim
  return true;
}

}  // namespace
}  // namespace velmora

int main(int argc, char** argv) {
  const bool kept = velmora::keep_freed_memory(argc, argv);
  std::printf("allocator: %s\n",
              kept ? "freed memory kept for reuse, as in the compiler (--glibc-malloc-defaults "
                     "for glibc's own settings)"
                   : "glibc's default settings (blocks past the mmap threshold go back to the "
                     "kernel)");
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  velmora::GrowthReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
