// The start-up, per-frame and shutdown steps of the show, grouped by the
// subsystem that owns them. show_entry.cpp calls them in the show's order;
// each group lives in its own file (show_render.cpp, show_sound.cpp,
// show_content.cpp, show_scenes.cpp).
#pragma once

#include "base/math.h"
#include "frame/frame_loop.h"

// --- render (show_render.cpp) ---
// Creates the main, velocity and shadow targets; on failure shows the box
// and returns non-zero.
int createShowTargets();
// Velocity resolution and occlusion samples, once the content exists.
void setupShowShading();
// The renderer of the show's frame passes.
FrameRenderer& showFrameRenderer();
// The drawing between the frame's begin and end in its three steps, for
// measurements (the renderer's drawFrame runs them in this order): every
// pass into the targets; the levels and the scene updates; the resolve,
// composition and fade onto the window.
void renderShowPasses(double t, double dt);
void advanceShowScenes(double t, double dt);
void composeShowFrame();
// Everything a drawn frame changes apart from the pictures (the scene
// camera, the levels and the scene updates), with no pass run: to advance
// the show to a later moment without drawing the frames on the way.
void advanceShowFrame(double t, double dt);
void destroyShowTargets();

// --- sound (show_sound.cpp) ---
// Opens the embedded song and starts the output thread (the show runs
// silent when the output cannot start). Offline there is no thread and the
// synth's seed is fixed, as in the offline soundtrack renderer.
void startShowSound(bool offline);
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
void seekShowSoundTo(uint32_t frame);
void endShowSoundSeek();
// Offline: the next `frames` stereo pairs of the song, as the show's output
// converts them.
void renderShowSound(int16_t* pcm, int frames);
// Copies the 32 level slots into channelLevelLeft / channelLevelRight.
void sampleShowLevels();
// Stops the output thread, then closes the song.
void stopShowSound();

// --- content (show_content.cpp) ---
void seedShowRandom();
// Palette, camera paths, fonts, then the procedural textures; non-zero = fail.
int setupShowContent();
// The scene camera's eye and aim points for this frame: the aim switcher is
// evaluated first, then the eye switcher.
void evaluateShowCamera(double t, double dt, Vec4* eye, Vec4* aim);

// --- scenes and show control (show_scenes.cpp) ---
// Scene links, inits and flags; non-zero = fail.
int initShowScenes();
// Invitation lines and the show script fill the timeline.
void runShowScripts();
// Between the clock and the passes: the timeline run and one-shot hand-overs.
void runShowFrameEvents(double t, double dt);
// Every scene's update, in the show's order (frame step after rendering).
void updateShowScenes(double t, double dt);
