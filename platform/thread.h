// Threads, a lock and a wake-up event: what the sound output's streaming
// thread needs from the system.
#pragma once

#include <cstdint>

struct PlatformThread;

using ThreadFunction = void (*)(void* arg);

// Starts fn(arg) on a new thread. With raisedPriority the thread asks for a
// high scheduling priority; where the system refuses (an ordinary Linux
// user), it runs at normal priority. Returns null when no thread could be
// created.
PlatformThread* startThread(const char* name, ThreadFunction fn, void* arg, bool raisedPriority);
// Waits for the thread to end and releases it.
void joinThread(PlatformThread* thread);

// A non-recursive mutual-exclusion lock.
class PlatformLock {
 public:
  bool create();
  void destroy();
  void lock();
  void unlock();
  bool exists() const { return handle_ != nullptr; }

 private:
  void* handle_ = nullptr;
};

// An auto-resetting wake-up signal a thread can wait on with a timeout.
class PlatformEvent {
 public:
  bool create();
  void destroy();
  void signal();
  // True when signalled, false when the timeout passed first.
  bool wait(uint32_t milliseconds);
  bool exists() const { return handle_ != nullptr; }

 private:
  void* handle_ = nullptr;
};
