// What each system supplies to the message boxes of message_box.h, whose
// policy (the mirror on standard error, the switches of the environment)
// lives once in common/message_box.cpp. Internal to platform/.
#pragma once

// Shows the stop-sign box; false when it could not be shown.
bool showSystemErrorBox(const char* caption, const char* text);
// Shows the Yes/No box with a warning icon; true for Yes. *shown is false
// when there was no box to show (no display).
bool askSystemYesNo(const char* caption, const char* text, bool* shown);
