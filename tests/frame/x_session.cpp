// Private X servers and window handling for the process tests.
#include "tests/frame/x_session.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "tests/frame/child_process.h"

void sleepSeconds(double s) {
  std::this_thread::sleep_for(std::chrono::duration<double>(s));
}

std::string findWindow(const std::string& disp, const std::string& title) {
  std::string cmd =
      "DISPLAY=" + disp + " xwininfo -root -tree | awk '/\"" + title + "\"/{print $1; exit}'";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return "";
  char buf[64] = {};
  std::string id = fgets(buf, sizeof buf, p) ? buf : "";
  pclose(p);
  while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
  return id;
}

std::string waitForWindow(const std::string& disp, const std::string& title) {
  for (int i = 0; i < 200; ++i) {
    std::string id = findWindow(disp, title);
    if (!id.empty()) return id;
    sleepSeconds(0.1);
  }
  return "";
}

// An X server busy with other clients refuses a connection now and then,
// so a one-shot X command gets a few tries.
bool runXCommand(const std::string& command) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (runCommand(command)) return true;
    sleepSeconds(0.1);
  }
  return false;
}

bool pressKey(const std::string& disp, const std::string& window, const std::string& key) {
  return runXCommand("DISPLAY=" + disp + " xdotool windowfocus " + window + " key " + key);
}

PrivateXServer::PrivateXServer(const std::string& screen) {
  for (int attempt = 0; attempt < 8 && name_.empty(); ++attempt) {
    if (attempt > 0) sleepSeconds(0.1 * attempt + 0.01 * (getpid() % 10));
    if (!launch(screen)) stop();
  }
}

PrivateXServer::~PrivateXServer() {
  stop();
}

bool PrivateXServer::launch(const std::string& screen) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  pid_ = fork();
  if (pid_ == 0) {
    close(fds[0]);
    std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten",
           "tcp", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  // The server writes its number and the newline separately; closing our end
  // between the two would kill it with a broken pipe, so read to the newline.
  std::string number;
  char c = 0;
  while (number.size() < 16) {
    ssize_t n = read(fds[0], &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || c == '\n') break;
    number += c;
  }
  close(fds[0]);
  if (c != '\n' || number.empty()) return false;
  std::string name = ":" + std::to_string(std::atoi(number.c_str()));
  if (!runCommand("xwininfo -root -display " + name + " >/dev/null 2>&1")) return false;
  name_ = name;
  return true;
}

void PrivateXServer::stop() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  pid_ = -1;
}
