// How velmora-expand ends on output it cannot write, input it will not read
// and modules that rustc would refuse: each case gives one line on standard
// error and a non-zero status.
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tool_runner.h"

namespace {

using namespace velmora::expand_tool::testing;
namespace fs = std::filesystem;

// The example host: about 190 KB of output, more than a pipe or the small
// file system below holds.
const std::string host_root = VELMORA_EXPAND_TESTDATA "/../../../rust/velmora_host/src/lib.rs";

// One run of the tool and what it must give. The cases fill the fields by position, so a field
// added in the middle shifts every value after it; a new one with a default belongs at the end.
struct FaultCase {
  std::string name;
  std::vector<std::string> args;  // run in the cases' folder
  Output output = Output::Captured;
  std::string stdin_file = "";
  int status = 0;
  std::string first_error_line;
  bool on_small_file_system = false;  // standard output to a full tmpfs
};

// GoogleTest finds this by argument-dependent lookup and shows the case's name in a failure, where
// it would otherwise dump the struct's bytes.
void PrintTo(const FaultCase& c, std::ostream* out) {
  *out << c.name;
}

// The cases append the strerror text for ENOSPC, EBADF or EPIPE, so they rely on the C library's
// wording.
const std::string write_failed = "velmora-expand: cannot write to standard output: ";

// Status 2 goes with output that cannot be written or a named input that cannot be read, status 1
// with a fault found at a `mod` declaration. Standard input skips the file type check, so
// `/dev/zero` is refused there only by counting: 16384 chunks of 65536 bytes make exactly 1 GiB,
// and the next read passes the limit. As a path, the same device is refused by its type before any
// read.
std::vector<FaultCase> fault_cases() {
  const std::vector<std::string> expand_host = {"--crate", "--no-format", host_root};
  return {
      {"output_to_full_device", expand_host, Output::File, "", 2,
       write_failed + "No space left on device"},
      {"closed_output", expand_host, Output::Closed, "", 2, write_failed + "Bad file descriptor"},
      {"closed_pipe_with_signal_ignored", expand_host, Output::ClosedPipeSignalIgnored, "", 2,
       write_failed + "Broken pipe"},
      {"full_file_system", expand_host, Output::File, "", 2,
       write_failed + "No space left on device", true},
      {"endless_device",
       {"/dev/zero"},
       Output::Captured,
       "",
       2,
       "velmora-expand: /dev/zero: cannot read: a character device, not a regular file"},
      {"endless_standard_input",
       {"-"},
       Output::Captured,
       "/dev/zero",
       2,
       "velmora-expand: <stdin>: cannot read: larger than 1 GiB, the limit for a source file"},
      {"fifo",
       {"fifo.rs"},
       Output::Captured,
       "",
       2,
       "velmora-expand: fifo.rs: cannot read: a FIFO, not a regular file"},
      {"directory",
       {"dir_module"},
       Output::Captured,
       "",
       2,
       "velmora-expand: dir_module: cannot read: Is a directory"},
      {"over_the_size_limit",
       {"over_limit.rs"},
       Output::Captured,
       "",
       2,
       "velmora-expand: over_limit.rs: cannot read: larger than 1 GiB, the limit for a source "
       "file"},
      {"module_linked_to_itself",
       {"--crate", "--no-format", "self_link/main.rs"},
       Output::Captured,
       "",
       1,
       "velmora-expand: self_link/main.rs:1:1: couldn't read `self_link/x.rs`: Too many levels "
       "of symbolic links"},
      {"directory_module",
       {"--crate", "--no-format", "dir_module/main.rs"},
       Output::Captured,
       "",
       1,
       "velmora-expand: dir_module/main.rs:1:1: couldn't read `dir_module/d.rs`: Is a directory"},
      {"path_to_its_own_file",
       {"--crate", "--no-format", "own_path/main.rs"},
       Output::Captured,
       "",
       1,
       "velmora-expand: own_path/main.rs:2:1: circular modules: own_path/main.rs -> "
       "own_path/main.rs"},
      {"cycle_through_two_files",
       {"--crate", "--no-format", "cycle/main.rs"},
       Output::Captured,
       "",
       1,
       "velmora-expand: cycle/one.rs:2:1: circular modules: cycle/two.rs -> cycle/one.rs -> "
       "cycle/two.rs"},
      {"cycle_under_check",
       {"--check", "--crate", "cycle/main.rs"},
       Output::Captured,
       "",
       1,
       "velmora-expand: cycle/one.rs:2:1: circular modules: cycle/two.rs -> cycle/one.rs -> "
       "cycle/two.rs"},
  };
}

// Makes the parent folders too, so a case can name a nested file without preparing its folder.
void write_file(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

class FaultTest : public testing::TestWithParam<FaultCase> {
 public:
  // The cases' files: links, FIFOs and a sparse file are made here rather
  // than kept in the repository.
  static void SetUpTestSuite() {
    std::string pattern = fs::temp_directory_path() / "velmora-expand-faults-XXXXXX";
    // mkdtemp writes the chosen name over the X's in place, so `folder_` can take it only after
    // the call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
    folder_ = pattern;
    const fs::path folder(folder_);
    ASSERT_EQ(mkfifo((folder / "fifo.rs").c_str(), 0644), 0) << std::strerror(errno);
    // One byte over the limit, and no disk taken.
    write_file(folder / "over_limit.rs", "");
    // The file's size is 1073741825 against a limit of 1073741824, so check_regular_file refuses
    // it without reading; a file of exactly the limit would pass that check.
    fs::resize_file(folder / "over_limit.rs", (std::uintmax_t{1} << 30) + 1);
    write_file(folder / "self_link/main.rs", "mod x;\n");
    // The target is relative to the link's own folder, so x.rs resolves to itself and opening it
    // fails with ELOOP. The write_file call before it has made the folder that the link needs.
    fs::create_symlink("x.rs", folder / "self_link/x.rs");
    write_file(folder / "dir_module/main.rs", "mod d;\n");
    // A directory with a module's file name: it opens for reading, and the fstat check then turns
    // it into EISDIR.
    fs::create_directory(folder / "dir_module/d.rs");
    write_file(folder / "own_path/main.rs", "#[path = \"main.rs\"]\nmod m;\n");
    // main.rs leads into the loop but is no part of it, so the expected chain runs two.rs, one.rs,
    // two.rs. The fault is placed at one.rs:2:1, the `mod` line that closes the loop, below its
    // attribute.
    write_file(folder / "cycle/main.rs", "#[path = \"two.rs\"]\nmod two;\n");
    write_file(folder / "cycle/two.rs", "#[path = \"one.rs\"]\nmod one;\n");
    write_file(folder / "cycle/one.rs", "#[path = \"two.rs\"]\nmod two;\n");
    fs::create_directory(folder / "small");
  }

  static void TearDownTestSuite() {
    // The error_code overload does not throw on a failed removal, so leftovers cannot fail the
    // suite.
    std::error_code error;
    fs::remove_all(folder_, error);
  }

 protected:
  static std::string folder_;
};

std::string FaultTest::folder_;

std::string first_line(const std::string& text) {
  // Without a newline, find gives npos and substr returns the whole text, so empty output compares
  // as an empty line.
  return text.substr(0, text.find('\n'));
}

// Mounts a 64 KiB tmpfs on `path` for the life of the object, where the
// machine lets the test mount one.
class SmallFileSystem {
 public:
  explicit SmallFileSystem(const std::string& path) : path_(path) {
    // Mounting usually needs privileges, so a refusal is kept as text for the test to skip on
    // rather than failing it.
    if (mount("tmpfs", path.c_str(), "tmpfs", 0, "size=64k") != 0) failure_ = std::strerror(errno);
  }
  ~SmallFileSystem() {
    // Unmounts only what was mounted here. MNT_DETACH takes the folder out of use at once even if
    // a file on it is still open.
    if (failure_.empty()) umount2(path_.c_str(), MNT_DETACH);
  }
  const std::string& failure() const { return failure_; }

 private:
  std::string path_;
  std::string failure_;
};

TEST_P(FaultTest, GivesOneLineAndAFailingStatus) {
  const FaultCase& c = GetParam();
  ToolRun run{c.args, folder_, c.stdin_file, c.output};
  run.output_file = "/dev/full";
  // Declared outside the `if` so that the mount lasts through the run and the checks; it is gone
  // when the test body ends, before TearDownTestSuite removes the folder.
  std::optional<SmallFileSystem> small;
  if (c.on_small_file_system) {
    small.emplace(folder_ + "/small");
    if (!small->failure().empty()) {
      GTEST_SKIP() << "cannot mount a tmpfs here (" << small->failure() << ")";
    }
    // The small file system takes the start of the output before it runs out, whereas `/dev/full`
    // refuses the first byte, so this case covers a failure partway through.
    run.output_file = folder_ + "/small/out.rs";
  }
  RunResult result = run_tool(run);
  EXPECT_EQ(result.status, c.status) << result.err;
  EXPECT_EQ(first_line(result.err), c.first_error_line);
  // One line for the fault itself; a module error may come before others.
  if (c.status == 2) {
    EXPECT_EQ(result.err, c.first_error_line + "\n");
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, FaultTest, testing::ValuesIn(fault_cases()),
                         [](const testing::TestParamInfo<FaultCase>& info) {
                           // The name becomes the end of the test's name, as in
                           // `Cases/FaultTest.GivesOneLineAndAFailingStatus/fifo`, so each must be
                           // unique and hold only letters, digits and underscores.
                           return info.param.name;
                         });

}  // namespace
