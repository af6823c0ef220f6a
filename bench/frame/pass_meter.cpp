// Stage timing with glFinish at both ends, and the pipeline statistics
// queries around each stage.
#include "bench/frame/pass_meter.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <time.h>

#include <cstring>

#include "platform/gl_procs.h"

namespace {

// Measures stages by draining the GL pipeline at both ends, and counts their work with three
// queries that run at the same time. begin and end add to per-stage sums, and figures divides
// these by the frames reported through frameDone since reset. The entry points are shared by all
// meters and looked up again by each constructor; if one or the extension is missing, only times
// are gathered.
PFNGLGENQUERIESPROC genQueries = nullptr;
PFNGLDELETEQUERIESPROC deleteQueries = nullptr;
PFNGLBEGINQUERYPROC beginQuery = nullptr;
PFNGLENDQUERYPROC endQuery = nullptr;
PFNGLGETQUERYOBJECTUIVPROC queryResult = nullptr;

// The order matches queries_ and the value indices read in end.
const GLenum kStatistics[] = {GL_PRIMITIVES_SUBMITTED_ARB, GL_CLIPPING_OUTPUT_PRIMITIVES_ARB,
                              GL_FRAGMENT_SHADER_INVOCATIONS_ARB};

// Accepts whole names only, since a name may also be the start of a longer one. A null extension
// string counts as not found.
bool hasExtension(const char* name) {
  const char* all = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  const size_t n = std::strlen(name);
  for (const char* p = all; p && (p = std::strstr(p, name)) != nullptr; p += n)
    if ((p == all || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
  return false;
}

template <typename T>
T procedure(const char* name) {
  return reinterpret_cast<T>(platformGlProcAddress(name));
}

}  // namespace

double monotonicMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + ts.tv_nsec * 1e-6;
}

double FrameFigures::totalMs() const {
  double sum = 0;
  for (const StageFigures& s : stage) sum += s.ms;
  return sum;
}

PassMeter::PassMeter() {
  genQueries = procedure<PFNGLGENQUERIESPROC>("glGenQueries");
  deleteQueries = procedure<PFNGLDELETEQUERIESPROC>("glDeleteQueries");
  beginQuery = procedure<PFNGLBEGINQUERYPROC>("glBeginQuery");
  endQuery = procedure<PFNGLENDQUERYPROC>("glEndQuery");
  queryResult = procedure<PFNGLGETQUERYOBJECTUIVPROC>("glGetQueryObjectuiv");
  statistics_ = genQueries && deleteQueries && beginQuery && endQuery && queryResult &&
                hasExtension("GL_ARB_pipeline_statistics_query");
  if (statistics_) genQueries(kQueries, queries_);
}

PassMeter::~PassMeter() {
  if (statistics_) deleteQueries(kQueries, queries_);
}

void PassMeter::reset() {
  frames_ = 0;
  for (StageFigures& s : sums_) s = StageFigures();
}

// The first glFinish keeps earlier work out of this stage's time. There is one start time and one
// set of queries, so stages must not nest.
void PassMeter::begin(FrameStage) {
  glFinish();
  started_ = monotonicMs();
  if (statistics_)
    for (int q = 0; q < kQueries; ++q) beginQuery(kStatistics[q], queries_[q]);
}

void PassMeter::end(FrameStage stage) {
  if (statistics_)
    for (int q = 0; q < kQueries; ++q) endQuery(kStatistics[q]);
  glFinish();
  StageFigures& s = sums_[static_cast<int>(stage)];
  // The time is taken before the results are read, so fetching them is not charged to the stage.
  s.ms += monotonicMs() - started_;
  s.ran = true;
  if (!statistics_) return;
  GLuint value[kQueries] = {};
  for (int q = 0; q < kQueries; ++q) queryResult(queries_[q], GL_QUERY_RESULT, &value[q]);
  s.primitives += value[0];
  s.rasterised += value[1];
  s.fragments += value[2];
}

// Averages over all counted frames, even for a stage that ran in only some: 500 ms over 20 frames
// gives 25 ms. With no frame counted the divisor is 1 and the plain sums come back.
FrameFigures PassMeter::figures() const {
  FrameFigures f;
  const double n = frames_ > 0 ? frames_ : 1;
  for (int i = 0; i < kFrameStageCount; ++i) {
    const StageFigures& s = sums_[i];
    StageFigures& out = f.stage[i];
    out.ran = s.ran;
    out.ms = s.ms / n;
    out.primitives = s.primitives / n;
    out.rasterised = s.rasterised / n;
    out.fragments = s.fragments / n;
  }
  return f;
}
