// Child processes that run this program again and report back over a pipe,
// for work shared out to several processes.
//
// The parent opens one pipe per child and tells the child its end by number
// on the command line; the child writes to that end, the parent reads its
// own end without blocking and waits on several children's pipes at once.
// Errors come back as values with the system's reason in words, for the
// caller to say what it was doing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct ProcessResult {
  bool ok = true;
  std::string error;  // why, when !ok
};

struct ChildProcess {
  int pid = -1;
  int pipe = -1;      // the parent's end, read without blocking; -1 once closed
  int childEnd = -1;  // the child's end: its number goes on the child's command line
};

// --- the parent's side ---

// The machine's physical memory in bytes, 0 when the system does not say:
// how many children fit side by side.
uint64_t physicalMemoryBytes();

// Opens the pipe of a child about to be started, its buffer enlarged towards
// `capacity` bytes where the system allows.
ProcessResult openChildPipe(ChildProcess* child, int capacity);
// Starts this program's own executable with `arguments` (argv[0] first) and
// this process's environment. The child keeps its end of the pipe and no
// other descriptor of the parent's; the parent's copy of that end is closed.
ProcessResult startChild(ChildProcess* child, const std::vector<std::string>& arguments);

enum class PipeState { Read, Empty, Closed, Failed };
struct PipeRead {
  PipeState state = PipeState::Empty;
  size_t bytes = 0;   // read, when Read
  std::string error;  // when Failed
};
// Reads what the child's pipe holds, up to `size` bytes, without waiting.
// Closed: the child closed its end (or ended), and the parent's end is closed.
PipeRead readChildPipe(ChildProcess* child, void* data, size_t size);

// Waits until one of the children's pipes can be read or has closed, for at
// most timeoutMs milliseconds (-1: no limit). readable[i] tells which.
ProcessResult waitForPipes(const std::vector<ChildProcess*>& children, int timeoutMs,
                           std::vector<bool>* readable);

// Closes the parent's end and waits for the child to end; true when it
// exited with status 0.
bool waitForChild(ChildProcess* child);
// Asks a child to stop (it may not have ended when this returns).
void stopChild(const ChildProcess& child);

// --- the child's side ---

// From now on a write to a pipe nobody reads fails instead of ending the
// process.
void keepRunningOnBrokenPipes();
// Writes all `size` bytes to a pipe end; false when the reader has gone.
bool writeToPipe(int pipe, const void* data, size_t size);
void closePipe(int pipe);
