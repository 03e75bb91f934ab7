// Runs the built velmora-expand as a child process with a given working
// directory, standard input and standard output, for the tests that look at
// what it prints and how it ends.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace velmora::expand_tool::testing {

inline std::string read_descriptor(int fd) {
  std::string text;
  lseek(fd, 0, SEEK_SET);
  char chunk[65536];
  while (ssize_t n = read(fd, chunk, sizeof chunk)) {
    if (n < 0) break;
    text.append(chunk, static_cast<size_t>(n));
  }
  return text;
}

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

// Where the tool's standard output goes.
enum class Output { Captured, Closed, ClosedPipeSignalIgnored, File };

struct ToolRun {
  std::vector<std::string> args;
  std::string directory = VELMORA_EXPAND_TESTDATA;
  std::string stdin_file = "";  // relative to `directory`; /dev/null when empty
  Output output = Output::Captured;
  std::string output_file = "";  // for Output::File
};

// Sets up the child's standard output and gives the descriptor to put there,
// or -1 for none.
inline int child_output(const ToolRun& run, std::FILE* captured) {
  switch (run.output) {
    case Output::Captured:
      return fileno(captured);
    case Output::Closed:
      return -1;
    case Output::ClosedPipeSignalIgnored: {
      int ends[2];
      if (pipe(ends) != 0) _exit(126);
      close(ends[0]);
      signal(SIGPIPE, SIG_IGN);
      return ends[1];
    }
    case Output::File:
      return open(run.output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  return -1;
}

inline RunResult run_tool(const ToolRun& run) {
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  pid_t pid = fork();
  if (pid == 0) {
    std::string input = run.stdin_file.empty() ? "/dev/null" : run.stdin_file;
    if (chdir(run.directory.c_str()) != 0) _exit(126);
    int in = open(input.c_str(), O_RDONLY);
    if (in < 0) _exit(126);
    dup2(in, STDIN_FILENO);
    int output = child_output(run, out);
    if (output < 0) {
      close(STDOUT_FILENO);
    } else {
      dup2(output, STDOUT_FILENO);
    }
    dup2(fileno(err), STDERR_FILENO);
    std::vector<char*> argv;
    std::string program = VELMORA_EXPAND_BINARY;
    argv.push_back(program.data());
    std::vector<std::string> args = run.args;
    for (std::string& arg : args)
      argv.push_back(arg.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  RunResult result;
  int status = 0;
  waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = read_descriptor(fileno(out));
  result.err = read_descriptor(fileno(err));
  std::fclose(out);
  std::fclose(err);
  return result;
}

}  // namespace velmora::expand_tool::testing
