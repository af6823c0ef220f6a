// The 21 lines of the invitation and their text paths.
#include "show/invitation_lines.h"

#include "scenes/text_overlay/text_overlay_scene.h"

std::unique_ptr<CameraPath> textPaths[kTextPathCount];

namespace {

constexpr float kTextPathHalfWidth = 300.0f;
constexpr float kTopTextPathHeight = 220.0f;
constexpr float kTextPathSpacing = 40.0f;
constexpr uint16_t kTextPathKeys = 16;

// The lines on the text paths follow each other at 0.55 s steps within a
// block; the step is taken in single precision.
constexpr double stepped(double blockStart, int step) {
  return blockStart + static_cast<double>(static_cast<float>(step) * 0.55f);
}

constexpr double kDatesBlock = 107.0;
constexpr double kCompoBlock = 114.0;
constexpr double kVenueBlock = 121.0;
constexpr double kWebBlock = 129.0;
constexpr double kGreetingsStart = 148.0;

std::unique_ptr<SplineTrack> straightTrack(float from, float to) {
  auto track = std::make_unique<SplineTrack>(kTextPathKeys, Wrap);
  track->addKey(0, from, 0, 0, 0);
  track->addKey(1, to, 0, 0, 0);
  return track;
}

}  // namespace

// clang-format off
const InvitationLine invitationLines[kInvitationLineCount] = {
    {"INVITES YOU",                   "textInvitesYou.anm", 0, 0.3f,  45.0, 46.0},
    {"TO (RE)CLAIM THE THRONE",       "textReclaim.anm",    0, 0.9f,  49.2, 50.2},
    {"AT A PARTY LIKE NO OTHER",      "textNoOther.anm",    0, 0.9f,  53.5, 54.5},
    {"A PARTY FOR THE NON WANNABES ", "textNoWannabes.anm", 0, 0.85f, 75.0, 76.0},
    {"p.s Drelbo you are welcome :)", "textDrelbo.anm",     0, 0.9f,  83.5, 84.5},
    {"28-31 NOVEMBER",             nullptr, 0, 0.4f,  stepped(kDatesBlock, 0), stepped(kDatesBlock, 0) + 1},
    {"QUILLBARN",                  nullptr, 1, 0.34f, stepped(kDatesBlock, 1), stepped(kDatesBlock, 1) + 1},
    {"OSTRABERGEN",                nullptr, 2, 0.35f, stepped(kDatesBlock, 2), stepped(kDatesBlock, 2) + 1},
    {"NORVIA",                     nullptr, 3, 0.28f, stepped(kDatesBlock, 3), stepped(kDatesBlock, 3) + 1},
    {"PC/AMIGA 64k and DEMO",      nullptr, 0, 0.75f, stepped(kCompoBlock, 0), stepped(kCompoBlock, 0) + 1},
    {"CHIP/MULTICHANNEL MOD, MP3", nullptr, 1, 0.92f, stepped(kCompoBlock, 1), stepped(kCompoBlock, 1) + 1},
    {"3D, PIXEL, FREESTYLE GFX",   nullptr, 2, 0.91f, stepped(kCompoBlock, 2), stepped(kCompoBlock, 2) + 1},
    {"AND MUCH MUCH MORE...",      nullptr, 3, 0.65f, stepped(kCompoBlock, 3), stepped(kCompoBlock, 3) + 1},
    {"AN  INCREDIBLE  LOCATION!",  nullptr, 0, 0.7f,  stepped(kVenueBlock, 0), stepped(kVenueBlock, 0) + 1},
    {"A SUPERIOR BAR(18+)",        nullptr, 1, 0.6f,  stepped(kVenueBlock, 1), stepped(kVenueBlock, 1) + 1},
    {"LESS GAMERS",                nullptr, 2, 0.4f,  stepped(kVenueBlock, 2), stepped(kVenueBlock, 2) + 1},
    {"CHORDLESS ELECTRICITY ;)",   nullptr, 3, 0.8f,  stepped(kVenueBlock, 3), stepped(kVenueBlock, 3) + 1},
    // Written in reading order: text path 1 runs from the left of the final
    // view to its right.
    {"WWW.POLDROXL.ORG",           nullptr, 1, 0.7f,  stepped(kWebBlock, 1), stepped(kWebBlock, 1) + 2},
    {"               tovle",        nullptr, 1, 0.3f,  kGreetingsStart, kGreetingsStart + 1},
    {"               mintwhistler", nullptr, 2, 0.5f,  kGreetingsStart, kGreetingsStart + 1},
    {"               larkhoven",    nullptr, 3, 0.45f, kGreetingsStart, kGreetingsStart + 1},
};
// clang-format on

void buildTextPaths() {
  for (int i = 0; i < kTextPathCount; ++i) {
    const float height = kTopTextPathHeight - kTextPathSpacing * static_cast<float>(i);
    textPaths[i] =
        std::make_unique<CameraPath>(straightTrack(kTextPathHalfWidth, -kTextPathHalfWidth),
                                     straightTrack(height, height), straightTrack(0, 0));
  }
}

void layInvitationText(TextOverlayScene& overlay) {
  buildTextPaths();
  for (const InvitationLine& line : invitationLines) {
    if (line.pathFile)
      overlay.addTextFromFile(line.text, line.pathFile, line.spread, line.start, line.end);
    else
      overlay.addTextOnPath(line.text, textPaths[line.textPath].get(), line.spread, line.start,
                            line.end);
  }
}
