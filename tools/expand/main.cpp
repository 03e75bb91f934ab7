// velmora-expand: prints what the contract macros expand Rust source to.
#include <iostream>
#include <string_view>
#include <vector>

#include "commands.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  std::vector<std::string_view> args(argv + 1, argv + argc);
  return velmora::expand_tool::run_command_line(args);
}
