// Phoneme sequencing and the dominance-weighted glide between rows.
#include "sound/speech/speech_sequencer.h"

#include <cmath>

#include "sound/speech/speech_frames.h"
#include "sound/speech/speech_text.h"

namespace speech {

namespace {

// Rows whose dominances are further apart than this do not glide into each
// other: the new row starts at its own values.
constexpr float kMaxGlideDominanceGap = 8.0f;

}  // namespace

void Sequencer::restart(const char* text) {
  start_ = text;
  position_ = text;
  previousRow_ = kSilenceRow;
  currentRow_ = kSilenceRow;
  sequenceIndex_ = kMaxEntryRows;  // the next segment reads a new phoneme
  entry_ = kSpaceEntry;
  multiplier_ = 1;
  framesLeft_ = 0;
  subFrame_ = 0;
  inverseLength_ = 0.0f;
  waitingForNoteOn_ = false;
  waitingForNoteOff_ = false;
}

bool Sequencer::readText() {
  char c = *position_;
  if (c == 0) {
    // Looping plays one silence between the end and the start again.
    position_ = start_;
    multiplier_ = 1;
    subFrame_ = 1;
    entry_ = kSpaceEntry;
    sequenceIndex_ = 0;
    return true;
  }
  if (c == kWaitNoteOn || c == kWaitNoteOff) {
    (c == kWaitNoteOn ? waitingForNoteOn_ : waitingForNoteOff_) = true;
    ++position_;
    framesLeft_ = 0;
    subFrame_ = 0;
    return false;
  }
  PhonemeRead read = readPhoneme(&position_);
  entry_ = read.entry;
  multiplier_ = read.multiplier;
  sequenceIndex_ = 0;
  return true;
}

bool Sequencer::nextSegment() {
  ++sequenceIndex_;
  if (sequenceIndex_ >= kMaxEntryRows || kPhonemes[entry_].rows[sequenceIndex_] == kNoRow) {
    if (!readText()) return false;
  }
  const float* row = frameTable().rows[kPhonemes[entry_].rows[sequenceIndex_]];
  previousRow_ = currentRow_;
  currentRow_ = kPhonemes[entry_].rows[sequenceIndex_];
  const float frames = std::nearbyint(float(multiplier_) * row[kDuration]);
  framesLeft_ = frames < 1.0f ? 1 : frames > kMaxSegmentFrames ? kMaxSegmentFrames : int(frames);
  inverseLength_ = 1.0f / float(framesLeft_ * speed_);
  return true;
}

bool Sequencer::tick(Glide* glide) {
  if (waitingForNoteOn_ || waitingForNoteOff_ || start_ == nullptr) return false;

  if (subFrame_ <= 0) {
    subFrame_ = speed_;
    if (framesLeft_ <= 0 && !nextSegment()) return false;
    --framesLeft_;
  }
  --subFrame_;
  float position = float(framesLeft_ * speed_ + subFrame_);
  float t = position * inverseLength_;  // just below 1 down to 0 over the segment

  const FrameTable& table = frameTable();
  float previousDominance = table.rows[previousRow_][kDominance];
  float currentDominance = table.rows[currentRow_][kDominance];
  glide->current = currentRow_;
  glide->start = std::fabs(previousDominance - currentDominance) > kMaxGlideDominanceGap
                     ? currentRow_
                     : previousRow_;
  glide->weight = t > 0.0f ? std::pow(t, previousDominance / currentDominance) : 0.0f;
  return true;
}

}  // namespace speech
