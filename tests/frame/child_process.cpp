// Child processes for the process-level tests.
#include "tests/frame/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

// Forks and executes a program with its standard error sent to a fresh temporary file, then
// follows it by pid. Both wait and running poll through reap, which sets pid to -1 on collecting
// the child, so later signals cannot reach a reused number. The file stays until the destructor,
// readable during and after the run.
bool ChildProcess::start(const std::string& program, const std::vector<std::string>& env,
                         const std::vector<std::string>& args) {
  char path[] = "/tmp/vantobel-child-XXXXXX";
  int fd = mkstemp(path);
  if (fd < 0) return false;
  stderrPath = path;
  pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    for (const std::string& e : env) {
      if (e[0] == '-') {
        unsetenv(e.c_str() + 1);
      } else {
        size_t eq = e.find('=');
        // Splits at the first '=', so "A=b=c" sets A to "b=c".
        setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
      }
    }
    dup2(fd, 2);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    // Reached only when execv fails: start has still returned true, and wait reports 127. _exit
    // skips the exit handlers copied from the parent.
    _exit(127);
  }
  close(fd);
  return true;
}

// Reaps the child if it has ended, keeping its exit code; true when it has.
static bool reap(ChildProcess& child) {
  if (child.pid <= 0) return true;
  int status = 0;
  if (waitpid(child.pid, &status, WNOHANG) != child.pid) return false;
  child.pid = -1;
  // SIGTERM (15) gives 143.
  child.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return true;
}

int ChildProcess::wait(double timeoutSeconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
  // Reaping comes before the deadline check, so a zero timeout still collects an ended child.
  while (!reap(*this)) {
    if (std::chrono::steady_clock::now() >= end) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return exitCode;
}

bool ChildProcess::running() {
  return !reap(*this);
}

void ChildProcess::signal(int sig) {
  if (pid > 0) kill(pid, sig);
}

std::string ChildProcess::stderrText() const {
  std::ifstream in(stderrPath);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

ChildProcess::~ChildProcess() {
  if (pid > 0) {
    kill(pid, SIGKILL);
    // Collects the killed child, which would otherwise stay a zombie.
    waitpid(pid, nullptr, 0);
  }
  if (!stderrPath.empty()) unlink(stderrPath.c_str());
}

bool runCommand(const std::string& command) {
  return std::system(command.c_str()) == 0;
}
