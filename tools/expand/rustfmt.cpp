/*
 * Runs rustfmt as a child process over a string and hands back either its formatted output or a
 * one-line reason for failure. The code goes in and the error text comes out through temporary
 * files, while the formatted text comes back through a pipe, so the parent has a single stream to
 * drain while the child runs. The order matters: the input is complete before the spawn, the pipe
 * is read to its end before the wait, and the error file is read after the child has ended.
 */
#include "rustfmt.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>

extern char** environ;

namespace velmora::expand_tool {

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// rustfmt reads its input from an unnamed temporary file, so that writing the
// input and reading the output cannot block each other.
File input_file(const std::string& code) {
  File file(std::tmpfile());
  if (!file) return nullptr;
  // The child inherits the descriptor together with its file offset, so the buffered bytes must be
  // flushed and the offset rewound, or rustfmt would start reading at the end of its input.
  if (std::fwrite(code.data(), 1, code.size(), file.get()) != code.size() ||
      std::fflush(file.get()) != 0 || std::fseek(file.get(), 0, SEEK_SET) != 0) {
    return nullptr;
  }
  return file;
}

class SpawnActions {
 public:
  SpawnActions() { posix_spawn_file_actions_init(&actions_); }
  ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

std::string read_all(int fd) {
  std::string text;
  char chunk[65536];
  for (;;) {
    ssize_t n = read(fd, chunk, sizeof chunk);
    if (n > 0) {
      text.append(chunk, static_cast<size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      // Zero is end of file, which a pipe reports once its write ends are all closed. Only an
      // interrupted read is retried.
      return text;
    }
  }
}

// How the process ended, or an empty text when it succeeded.
std::string exit_failure(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return "rustfmt could not be waited for";
  }
  if (WIFEXITED(status)) {
    if (WEXITSTATUS(status) == 0) return "";
    return "rustfmt failed with exit status " + std::to_string(WEXITSTATUS(status));
  }
  // Without WUNTRACED, waitpid reports only ended children, so one that did not exit was killed by
  // a signal.
  return "rustfmt died of signal " + std::to_string(WTERMSIG(status));
}

// The first line that rustfmt wrote to `errors`, after ": ", or nothing.
std::string first_error_line(std::FILE* errors) {
  // The child wrote through the same file offset, which now stands after its last byte.
  if (std::fseek(errors, 0, SEEK_SET) != 0) return "";
  std::string text = read_all(fileno(errors));
  const size_t line_end = text.find('\n');
  // With no newline, line_end is npos and the whole text is kept.
  text = text.substr(0, line_end);
  return text.empty() ? "" : ": " + text;
}

}  // namespace

Formatting format_with_rustfmt(const std::string& code, std::string_view edition) {
  Formatting result;
  File input = input_file(code);
  File errors(std::tmpfile());
  int output[2];
  // Close-on-exec keeps the pipe's own ends out of rustfmt; dup2 clears it
  // on the copy that becomes its standard output.
  if (!input || !errors || pipe2(output, O_CLOEXEC) != 0) {
    result.failure = "rustfmt could not be started";
    return result;
  }
  SpawnActions actions;
  posix_spawn_file_actions_adddup2(actions.get(), fileno(input.get()), STDIN_FILENO);
  posix_spawn_file_actions_adddup2(actions.get(), output[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(actions.get(), fileno(errors.get()), STDERR_FILENO);
  // argv wants pointers to mutable characters, hence the arrays; copying the edition also gives it
  // the terminating null that a string_view does not promise.
  char program[] = "rustfmt";
  char edition_flag[] = "--edition";
  std::string edition_value(edition);
  char emit[] = "--emit";
  char emit_value[] = "stdout";
  char* argv[] = {program, edition_flag, edition_value.data(), emit, emit_value, nullptr};
  pid_t pid = 0;
  int spawned = posix_spawnp(&pid, program, actions.get(), nullptr, argv, environ);
  // While the parent held this write end open, read_all would never see end of file.
  close(output[1]);
  if (spawned != 0) {
    close(output[0]);
    // posix_spawnp returns the error number itself. For ENOENT both fields stay empty, which tells
    // the caller that there is no rustfmt.
    if (spawned != ENOENT) result.failure = "rustfmt could not be started";
    return result;
  }
  // Waiting first could hang: a child with more output than the pipe holds blocks until someone
  // reads it.
  std::string formatted = read_all(output[0]);
  close(output[0]);
  result.failure = exit_failure(pid);
  if (result.failure.empty()) {
    result.formatted = std::move(formatted);
  } else {
    result.failure += first_error_line(errors.get());
  }
  return result;
}

}  // namespace velmora::expand_tool
