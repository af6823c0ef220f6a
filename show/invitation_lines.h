// The invitation itself: the lines the text overlay writes into the show,
// each with its flight path, the share of the path it covers and its time
// window, and the five straight paths the later lines fly along (kept by the
// overlay they are laid into).
#pragma once

#include <array>
#include <memory>
#include <variant>

#include "base/event_rows.h"
#include "content/camera_path.h"

class TextOverlayScene;

constexpr int kTextPathCount = 5;
// Straight paths from x = 300 to x = -300 over key time 0 .. 1, at heights
// 220, 180, 140, 100 and 60 (the last carries no line).
using TextPaths = std::array<std::unique_ptr<CameraPath>, kTextPathCount>;

// The lines as event rows: each row's span is the line's writing window,
// from its first letter to its last. Texts are used exactly, spaces
// included; `spread` is the share of the path the text covers.
struct LineOnFilePath {
  const char* text;
  const char* pathFile;  // flight path in the path archive
  float spread;
};
struct LineOnTextPath {
  const char* text;
  int textPath;  // index into the TextPaths
  float spread;
};
using InvitationAction = std::variant<LineOnFilePath, LineOnTextPath>;
using InvitationRow = EventRow<InvitationAction>;

constexpr int kInvitationLineCount = 21;
extern const InvitationRow kInvitationLines[kInvitationLineCount];

TextPaths buildTextPaths();
// buildTextPaths, kept by the overlay, then every line in table order; a
// line whose path file is missing is skipped by the overlay.
void layInvitationText(TextOverlayScene& overlay);
