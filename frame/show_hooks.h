// The start-up, per-frame and shutdown steps of the show, grouped by the
// subsystem that owns them. show_entry.cpp calls them in the show's order;
// each group lives in its own file (show_render.cpp, show_frame.cpp,
// show_sound.cpp, show_content.cpp). The scenes' steps are the show's own
// (show/show.h).
#pragma once

#include <cstdint>
#include <vector>

#include "base/math.h"
#include "frame/frame_loop.h"
#include "show/show.h"

// --- the passes (show_render.cpp) ---
// Creates the main, velocity and shadow targets; on failure shows the box
// and returns non-zero.
int createShowTargets(const DisplayConfig& config);
// Velocity resolution and occlusion samples, once the content exists.
void setupShowShading(const DisplayConfig& config);
// Before the clock is read: the window framebuffer cleared.
void beginShowFrame();
// Right before the swap: the GL state the next frame starts from.
void endShowFrame();
// Every pass into the targets: the shadow map, the scene camera, depth and
// velocity, depth and colour into the main target, the overlay.
void renderShowPasses(ShowStage& stage, double t, double dt);
// The resolve, composition and fade onto the window.
void composeShowFrame(const ShowStage& stage);
// The last drawn frame's picture once more, from the targets it left (a
// held frame): the window cleared as a frame clears it, then composed.
void recomposeShowFrame(const ShowStage& stage);
// The scene camera's set-up for this frame, alone (a frame run without
// drawing still moves it: the velocity pass keeps last frame's matrices).
void setShowCamera(ShowStage& stage, double t, double dt);
void destroyShowTargets();

// --- the frame (show_frame.cpp) ---
// The renderer of the show's frames.
class ShowRenderer : public FrameRenderer {
 public:
  explicit ShowRenderer(Show& show) : show_(show) {}
  void beginFrame() override;
  void drawFrame(double t, double dt) override;
  void endFrame() override;

 private:
  Show& show_;
};
// The show's events before each frame: the timeline and the hand-overs.
class ShowEvents : public FrameEvents {
 public:
  explicit ShowEvents(Show& show) : show_(show) {}
  void run(double t, double dt) override { runShowFrameEvents(show_, t, dt); }

 private:
  Show& show_;
};
// The levels and the scene updates: the drawn frame's step after its passes.
void advanceShowScenes(Show& show, double t, double dt);
// Everything a drawn frame changes apart from the pictures (the scene
// camera, the levels and the scene updates), with no pass run: to advance
// the show to a later moment without drawing the frames on the way.
void advanceShowFrame(Show& show, double t, double dt);

// --- sound (show_sound.cpp) ---
// Opens the embedded song and starts the output thread (the show runs
// silent when the output cannot start). Offline there is no thread and the
// synth's seed is fixed, as in the offline soundtrack renderer.
void startShowSound(bool offline);
// The song to play from now on instead of the embedded one (SongData bytes,
// copied): opened at once when the sound has started (stopped; the caller
// starts it where it wants), else by startShowSound. A run-through's levels
// (beginShowSoundSeek) end with it.
void useShowSong(const std::vector<uint8_t>& song);
// The SongData bytes the player opens (the embedded song unless replaced).
void showSong(const unsigned char** bytes, uint32_t* size);
// Starts the song from its beginning under the output's lock.
void playShowSound();
// Starts it at a show time, through the player's seek.
void playShowSoundAt(double seconds);
// Around the run-through to a late start: a player of its own plays the
// song from its start on a thread of its own (or, without one, on the
// caller's), one video frame of `fps` after the other, and keeps the levels
// after each of the `frames` frames; the output thread keeps the show's own
// player to itself. While it runs, sampleShowLevels copies the levels of
// the frame last named to seekShowSoundTo, which waits for them.
void beginShowSoundSeek(uint32_t frames, int fps);
// A run that goes on from where the last one ended: `frames` in all.
void extendShowSoundSeek(uint32_t frames);
void seekShowSoundTo(uint32_t frame);
void endShowSoundSeek();
// Holds the song where it is (silence from the output) until the next
// playShowSoundAt.
void holdShowSound();
// Song seconds the output has been given, counted from the last start; -1
// while the song is held (or before it started).
double showSongPosition();
// Offline: the next `frames` stereo pairs of the song, as the show's output
// converts them.
void renderShowSound(int16_t* pcm, int frames);
// Copies the 32 level slots into `levels`.
void sampleShowLevels(MusicLevels& levels);
// Stops the output thread, then closes the song.
void stopShowSound();

// --- start-up (show_entry.cpp) ---
// The embedded path and shader archives, unless tables are mounted already
// (the live show's source tree loads its files over them first).
void mountShowArchives();

// --- content (show_content.cpp) ---
void seedShowRandom();
// Camera paths, fonts, then the procedural textures; non-zero = fail.
int setupShowContent(ShowCamera& camera);
// The camera paths and switchers alone (a record made anew needs them).
int setupShowCamera(ShowCamera& camera);
