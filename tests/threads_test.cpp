// The core keeps no shared mutable state: expansions on eight threads at once
// give exactly what the same expansions give one after another. The threads
// start together and before the serial run, so that (ctest running each test
// in a process of its own) the first use of every template and table races too.
#include <gtest/gtest.h>

#include <cstdint>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "abi/abi.h"
#include "abi/codec.h"
#include "expand_source.h"

namespace velmora::testing {
namespace {

struct Case {
  MacroKind kind;
  const char* source;
};

// Refused items stand beside valid ones, such as a struct given to ContractImpl. Both tests
// require that even these come back without the failed flag, as ordinary output that can be
// compared.
const Case kCases[] = {
    {MacroKind::ContractType, "/// A point.\npub struct Point { pub y: i64, pub x: i64 }"},
    {MacroKind::DeriveContractType,
     "pub struct Point { y: i64, x: i64, r#type: u32, \xC3\xA9: u8 }"},
    {MacroKind::DeriveContractType, "pub struct Pair(u32, bool);"},
    {MacroKind::DeriveContractType, "pub struct Unit;"},
    {MacroKind::DeriveContractType, "enum Kind { B, A(u32), C {}, D() }"},
    {MacroKind::DeriveContractType, "enum Bad { A(u32, u32), B, C { x: u32, y: u32 } }"},
    {MacroKind::DeriveContractType, "union U { a: u32 }"},
    {MacroKind::ContractImpl,
     "impl Token { const A: u32 = 1; pub fn f(h: &Host, a: u32, (b, c): (u8, u8)) -> R { a } "
     "fn r#match(&self) {} type T = u8; }"},
    {MacroKind::ContractImpl, "impl<T> W<T> where T: Copy { fn g(h: &Host, x: &'static str) {} }"},
    {MacroKind::ContractImpl, "struct NotAnImpl;"},
    {MacroKind::ContractType, "fn not_a_type() {}"},
};
constexpr size_t kCaseCount = std::size(kCases);

constexpr int kThreads = 8;
constexpr int kRounds = 40;

// Runs `expand_all` on kThreads threads at once, kRounds times each.
template <typename Outputs, typename ExpandAll>
std::vector<std::vector<Outputs>> on_threads(ExpandAll expand_all) {
  // All the elements exist before any thread starts, and each thread appends only to its own, so
  // the outer vector never reallocates under them and no lock is needed.
  std::vector<std::vector<Outputs>> results(kThreads);
  std::latch start(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value because the loop goes on changing it. The other captures are
    // references to locals that outlive the threads thanks to the joins below.
    threads.emplace_back([&, t] {
      // Blocks until all kThreads threads have arrived, so none expands while others are still
      // being created.
      start.arrive_and_wait();
      for (int round = 0; round < kRounds; ++round)
        results[t].push_back(expand_all());
    });
  }
  // Joining makes the threads' writes visible here, and destroying a thread that is still joinable
  // would terminate the process.
  for (std::thread& thread : threads)
    thread.join();
  return results;
}

// Keeps the order of kCases, so that index i means the same case in the inputs, the outputs and
// the failure messages.
std::vector<TokenStream> lexed_cases() {
  std::vector<TokenStream> inputs;
  for (const Case& c : kCases)
    inputs.push_back(lex_text(c.source).tokens);
  return inputs;
}

TEST(Threads, ConcurrentExpansionsMatchSerialOnes) {
  const std::vector<TokenStream> inputs = lexed_cases();
  auto expand_all = [&] {
    std::vector<Expansion> outputs;
    // The inputs are shared by all threads and rounds, so each call is handed its own clone.
    for (size_t i = 0; i < kCaseCount; ++i)
      outputs.push_back(expand(kCases[i].kind, TokenStream(), inputs[i].clone()));
    return outputs;
  };
  const auto concurrent = on_threads<std::vector<Expansion>>(expand_all);
  const std::vector<Expansion> serial = expand_all();

  // The serial run is the reference, so a failure in it stops the test before anything is
  // compared.
  for (size_t i = 0; i < kCaseCount; ++i)
    ASSERT_FALSE(serial[i].failed) << kCases[i].source << ": " << serial[i].failure_message;
  for (int t = 0; t < kThreads; ++t) {
    for (const std::vector<Expansion>& round : concurrent[t]) {
      for (size_t i = 0; i < kCaseCount; ++i) {
        EXPECT_FALSE(round[i].failed);
        EXPECT_TRUE(round[i].tokens == serial[i].tokens)
            << "thread " << t << ": " << kCases[i].source;
      }
    }
  }
}

// The same through the C entry, byte for byte.
TEST(Threads, ConcurrentCallsOfTheCEntryMatchSerialOnes) {
  // Filled before the threads start and only read afterwards.
  std::vector<std::vector<uint8_t>> buffers;
  for (const TokenStream& input : lexed_cases())
    abi::encode_stream(input, buffers.emplace_back());
  auto expand_all = [&] {
    std::vector<std::vector<uint8_t>> outputs;
    for (size_t i = 0; i < kCaseCount; ++i) {
      VelmoraResult result = velmora_expand(static_cast<uint32_t>(kCases[i].kind), nullptr, 0,
                                            buffers[i].data(), buffers[i].size());
      // The bytes are copied out before velmora_result_free releases the result.
      outputs.emplace_back(result.data, result.data + result.len);
      // An empty vector marks a failure, so a call that fails only on a thread differs from its
      // serial output.
      if (result.failed) outputs.back().clear();
      velmora_result_free(result);
    }
    return outputs;
  };
  const auto concurrent = on_threads<std::vector<std::vector<uint8_t>>>(expand_all);
  const std::vector<std::vector<uint8_t>> serial = expand_all();

  // Without this check, a case that failed in both runs would compare empty with empty and pass.
  for (size_t i = 0; i < kCaseCount; ++i)
    ASSERT_FALSE(serial[i].empty()) << kCases[i].source;
  for (int t = 0; t < kThreads; ++t) {
    for (const std::vector<std::vector<uint8_t>>& round : concurrent[t]) {
      for (size_t i = 0; i < kCaseCount; ++i)
        EXPECT_EQ(round[i], serial[i]) << "thread " << t << ": " << kCases[i].source;
    }
  }
}

}  // namespace
}  // namespace velmora::testing
