// Runs a program as a child process with a changed environment, for tests
// of the shipped executables as a user starts them.
#pragma once

#include <string>
#include <vector>

struct ChildProcess {
  int pid = -1;            // -1 once the child has been reaped
  int exitCode = -1;       // set when it was reaped
  std::string stderrPath;  // the child's standard error goes here

  // env: "NAME=value" to set, "-NAME" to remove; args follow the program name.
  bool start(const std::string& program, const std::vector<std::string>& env,
             const std::vector<std::string>& args = {});
  // Exit code, 128 + signal when killed, -1 on timeout (the child keeps running).
  int wait(double timeoutSeconds);
  bool running();
  void signal(int sig);
  std::string stderrText() const;
  ~ChildProcess();
};

// Runs a shell command to the end; true when it exits 0.
bool runCommand(const std::string& command);
