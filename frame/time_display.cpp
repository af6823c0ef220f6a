// The time display's lines and their drawing.
#include "frame/time_display.h"

#include <cstdio>
#include <cstring>

#include "render/screen_text.h"
#include "show/show.h"

namespace {

// The switchers' entries by CameraShot, named after their paths.
const char* const kShotNames[kCameraShots] = {
    "treecam2",
    "InvitesYou",
    "Dropcam",
    "InvitesYou (5 s in)",
    "TorusA",
    "LogoIntro",
    "the invitation's fixed view",
};

// Takes the -1 that latestEntry and entryOf return when there is no entry, and shows it as "none".
const char* shotName(int entry) {
  return entry >= 0 && entry < kCameraShots ? kShotNames[entry] : "none";
}

// The entry the eye switcher last moved on to: the one before its cursor.
int latestEntry(const CameraSwitcher& eye) {
  const auto& core = eye.core;
  // Counts the entries before the cursor: a cursor on the third entry gives 2, so index 1, the
  // second. A cursor on the head gives -1, and a null one, with the whole list counted, gives the
  // last entry.
  int index = 0;
  for (const PtrListNode* n = core.entries.head; n && n != core.cursor.current; n = n->next)
    ++index;
  return index - 1;
}

// Compares pointers, not paths, and the first match wins, so a source entered twice goes by its
// first entry's name.
int entryOf(const CameraSwitcher& eye, const VectorSource* source) {
  int index = 0;
  for (const PtrListNode* n = eye.core.entries.head; n; n = n->next, ++index)
    if (n->data == source) return index;
  return -1;
}

void cameraLine(const Show& show, char* line) {
  const CameraSwitcher& eye = show.stage.camera.eye;
  const int latest = latestEntry(eye);
  // While next is set, two shots are in play: core.current is the one being left, found by its
  // pointer, and the cursor tells the one being entered.
  if (eye.core.next) {
    std::snprintf(line, TimeDisplay::kLineBytes, "camera: %s, blending into %s",
                  shotName(entryOf(eye, eye.core.current)), shotName(latest));
  } else {
    std::snprintf(line, TimeDisplay::kLineBytes, "camera: %s", shotName(latest));
  }
}

void scenesLine(const Show& show, char* line) {
  int used = std::snprintf(line, TimeDisplay::kLineBytes, "scenes on:");
  bool any = false;
  for (const SceneRow& row : kSceneTable) {
    const Scene* s = show.stage.scenes[row.id];
    if (!s || !(s->active || s->visible)) continue;
    // snprintf returns the length it wanted, not what it wrote, so used can pass the end of the
    // line. Stopping here keeps line + used inside the buffer and the remaining size positive; the
    // cut line is still terminated.
    if (used >= TimeDisplay::kLineBytes) break;
    used += std::snprintf(line + used, TimeDisplay::kLineBytes - used, "%s %s", any ? "," : "",
                          row.name);
    any = true;
  }
  if (!any && used < TimeDisplay::kLineBytes)
    std::snprintf(line + used, TimeDisplay::kLineBytes - used, " none");
}

// A negative time means there is no figure to show and prints as dashes. The GL part is made
// first, since it ends the line in both forms.
void frameLine(const TimeDisplayFigures& f, char* line) {
  char gl[48];
  if (!f.glTimerAvailable)
    std::snprintf(gl, sizeof gl, "GL time: no timer queries in this driver");
  else if (f.glMilliseconds < 0)
    std::snprintf(gl, sizeof gl, "GL -- ms");
  else
    std::snprintf(gl, sizeof gl, "GL %.1f ms", f.glMilliseconds);
  if (f.cpuMilliseconds < 0)
    std::snprintf(line, TimeDisplay::kLineBytes, "%.1f fps   CPU -- ms   %s", f.framesPerSecond,
                  gl);
  else
    std::snprintf(line, TimeDisplay::kLineBytes, "%.1f fps   CPU %.1f ms   %s", f.framesPerSecond,
                  f.cpuMilliseconds, gl);
}

void timeLine(const SongBeats& beats, const TimeDisplayFigures& f, char* line) {
  const SongPosition p = beats.at(f.showTime);
  char state[40];
  // Paused wins over the speed, so a show paused at half speed reads "paused"; running at 0.5 it
  // reads "0.5x, sound off".
  if (f.paused)
    std::snprintf(state, sizeof state, "paused");
  else if (f.speed != 1.0)
    std::snprintf(state, sizeof state, "%gx, sound off", f.speed);
  else
    std::snprintf(state, sizeof state, "playing");
  std::snprintf(line, TimeDisplay::kLineBytes, "%.3f s   bar %u beat %u   %s", f.showTime, p.bar,
                p.beat, state);
}

}  // namespace

// Replaces the earlier messages rather than adding to them; an empty list clears them.
void TimeDisplay::setMessages(const std::vector<std::string>& lines) {
  messages_ = lines;
}

// Fills four rows, which the caller must provide, each of kLineBytes as the helpers write up to
// that size.
void TimeDisplay::statusLines(const Show& show, const TimeDisplayFigures& figures,
                              char (*lines)[kLineBytes]) const {
  timeLine(beats_, figures, lines[0]);
  frameLine(figures, lines[1]);
  cameraLine(show, lines[2]);
  scenesLine(show, lines[3]);
}

void TimeDisplay::draw(const Show& show, const TimeDisplayFigures& figures) {
  if (!visible()) return;
  char status[kStatusLines][kLineBytes];
  char more[kLineBytes];
  ScreenLine lines[kStatusLines + kMaxMessages];
  int count = 0;
  if (shown_) {
    statusLines(show, figures, status);
    for (int i = 0; i < kStatusLines; ++i) lines[count++].text = status[i];
  }
  const int total = static_cast<int>(messages_.size());
  // When there are too many messages, the last place is given up for the count of the rest, so
  // lines never overflows. If kMaxMessages were 8, 12 messages would give 7 lines and "(5 more)",
  // while exactly 8 would all be listed.
  const int listed = total > kMaxMessages ? kMaxMessages - 1 : total;
  for (int i = 0; i < listed; ++i) {
    lines[count].text = messages_[i].c_str();
    lines[count++].warning = true;
  }
  if (listed < total) {
    std::snprintf(more, sizeof more, "(%d more)", total - listed);
    lines[count].text = more;
    lines[count++].warning = true;
  }
  const DisplayConfig& c = show.stage.frame.config;
  drawScreenLines(lines, count, static_cast<float>(c.windowWidth),
                  static_cast<float>(c.windowHeight));
}
