// Sound steps of the show: the song is opened and the output thread started
// early in start-up, the song is started right before the clock, the level
// slots are sampled every frame, and at the end the thread is stopped before
// the song is closed (the thread renders from the player until it ends).
#include "content/frame_state.h"
#include "data/embedded.h"
#include "frame/show_hooks.h"
#include "platform/timer.h"
#include "sound/output/pcm_convert.h"
#include "sound/output/sound_output.h"
#include "sound/player/song_player.h"

namespace {

// Static: the player carries the synth's whole memory.
SongPlayer songPlayer;

uint32_t cycleCounterSeed(void*) {
  return static_cast<uint32_t>(platformCycleCounter());
}

}  // namespace

void startShowSound(bool offline) {
  songPlayer.timeBase = 1000;
  songPlayer.setSeedSource(offline ? nullptr : cycleCounterSeed, nullptr);
  songPlayer.open(songData.bytes, songData.size, SoundOutput::kSampleRate);
  // Without a device the show runs silent: nothing renders, the levels stay 0.
  if (!offline) SoundOutput::start(renderSongPlayer, &songPlayer);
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
  SoundOutput::lock();
  songPlayer.play(0);
  SoundOutput::unlock();
}

void sampleShowLevels() {
  for (int slot = 0; slot < kLevelSlots; ++slot) {
    float left = 0.0f, right = 0.0f;
    songPlayer.getChannelLevels(slot, &left, &right);
    channelLevelLeft[slot] = left;
    channelLevelRight[slot] = right;
  }
}

void stopShowSound() {
  SoundOutput::stop();
  songPlayer.close();
}
