/*
 * Turns a path into text and text into tokens, reporting trouble as a one-line fault instead of
 * throwing or printing. read_source picks standard input or a file and passes either to the same
 * chunked reader; lex_source then lexes the text and, when that fails, puts the position of the
 * first error in front of its message.
 */
#include "source_input.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace velmora::expand_tool {

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

InputFault read_fault(std::string_view name, int error_number) {
  return InputFault{std::string(name) + ": cannot read: " + std::strerror(error_number)};
}

// Reading a regular file in one piece keeps its text to a single allocation
// of the right size, which matters for very large inputs.
void reserve_for(std::FILE* file, std::string& text) {
  struct stat info;
  // The size is only a hint: a pipe or terminal has none to offer, and if fstat fails the text
  // simply grows as it is read.
  if (fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    text.reserve(static_cast<size_t>(info.st_size));
  }
}

// rustc drops a byte order mark at the start of a file before it lexes, and
// counts columns without it.
constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

std::optional<InputFault> read_stream(std::string_view name, std::FILE* file, std::string& text) {
  reserve_for(file, text);
  char chunk[65536];
  while (size_t n = std::fread(chunk, 1, sizeof chunk, file))
    text.append(chunk, n);
  // fread returns 0 both at end of file and on an error, so the stream has to be asked which one
  // ended the loop.
  if (std::ferror(file)) return read_fault(name, errno);
  if (text.starts_with(byte_order_mark)) text.erase(0, byte_order_mark.size());
  return std::nullopt;
}

}  // namespace

std::string display_name(std::string_view path) {
  return path == "-" ? "<stdin>" : std::string(path);
}

std::optional<InputFault> read_source(const std::string& path, std::string& text) {
  text.clear();
  // Standard input is not opened here, so it gets no FileCloser and stays open.
  if (path == "-") return read_stream(display_name(path), stdin, text);
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) return read_fault(path, errno);
  return read_stream(path, file.get(), text);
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
