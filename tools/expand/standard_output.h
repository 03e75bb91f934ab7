// The tool's standard output, with every write checked.
//
// A script that sends the expansion to a file and checks the exit status must
// never be told that the file is whole when a write was lost: a full disk, a
// closed descriptor or a closed pipe whose signal is ignored all fail the run.
#pragma once

#include <array>
#include <optional>
#include <streambuf>
#include <string>

namespace velmora::expand_tool {

// A buffer over a file descriptor that keeps the first write error and drops
// everything after it, so that the stream it serves goes bad at once.
class CheckedOutputBuffer final : public std::streambuf {
 public:
  explicit CheckedOutputBuffer(int fd);
  CheckedOutputBuffer(const CheckedOutputBuffer&) = delete;
  CheckedOutputBuffer& operator=(const CheckedOutputBuffer&) = delete;

  // Writes what is buffered and closes the descriptor, whose close may report
  // a write that the system deferred. Gives the first failure as
  // "cannot write to standard output: REASON", or nothing.
  std::optional<std::string> finish();
  bool failed() const { return error_ != 0; }

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* text, std::streamsize size) override;
  int sync() override;

 private:
  bool write_all(const char* text, size_t size);
  bool flush_buffer();

  int fd_;
  int error_ = 0;
  std::array<char, 1 << 16> buffer_;
};

// Puts a checked buffer over descriptor 1 under std::cout for its lifetime.
class StandardOutput {
 public:
  StandardOutput();
  ~StandardOutput();
  StandardOutput(const StandardOutput&) = delete;
  StandardOutput& operator=(const StandardOutput&) = delete;

  bool failed() const { return buffer_.failed(); }
  std::optional<std::string> finish() { return buffer_.finish(); }

 private:
  CheckedOutputBuffer buffer_;
  std::streambuf* previous_;
};

}  // namespace velmora::expand_tool
