// Real-time factor of the synth on a dense score: all 16 channels hold four
// sounding voices, each with three oscillators, two filters and a shaper;
// every channel runs its chorus and compressor; reverb and global delay are
// on. Renders in the song player's run lengths (a tick is just under 128
// samples) and reports seconds of audio per second of CPU on this thread.
//
// Usage: synth_realtime [seconds] [out.wav] [passes]
// Each pass renders the score from a fresh synth; every pass must play the
// same samples, and the fastest pass gives the factor.
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "sound/synth/patch_layout.h"
#include "sound/synth/synth.h"

namespace {

constexpr uint32_t kRate = 44100;

patch::PatchBuilder densePatch(int channel) {
  patch::PatchBuilder p;
  p.set("osc1.mode", 1).set("osc1.color", uint8_t(20 + channel * 5)).set("osc1.volume", 60);
  p.set("osc2.mode", 2).set("osc2.detune", 70).set("osc2.volume", 50);
  p.set("osc3.mode", channel % 2 ? 3 : 4).set("osc3.transpose", 76).set("osc3.volume", 30);
  p.set("filter1.mode", 1).set("filter1.cutoff", 90).set("filter1.resonance", 60);
  p.set("filter2.mode", channel % 3 == 0 ? 6 : 3).set("filter2.cutoff", 50);
  p.set("filter2.resonance", 20).set("routing", channel % 2 ? 1 : 2);
  p.set("shaper.mode", 1).set("shaper.inputGain", 40).set("shaper.param1", 100);
  p.set("env1.attack", 20).set("env1.decay", 90).set("env1.sustain", 100);
  p.set("env1.release", 80);
  p.set("env2.attack", 10).set("env2.decay", 80).set("env2.sustain", 40);
  p.set("lfo1.rate", 70).set("lfo1.amplify", 30).set("lfo1.mode", 3);
  p.route("env2", 100, "filter1.cutoff").route("lfo1", 90, "osc1.color");
  p.route("velocity", 80, "osc2.volume");
  p.set("channel.volume", 0).route("controller7", 128, "channel.volume");
  p.set("channel.reverb.send", 50).set("channel.delay.send", 30);
  p.set("channel.chorus.amount", 90).set("channel.chorus.feedback", 80);
  p.set("channel.chorus.leftLength", 30).set("channel.chorus.rightLength", 34);
  p.set("channel.chorus.rate", 40).set("channel.chorus.depth", 20);
  p.set("channel.compressor.mode", uint8_t(1 + channel % 2));
  p.set("channel.compressor.stereo", uint8_t(channel % 2)).set("channel.compressor.threshold", 90);
  p.set("channel.compressor.ratio", 64).set("channel.compressor.attack", 20);
  p.set("channel.compressor.release", 60).set("channel.compressor.lookAhead", 2);
  p.polyphony(4);
  return p;
}

patch::GlobalsBuilder denseGlobals() {
  patch::GlobalsBuilder g;
  g.set("reverb.time", 90).set("reverb.damping", 80).set("reverb.lowCut", 20);
  g.set("reverb.volume", 80);
  g.set("delay.amount", 90).set("delay.feedback", 90).set("delay.leftLength", 60);
  g.set("delay.rightLength", 70).set("delay.rate", 30).set("delay.depth", 10);
  g.set("lowCut", 2).set("highCut", 110).set("compressor.mode", 1).set("compressor.threshold", 100);
  return g;
}

double cpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// Each channel re-strikes a four-note chord every beat, so the allocator
// steals released voices and all 64 voices keep sounding.
uint8_t chordRoot(int channel, int beat) {
  return uint8_t(36 + (channel * 5 + beat * 7) % 36);
}

std::vector<uint8_t> chordEvents(int beat) {
  std::vector<uint8_t> e;
  for (int c = 0; c < 16; ++c) {
    const uint8_t root = chordRoot(c, beat);
    if (beat > 0) {
      e.push_back(uint8_t(0x80 + c));
      const uint8_t previous = chordRoot(c, beat - 1);
      for (int k = 0; k < 4; ++k) e.push_back(uint8_t(previous + k * 4)), e.push_back(0);
    }
    e.push_back(uint8_t(0x90 + c));
    for (int k = 0; k < 4; ++k) e.push_back(uint8_t(root + k * 4)), e.push_back(100);
  }
  e.push_back(0xFD);
  return e;
}

void writeWav(const char* path, const std::vector<float>& x) {
  std::FILE* f = std::fopen(path, "wb");
  if (!f) return;
  auto u32 = [&](uint32_t v) { std::fwrite(&v, 4, 1, f); };
  auto u16 = [&](uint16_t v) { std::fwrite(&v, 2, 1, f); };
  const uint32_t bytes = uint32_t(x.size() * 2);
  std::fwrite("RIFF", 1, 4, f), u32(36 + bytes), std::fwrite("WAVEfmt ", 1, 8, f);
  u32(16), u16(1), u16(2), u32(kRate), u32(kRate * 4), u16(4), u16(16);
  std::fwrite("data", 1, 4, f), u32(bytes);
  for (float v : x)
    u16(uint16_t(int16_t(std::lrint(std::fmax(-1.0f, std::fmin(1.0f, v)) * 32767))));
  std::fclose(f);
}

uint64_t fingerprint(const std::vector<float>& out) {
  uint64_t hash = 1469598103934665603ull;
  for (float v : out) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    hash = (hash ^ bits) * 1099511628211ull;
  }
  return hash;
}

