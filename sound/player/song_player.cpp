// Playback, seeking, fading and level publication of the song player.
#include "sound/player/song_player.h"

#include <algorithm>
#include <cstring>

#include "sound/synth/patch_layout.h"

namespace {

// The formats store parameters as 7-bit values and the synth's curves are
// only defined on 0 to 128 (a pan or a coefficient past it takes a square
// root of a negative or diverges), so a byte above 127 is read as 127.
uint8_t limitParam(uint8_t byte) {
  return std::min<uint8_t>(byte, 127);
}

// Where program p's record starts (the table's u32 offsets are little-endian).
const uint8_t* patchRecord(const uint8_t* table, uint32_t p) {
  const uint8_t* o = table + 4 * p;
  return table + (o[0] | o[1] << 8 | o[2] << 16 | uint32_t(o[3]) << 24);
}

bool recordHasWideParams(const uint8_t* record) {
  return std::any_of(record, record + patch::kPolyphonyOffset, [](uint8_t b) { return b > 127; });
}

}  // namespace

SongPlayer::SongPlayer() {
  for (auto& pair : levels_) {
    pair[0].store(0.0f, std::memory_order_relaxed);
    pair[1].store(0.0f, std::memory_order_relaxed);
  }
}

void SongPlayer::setSeedSource(Synth::SeedSource source, void* context) {
  synth_.setSeedSource(source, context);
}

bool SongPlayer::open(const uint8_t* song, uint32_t size, uint32_t sampleRate) {
  close();
  sampleRate_ = sampleRate;
  lastError_ = parseSong(song, size, &layout_);
  if (lastError_ != SongError::None) return false;
  // A globals block shorter than the synth's 22 bytes is padded with zeros
  // rather than letting the synth read the bytes that follow it.
  std::memset(globals_, 0, sizeof globals_);
  uint32_t n = layout_.globalsSize < kSynthGlobalBytes ? layout_.globalsSize : kSynthGlobalBytes;
  for (uint32_t i = 0; i < n; ++i) globals_[i] = limitParam(layout_.globals[i]);
  limitPatchParams();
  reset();
  state_ = PlayState::Stopped;
  opened_ = true;
  return true;
}

// A table whose parameters all fit is played from the song's own bytes; one
// that does not is copied once here with its parameters limited, so that the
// synth never sees a wide byte and nothing is copied for a well-formed song.
void SongPlayer::limitPatchParams() {
  const uint8_t* table = layout_.patches;
  const uint32_t offsetBytes = patchRecord(table, 0) - table;  // 4 per program
  bool wide = false;
  for (uint32_t p = 0; p < offsetBytes / 4 && !wide; ++p)
    wide = recordHasWideParams(patchRecord(table, p));
  if (!wide) return;
  limitedPatches_.assign(table, table + layout_.patchSize);
  for (uint32_t p = 0; p < offsetBytes / 4; ++p) {
    uint8_t* record = limitedPatches_.data() + (patchRecord(table, p) - table);
    std::transform(record, record + patch::kPolyphonyOffset, record, limitParam);
  }
  layout_.patches = limitedPatches_.data();
}

void SongPlayer::close() {
  if (!opened_) return;
  state_ = PlayState::Stopped;
  opened_ = false;
}

void SongPlayer::reset() {
  sequencer_.reset(&layout_, sampleRate_);
  if (sampleRate_ == 0) return;
  synth_.init(layout_.patches, sampleRate_);
  synth_.setGlobals(globals_);
  synth_.setSpeechTexts(layout_.speechTexts);
  publishLevels();
}

void SongPlayer::runTick() {
  if (!sequencer_.tick(events_)) {
    synth_.processEvents(events_);
    state_ = PlayState::Ended;
    return;
  }
  synth_.processEvents(events_);
}

void SongPlayer::scheduleNextTick() {
  samplesToNextEvent_ = state_ == PlayState::Playing ? sequencer_.samplesToNextTick() : kNoTick;
}

