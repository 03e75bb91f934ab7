/*
 * Gathers output in a 64 KiB array and passes it to write(2), keeping the errno of the first
 * failure in `error_`, after which nothing more is written. Stream text arrives through xsputn or
 * overflow, and flush_buffer empties the array before a large piece goes out, so bytes keep their
 * order. finish must come last, since it closes the descriptor.
 */
#include "standard_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

namespace velmora::expand_tool {

CheckedOutputBuffer::CheckedOutputBuffer(int fd) : fd_(fd) {
  // A closed descriptor fails now: the files that the run opens must not be
  // given its number and take the output in its place.
  if (fcntl(fd_, F_GETFD) < 0) error_ = errno;
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

bool CheckedOutputBuffer::write_all(const char* text, size_t size) {
  while (size > 0 && error_ == 0) {
    // A nearly full disk may take part of the text first; the next pass then offers the rest and
    // gets the error.
    ssize_t written = ::write(fd_, text, size);
    if (written < 0) {
      if (errno != EINTR) error_ = errno;
      continue;
    }
    text += written;
    size -= static_cast<size_t>(written);
  }
  return error_ == 0;
}

bool CheckedOutputBuffer::flush_buffer() {
  const size_t pending = static_cast<size_t>(pptr() - pbase());
  // Resets only the pointers: the pending bytes stay in the array for write_all, and are dropped
  // if it fails.
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  return write_all(buffer_.data(), pending);
}

CheckedOutputBuffer::int_type CheckedOutputBuffer::overflow(int_type c) {
  if (!flush_buffer()) return traits_type::eof();
  // An eof argument asks for a flush alone, and not_eof keeps its success from reading as failure.
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

std::streamsize CheckedOutputBuffer::xsputn(const char* text, std::streamsize size) {
  const size_t count = static_cast<size_t>(size);
  if (error_ != 0) return 0;
  if (count <= static_cast<size_t>(epptr() - pptr())) {
    std::memcpy(pptr(), text, count);
    pbump(static_cast<int>(count));
    return size;
  }
  // A large piece goes out directly rather than through the buffer.
  if (!flush_buffer() || !write_all(text, count)) return 0;
  return size;
}

int CheckedOutputBuffer::sync() {
  return flush_buffer() ? 0 : -1;
}

std::optional<std::string> CheckedOutputBuffer::finish() {
  if (error_ == 0 && flush_buffer() && ::close(fd_) != 0 && errno != EINTR) error_ = errno;
  if (error_ == 0) return std::nullopt;
  return "cannot write to standard output: " + std::string(std::strerror(error_));
}

StandardOutput::StandardOutput() : buffer_(STDOUT_FILENO), previous_(std::cout.rdbuf(&buffer_)) {
  std::cout.clear();
}

StandardOutput::~StandardOutput() {
  // std::cout outlives `buffer_` and is flushed at exit, so it must not keep pointing there.
  std::cout.rdbuf(previous_);
}

}  // namespace velmora::expand_tool
