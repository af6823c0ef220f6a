// Modal message boxes. Every box's text also goes to standard error, so a
// headless or scripted start never fails silently. With the environment
// variable VANTOBEL_NO_MESSAGE_BOXES set (as the tests do), no box is shown
// and a question is answered No, so nothing ever waits for a person.
#pragma once

// Off for tool runs (the offline capture): the texts go to standard error
// only and nothing waits for a click. On by default.
void setMessageBoxesShown(bool shown);

// "ERROR"-style box: stop icon, OK button, no owner.
void showErrorBox(const char* caption, const char* text);

// Yes/No question with a warning icon; true for Yes. Without a display the
// answer is No. For tests the answer can be injected through the environment
// variable VANTOBEL_ASSUME_ANSWER=yes|no, which skips the box.
bool askYesNo(const char* caption, const char* text);
