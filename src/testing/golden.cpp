/*
 * Builds golden texts and either compares them with their files or writes them. The environment is
 * read at each expect_golden call, and an update returns before any comparison.
 */
#include "testing/golden.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "testing/token_support.h"

namespace velmora::testing {
namespace {

bool updating() {
  const char* update = std::getenv("VELMORA_UPDATE_GOLDEN");
  return update != nullptr && std::string_view(update) != "" && std::string_view(update) != "0";
}

}  // namespace

std::string golden_file(std::string_view folder, const GoldenCase& c) {
  return std::string(folder) + "/" + c.name + ".txt";
}

void expect_golden(const std::string& path, const std::string& actual) {
  if (updating()) {
    std::ofstream out(path, std::ios::binary);
    out << actual;
    // This also catches a path that could not be opened, such as one in a folder that does not
    // exist, since the stream is then not good.
    EXPECT_TRUE(out.good()) << "cannot write " << path;
    return;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ADD_FAILURE() << path << " is missing; run with VELMORA_UPDATE_GOLDEN=1 to write it";
    return;
  }
  std::stringstream golden;
  golden << in.rdbuf();
  EXPECT_EQ(actual, golden.str()) << "golden file: " << path;
}

std::string expansion_text(std::string_view input, const TokenStream& output,
                           const SpanTable& spans) {
  std::string text = "--- input\n";
  text.append(input);
  // The output heading has to start a line of its own, so an input that lacks a final newline gets
  // one.
  if (!input.ends_with('\n')) text += '\n';
  return text + "--- output\n" + token_dump(output, spans);
}

}  // namespace velmora::testing
