// The song player: plays a SongData score through the synth.
//
// The main thread opens the song, starts and stops it; the output thread
// calls renderAudio for every run of samples it needs. The player is the
// music's only clock: between two scheduled ticks it lets the synth render
// exactly the samples the tempo gives, block-wise, never per sample.
//
// Threading contract: open, play, stop and close must not overlap a
// renderAudio call; once an output thread is running, callers hold the
// output's lock around them. getChannelLevels may be called from any thread
// at any time: the levels are published as atomics after every render.
//
// The synth's whole memory lives inside this object (several MB), so the
// player belongs in static storage or on the heap, never on a stack.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "sound/player/song_layout.h"
#include "sound/player/song_sequencer.h"
#include "sound/synth/synth.h"

enum class PlayState : uint8_t { Stopped = 0, Ended = 1, Playing = 2 };

class SongPlayer {
 public:
  static constexpr int kLevelSlots = 32;  // 0-15 channels, 16 master, 17-31 zero
  static constexpr int kLevelPairs = 17;

  SongPlayer();

  // Units per second of the times given to play and stop; the show uses
  // milliseconds. Set before open.
  uint32_t timeBase = 1000;

  // Closes an open song, then parses `size` bytes. On success the synth is
  // initialised and silent and the player is opened and stopped. A song
  // whose counts or blocks do not fit its bytes is refused (not opened:
  // renders silence). The bytes must outlive the open song.
  bool open(const uint8_t* song, uint32_t size, uint32_t sampleRate);
  void close();
  // (Re)starts from startTime (timeBase units): the events before it reach
  // the synth, but no audio is rendered for them.
  void play(uint32_t startTime);
  // 0 stops at once; otherwise a linear fade over fadeTime units, after which
  // the player stops by itself.
  void stop(uint32_t fadeTime);
  bool isPlaying() const { return opened_ && state_ == PlayState::Playing; }

  // Writes (or with mix, adds) `frames` interleaved stereo pairs.
  void renderAudio(float* buffer, int frames, bool mix);

  // Level pair of a slot, at most one render old.
  void getChannelLevels(int slot, float* left, float* right) const;

  // Forwarded to the synth's voice initialisation; set before open.
  void setSeedSource(Synth::SeedSource source, void* context);

  bool opened() const { return opened_; }
  PlayState state() const { return state_; }
  SongError lastError() const { return lastError_; }
  float volume() const { return volume_; }
  uint32_t samplesToNextEvent() const { return samplesToNextEvent_; }
  const SongSequencer& sequencer() const { return sequencer_; }

 private:
  void limitPatchParams();
  void reset();
  void runTick();
  void scheduleNextTick();
  void renderPlaying(float* buffer, int frames, bool mix);
  void applyFade(float* buffer, int frames);
  void publishLevels();

  Synth synth_;
  SongLayout layout_;
  SongSequencer sequencer_;
  bool opened_ = false;
  SongError lastError_ = SongError::None;
  uint32_t sampleRate_ = 0;
  PlayState state_ = PlayState::Stopped;
  uint32_t samplesToNextEvent_ = kNoTick;  // all-ones: no further event
  float volume_ = 1.0f;
  float fadeStep_ = 0.0f;  // volume lost per frame while fading out
  uint8_t globals_[kSynthGlobalBytes] = {};
  std::vector<uint8_t> limitedPatches_;  // filled only for a song with wide bytes
  uint8_t events_[kEventBufferSize] = {};
  std::atomic<float> levels_[kLevelPairs][2];
};

// The render callback handed to the sound output: context is the player.
void renderSongPlayer(void* player, float* buffer, int frames);
