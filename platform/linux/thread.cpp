// Threads, lock and event on SDL2.
#include "platform/thread.h"

#include <SDL.h>

// Wraps SDL threads, mutexes and semaphores behind the platform types. startThread hands a heap
// record to threadMain, which takes the function and its argument from it, and joinThread frees
// the record once the thread has ended. Lock and event keep their SDL object in handle_, so create
// must succeed before they are used.
struct PlatformThread {
  SDL_Thread* thread;
  ThreadFunction fn;
  void* arg;
  bool raisedPriority;
};

namespace {

int threadMain(void* data) {
  PlatformThread* t = static_cast<PlatformThread*>(data);
  // SDL sets the priority of the calling thread only; a refusal is harmless.
  if (t->raisedPriority) SDL_SetThreadPriority(SDL_THREAD_PRIORITY_HIGH);
  t->fn(t->arg);
  return 0;
}

}  // namespace

PlatformThread* startThread(const char* name, ThreadFunction fn, void* arg, bool raisedPriority) {
  PlatformThread* t = new PlatformThread{nullptr, fn, arg, raisedPriority};
  t->thread = SDL_CreateThread(threadMain, name, t);
  if (!t->thread) {
    delete t;
    return nullptr;
  }
  return t;
}

void joinThread(PlatformThread* thread) {
  if (!thread) return;
  // The thread reads its priority flag, function and argument from the record, so the delete has
  // to follow the wait.
  SDL_WaitThread(thread->thread, nullptr);
  delete thread;
}

bool PlatformLock::create() {
  handle_ = SDL_CreateMutex();
  return handle_ != nullptr;
}

void PlatformLock::destroy() {
  if (handle_) SDL_DestroyMutex(static_cast<SDL_mutex*>(handle_));
  handle_ = nullptr;
}

void PlatformLock::lock() {
  SDL_LockMutex(static_cast<SDL_mutex*>(handle_));
}
void PlatformLock::unlock() {
  SDL_UnlockMutex(static_cast<SDL_mutex*>(handle_));
}

bool PlatformEvent::create() {
  handle_ = SDL_CreateSemaphore(0);
  return handle_ != nullptr;
}

void PlatformEvent::destroy() {
  if (handle_) SDL_DestroySemaphore(static_cast<SDL_sem*>(handle_));
  handle_ = nullptr;
}

void PlatformEvent::signal() {
  SDL_sem* sem = static_cast<SDL_sem*>(handle_);
  // Auto-reset: several signals before a wait wake it once.
  if (SDL_SemValue(sem) == 0) SDL_SemPost(sem);
}

bool PlatformEvent::wait(uint32_t milliseconds) {
  // Zero means the semaphore was taken, which also resets the event; a timeout gives false.
  return SDL_SemWaitTimeout(static_cast<SDL_sem*>(handle_), milliseconds) == 0;
}
