// Timer queries, fetched by name: they are optional, so they stay out of the
// entry-point table whose every name the show requires.
#include "render/gpu_timer.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>

#include "platform/gl_procs.h"

namespace {

// Measures GPU time with two query objects used in turn, through procedures held in one table for
// the module. start() must succeed in the current context before begin() and end() do anything.
// end() marks its slot pending, moves to the other slot and tries to collect that older result,
// and begin() tries again before reusing the slot. A result that is not ready costs a skipped
// measurement, never a wait.
struct TimerQueryProcs {
  PFNGLGENQUERIESPROC genQueries = nullptr;
  PFNGLBEGINQUERYPROC beginQuery = nullptr;
  PFNGLENDQUERYPROC endQuery = nullptr;
  PFNGLGETQUERYOBJECTIVPROC queryInt = nullptr;
  PFNGLGETQUERYOBJECTUI64VEXTPROC queryTime = nullptr;
};
TimerQueryProcs procs;

bool hasExtension(const char* name) {
  const char* all = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  if (!all) return false;
  const size_t n = std::strlen(name);
  // Accepts whole names only, bounded by spaces or the ends of the list, so a longer extension
  // name that contains this one does not count.
  for (const char* p = std::strstr(all, name); p; p = std::strstr(p + n, name))
    if ((p == all || p[-1] == ' ') && (p[n] == ' ' || p[n] == 0)) return true;
  return false;
}

template <typename T>
T procedure(const char* name) {
  return reinterpret_cast<T>(platformGlProcAddress(name));
}

}  // namespace

bool GpuTimer::start() {
  available_ = false;
  const bool arb = hasExtension("GL_ARB_timer_query");
  if (!arb && !hasExtension("GL_EXT_timer_query")) return false;
  procs.genQueries = procedure<PFNGLGENQUERIESPROC>("glGenQueries");
  procs.beginQuery = procedure<PFNGLBEGINQUERYPROC>("glBeginQuery");
  procs.endQuery = procedure<PFNGLENDQUERYPROC>("glEndQuery");
  procs.queryInt = procedure<PFNGLGETQUERYOBJECTIVPROC>("glGetQueryObjectiv");
  // The two extensions name this call differently; the other four share their names.
  procs.queryTime = procedure<PFNGLGETQUERYOBJECTUI64VEXTPROC>(arb ? "glGetQueryObjectui64v"
                                                                   : "glGetQueryObjectui64vEXT");
  if (!procs.genQueries || !procs.beginQuery || !procs.endQuery || !procs.queryInt ||
      !procs.queryTime)
    return false;
  procs.genQueries(kQueries, queries_);
  available_ = true;
  return true;
}

void GpuTimer::collect(int slot) {
  if (!pending_[slot]) return;
  GLint ready = 0;
  procs.queryInt(queries_[slot], GL_QUERY_RESULT_AVAILABLE, &ready);
  // Asking for the result of an unfinished query would block until the GPU is done.
  if (!ready) return;  // still running: the next one is read instead
  GLuint64 ns = 0;
  procs.queryTime(queries_[slot], GL_QUERY_RESULT, &ns);
  pending_[slot] = false;
  // Nanoseconds to milliseconds: 16,600,000 ns gives 16.6.
  lastMs_ = static_cast<double>(ns) * 1e-6;
}

void GpuTimer::begin() {
  if (!available_) return;
  // The query last begun in this slot finished a frame ago.
  collect(slot_);
  // The slot stays pending, which makes the matching end() return as well, so no query is ended
  // that was not begun.
  if (pending_[slot_]) return;
  procs.beginQuery(GL_TIME_ELAPSED, queries_[slot_]);
}

void GpuTimer::end() {
  if (!available_ || pending_[slot_]) return;
  procs.endQuery(GL_TIME_ELAPSED);
  pending_[slot_] = true;
  slot_ = (slot_ + 1) % kQueries;
  collect(slot_);
}
