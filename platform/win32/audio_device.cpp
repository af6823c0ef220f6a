// The looping output ring on DirectSound: a 64 KiB secondary buffer that
// plays over and over; the play cursor is DirectSound's own, and a lock of
// the ring is a lock of the buffer. A lost buffer (another program took the
// device) is restored and the call tried again.
#include "platform/audio_device.h"

#include <dsound.h>
#include <mmsystem.h>
#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

// Keeps one DirectSound device with a primary and a looping stream buffer in a single file-wide
// record. Opening builds them in order, silences the stream buffer and starts it playing; from
// then on the caller reads the play cursor, locks a stretch of the ring, writes samples and
// unlocks it. A failure while opening goes through one helper that stores the reason and closes
// whatever was already built. Cursor, lock and unlock calls do nothing useful but stay harmless
// while no stream buffer exists.
struct DirectSoundRing {
  IDirectSound* device = nullptr;
  IDirectSoundBuffer* primaryBuffer = nullptr;
  IDirectSoundBuffer* streamBuffer = nullptr;
};

DirectSoundRing ring;

// Why the last open failed.
char lastError[256];

// Bounds the restore-and-retry loops, so a buffer that stays lost cannot hold the calling thread
// forever.
constexpr int kRestoreAttempts = 4;

// Closing leaves lastError alone, so the reason is still readable through audioRingError()
// afterwards. Returning false lets callers write "return fail(...)".
bool fail(const char* step, HRESULT result) {
  std::snprintf(lastError, sizeof lastError, "%s (DirectSound error 0x%08lX)", step,
                static_cast<unsigned long>(result));
  closeAudioRing();
  return false;
}

// PCM needs nBlockAlign to equal channels times bytes per sample, here 2 * 2 = 4. At 44100 Hz that
// makes 176400 bytes per second.
WAVEFORMATEX pcmFormat(uint32_t sampleRate) {
  WAVEFORMATEX format = {};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = 2;
  format.nSamplesPerSec = sampleRate;
  format.wBitsPerSample = 16;
  format.nBlockAlign = kAudioBytesPerFrame;
  format.nAvgBytesPerSec = sampleRate * kAudioBytesPerFrame;
  return format;
}

// The cooperative level wants a window; before the show's window is in
// front (or without one) the desktop stands in.
HWND cooperativeWindow() {
  HWND window = GetForegroundWindow();
  return window ? window : GetDesktopWindow();
}

// Zero is silence in signed 16-bit PCM. On failure the ring is already closed through fail(), so
// the caller just returns.
bool clearRing() {
  void* first = nullptr;
  void* second = nullptr;
  DWORD firstBytes = 0, secondBytes = 0;
  // DSBLOCK_ENTIREBUFFER makes DirectSound ignore the byte count, hence the 0.
  HRESULT result = ring.streamBuffer->Lock(0, 0, &first, &firstBytes, &second, &secondBytes,
                                           DSBLOCK_ENTIREBUFFER);
  if (FAILED(result)) return fail("the ring cannot be cleared", result);
  std::memset(first, 0, firstBytes);
  if (second) std::memset(second, 0, secondBytes);
  ring.streamBuffer->Unlock(first, firstBytes, second, secondBytes);
  return true;
}

}  // namespace

