// The tool's modes, from a parsed command line to an exit status.
#pragma once

#include <span>
#include <string_view>

namespace velmora::expand_tool {

enum ExitStatus : int {
  exit_success = 0,
  exit_reported_errors = 1,  // an expansion reported errors or failed
  exit_bad_input = 2,        // unreadable or unlexable input, bad command line
};

// Runs the tool on `args` (without the program name), writing to standard
// output and standard error.
int run_command_line(std::span<const std::string_view> args);

}  // namespace velmora::expand_tool