struct Pass {
  double cpu;    // seconds of CPU on this thread
  int sounding;  // voices sounding once the first chords are struck
};

// One run of the score from a fresh synth. The beats' events are built
// before the clock starts.
Pass renderPass(Synth& synth, const std::vector<uint8_t>& patches,
                const std::vector<uint8_t>& globals, double seconds, std::vector<float>& out) {
  synth.init(patches.data(), kRate);
  synth.setGlobals(globals.data());
  std::vector<uint8_t> programs;
  for (int c = 0; c < 16; ++c)
    programs.push_back(uint8_t(0xC0 + c)), programs.push_back(uint8_t(c));
  for (int c = 0; c < 16; ++c) {
    programs.insert(programs.end(), {uint8_t(0xB0 + c), 7, 40});  // sixteen loud channels sum up
  }
  programs.push_back(0xFD);
  synth.processEvents(programs.data());

  const int total = int(seconds * kRate);
  const int beatSamples = int(0.5 * kRate);
  const int tick = 127;  // the song's tick is just under 128 samples
  std::vector<std::vector<uint8_t>> beats;
  for (int beat = 0; beat * beatSamples < total; ++beat) beats.push_back(chordEvents(beat));
  out.assign(2 * size_t(total), 0.0f);
  Pass pass{0, 0};

  const double start = cpuSeconds();
  for (int done = 0, beat = 0; done < total;) {
    if (done >= beat * beatSamples) synth.processEvents(beats[size_t(beat++)].data());
    const int n = std::min(tick, total - done);
    synth.render(out.data() + 2 * size_t(done), n, nullptr, false);
    done += n;
    if (done == 2 * tick) {
      for (int v = 0; v < Synth::kVoiceCount; ++v) pass.sounding += synth.voiceChannel(v) >= 0;
    }
  }
  pass.cpu = cpuSeconds() - start;
  return pass;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 20.0;
  const char* wavPath = argc > 2 && argv[2][0] ? argv[2] : nullptr;
  const int passes = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
  if (!(seconds > 0)) {
    std::fprintf(stderr, "usage: synth_realtime [seconds > 0] [out.wav] [passes]\n");
    return 2;
  }

  patch::PatchTableBuilder table;
  for (int c = 0; c < 16; ++c) table.add(densePatch(c));
  const std::vector<uint8_t> patches = table.bytes();
  const std::vector<uint8_t> globals = denseGlobals().bytes();

  static Synth synth;
  std::vector<float> out;
  double best = 0;
  uint64_t hash = 0;
  for (int p = 0; p < passes; ++p) {
    const Pass pass = renderPass(synth, patches, globals, seconds, out);
    const uint64_t h = fingerprint(out);
    if (p > 0 && h != hash) {
      std::fprintf(stderr, "pass %d played other samples than pass 1\n", p + 1);
      return 1;
    }
    hash = h;
    best = p == 0 ? pass.cpu : std::min(best, pass.cpu);
    std::printf("pass %d: %.1f s of audio in %.3f s of CPU, %d voices sounding, %.1fx\n", p + 1,
                seconds, pass.cpu, pass.sounding, seconds / pass.cpu);
  }

  if (wavPath) writeWav(wavPath, out);
  // A fingerprint of the exact samples, to see that an optimisation changed
  // the speed and nothing else.
  std::printf("sample fingerprint: %016llx\n", static_cast<unsigned long long>(hash));
  // The fastest pass: the other passes differ only by what else the machine
  // was doing.
  std::printf("real-time factor: %.1f\n", seconds / best);
  return 0;
}
