// The phoneme sequencer: walks a text frame by frame and says which two rows
// the formant targets glide between.
//
// Clocked once per synth control frame. Every phoneme row plays for its
// duration (times the text's multiplier) in phoneme frames of `speed` synth
// frames each; within that segment the targets glide from the start row to the
// current row, reaching it at the segment's end. "!" and "_" in the text stall
// the sequencer until a note-on or note-off arrives.
#pragma once

namespace speech {

// Where the targets of this control frame lie: at weight 0 they are row
// `current`, at weight 1 row `start`.
struct Glide {
  int current;
  int start;
  float weight;
};

class Sequencer {
 public:
  static constexpr int kMaxSpeed = 256;
  // Phoneme frames of one segment, at most: times any speed (plus a frame)
  // that still fits an int.
  static constexpr int kMaxSegmentFrames = (1 << 30) / kMaxSpeed;

  // Back to the silence row with no glide, waiting for nothing, about to read
  // a new phoneme from the start of `text` (never null).
  void restart(const char* text);
  // Reads `text` (never null) from its start next, keeping the glide.
  void setText(const char* text) { start_ = position_ = text; }
  // Speed 0 would make every segment infinitely long and the glide weight
  // undefined; it is held at 1 instead so that no NaN reaches the filters.
  // The top bound keeps a segment's length in synth frames inside an int.
  void setSpeed(int synthFramesPerPhonemeFrame) {
    speed_ = synthFramesPerPhonemeFrame < 1           ? 1
             : synthFramesPerPhonemeFrame > kMaxSpeed ? kMaxSpeed
                                                      : synthFramesPerPhonemeFrame;
  }
  void noteOn() { waitingForNoteOn_ = false; }
  void noteOff() { waitingForNoteOff_ = false; }

  // One control frame. Returns false (leaving *glide alone) while stalled.
  bool tick(Glide* glide);

  bool waitingForNoteOn() const { return waitingForNoteOn_; }
  bool waitingForNoteOff() const { return waitingForNoteOff_; }
  int currentRow() const { return currentRow_; }
  int currentEntry() const { return entry_; }
  const char* position() const { return position_; }

 private:
  // Moves to the next row of the entry, reading the text when the entry is
  // done. Returns false when it stopped at a marker.
  bool nextSegment();
  // Reads the next phoneme or marker. Returns false at a marker.
  bool readText();

  int speed_ = 3;          // synth frames per phoneme frame, at least 1
  int subFrame_ = 0;       // synth frames left in the current phoneme frame
  int sequenceIndex_ = 0;  // row of the entry being played, 0 to 3 (4 = done)
  int framesLeft_ = 0;     // phoneme frames left in the segment
  int entry_ = 0;
  int multiplier_ = 1;
  float inverseLength_ = 0.0f;  // 1 / (segment length in synth frames)
  const char* start_ = nullptr;
  const char* position_ = nullptr;
  int previousRow_ = 0;
  int currentRow_ = 0;
  bool waitingForNoteOn_ = false;
  bool waitingForNoteOff_ = false;
};

}  // namespace speech
