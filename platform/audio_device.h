// The sound card as a looping ring of 16-bit stereo frames.
//
// The device plays the ring over and over from the moment it is opened; the
// ring starts as silence. The caller learns how far playback has got from
// the play cursor and writes new frames into the part that has just been
// played. Offsets and sizes are in bytes (4 bytes per frame).
//
// Threading: the device's own thread only copies out of the ring and moves
// the play cursor forward; one other thread at a time may lock, write and
// unlock ranges. unlockAudioRing publishes what was written to the device
// thread. There is one device per process.
#pragma once

#include <cstdint>

constexpr uint32_t kAudioRingBytes = 65536;
constexpr uint32_t kAudioBytesPerFrame = 4;

// A locked range of the ring: the part up to the ring's end, then the part
// that wrapped around to its start (second is null when nothing wrapped).
struct AudioRegions {
  int16_t* first = nullptr;
  uint32_t firstBytes = 0;
  int16_t* second = nullptr;
  uint32_t secondBytes = 0;
};

// Opens the default output at sampleRate, 16-bit stereo, with a silent ring
// of kAudioRingBytes, and starts playing it. False (nothing left open) when
// there is no usable device.
bool openAudioRing(uint32_t sampleRate);
// Why the last openAudioRing failed ("" after a success).
const char* audioRingError();
// Byte offset in the ring of the next frame the device will take.
uint32_t audioRingPlayCursor();
// Locks `bytes` (at most the ring size) starting at `offset`.
bool lockAudioRing(uint32_t offset, uint32_t bytes, AudioRegions* regions);
void unlockAudioRing(const AudioRegions& regions);
// Stops playback and closes the device; harmless when it is not open.
void closeAudioRing();
