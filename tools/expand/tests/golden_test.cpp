// Runs velmora-expand on the cases under testdata/ and compares what it
// prints and its exit status with the golden files in testdata/golden/.
// With VELMORA_UPDATE_GOLDEN=1 in the environment the golden files are
// written instead: read the diff before committing it.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tool_runner.h"

namespace {

using namespace velmora::expand_tool::testing;

struct GoldenCase {
  std::string name;               // testdata/golden/NAME.txt
  std::vector<std::string> args;  // run with testdata/ as working directory
  std::string stdin_file = "";    // relative to testdata/; /dev/null when empty
  bool needs_rustfmt = false;
};

// Failures name the case rather than dump its bytes.
void PrintTo(const GoldenCase& c, std::ostream* out) {
  *out << c.name;
}

std::vector<GoldenCase> golden_cases() {
  const std::string dump = "--tokens";
  return {
      // The token dump of one invocation per macro.
      {"dump_contracttype_struct", {"--macro", "contracttype", dump, "inputs/point.rs"}},
      {"dump_contracttype_enum", {"--macro", "contracttype", dump, "inputs/shape.rs"}},
      {"dump_contracttype_not_a_type", {"--macro", "contracttype", dump, "inputs/function.rs"}},
      {"dump_derive_struct", {"--macro", "derive", dump, "inputs/point.rs"}},
      {"dump_derive_unit_struct", {"--macro", "derive", dump, "inputs/marker.rs"}},
      {"dump_derive_tuple_struct", {"--macro", "derive", dump, "inputs/pair.rs"}},
      {"dump_derive_enum", {"--macro", "derive", dump, "inputs/shape.rs"}},
      {"dump_derive_enum_errors", {"--macro", "derive", dump, "inputs/wide_enum.rs"}},
      {"dump_derive_union", {"--macro", "derive", dump, "inputs/union.rs"}},
      {"dump_derive_parse_failure", {"--macro", "derive", dump, "inputs/two_items.rs"}},
      {"dump_contractimpl_block", {"--macro", "contractimpl", dump, "inputs/counter_impl.rs"}},
      {"dump_contractimpl_empty_block", {"--macro", "contractimpl", dump, "inputs/empty_impl.rs"}},
      {"dump_contractimpl_parse_failure", {"--macro", "contractimpl", dump, "inputs/point.rs"}},
      {"dump_from_stdin", {"--macro", "derive", dump, "-"}, "inputs/marker.rs"},
      // Whole files.
      {"rust_file_with_modules", {"--no-format", "inputs/contract.rs"}},
      {"rust_file_with_modules_rustfmt", {"inputs/contract.rs"}, "", true},
      {"rust_errors", {"--no-format", "inputs/errors.rs"}},
      {"rust_several_files",
       {"--no-format", "inputs/marker_attr.rs", "-", "inputs/missing.rs"},
       "inputs/empty_impl_attr.rs"},
      // A whole crate from its root.
      {"rust_crate_modules", {"--crate", "--no-format", "inputs/crate/lib.rs"}},
      // Editions.
      {"rust_edition_2018", {"--edition", "2018", "--no-format", "inputs/reserved_prefix.rs"}},
      {"bad_reserved_prefix_in_2021", {"--no-format", "inputs/reserved_prefix.rs"}},
      {"rust_edition_2015", {"--edition", "2015", "--no-format", "inputs/edition_2015.rs"}},
      // Every report of the macros, without the expansion.
      {"check_faulty_items", {"--check", "inputs/faulty_items.rs"}},
      {"check_crate", {"--check", "--crate", "inputs/crate/lib.rs"}},
      {"check_not_lexed", {"--check", "inputs/reserved_prefix.rs", "inputs/point.rs"}},
      {"bad_check_with_macro", {"--check", "--macro", "derive", "inputs/point.rs"}},
      // The item parser over every item of a file.
      {"check_items_refused", {"--check-items", "inputs/check_items.rs"}},
      {"check_items_crate", {"--check-items", "--crate", "inputs/crate/lib.rs"}},
      {"check_items_after_byte_order_mark", {"--check-items", "inputs/byte_order_mark.rs"}},
      {"check_items_not_lexed",
       {"--check-items", "inputs/reserved_prefix.rs", "inputs/missing.rs", "inputs/point.rs"}},
      // One invocation printed as Rust.
      {"macro_contractimpl_as_rust",
       {"--macro", "contractimpl", "--no-format", "inputs/counter_impl.rs"}},
      {"macro_derive_errors_as_rust", {"--macro", "derive", "--no-format", "inputs/wide_enum.rs"}},
      // Bad input and the command line.
      {"bad_missing_file", {"--no-format", "inputs/missing.rs"}},
      {"bad_invalid_utf8", {"--no-format", "inputs/invalid_utf8.rs"}},
      {"bad_lexer_error", {"--macro", "derive", dump, "inputs/unterminated.rs"}},
      {"bad_attribute_tokens",
       {"--macro", "contracttype", "--attr", "a, )", dump, "inputs/point.rs"}},
      {"bad_unknown_option", {"--pretty", "inputs/point.rs"}},
      {"bad_macro_name", {"--macro", "contract", "inputs/point.rs"}},
      {"bad_edition", {"--edition", "2019", "inputs/point.rs"}},
      {"help", {"--help"}},
      {"version", {"--version"}},
  };
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool on_path(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

// Runs the tool in testdata/ with the case's arguments and standard input.
RunResult run_tool(const GoldenCase& c) {
  ToolRun run;
  run.args = c.args;
  run.stdin_file = c.stdin_file;
  return run_tool(run);
}

std::string quoted(const std::string& arg) {
  bool plain = !arg.empty() && arg.find_first_of(" \"'(),$") == std::string::npos;
  return plain ? arg : "'" + arg + "'";
}

// The golden text: the command, the exit status and both output streams.
std::string describe(const GoldenCase& c, const RunResult& result) {
  std::string text = "$ velmora-expand";
  for (const std::string& arg : c.args)
    text += " " + quoted(arg);
  if (!c.stdin_file.empty()) text += " < " + c.stdin_file;
  text += "\nexit status: " + std::to_string(result.status) + "\n";
  text += "--- stdout\n" + result.out;
  text += "--- stderr\n" + result.err;
  return text;
}

bool updating() {
  const char* update = std::getenv("VELMORA_UPDATE_GOLDEN");
  return update != nullptr && std::string(update) != "" && std::string(update) != "0";
}

class GoldenTest : public testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenTest, MatchesGoldenFile) {
  const GoldenCase& c = GetParam();
  if (c.needs_rustfmt && !on_path("rustfmt")) GTEST_SKIP() << "rustfmt is not on PATH";
  std::string actual = describe(c, run_tool(c));
  std::string golden_path = std::string(VELMORA_EXPAND_TESTDATA) + "/golden/" + c.name + ".txt";
  if (updating()) {
    std::ofstream(golden_path, std::ios::binary) << actual;
    return;
  }
  struct stat info;
  ASSERT_EQ(stat(golden_path.c_str(), &info), 0)
      << golden_path << " is missing; run with VELMORA_UPDATE_GOLDEN=1 to write it";
  EXPECT_EQ(actual, read_file(golden_path)) << "golden file: " << golden_path;
}

INSTANTIATE_TEST_SUITE_P(Cases, GoldenTest, testing::ValuesIn(golden_cases()),
                         [](const testing::TestParamInfo<GoldenCase>& info) {
                           return info.param.name;
                         });

// The arguments of the attributes are never looked at: the dump with
// arguments is the dump without them.
TEST(GoldenConsistencyTest, AttributeArgumentsDoNotChangeTheOutput) {
  for (std::string macro : {"contracttype", "contractimpl"}) {
    std::string input = macro == "contracttype" ? "inputs/point.rs" : "inputs/counter_impl.rs";
    RunResult plain = run_tool(ToolRun{{"--macro", macro, "--tokens", input}});
    RunResult with_arguments =
        run_tool(ToolRun{{"--macro", macro, "--attr", "export = \"no\", 1", "--tokens", input}});
    EXPECT_EQ(plain.status, 0) << macro;
    EXPECT_FALSE(plain.out.empty()) << macro;
    EXPECT_EQ(plain.out, with_arguments.out) << macro;
  }
}

// The sections that a --crate run prints: each file's name (after its
// `// ` line) with the text that follows up to the next such line.
std::vector<std::pair<std::string, std::string>> crate_sections(const std::string& out) {
  std::vector<std::pair<std::string, std::string>> sections;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("// ", 0) == 0) {
      sections.emplace_back(line.substr(3), "");
    } else if (!sections.empty()) {
      sections.back().second += line + "\n";
    }
  }
  return sections;
}

