// velmora-expand: prints what the contract macros expand Rust source to.
#include <iostream>
#include <new>
#include <string_view>
#include <vector>

#include "commands.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  try {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    return velmora::expand_tool::run_command_line(args);
  } catch (const std::bad_alloc&) {
    std::cerr << "velmora-expand: out of memory\n";
    return velmora::expand_tool::exit_bad_input;
  }
}
