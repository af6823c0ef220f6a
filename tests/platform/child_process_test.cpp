// Child processes as the capture's workers use them: this test program
// started again reports over its pipe more than the pipe holds at once, the
// parent reads it without blocking until the child closes its end, and the
// child's exit status, a stop and a reader that went away are told apart.
#include "platform/child_process.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Set by the parent test before a child starts: what the child does.
constexpr char kRoleVariable[] = "VANTOBEL_CHILD_PROCESS_TEST";
constexpr size_t kReportBytes = 3 << 20;  // several pipe buffers' worth
constexpr int kPipeBytes = 1 << 16;

uint8_t reportByte(size_t i) {
  return static_cast<uint8_t>(i * 31 + (i >> 11));
}

// The child's side runs before the tests would: "report:FD" writes the
// report and exits 0, "fail:FD" exits 3 at once, "wait:FD" waits to be
// stopped.
[[maybe_unused]] const bool childSide = [] {
  const char* role = std::getenv(kRoleVariable);
  if (!role) return false;
  const std::string r = role;
  const int pipe = std::atoi(r.substr(r.find(':') + 1).c_str());
  if (r.rfind("fail:", 0) == 0) _exit(3);
  if (r.rfind("wait:", 0) == 0) {
    for (;;) pause();
  }
  std::vector<uint8_t> report(kReportBytes);
  for (size_t i = 0; i < report.size(); ++i) report[i] = reportByte(i);
  const bool sent = writeToPipe(pipe, report.data(), report.size());
  closePipe(pipe);
  _exit(sent ? 0 : 1);
}();

ChildProcess startAs(const char* role) {
  ChildProcess child;
  const ProcessResult piped = openChildPipe(&child, kPipeBytes);
  EXPECT_TRUE(piped.ok) << piped.error;
  const std::string value = std::string(role) + ":" + std::to_string(child.childEnd);
  setenv(kRoleVariable, value.c_str(), 1);
  const ProcessResult started = startChild(&child, {"child_process_test"});
  unsetenv(kRoleVariable);
  EXPECT_TRUE(started.ok) << started.error;
  EXPECT_EQ(child.childEnd, -1);
  return child;
}

// Everything the child sends until it closes its end.
std::vector<uint8_t> readUntilClosed(ChildProcess* child) {
  std::vector<uint8_t> got;
  std::vector<uint8_t> buffer(1 << 15);
  std::vector<bool> readable;
  for (;;) {
    const ProcessResult waited = waitForPipes({child}, 10000, &readable);
    EXPECT_TRUE(waited.ok) << waited.error;
    if (!waited.ok || !readable[0]) return got;  // nothing within ten seconds
    for (;;) {
      const PipeRead r = readChildPipe(child, buffer.data(), buffer.size());
      if (r.state == PipeState::Read)
        got.insert(got.end(), buffer.begin(), buffer.begin() + r.bytes);
      if (r.state == PipeState::Closed) return got;
      if (r.state == PipeState::Failed) {
        ADD_FAILURE() << r.error;
        return got;
      }
      if (r.state == PipeState::Empty) break;
    }
  }
}

TEST(ChildProcess, ReportsMoreThanThePipeHoldsAndEndsCleanly) {
  ChildProcess child = startAs("report");
  const std::vector<uint8_t> got = readUntilClosed(&child);
  EXPECT_EQ(child.pipe, -1);
  ASSERT_EQ(got.size(), kReportBytes);
  size_t wrong = 0;
  for (size_t i = 0; i < got.size(); ++i) wrong += got[i] != reportByte(i);
  EXPECT_EQ(wrong, 0u);
  EXPECT_TRUE(waitForChild(&child));
}

TEST(ChildProcess, AFailedExitIsToldApart) {
  ChildProcess child = startAs("fail");
  EXPECT_TRUE(readUntilClosed(&child).empty());
  EXPECT_FALSE(waitForChild(&child));
}

TEST(ChildProcess, AStoppedChildEndsAndCountsAsFailed) {
  ChildProcess child = startAs("wait");
  std::vector<uint8_t> nothing(16);
  EXPECT_EQ(readChildPipe(&child, nothing.data(), nothing.size()).state, PipeState::Empty);
  stopChild(child);
  EXPECT_FALSE(waitForChild(&child));
}

TEST(ChildProcess, WritingToAPipeNobodyReadsFailsInsteadOfEndingTheProcess) {
  keepRunningOnBrokenPipes();
  ChildProcess pipe;
  ASSERT_TRUE(openChildPipe(&pipe, kPipeBytes).ok);
  closePipe(pipe.pipe);
  const char text[] = "nobody reads this";
  EXPECT_FALSE(writeToPipe(pipe.childEnd, text, sizeof text));
  closePipe(pipe.childEnd);
}

}  // namespace
