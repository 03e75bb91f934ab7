/*
 * Checks how command-line arguments become either Options or a UsageError. The tests pass
 * arguments without a program name and look at which alternative of the variant comes back before
 * reading it. Accepted lines are checked by field, including defaults, and refused ones by their
 * exact message, so rewording a message means changing the table here.
 */
#include "options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora::expand_tool {
namespace {

// Lets a test write its arguments as a brace list; the views in it refer to string literals, which
// outlive the call.
std::variant<Options, UsageError> parse(std::vector<std::string_view> args) {
  return parse_options(args);
}

TEST(OptionsTest, RustModeTakesFilesAndStandardInput) {
  // Options may stand between files. `-` is kept in the list as an input, while `--` is dropped
  // and makes what follows a file even if it starts with dashes.
  auto parsed = parse({"a.rs", "--no-format", "-", "--", "--odd-name.rs"});
  ASSERT_TRUE(std::holds_alternative<Options>(parsed));
  const Options& options = std::get<Options>(parsed);
  EXPECT_EQ(options.action, Action::Expand);
  EXPECT_EQ(options.files, (std::vector<std::string>{"a.rs", "-", "--odd-name.rs"}));
  EXPECT_FALSE(options.format);
  EXPECT_FALSE(options.macro.has_value());
}

TEST(OptionsTest, MacroModeReadsValuesInBothForms) {
  // The value may follow `=` or be the next argument. `a = 1` is taken whole, since it is an
  // argument of its own.
  auto parsed = parse({"--macro=contractimpl", "--attr", "a = 1", "--tokens", "item.rs"});
  ASSERT_TRUE(std::holds_alternative<Options>(parsed));
  const Options& options = std::get<Options>(parsed);
  EXPECT_EQ(options.macro, MacroKind::ContractImpl);
  EXPECT_EQ(options.attr, "a = 1");
  EXPECT_EQ(options.tokens_file, "item.rs");
  // The file given to --tokens is the input in this mode, so it is not repeated among the files.
  EXPECT_TRUE(options.files.empty());
  EXPECT_TRUE(options.format);

  auto derive = parse({"--macro", "derive", "item.rs"});
  ASSERT_TRUE(std::holds_alternative<Options>(derive));
  EXPECT_EQ(std::get<Options>(derive).macro, MacroKind::DeriveContractType);
  EXPECT_EQ(std::get<Options>(derive).files, std::vector<std::string>{"item.rs"});
}

// Both lines would be refused for lack of an input file if help and version did not come first.
TEST(OptionsTest, HelpAndVersionWinOverMissingFiles) {
  auto help = parse({"--help"});
  ASSERT_TRUE(std::holds_alternative<Options>(help));
  EXPECT_EQ(std::get<Options>(help).action, Action::Help);
  auto version = parse({"--macro", "derive", "-V"});
  ASSERT_TRUE(std::holds_alternative<Options>(version));
  EXPECT_EQ(std::get<Options>(version).action, Action::Version);
}

TEST(OptionsTest, EditionCheckItemsAndCrate) {
  auto check = parse({"--check-items", "--edition=2015", "a.rs", "b.rs"});
  ASSERT_TRUE(std::holds_alternative<Options>(check));
  EXPECT_EQ(std::get<Options>(check).action, Action::CheckItems);
  EXPECT_EQ(std::get<Options>(check).edition, Edition::Rust2015);
  EXPECT_EQ(std::get<Options>(check).files, (std::vector<std::string>{"a.rs", "b.rs"}));
  auto whole = parse({"--crate", "--edition", "2024", "lib.rs"});
  ASSERT_TRUE(std::holds_alternative<Options>(whole));
  EXPECT_TRUE(std::get<Options>(whole).whole_crate);
  EXPECT_EQ(std::get<Options>(whole).edition, Edition::Rust2024);
  // Without --edition the edition is 2021.
  EXPECT_EQ(std::get<Options>(parse({"a.rs"})).edition, Edition::Rust2021);
}

TEST(OptionsTest, BadCommandLinesAreRefusedWithAReason) {
  struct Case {
    std::vector<std::string_view> args;
    std::string message;
  };
  // A flag that takes no value is unknown when written with `=`, and the message quotes the whole
  // argument. The file after --tokens counts as the one input of macro mode, so adding `b.rs`
  // makes two. --check-items replaces the default action but still needs files.
  const std::vector<Case> cases = {
      {{"--frobnicate", "a.rs"}, "unknown option '--frobnicate'"},
      {{"--no-format=1", "a.rs"}, "unknown option '--no-format=1'"},
      {{}, "no input files (use - for standard input)"},
      {{"--macro"}, "option '--macro' needs a value"},
      {{"--macro", "contract", "a.rs"},
       "unknown macro 'contract' (expected contracttype, derive or contractimpl)"},
      {{"--attr", "x", "a.rs"}, "--attr needs --macro"},
      {{"--tokens", "a.rs"}, "--tokens needs --macro"},
      {{"--macro", "derive"}, "--macro takes exactly one input file"},
      {{"--macro", "derive", "a.rs", "b.rs"}, "--macro takes exactly one input file"},
      {{"--macro", "derive", "--tokens", "a.rs", "b.rs"}, "--macro takes exactly one input file"},
      {{"--edition", "2019", "a.rs"}, "unknown edition '2019' (expected 2015, 2018, 2021 or 2024)"},
      {{"--edition"}, "option '--edition' needs a value"},
      {{"--check-items", "--macro", "derive", "a.rs"}, "--check-items takes no --macro"},
      {{"--crate", "--macro", "derive", "a.rs"}, "--crate takes no --macro"},
      {{"--check-items"}, "no input files (use - for standard input)"},
  };
  for (const Case& c : cases) {
    auto parsed = parse(c.args);
    // Must stop the test on failure, because std::get throws when the variant holds the other
    // alternative.
    ASSERT_TRUE(std::holds_alternative<UsageError>(parsed)) << c.message;
    EXPECT_EQ(std::get<UsageError>(parsed).message, c.message);
  }
}

}  // namespace
}  // namespace velmora::expand_tool
