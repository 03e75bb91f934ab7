#include "source_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace velmora::expand_tool {

namespace {

struct OpenDescriptor {
  explicit OpenDescriptor(int descriptor) : fd(descriptor) {}
  ~OpenDescriptor() {
    if (fd >= 0) close(fd);
  }
  OpenDescriptor(const OpenDescriptor&) = delete;
  OpenDescriptor& operator=(const OpenDescriptor&) = delete;
  int fd;
};

InputFault read_fault(std::string_view name, std::string reason) {
  return InputFault{std::string(name) + ": cannot read: " + reason, std::move(reason)};
}

InputFault errno_fault(std::string_view name, int error_number) {
  return read_fault(name, std::strerror(error_number));
}

std::string_view file_type_name(mode_t mode) {
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "a special file";
}

std::string over_limit_reason() {
  return "larger than " + std::to_string(source_size_limit >> 30) +
         " GiB, the limit for a source file";
}

// What makes the open file at `fd` no source to read, if anything. Reading a
// regular file in one piece keeps its text to a single allocation of the
// right size, which matters for very large inputs.
std::optional<InputFault> check_regular_file(std::string_view name, int fd, std::string& text) {
  struct stat info;
  if (fstat(fd, &info) != 0) return errno_fault(name, errno);
  if (S_ISDIR(info.st_mode)) return errno_fault(name, EISDIR);
  if (!S_ISREG(info.st_mode)) {
    return read_fault(name, std::string(file_type_name(info.st_mode)) + ", not a regular file");
  }
  if (static_cast<uintmax_t>(info.st_size) > source_size_limit) {
    return read_fault(name, over_limit_reason());
  }
  text.reserve(static_cast<size_t>(info.st_size));
  return std::nullopt;
}

// rustc drops a byte order mark at the start of a file before it lexes, and
// counts columns without it.
constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// Reads `fd` to its end, or until it has given more than the limit.
std::optional<InputFault> read_descriptor(std::string_view name, int fd, std::string& text) {
  char chunk[65536];
  for (;;) {
    ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno_fault(name, errno);
    if (n == 0) break;
    if (text.size() + static_cast<size_t>(n) > source_size_limit) {
      std::string().swap(text);
      return read_fault(name, over_limit_reason());
    }
    text.append(chunk, static_cast<size_t>(n));
  }
  if (text.starts_with(byte_order_mark)) text.erase(0, byte_order_mark.size());
  return std::nullopt;
}

}  // namespace

std::string display_name(std::string_view path) {
  return path == "-" ? "<stdin>" : std::string(path);
}

std::optional<InputFault> read_source(const std::string& path, std::string& text) {
  text.clear();
  if (path == "-") return read_descriptor(display_name(path), STDIN_FILENO, text);
  // Opened without blocking, so that a FIFO with no writer is refused
  // rather than waited on.
  const OpenDescriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.fd < 0) return errno_fault(path, errno);
  if (std::optional<InputFault> fault = check_regular_file(path, file.fd, text)) return fault;
  return read_descriptor(path, file.fd, text);
}

std::optional<InputFault> lex_source(std::string_view name, std::string_view text, SpanTable& spans,
                                     TokenStream& tokens, Edition edition) {
  Result<TokenStream> lexed = lex(text, spans, edition);
  if (lexed.ok()) {
    tokens = std::move(lexed.value());
    return std::nullopt;
  }
  const std::vector<ErrorMessage>& messages = lexed.error().messages();
  std::string message = messages.empty() ? "cannot lex the input" : messages.front().text;
  // Only the first message is reported. If its start is not in the span table, the fault names the
  // file without a line and column.
  if (!messages.empty() && spans.has(messages.front().start)) {
    return InputFault{format_position(name, spans.range(messages.front().start).start) + ": " +
                      message};
  }
  return InputFault{std::string(name) + ": " + message};
}

std::string format_position(std::string_view name, const SourcePosition& position) {
  return std::string(name) + ":" + std::to_string(position.line) + ":" +
         std::to_string(position.column + 1);
}

}  // namespace velmora::expand_tool
