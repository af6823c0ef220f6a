// Rendering the song ahead for the run-through.
#include "frame/seek_sound.h"

#include <algorithm>

#include "content/frame_state.h"
#include "sound/output/sound_output.h"
#include "sound/player/song_player.h"

namespace {

// Longest wait for the next row before the counter is looked at again (the
// render thread signals every row; this only covers a missed signal).
constexpr uint32_t kRowWaitMs = 1;
constexpr int kPiece = 1024;  // stereo frames per render call

static_assert(SeekSound::kRowFloats == 2 * kLevelSlots, "a row holds both sides' level slots");

uint64_t samplesBefore(uint32_t frame, int fps) {
  return static_cast<uint64_t>(frame) * SoundOutput::kSampleRate / fps;
}

}  // namespace

SeekSound::SeekSound() = default;

SeekSound::~SeekSound() {
  stop();
}

void SeekSound::start(const unsigned char* song, uint32_t size, uint32_t timeBase, uint32_t frames,
                      int fps) {
  player_ = std::make_unique<SongPlayer>();
  player_->timeBase = timeBase;
  player_->open(song, size, SoundOutput::kSampleRate);
  player_->play(0);
  rows_.reset(new float[static_cast<size_t>(frames) * kRowFloats]);
  frames_ = frames;
  fps_ = fps;
  ready_.store(0);
  stop_.store(false);
  if (progressed_.create()) thread_ = startThread("seek sound", renderThread, this, false);
}

void SeekSound::extendTo(uint32_t frames) {
  if (!player_ || frames <= frames_) return;
  // The thread ends by itself at the old count; the run it served is over.
  if (thread_) joinThread(thread_);
  thread_ = nullptr;
  const uint32_t ready = ready_.load();
  std::unique_ptr<float[]> rows(new float[static_cast<size_t>(frames) * kRowFloats]);
  std::copy(rows_.get(), rows_.get() + static_cast<size_t>(ready) * kRowFloats, rows.get());
  rows_ = std::move(rows);
  frames_ = frames;
  if (progressed_.exists()) thread_ = startThread("seek sound", renderThread, this, false);
}

void SeekSound::renderThread(void* self) {
  auto* s = static_cast<SeekSound*>(self);
  for (uint32_t n = s->ready_.load(); n < s->frames_ && !s->stop_.load(std::memory_order_relaxed);
       ++n) {
    s->renderFrame(n);
    s->ready_.store(n + 1, std::memory_order_release);
    s->progressed_.signal();
  }
}

// The frame's share of the song, in the pieces the show's own sound
// rendering uses, then the levels it leaves.
void SeekSound::renderFrame(uint32_t frame) {
  float mix[2 * kPiece];
  const auto frames = static_cast<int>(samplesBefore(frame + 1, fps_) - samplesBefore(frame, fps_));
  for (int done = 0; done < frames;) {
    const int n = frames - done < kPiece ? frames - done : kPiece;
    player_->renderAudio(mix, n, false);
    done += n;
  }
  float* row = &rows_[static_cast<size_t>(frame) * kRowFloats];
  for (int slot = 0; slot < kLevelSlots; ++slot) {
    row[slot] = row[kLevelSlots + slot] = 0.0f;
    player_->getChannelLevels(slot, &row[slot], &row[kLevelSlots + slot]);
  }
}

const float* SeekSound::levelsAfter(uint32_t frame) {
  if (!thread_) {
    for (uint32_t n = ready_.load(); n <= frame; ++n) {
      renderFrame(n);
      ready_.store(n + 1);
    }
  }
  while (ready_.load(std::memory_order_acquire) <= frame) progressed_.wait(kRowWaitMs);
  return &rows_[static_cast<size_t>(frame) * kRowFloats];
}

void SeekSound::stop() {
  stop_.store(true);
  if (thread_) joinThread(thread_);
  thread_ = nullptr;
  if (progressed_.exists()) progressed_.destroy();
  if (player_) player_->close();
  player_.reset();
  rows_.reset();
}