// The example host expanded from its root file is its files expanded one by
// one, every module file reached (its binary is a crate of its own).
TEST(CrateExpansionTest, HostFromItsRootIsItsFilesOneByOne) {
  const std::string root = "../../../rust/velmora_host/src/lib.rs";
  RunResult whole = run_tool(ToolRun{{"--crate", "--no-format", root}});
  ASSERT_EQ(whole.status, 0) << whole.err;
  EXPECT_EQ(whole.err, "");
  std::vector<std::pair<std::string, std::string>> sections = crate_sections(whole.out);
  std::vector<std::string> names;
  for (const auto& [name, text] : sections) {
    names.push_back(name);
    RunResult alone = run_tool(ToolRun{{"--no-format", name}});
    EXPECT_EQ(alone.status, 0) << name;
    EXPECT_EQ(alone.out, text) << name;
  }
  const std::string src = "../../../rust/velmora_host/src/";
  for (const char* module : {"lib.rs", "contracts/mod.rs", "contracts/math.rs",
                             "builtin_contracts/base_types.rs", "tests/struct_types.rs"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), src + module), names.end()) << module;
  }
  EXPECT_EQ(std::find(names.begin(), names.end(), src + "bin/velmora-example.rs"), names.end());
  // Every Rust file of the crate is one of its modules, except the binary's.
  size_t module_files = 0;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(VELMORA_EXPAND_TESTDATA "/" + src)) {
    const std::filesystem::path& path = entry.path();
    if (path.extension() == ".rs" && path.parent_path().filename() != "bin") ++module_files;
  }
  EXPECT_EQ(names.size(), module_files);
}

}  // namespace
