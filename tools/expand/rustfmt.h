// Formatting the printed Rust through rustfmt.
#pragma once

#include <optional>
#include <string>

namespace velmora::expand_tool {

// `code` as `rustfmt --edition 2021 --emit stdout` formats it, or nullopt when
// no rustfmt is on PATH or it fails.
std::optional<std::string> format_with_rustfmt(const std::string& code);

}  // namespace velmora::expand_tool
