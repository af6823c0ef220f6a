// Threads, critical sections and events of Win32.
#include "platform/thread.h"

#include <windows.h>

// Gives the portable thread, lock and event types their Win32 objects. startThread allocates a
// PlatformThread, threadMain reads the function and argument from it on the new thread, and
// joinThread frees it, so it must outlive the running function. Locks and events keep their object
// in handle_ from create to destroy, and the calls in between use it unchecked.
struct PlatformThread {
  HANDLE handle;
  ThreadFunction fn;
  void* arg;
};

namespace {

DWORD WINAPI threadMain(void* data) {
  PlatformThread* t = static_cast<PlatformThread*>(data);
  t->fn(t->arg);
  return 0;
}

}  // namespace

PlatformThread* startThread(const char*, ThreadFunction fn, void* arg, bool raisedPriority) {
  PlatformThread* t = new PlatformThread{nullptr, fn, arg};
  // Started suspended so that the priority is in place before the first pass.
  t->handle = CreateThread(nullptr, 0, threadMain, t, CREATE_SUSPENDED, nullptr);
  if (!t->handle) {
    delete t;
    return nullptr;
  }
  if (raisedPriority) SetThreadPriority(t->handle, THREAD_PRIORITY_HIGHEST);
  ResumeThread(t->handle);
  return t;
}

// Ends the record's life as well as the thread's: the pointer is dangling afterwards, so join
// once. Null is accepted, which covers a failed startThread.
void joinThread(PlatformThread* thread) {
  if (!thread) return;
  // No time limit: the caller releases what the thread uses right after.
  WaitForSingleObject(thread->handle, INFINITE);
  CloseHandle(thread->handle);
  delete thread;
}

bool PlatformLock::create() {
  CRITICAL_SECTION* section = new CRITICAL_SECTION;
  InitializeCriticalSection(section);
  handle_ = section;
  return true;
}

void PlatformLock::destroy() {
  if (!handle_) return;
  CRITICAL_SECTION* section = static_cast<CRITICAL_SECTION*>(handle_);
  DeleteCriticalSection(section);
  delete section;
  handle_ = nullptr;
}

void PlatformLock::lock() {
  EnterCriticalSection(static_cast<CRITICAL_SECTION*>(handle_));
}

void PlatformLock::unlock() {
  LeaveCriticalSection(static_cast<CRITICAL_SECTION*>(handle_));
}

bool PlatformEvent::create() {
  // Auto-reset means one signal releases one waiter, and several signals before a wait count as
  // one.
  handle_ = CreateEventA(nullptr, FALSE, FALSE, nullptr);  // auto-reset, not signalled
  return handle_ != nullptr;
}

void PlatformEvent::destroy() {
  if (handle_) CloseHandle(static_cast<HANDLE>(handle_));
  handle_ = nullptr;
}

void PlatformEvent::signal() {
  SetEvent(static_cast<HANDLE>(handle_));
}

bool PlatformEvent::wait(uint32_t milliseconds) {
  // A timeout and a failed wait both give false; 0 milliseconds just polls.
  return WaitForSingleObject(static_cast<HANDLE>(handle_), milliseconds) == WAIT_OBJECT_0;
}
