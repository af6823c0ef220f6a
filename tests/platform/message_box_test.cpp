// Message boxes under the test programs (which set VANTOBEL_NO_MESSAGE_BOXES):
// on a live display nothing waits for a person, and the text still reaches
// standard error.
#include "platform/message_box.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

TEST(MessageBox, UnderTheTestsBoxesAreSkippedAndTheirTextsPrinted) {
  ASSERT_NE(std::getenv("VANTOBEL_NO_MESSAGE_BOXES"), nullptr);
  testing::internal::CaptureStderr();
  showErrorBox("ERROR", "the error text");
  const bool answer = askYesNo("Question", "the question text");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(answer);
  EXPECT_NE(err.find("ERROR: the error text"), std::string::npos) << err;
  EXPECT_NE(err.find("Question: the question text"), std::string::npos) << err;
}
