// A private X server and the window handling a user would do, for tests that
// run the shipped programs as processes.
#pragma once

#include <sys/types.h>

#include <string>

void sleepSeconds(double s);

// The X id of the first top-level window with this exact title, or "".
std::string findWindow(const std::string& display, const std::string& title);
// Waits up to 20 s for the window to appear.
std::string waitForWindow(const std::string& display, const std::string& title);
// Runs an X client command, trying again when it fails (a busy server
// refuses connections now and then); true once it exits 0.
bool runXCommand(const std::string& command);
// Focuses the window and types one key into it, as a user would.
bool pressKey(const std::string& display, const std::string& window, const std::string& key);

// An X server of our own, for screens the shared one does not have and so
// that parallel tests never see each other's windows. Xvfb picks a free
// display number itself (-displayfd); two servers starting at the same moment
// can still collide on a number, so a server that does not answer is
// replaced by a new one.
class PrivateXServer {
 public:
  explicit PrivateXServer(const std::string& screen);
  ~PrivateXServer();
  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;
  // ":N", or "" when no server could be started.
  const std::string& name() const { return name_; }

 private:
  bool launch(const std::string& screen);
  void stop();

  std::string name_;
  pid_t pid_ = -1;
};
