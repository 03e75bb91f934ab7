// `velmora-expand --check` reports what the compiler reports of the macros:
// the same errors at the same places, for the compile-fail fixtures (whose
// .stderr files hold rustc's own output), for a file of faulty items (beside
// the output of `cargo check` on a crate made of it) and, with none, for the
// example host, which builds.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tool_runner.h"

namespace {

using namespace velmora::expand_tool::testing;
namespace fs = std::filesystem;

const std::string testdata = VELMORA_EXPAND_TESTDATA;
const std::string fail_fixtures = testdata + "/../../../rust/ui_tests/fail";

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The errors that the macros make in a compiler's output: each plain
// `error: MESSAGE` (the compiler's own errors carry a code, `error[E0308]`)
// with the place on its `-->` line, the file's folder taken off as
// `folder_prefix`, one "MESSAGE at FILE:L:C" each.
std::vector<std::string> macro_reports(const std::string& diagnostics,
                                       const std::string& folder_prefix) {
  std::vector<std::string> reports;
  std::istringstream lines(diagnostics);
  std::string line;
  std::string message;
  while (std::getline(lines, line)) {
    if (line.starts_with("error: ")) {
      message = line.substr(7);
      continue;
    }
    const size_t arrow = line.find("--> ");
    if (message.empty() || arrow == std::string::npos) continue;
    std::string place = line.substr(arrow + 4);
    if (place.starts_with(folder_prefix)) place.erase(0, folder_prefix.size());
    reports.push_back(message + " at " + place);
    message.clear();
  }
  return reports;
}

void expect_reports(const std::vector<std::string>& expected, const std::string& directory,
                    const std::string& file, const std::string& shown_folder) {
  RunResult result = run_tool(ToolRun{{"--check", file}, directory});
  EXPECT_EQ(result.status, expected.empty() ? 0 : 1) << file;
  EXPECT_EQ(macro_reports(result.err, shown_folder), expected) << file;
  EXPECT_TRUE(result.out.ends_with(", " + std::to_string(expected.size()) +
                                   (expected.size() == 1 ? " error\n" : " errors\n")))
      << result.out;
}

// Compile-fail fixtures whose plain `error:` lines come from rustc, which
// judges syntax that the macros accept and print back.
const std::set<std::string> rustc_judged_fixtures = {"types_rustc_judges.rs"};

TEST(CheckAgreementTest, ReportsWhatRustcReportsForEachCompileFailFixture) {
  size_t fixtures = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(fail_fixtures)) {
    if (entry.path().extension() != ".rs") continue;
    fs::path stderr_file = entry.path();
    stderr_file.replace_extension(".stderr");
    const std::string file = entry.path().filename();
    // Where every error is rustc's own (the macros expand cleanly), the
    // plain ones among them are rustc's judgement of the types printed back.
    const std::vector<std::string> expected = rustc_judged_fixtures.contains(file)
                                                  ? std::vector<std::string>{}
                                                  : macro_reports(read_text(stderr_file), "$DIR/");
    expect_reports(expected, fail_fixtures, file, "");
    ++fixtures;
  }
  EXPECT_GT(fixtures, 0u);
}

TEST(CheckAgreementTest, ReportsWhatCargoCheckReportsForFaultyItems) {
  const std::vector<std::string> expected =
      macro_reports(read_text(testdata + "/rustc/faulty_items.stderr"), "$DIR/");
  ASSERT_EQ(expected.size(), 4u) << "the four faults of the file, as cargo check reported them";
  expect_reports(expected, testdata, "inputs/faulty_items.rs", "inputs/");
}

TEST(CheckAgreementTest, FindsNothingInTheExampleHost) {
  RunResult result =
      run_tool(ToolRun{{"--check", "--crate", "../../../rust/velmora_host/src/lib.rs"}, testdata});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_TRUE(result.out.ends_with(" macro items, 0 errors\n")) << result.out;
}

}  // namespace
