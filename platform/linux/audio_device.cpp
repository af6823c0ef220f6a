// The looping output ring on SDL2 audio.
//
// SDL asks for the next block of the stream from its own thread; the
// callback copies it out of the ring at the play cursor and moves the cursor
// on. Ordering between that thread and the writer goes through two atomics:
// the cursor (released after the copy, so a writer that sees it may reuse
// those bytes) and a count of unlocks (released by the writer, acquired by
// the callback before it copies).
#include "platform/audio_device.h"

#include <SDL.h>

#include <atomic>
#include <cstring>

namespace {

struct AudioRing {
  SDL_AudioDeviceID device = 0;
  alignas(16) uint8_t bytes[kAudioRingBytes];
  std::atomic<uint32_t> playCursor{0};
  std::atomic<uint32_t> unlocks{0};
};

AudioRing ring;

// Why the last open failed, in SDL's words.
char lastError[256];

bool failWithSdlError(const char* step) {
  const char* sdl = SDL_GetError();
  SDL_snprintf(lastError, sizeof lastError, "%s: %s", step, sdl && *sdl ? sdl : "no reason given");
  return false;
}

constexpr int kDeviceBlockFrames = 1024;  // SDL's own buffer: about 23 ms

void SDLCALL pullFromRing(void*, Uint8* stream, int length) {
  ring.unlocks.load(std::memory_order_acquire);
  uint32_t cursor = ring.playCursor.load(std::memory_order_relaxed);
  uint32_t left = static_cast<uint32_t>(length);
  while (left > 0) {
    uint32_t run = kAudioRingBytes - cursor;
    if (run > left) run = left;
    std::memcpy(stream, ring.bytes + cursor, run);
    stream += run;
    left -= run;
    cursor = (cursor + run) % kAudioRingBytes;
  }
  ring.playCursor.store(cursor, std::memory_order_release);
}

}  // namespace

bool openAudioRing(uint32_t sampleRate) {
  lastError[0] = 0;
  if (ring.device != 0) {
    SDL_strlcpy(lastError, "the device is already open", sizeof lastError);
    return false;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return failWithSdlError("no audio");
  std::memset(ring.bytes, 0, sizeof ring.bytes);
  ring.playCursor.store(0, std::memory_order_relaxed);
  SDL_AudioSpec want;
  SDL_zero(want);
  want.freq = static_cast<int>(sampleRate);
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = kDeviceBlockFrames;
  want.callback = pullFromRing;
  SDL_AudioSpec have;
  // No allowed changes: SDL converts to whatever the card wants, so the ring
  // always holds the format asked for.
  ring.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (ring.device == 0) {
    failWithSdlError("no output");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  SDL_PauseAudioDevice(ring.device, 0);
  return true;
}

const char* audioRingError() {
  return lastError;
}

uint32_t audioRingPlayCursor() {
  return ring.playCursor.load(std::memory_order_acquire);
}

bool lockAudioRing(uint32_t offset, uint32_t bytes, AudioRegions* regions) {
  *regions = AudioRegions();
  if (ring.device == 0 || offset >= kAudioRingBytes || bytes > kAudioRingBytes) return false;
  uint32_t first = kAudioRingBytes - offset;
  if (first > bytes) first = bytes;
  regions->first = reinterpret_cast<int16_t*>(ring.bytes + offset);
  regions->firstBytes = first;
  if (bytes > first) {
    regions->second = reinterpret_cast<int16_t*>(ring.bytes);
    regions->secondBytes = bytes - first;
  }
  return true;
}

void unlockAudioRing(const AudioRegions&) {
  ring.unlocks.fetch_add(1, std::memory_order_release);
}

void closeAudioRing() {
  if (ring.device == 0) return;
  SDL_CloseAudioDevice(ring.device);  // returns once the callback has finished
  ring.device = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
