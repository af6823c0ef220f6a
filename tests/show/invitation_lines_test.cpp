// The invitation's lines as the text overlay holds them once laid down:
// texts, paths, spreads and time windows, and the five text paths.
#include <gtest/gtest.h>

#include <cstring>

#include "base/resource_archive.h"
#include "data/embedded.h"
#include "scenes/flares/flare_scene.h"
#include "scenes/logo/logo_scene.h"
#include "scenes/text_overlay/text_overlay_scene.h"
#include "show/invitation_lines.h"

namespace {

// Rows are matched by index against overlay.items(), so they must stand in the order in which
// layInvitationText adds its lines.
struct Expected {
  const char* text;
  // Null sends the row to the straight path check, the only one that reads textPath; rows with a
  // file leave textPath at 0.
  const char* file;  // or null
  int textPath;
  // The spread is a share of the path's 0 to 1 range: 0.3 leaves 0.7 free, half of it before the
  // first letter, which therefore sits at 0.35.
  double spread, start, end;
};

// The lines as written in the invitation's running order, times to two decimals.
const Expected kLines[] = {
    {"INVITES YOU", "textInvitesYou.anm", 0, 0.3, 45.0, 46.0},
    {"TO (RE)CLAIM THE THRONE", "textReclaim.anm", 0, 0.9, 49.2, 50.2},
    {"AT A PARTY LIKE NO OTHER", "textNoOther.anm", 0, 0.9, 53.5, 54.5},
    {"A PARTY FOR THE NON WANNABES ", "textNoWannabes.anm", 0, 0.85, 75.0, 76.0},
    {"p.s Drelbo you are welcome :)", "textDrelbo.anm", 0, 0.9, 83.5, 84.5},
    {"28-31 NOVEMBER", nullptr, 0, 0.4, 107.0, 108.0},
    {"QUILLBARN", nullptr, 1, 0.34, 107.55, 108.55},
    {"OSTRABERGEN", nullptr, 2, 0.35, 108.1, 109.1},
    {"NORVIA", nullptr, 3, 0.28, 108.65, 109.65},
    {"PC/AMIGA 64k and DEMO", nullptr, 0, 0.75, 114.0, 115.0},
    {"CHIP/MULTICHANNEL MOD, MP3", nullptr, 1, 0.92, 114.55, 115.55},
    {"3D, PIXEL, FREESTYLE GFX", nullptr, 2, 0.91, 115.1, 116.1},
    {"AND MUCH MUCH MORE...", nullptr, 3, 0.65, 115.65, 116.65},
    {"AN  INCREDIBLE  LOCATION!", nullptr, 0, 0.7, 121.0, 122.0},
    {"A SUPERIOR BAR(18+)", nullptr, 1, 0.6, 121.55, 122.55},
    {"LESS GAMERS", nullptr, 2, 0.4, 122.1, 123.1},
    {"CHORDLESS ELECTRICITY ;)", nullptr, 3, 0.8, 122.65, 123.65},
    {"WWW.POLDROXL.ORG", nullptr, 1, 0.7, 129.55, 131.55},
    {"               tovle", nullptr, 1, 0.3, 148.0, 149.0},
    {"               mintwhistler", nullptr, 2, 0.5, 148.0, 149.0},
    {"               larkhoven", nullptr, 3, 0.45, 148.0, 149.0},
};

// Gives -1e9f when the component is null or no TrackValue, or when its track is absent or has no
// keys, so a caller never reads keys[0] of an empty track.
float firstKeyValue(ValueSource* component) {
  auto* t = dynamic_cast<TrackValue*>(component);
  return t && t->track && t->track->count ? t->track->keys[0].value : -1e9f;
}

TEST(InvitationLines, LaidDownAsTheInvitationReads) {
  mountSizedArchive(pathArchive.bytes, pathArchive.size);
  LogoScene logo;
  FlareScene flares;
  TextOverlayScene overlay;
  // No scene is initialised in this test, so the metrics are supplied by hand, with one cellIncX
  // for all 256 entries.
  GlyphOutlineMetrics metrics[256];
  for (GlyphOutlineMetrics& m : metrics) m.cellIncX = 0.6f;
  overlay.link(TextOverlayLinks{&logo, &flares, metrics});
  layInvitationText(overlay);

  // An assertion rather than an expectation, because the loop below uses the table's index to
  // fetch items from the overlay.
  ASSERT_EQ(overlay.items().count, std::size(kLines));
  for (size_t i = 0; i < std::size(kLines); ++i) {
    const Expected& e = kLines[i];
    const auto* item = static_cast<const TextItem*>(overlay.items().at(static_cast<uint32_t>(i)));
    SCOPED_TRACE(e.text);
    EXPECT_STREQ(item->text, e.text);
    // Spaces count as letters too: "A PARTY FOR THE NON WANNABES " has 29 with its trailing one.
    EXPECT_EQ(item->letterCount, static_cast<int>(std::strlen(e.text)));
    EXPECT_NEAR(item->start, e.start, 1e-6);
    EXPECT_NEAR(item->end, e.end, 1e-6);
    // The first letter starts where the text's share of the path begins.
    EXPECT_NEAR(item->letterParameters[0], (1 - e.spread) * 0.5, 1e-6);
    if (e.file) {
      const std::unique_ptr<CameraPath> file = loadCameraPath(e.file);
      ASSERT_TRUE(file);
      // The file is loaded a second time and its first x and z keys must equal the item's exactly.
      EXPECT_EQ(firstKeyValue(item->path->x), firstKeyValue(file->x));
      EXPECT_EQ(firstKeyValue(item->path->z), firstKeyValue(file->z));
    } else {
      // One of the straight text paths, at its height.
      const Vec4 from = item->path->value(0, 0);
      // The parameter 0 is the path's right-hand end. NORVIA on text path 3 starts at a height of
      // 220 - 40 * 3 = 100.
      EXPECT_EQ(from.x, 300.0f);
      EXPECT_EQ(from.y, 220.0f - 40.0f * e.textPath);
    }
  }
  // Lines in one block start 0.55 s apart, the step taken in single precision.
  const auto* norvia = static_cast<const TextItem*>(overlay.items().at(8));
  // NORVIA is the fourth line of its block, hence three steps. The comparison is exact, so the
  // product has to be taken in float and widened afterwards; 3 * 0.55 in double gives another
  // value.
  EXPECT_EQ(norvia->start, 107.0 + static_cast<double>(3 * 0.55f));
}

TEST(InvitationLines, TextPathsRunAcrossAtFiveHeights) {
  const TextPaths textPaths = buildTextPaths();
  for (int i = 0; i < kTextPathCount; ++i) {
    const float height = 220.0f - 40.0f * i;
    const Vec4 from = textPaths[i]->value(0, 0), mid = textPaths[i]->value(0.5, 0),
               to = textPaths[i]->value(1, 0);
    EXPECT_EQ(from.x, 300.0f);
    // The ends must be exact, while the middle is interpolated and gets a small tolerance.
    EXPECT_NEAR(mid.x, 0.0f, 1e-4f);
    EXPECT_EQ(to.x, -300.0f);
    for (const Vec4& p : {from, mid, to}) {
      EXPECT_EQ(p.y, height);
      EXPECT_EQ(p.z, 0.0f);
    }
  }
  // The lowest path carries no line.
  for (const InvitationRow& row : kInvitationLines) {
    // Rows with another kind of action, such as a line on a file path, yield null here and are
    // passed over.
    if (const auto* line = std::get_if<LineOnTextPath>(&row.action)) {
      EXPECT_LT(line->textPath, kTextPathCount - 1) << line->text;
    }
  }
}

}  // namespace
