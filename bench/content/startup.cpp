// startup: how long the show takes from launch to its first frame.
//
// The program starts itself again as a child process and counts from just
// before that start to the moment the child has swapped (and finished) its
// first frame, so the figure includes exec, dynamic linking and every
// start-up step of the real show. The child runs the show's own runShow with
// a host that quits after the first frame. Run it under Xvfb:
//   Xvfb :52 -screen 0 800x600x24 & DISPLAY=:52 SDL_AUDIODRIVER=dummy build/bin/startup
// The last line printed is `first frame after: N ms`.
#include <GL/gl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "frame/show_entry.h"
#include "platform/events.h"
#include "platform/gl_window.h"
#include "platform/timer.h"

namespace {

double monotonicMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec * 1e-6;
}

// The shipped host, except that it reports the first swap and then quits.
class FirstFrameHost : public FrameHost {
 public:
  explicit FirstFrameHost(int reportFd) : reportFd_(reportFd) {}
  PumpResult pumpOneEvent() override {
    if (swapped_) return PumpResult::Quit;
    return ::pumpOneEvent();
  }
  uint32_t milliseconds() override { return platformMilliseconds(); }
  void swapBuffers() override {
    swapGlWindow();
    glFinish();
    if (swapped_) return;
    swapped_ = true;
    const double now = monotonicMs();
    if (write(reportFd_, &now, sizeof now) != static_cast<ssize_t>(sizeof now))
      std::perror("write");
  }

 private:
  int reportFd_;
  bool swapped_ = false;
};

int runChild(int reportFd) {
  FirstFrameHost host(reportFd);
  return runShow(host);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--child") == 0) return runChild(std::atoi(argv[2]));

  setenv("SDL_AUDIODRIVER", getenv("SDL_AUDIODRIVER") ? getenv("SDL_AUDIODRIVER") : "dummy", 1);
  int fds[2];
  if (pipe(fds) != 0) {
    std::perror("pipe");
    return 1;
  }
  const std::string fd = std::to_string(fds[1]);
  const double start = monotonicMs();
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    execl("/proc/self/exe", argv[0], "--child", fd.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  double firstFrame = 0;
  const bool got = read(fds[0], &firstFrame, sizeof firstFrame) == sizeof firstFrame;
  int status = 0;
  waitpid(pid, &status, 0);
  const double shutdownDone = monotonicMs();
  if (!got) {
    std::fprintf(stderr, "the show ended (status %d) without drawing a frame\n", status);
    return 1;
  }
  std::printf("exit status: %d, process end after: %.0f ms\n", WEXITSTATUS(status),
              shutdownDone - start);
  std::printf("first frame after: %.0f ms\n", firstFrame - start);
  return 0;
}
