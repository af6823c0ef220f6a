// The invitation itself: the lines the text overlay writes into the show,
// each with its flight path, the share of the path it covers and its time
// window, and the five straight paths the later lines fly along.
#pragma once

#include <memory>

#include "content/camera_path.h"

class TextOverlayScene;

constexpr int kTextPathCount = 5;
// Straight paths from x = 300 to x = -300 over key time 0 .. 1, at heights
// 220, 180, 140, 100 and 60 (the last carries no line).
extern std::unique_ptr<CameraPath> textPaths[kTextPathCount];

struct InvitationLine {
  const char* text;      // used exactly, spaces included
  const char* pathFile;  // flight path in the path archive, or null for a text path
  int textPath;          // index into textPaths when pathFile is null
  float spread;          // share of the path the text covers
  double start;          // show seconds
  double end;
};

constexpr int kInvitationLineCount = 21;
extern const InvitationLine invitationLines[kInvitationLineCount];

void buildTextPaths();
// buildTextPaths, then every line in table order; a line whose path file
// is missing is skipped by the overlay.
void layInvitationText(TextOverlayScene& overlay);