void SongPlayer::play(uint32_t startTime) {
  if (!opened_ || sampleRate_ == 0) return;
  state_ = PlayState::Stopped;
  reset();
  opened_ = false;  // a render that slips in during the seek stays silent

  // 64-bit: start times past 97 s at 44100 Hz would overflow 32 bits.
  uint64_t target64 = timeBase ? static_cast<uint64_t>(startTime) * sampleRate_ / timeBase : 0;
  uint32_t target = target64 > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(target64);
  state_ = PlayState::Playing;
  samplesToNextEvent_ = 0;
  uint32_t elapsed = 0;
  if (target > 0) {
    do {
      elapsed += samplesToNextEvent_;
      runTick();
      scheduleNextTick();
    } while (state_ == PlayState::Playing &&
             static_cast<uint64_t>(elapsed) + samplesToNextEvent_ < target);
  }
  volume_ = 1.0f;
  samplesToNextEvent_ += elapsed - target;
  fadeStep_ = 0.0f;
  opened_ = true;
}

void SongPlayer::stop(uint32_t fadeTime) {
  if (!opened_) return;
  if (fadeTime == 0) {
    state_ = PlayState::Stopped;
    return;
  }
  uint64_t samples = timeBase ? static_cast<uint64_t>(fadeTime) * sampleRate_ / timeBase : 0;
  if (samples == 0) samples = 1;
  fadeStep_ = volume_ / static_cast<float>(samples);
}

void SongPlayer::renderAudio(float* buffer, int frames, bool mix) {
  if (!buffer || frames <= 0) return;
  if (opened_ && state_ == PlayState::Playing) {
    renderPlaying(buffer, frames, mix);
  } else if (opened_ && state_ == PlayState::Ended) {
    synth_.render(buffer, frames, nullptr, mix);
  } else if (!mix) {
    std::memset(buffer, 0, sizeof(float) * 2 * static_cast<size_t>(frames));
  }
  if (fadeStep_ != 0.0f) applyFade(buffer, frames);
  if (opened_) publishLevels();
}

void SongPlayer::renderPlaying(float* buffer, int frames, bool mix) {
  while (frames > 0) {
    uint32_t n = static_cast<uint32_t>(frames);
    if (samplesToNextEvent_ < n) n = samplesToNextEvent_;
    if (n > 0) {
      synth_.render(buffer, static_cast<int>(n), nullptr, mix);
      buffer += 2 * n;
      frames -= static_cast<int>(n);
      samplesToNextEvent_ -= n;
    }
    if (samplesToNextEvent_ == 0) {
      runTick();
      scheduleNextTick();
    }
  }
}

void SongPlayer::applyFade(float* buffer, int frames) {
  for (int i = 0; i < frames; ++i) {
    buffer[2 * i] *= volume_;
    buffer[2 * i + 1] *= volume_;
    volume_ -= fadeStep_;
    if (volume_ < 0.0f) volume_ = 0.0f;
  }
  if (volume_ == 0.0f) {
    state_ = PlayState::Stopped;
    // Done fading: later renders into a mix buffer must leave it alone.
    fadeStep_ = 0.0f;
  }
}

void SongPlayer::publishLevels() {
  for (int i = 0; i < kLevelPairs; ++i) {
    float left = 0.0f, right = 0.0f;
    synth_.getChannelLevels(i, &left, &right);
    levels_[i][0].store(left, std::memory_order_relaxed);
    levels_[i][1].store(right, std::memory_order_relaxed);
  }
}

void SongPlayer::getChannelLevels(int slot, float* left, float* right) const {
  if (slot < 0 || slot >= kLevelPairs) {
    *left = 0.0f;
    *right = 0.0f;
    return;
  }
  *left = levels_[slot][0].load(std::memory_order_relaxed);
  *right = levels_[slot][1].load(std::memory_order_relaxed);
}

void renderSongPlayer(void* player, float* buffer, int frames) {
  static_cast<SongPlayer*>(player)->renderAudio(buffer, frames, false);
}
