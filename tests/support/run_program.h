#pragma once
// Runs one of the built programs (next to the test program) with the test
// process's environment and captures what it prints.
#include <string>
#include <vector>

namespace ravel::test {

struct ProgramResult {
  int exitCode = -1;
  std::string out;  // UTF-8 as printed
  std::string err;
};

// The program's standard input and error stream. By default it reads
// nothing (no handle) and its error stream is captured through a pipe; a
// test gives a console's handles here to run it on that console. Whatever
// goes to a handle given here is not captured.
struct ProgramStreams {
  void* input = nullptr;
  void* error = nullptr;
  // A token to run the program as (CreateProcessAsUserW), e.g. the
  // limited one of an administrator; null runs it as this process.
  void* token = nullptr;
};

ProgramResult runProgram(const std::wstring& exeName, const std::vector<std::wstring>& args,
                         const ProgramStreams& streams = {});

}  // namespace ravel::test

namespace ravel::test {

// A program started without waiting for it, its output thrown away, for
// tests that end it midway as a crash or Task Manager would.
class StartedProgram {
 public:
  StartedProgram(const std::wstring& exeName, const std::vector<std::wstring>& args);
  ~StartedProgram();
  StartedProgram(const StartedProgram&) = delete;
  StartedProgram& operator=(const StartedProgram&) = delete;

  bool running() const;
  // TerminateProcess, then waits for the end.
  void kill();
  // Waits for the end; the exit code.
  int wait();

 private:
  void* process_ = nullptr;
};

}  // namespace ravel::test
