// Formatting the printed Rust through rustfmt.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmora::expand_tool {

struct Formatting {
  std::optional<std::string> formatted;
  // Why rustfmt gave nothing, when it ran and failed; empty when it is not on
  // PATH, which is no fault.
  std::string failure;
};

// `code` as `rustfmt --edition EDITION --emit stdout` formats it.
Formatting format_with_rustfmt(const std::string& code, std::string_view edition);

}  // namespace velmora::expand_tool