bool openAudioRing(uint32_t sampleRate) {
  lastError[0] = 0;
  if (ring.device) {
    // Returns directly instead of through fail(), which would close the ring that is already
    // playing.
    std::snprintf(lastError, sizeof lastError, "the device is already open");
    return false;
  }
  HRESULT result = DirectSoundCreate(nullptr, &ring.device, nullptr);
  if (FAILED(result) || !ring.device) return fail("DirectSoundCreate found no device", result);
  // The priority level is what permits SetFormat on the primary buffer further down.
  result = ring.device->SetCooperativeLevel(cooperativeWindow(), DSSCL_PRIORITY);
  if (FAILED(result)) return fail("the priority level was refused", result);

  // The older 20-byte description: every DirectSound version takes it.
  DSBUFFERDESC1 primary = {};
  // dwSize tells DirectSound which version of the description it is given, which is what makes the
  // cast below valid.
  primary.dwSize = sizeof primary;
  primary.dwFlags = DSBCAPS_PRIMARYBUFFER;
  result = ring.device->CreateSoundBuffer(reinterpret_cast<DSBUFFERDESC*>(&primary),
                                          &ring.primaryBuffer, nullptr);
  if (FAILED(result)) return fail("no primary buffer", result);
  WAVEFORMATEX format = pcmFormat(sampleRate);
  DSBUFFERDESC1 stream = {};
  stream.dwSize = sizeof stream;
  // The first flag asks for a more accurate play cursor; the second keeps the sound audible while
  // another program's window has the focus.
  stream.dwFlags = DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_GLOBALFOCUS;
  stream.dwBufferBytes = kAudioRingBytes;
  stream.lpwfxFormat = &format;
  result = ring.device->CreateSoundBuffer(reinterpret_cast<DSBUFFERDESC*>(&stream),
                                          &ring.streamBuffer, nullptr);
  if (FAILED(result)) return fail("no stream buffer", result);
  ring.primaryBuffer->SetFormat(&format);  // a refusal only costs a conversion

  // Must come before Play, since a new buffer's memory is not guaranteed to be silent.
  if (!clearRing()) return false;
  result = ring.streamBuffer->Play(0, 0, DSBPLAY_LOOPING);
  if (FAILED(result)) return fail("the stream buffer does not play", result);
  return true;
}

const char* audioRingError() {
  return lastError;
}

// Gives a byte offset into the ring, or 0 when it is not open.
uint32_t audioRingPlayCursor() {
  if (!ring.streamBuffer) return 0;
  DWORD play = 0, write = 0;
  for (int attempt = 0; attempt < kRestoreAttempts; ++attempt) {
    const HRESULT result = ring.streamBuffer->GetCurrentPosition(&play, &write);
    if (result != DSERR_BUFFERLOST) break;
    ring.streamBuffer->Restore();
  }
  // Keeps the result below the ring size: a cursor of 65536 would become 0.
  return static_cast<uint32_t>(play) % kAudioRingBytes;
}

// A stretch that runs past the end comes back as two regions. In the 65536-byte ring, offset 65000
// with 2000 bytes gives 536 bytes at the end and 1464 at the start. On false the regions stay
// empty, and unlocking them does nothing.
bool lockAudioRing(uint32_t offset, uint32_t bytes, AudioRegions* regions) {
  *regions = AudioRegions();
  if (!ring.streamBuffer || offset >= kAudioRingBytes || bytes > kAudioRingBytes || bytes == 0)
    return false;
  void* first = nullptr;
  void* second = nullptr;
  DWORD firstBytes = 0, secondBytes = 0;
  for (int attempt = 0; attempt < kRestoreAttempts; ++attempt) {
    const HRESULT result =
        ring.streamBuffer->Lock(offset, bytes, &first, &firstBytes, &second, &secondBytes, 0);
    if (result == DSERR_BUFFERLOST) {
      ring.streamBuffer->Restore();
      continue;
    }
    if (FAILED(result)) return false;
    regions->first = static_cast<int16_t*>(first);
    regions->firstBytes = firstBytes;
    regions->second = static_cast<int16_t*>(second);
    regions->secondBytes = second ? secondBytes : 0;
    return true;
  }
  return false;
}

void unlockAudioRing(const AudioRegions& regions) {
  if (!ring.streamBuffer || !regions.first) return;
  ring.streamBuffer->Unlock(regions.first, regions.firstBytes, regions.second, regions.secondBytes);
}

// Works on a partly opened ring too, as each pointer is tested and then nulled; a second call does
// nothing. The buffers go before the device that created them.
void closeAudioRing() {
  if (ring.streamBuffer) {
    ring.streamBuffer->Stop();
    ring.streamBuffer->Release();
  }
  ring.streamBuffer = nullptr;
  if (ring.primaryBuffer) ring.primaryBuffer->Release();
  ring.primaryBuffer = nullptr;
  if (ring.device) ring.device->Release();
  ring.device = nullptr;
}
