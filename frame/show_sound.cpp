// Sound steps of the show: the song is opened and the output thread started
// early in start-up, the song is started right before the clock, the level
// slots are sampled every frame, and at the end the thread is stopped before
// the song is closed (the thread renders from the player until it ends).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "content/frame_state.h"
#include "data/embedded.h"
#include "frame/seek_sound.h"
#include "frame/show_hooks.h"
#include "platform/timer.h"
#include "sound/output/pcm_convert.h"
#include "sound/output/sound_output.h"
#include "sound/player/song_player.h"

namespace {

// Static: the player carries the synth's whole memory.
SongPlayer songPlayer;
// While the live show runs through to a late start: the song played from
// its beginning for the levels, as a capture would, while the output thread
// keeps the show's own player to itself; and the levels of the frame being
// run.
SeekSound* seekSound = nullptr;
const float* seekLevels = nullptr;

// The song the player opens: the embedded one, or one compiled from a
// source tree's score (kept here as long as the player plays it).
std::vector<uint8_t> sourcedSong;
const unsigned char* songBytes() {
  return sourcedSong.empty() ? songData.bytes : sourcedSong.data();
}
uint32_t songSize() {
  return sourcedSong.empty() ? songData.size : static_cast<uint32_t>(sourcedSong.size());
}

// Clock and streamed frames when the song started, for the pacing report:
// measured from there, the device's start-up latency stays out of it.
uint32_t songStartMilliseconds = 0;
uint64_t songStartFrames = 0;
// Song seconds at that start; negative while the song is held.
double songStartSeconds = -1.0;

uint32_t cycleCounterSeed(void*) {
  return static_cast<uint32_t>(platformCycleCounter());
}

// With VANTOBEL_SOUND_REPORT set, how far the streaming thread got against
// the clock: a device whose play cursor runs at the wrong speed shows here.
void reportSoundPacing() {
  const char* report = std::getenv("VANTOBEL_SOUND_REPORT");
  if (!report || !*report || !SoundOutput::running()) return;
  const double clock = (platformMilliseconds() - songStartMilliseconds) * 0.001;
  const double streamed = static_cast<double>(SoundOutput::framesStreamed() - songStartFrames) /
                          SoundOutput::kSampleRate;
  std::fprintf(stderr, "vantobel: sound streamed %.3f s in %.3f s of clock\n", streamed, clock);
}

}  // namespace

void startShowSound(bool offline) {
  songPlayer.timeBase = 1000;
  songPlayer.setSeedSource(offline ? nullptr : cycleCounterSeed, nullptr);
  songPlayer.open(songBytes(), songSize(), SoundOutput::kSampleRate);
  // Without a device the show runs silent: nothing renders, the levels stay 0.
  if (!offline && !SoundOutput::start(renderSongPlayer, &songPlayer)) {
    std::fprintf(stderr, "vantobel: no sound device (%s); the show runs silent\n",
                 SoundOutput::startError());
  }
}

void useShowSong(const std::vector<uint8_t>& song) {
  // A run-through's player plays from the bytes about to go.
  endShowSoundSeek();
  std::vector<uint8_t> previous = song;
  SoundOutput::lock();
  sourcedSong.swap(previous);
  // Opened again only once the show's sound has started; until then the
  // start opens it.
  if (songPlayer.opened()) songPlayer.open(songBytes(), songSize(), SoundOutput::kSampleRate);
  SoundOutput::unlock();
}

void showSong(const unsigned char** bytes, uint32_t* size) {
  *bytes = songBytes();
  *size = songSize();
}

void renderShowSound(int16_t* pcm, int frames) {
  // One video frame's worth at a time is the usual call; longer runs go in pieces.
  constexpr int kPiece = 1024;
  float mix[2 * kPiece];
  for (int done = 0; done < frames;) {
    const int n = frames - done < kPiece ? frames - done : kPiece;
    songPlayer.renderAudio(mix, n, false);
    floatsToPcm16(mix, pcm + 2 * done, static_cast<uint32_t>(2 * n));
    done += n;
  }
}

void playShowSound() {
  playShowSoundAt(0.0);
}

void playShowSoundAt(double seconds) {
  SoundOutput::lock();
  songPlayer.play(static_cast<uint32_t>(std::llround(seconds * songPlayer.timeBase)));
  SoundOutput::unlock();
  songStartMilliseconds = platformMilliseconds();
  songStartFrames = SoundOutput::framesStreamed();
  songStartSeconds = seconds;
}

void holdShowSound() {
  SoundOutput::lock();
  songPlayer.stop(0);
  SoundOutput::unlock();
  songStartSeconds = -1.0;
}

double showSongPosition() {
  if (songStartSeconds < 0.0) return -1.0;
  const uint64_t streamed = SoundOutput::framesStreamed() - songStartFrames;
  return songStartSeconds + static_cast<double>(streamed) / SoundOutput::kSampleRate;
}

void beginShowSoundSeek(uint32_t frames, int fps) {
  seekSound = new SeekSound;
  seekSound->start(songBytes(), songSize(), songPlayer.timeBase, frames, fps);
}

void extendShowSoundSeek(uint32_t frames) {
  if (seekSound) seekSound->extendTo(frames);
}

void seekShowSoundTo(uint32_t frame) {
  seekLevels = seekSound->levelsAfter(frame);
}

void endShowSoundSeek() {
  delete seekSound;
  seekSound = nullptr;
  seekLevels = nullptr;
}

void sampleShowLevels(MusicLevels& levels) {
  for (int slot = 0; slot < kLevelSlots; ++slot) {
    float left = 0.0f, right = 0.0f;
    if (seekLevels) {
      left = seekLevels[slot];
      right = seekLevels[kLevelSlots + slot];
    } else {
      songPlayer.getChannelLevels(slot, &left, &right);
    }
    levels.left[slot] = left;
    levels.right[slot] = right;
  }
}

void stopShowSound() {
  reportSoundPacing();
  SoundOutput::stop();
  songPlayer.close();
}
