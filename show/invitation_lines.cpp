// The 21 lines of the invitation and their text paths.
#include "show/invitation_lines.h"

#include "scenes/text_overlay/text_overlay_scene.h"

namespace {

constexpr float kTextPathHalfWidth = 300.0f;
constexpr float kTopTextPathHeight = 220.0f;
constexpr float kTextPathSpacing = 40.0f;
constexpr uint16_t kTextPathKeys = 16;

// The lines on the text paths follow each other at 0.55 s steps within a
// block; the step is taken in single precision.
constexpr double stepped(double blockStart, int step) {
  // Step 3 of the block at 107 gives about 108.65. The product is rounded to float before it is
  // widened, so a plain 0.55 would shift the times slightly.
  return blockStart + static_cast<double>(static_cast<float>(step) * 0.55f);
}

// Written for `seconds` from the block's start plus `step` steps.
constexpr EventTiming written(double blockStart, int step, double seconds = 1) {
  // Neighbouring lines overlap: step 0 at 107 is written until 108, while step 1 starts at 107.55.
  // The web line, with step 1 and 2 seconds, runs from 129.55 to 131.55.
  return during(stepped(blockStart, step), stepped(blockStart, step) + seconds);
}

// A block of four lines is finished 2.65 s after its start (three steps plus one second), so this
// one ends at about 109.65, well before the next begins at 114.
constexpr double kDatesBlock = 107.0;
constexpr double kCompoBlock = 114.0;
constexpr double kVenueBlock = 121.0;
constexpr double kWebBlock = 129.0;
// All three greetings use step 0, so they are written together from 148 to 149, on text paths 1 to
// 3.
constexpr double kGreetingsStart = 148.0;

// One coordinate over key time 0 to 1. Equal ends hold it constant, which is how buildTextPaths
// fixes the height and the depth.
std::unique_ptr<SplineTrack> straightTrack(float from, float to) {
  auto track = std::make_unique<SplineTrack>(kTextPathKeys, Wrap);
  track->addKey(0, from, 0, 0, 0);
  track->addKey(1, to, 0, 0, 0);
  return track;
}

}  // namespace

// clang-format off
const InvitationRow kInvitationLines[kInvitationLineCount] = {
    {during(45.0, 46.0), LineOnFilePath{"INVITES YOU", "textInvitesYou.anm", 0.3f}},
    {during(49.2, 50.2), LineOnFilePath{"TO (RE)CLAIM THE THRONE", "textReclaim.anm", 0.9f}},
    {during(53.5, 54.5), LineOnFilePath{"AT A PARTY LIKE NO OTHER", "textNoOther.anm", 0.9f}},
    {during(75.0, 76.0), LineOnFilePath{"A PARTY FOR THE NON WANNABES ", "textNoWannabes.anm", 0.85f}},
    {during(83.5, 84.5), LineOnFilePath{"p.s Drelbo you are welcome :)", "textDrelbo.anm", 0.9f}},
    {written(kDatesBlock, 0), LineOnTextPath{"28-31 NOVEMBER", 0, 0.4f}},
    {written(kDatesBlock, 1), LineOnTextPath{"QUILLBARN", 1, 0.34f}},
    {written(kDatesBlock, 2), LineOnTextPath{"OSTRABERGEN", 2, 0.35f}},
    {written(kDatesBlock, 3), LineOnTextPath{"NORVIA", 3, 0.28f}},
    {written(kCompoBlock, 0), LineOnTextPath{"PC/AMIGA 64k and DEMO", 0, 0.75f}},
    {written(kCompoBlock, 1), LineOnTextPath{"CHIP/MULTICHANNEL MOD, MP3", 1, 0.92f}},
    {written(kCompoBlock, 2), LineOnTextPath{"3D, PIXEL, FREESTYLE GFX", 2, 0.91f}},
    {written(kCompoBlock, 3), LineOnTextPath{"AND MUCH MUCH MORE...", 3, 0.65f}},
    {written(kVenueBlock, 0), LineOnTextPath{"AN  INCREDIBLE  LOCATION!", 0, 0.7f}},
    {written(kVenueBlock, 1), LineOnTextPath{"A SUPERIOR BAR(18+)", 1, 0.6f}},
    {written(kVenueBlock, 2), LineOnTextPath{"LESS GAMERS", 2, 0.4f}},
    {written(kVenueBlock, 3), LineOnTextPath{"CHORDLESS ELECTRICITY ;)", 3, 0.8f}},
    // Written in reading order: text path 1 runs from the left of the final
    // view to its right.
    {written(kWebBlock, 1, 2), LineOnTextPath{"WWW.POLDROXL.ORG", 1, 0.7f}},
    {written(kGreetingsStart, 0), LineOnTextPath{"               tovle", 1, 0.3f}},
    {written(kGreetingsStart, 0), LineOnTextPath{"               mintwhistler", 2, 0.5f}},
    {written(kGreetingsStart, 0), LineOnTextPath{"               larkhoven", 3, 0.45f}},
};
// clang-format on

TextPaths buildTextPaths() {
  TextPaths paths;
  for (int i = 0; i < kTextPathCount; ++i) {
    const float height = kTopTextPathHeight - kTextPathSpacing * static_cast<float>(i);
    // Each path gets three new tracks, since their ownership moves into the CameraPath and they
    // cannot be shared between paths.
    paths[i] = std::make_unique<CameraPath>(straightTrack(kTextPathHalfWidth, -kTextPathHalfWidth),
                                            straightTrack(height, height), straightTrack(0, 0));
  }
  return paths;
}

void layInvitationText(TextOverlayScene& overlay) {
  TextPaths built = buildTextPaths();
  CameraPath* textPaths[kTextPathCount];
  // The overlay takes the paths over, and the pointers it returns are only borrowed here. This has
  // to come before the rows are laid, because they look their path up in this array. The index is
  // not checked, so textPath in the table must stay within 0 to 4.
  for (int i = 0; i < kTextPathCount; ++i) textPaths[i] = overlay.keepPath(std::move(built[i]));
  for (const InvitationRow& row : kInvitationLines) {
    const EventTiming& when = row.when;
    // get_if gives null when the row holds the other kind, which leads on to the next test. A
    // further kind added to InvitationAction would match neither branch and be skipped without
    // notice.
    if (const auto* line = std::get_if<LineOnFilePath>(&row.action))
      overlay.addTextFromFile(line->text, line->pathFile, line->spread, when.start, when.end);
    else if (const auto* line = std::get_if<LineOnTextPath>(&row.action))
      overlay.addTextOnPath(line->text, textPaths[line->textPath], line->spread, when.start,
                            when.end);
  }
}
