/*
 * Checks format_with_rustfmt against small shell scripts that stand in for the real program. The
 * fixture points PATH at a temporary folder, a test may write a script there, and the result is
 * read as formatted text or a failure message.
 */
#include "rustfmt.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace velmora::expand_tool {
namespace {

// Runs each test with PATH set to a fresh folder that holds only the
// `rustfmt` script a test writes, and restores PATH after.
class RustfmtTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* path = std::getenv("PATH");
    // getenv returns null for an unset variable, and a std::string cannot be built from null.
    saved_path_ = path ? path : "";
    // mkdtemp writes the chosen name over the X's, so this must be a writable array.
    char folder[] = "/tmp/velmora-rustfmt-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
    setenv("PATH", folder_.c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", saved_path_.c_str(), 1);
    // The script goes first because rmdir removes only an empty folder.
    std::remove((folder_ + "/rustfmt").c_str());
    rmdir(folder_.c_str());
  }

  // PATH holds no other programs, so scripts must call tools such as /bin/cat by full path.
  void write_rustfmt(const std::string& script) {
    const std::string file = folder_ + "/rustfmt";
    // The temporary stream closes at the end of this statement, so the script is complete before
    // it is run.
    std::ofstream(file) << "#!/bin/sh\n" << script << "\n";
    chmod(file.c_str(), 0755);
  }

 private:
  std::string saved_path_;
  std::string folder_;
};

// No text and no failure together mean that rustfmt was not found.
TEST_F(RustfmtTest, MissingRustfmtIsNoFailure) {
  Formatting formatting = format_with_rustfmt("struct S;", "2021");
  EXPECT_FALSE(formatting.formatted.has_value());
  EXPECT_EQ(formatting.failure, "");
}

TEST_F(RustfmtTest, FormattedTextComesFromItsOutputAndTheEditionIsPassed) {
  write_rustfmt("echo \"$1 $2 $3 $4\"; exec /bin/cat");
  Formatting formatting = format_with_rustfmt("struct S;\n", "2018");
  ASSERT_TRUE(formatting.formatted.has_value()) << formatting.failure;
  EXPECT_EQ(*formatting.formatted, "--edition 2018 --emit stdout\nstruct S;\n");
}

TEST_F(RustfmtTest, FailureSaysHowItEndedAndTheFirstLineOfItsErrors) {
  // Reads all its input before failing, and writes a second error line that must not reach the
  // message.
  write_rustfmt("/bin/cat >/dev/null; echo 'error: expected item' >&2; echo more >&2; exit 3");
  Formatting formatting = format_with_rustfmt("struct S;\n", "2021");
  EXPECT_FALSE(formatting.formatted.has_value());
  EXPECT_EQ(formatting.failure, "rustfmt failed with exit status 3: error: expected item");

  write_rustfmt("kill -9 $$");
  EXPECT_EQ(format_with_rustfmt("struct S;\n", "2021").failure, "rustfmt died of signal 9");
}

}  // namespace
}  // namespace velmora::expand_tool
