// Child processes and their pipes through fork, exec, pipe2 and poll.
#include "platform/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Reads errno, so it must run straight after the failed call, before another call can overwrite
// it.
ProcessResult systemFailure() {
  ProcessResult r;
  r.ok = false;
  r.error = std::strerror(errno);
  return r;
}

}  // namespace

uint64_t physicalMemoryBytes() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || pageSize <= 0) return 0;
  return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
}

ProcessResult openChildPipe(ChildProcess* child, int capacity) {
  int fds[2];
  // Close-on-exec keeps this pipe out of children started for other work; a stray copy of the
  // write end would keep the reader from ever seeing the end.
  if (pipe2(fds, O_CLOEXEC) != 0) return systemFailure();
  // The result is ignored because the size is only a wish: a pipe of the default capacity works
  // too.
  fcntl(fds[0], F_SETPIPE_SZ, capacity);
  child->pipe = fds[0];
  child->childEnd = fds[1];
  return ProcessResult{};
}

ProcessResult startChild(ChildProcess* child, const std::vector<std::string>& arguments) {
  // Built before the fork, so that the child allocates nothing between fork and exec. The pointers
  // borrow from `arguments`, and execv needs the closing null.
  std::vector<char*> argv;
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    fcntl(child->childEnd, F_SETFD, 0);  // the one descriptor the child keeps
    execv("/proc/self/exe", argv.data());
    // Reached only when execv fails. _exit skips the exit handlers and stream buffers copied from
    // the parent, and 127 makes waitForChild return false.
    _exit(127);
  }
  // The error is taken before close can change errno.
  const ProcessResult forked = pid < 0 ? systemFailure() : ProcessResult{};
  // The parent drops its write end, otherwise readChildPipe would never get the 0 that means
  // Closed.
  close(child->childEnd);
  child->childEnd = -1;
  if (pid < 0) {
    close(child->pipe);
    child->pipe = -1;
    return forked;
  }
  fcntl(child->pipe, F_SETFL, O_NONBLOCK);
  child->pid = pid;
  return forked;
}

PipeRead readChildPipe(ChildProcess* child, void* data, size_t size) {
  PipeRead r;
  for (;;) {
    const ssize_t n = read(child->pipe, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return r;
    if (n < 0) {
      r.state = PipeState::Failed;
      r.error = std::strerror(errno);
    } else if (n == 0) {
      r.state = PipeState::Closed;
      close(child->pipe);
      child->pipe = -1;
    } else {
      r.state = PipeState::Read;
      r.bytes = static_cast<size_t>(n);
    }
    return r;
  }
}

ProcessResult waitForPipes(const std::vector<ChildProcess*>& children, int timeoutMs,
                           std::vector<bool>* readable) {
  std::vector<pollfd> fds;
  for (const ChildProcess* c : children) fds.push_back(pollfd{c->pipe, POLLIN, 0});
  readable->assign(children.size(), false);
  if (poll(fds.data(), fds.size(), timeoutMs) < 0 && errno != EINTR) return systemFailure();
  // Any event counts, hang-ups and errors included, so that the next read finds the closed pipe. A
  // pipe of -1 is skipped by poll and stays false.
  for (size_t i = 0; i < fds.size(); ++i) (*readable)[i] = fds[i].revents != 0;
  return ProcessResult{};
}

bool waitForChild(ChildProcess* child) {
  // Closing first keeps a child blocked on a full pipe from making waitpid wait forever.
  if (child->pipe >= 0) close(child->pipe);
  child->pipe = -1;
  int status = 0;
  const bool failed = child->pid > 0 && waitpid(child->pid, &status, 0) == child->pid &&
                      !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  child->pid = -1;
  return !failed;
}

void stopChild(const ChildProcess& child) {
  // This only asks; waitForChild must still collect the child.
  if (child.pid > 0) kill(child.pid, SIGTERM);
}

void keepRunningOnBrokenPipes() {
  signal(SIGPIPE, SIG_IGN);
}

bool writeToPipe(int pipe, const void* data, size_t size) {
  // A write may take only part: of 10 bytes with 4 taken, the loop goes on with the remaining 6.
  const auto* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = write(pipe, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

void closePipe(int pipe) {
  close(pipe);
}
