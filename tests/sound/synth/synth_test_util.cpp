// Test helpers for the synth suites.
#include "tests/sound/synth/synth_test_util.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace synthtest {

// Patches take their program index from their position in the vector. Both member vectors are
// filled before the synth gets their data pointers, since assigning to them can move their
// storage; a second call therefore has to go through init and setGlobals again, as here.
void TestSynth::start(const std::vector<patch::PatchBuilder>& patches,
                      const patch::GlobalsBuilder& g, uint32_t rate) {
  patch::PatchTableBuilder t;
  for (const auto& p : patches) t.add(p);
  table = t.bytes();
  globals = g.bytes();
  synth->init(table.data(), rate);
  synth->setGlobals(globals.data());
}

// Takes the bytes by value, so the end marker goes on a private copy and callers pass only the
// events themselves.
void TestSynth::events(std::vector<uint8_t> bytes) {
  bytes.push_back(0xFD);
  synth->processEvents(bytes.data());
}

std::vector<float> TestSynth::render(int frames) {
  std::vector<float> out(2 * static_cast<size_t>(frames));
  synth->render(out.data(), frames, nullptr, false);
  return out;
}

patch::PatchBuilder organ(int oscMode, int color) {
  patch::PatchBuilder p;
  p.set("osc1.mode", static_cast<uint8_t>(oscMode));
  p.set("osc1.color", static_cast<uint8_t>(color));
  p.set("env1.sustain", 127).set("env1.decay", 127).set("env1.release", 0);
  p.polyphony(4);
  return p;
}

// Element i comes from x[2 * i], so {L0, R0, L1, R1} gives {L0, L1}.
std::vector<float> leftOf(const std::vector<float>& x) {
  std::vector<float> out(x.size() / 2);
  for (size_t i = 0; i < out.size(); ++i) out[i] = x[2 * i];
  return out;
}

std::vector<float> rightOf(const std::vector<float>& x) {
  std::vector<float> out(x.size() / 2);
  for (size_t i = 0; i < out.size(); ++i) out[i] = x[2 * i + 1];
  return out;
}

// The bounds count elements, not frames, so on interleaved data a frame spans two of them.
// Clamping end lets the SIZE_MAX default mean the whole signal, and an empty range gives 0 instead
// of dividing by zero.
double rms(const std::vector<float>& x, size_t begin, size_t end) {
  end = std::min(end, x.size());
  double sum = 0;
  for (size_t i = begin; i < end; ++i) sum += double(x[i]) * x[i];
  return end > begin ? std::sqrt(sum / double(end - begin)) : 0.0;
}

double peak(const std::vector<float>& x, size_t begin, size_t end) {
  end = std::min(end, x.size());
  double p = 0;
  for (size_t i = begin; i < end; ++i) p = std::max(p, std::fabs(double(x[i])));
  return p;
}

// Expects one channel, since index i is taken as time i / rate; split interleaved sound with
// leftOf or rightOf first.
double toneAmplitude(const std::vector<float>& x, double hz, double rate) {
  const double n = double(x.size());
  double re = 0, im = 0, wsum = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    const double w = 0.5 - 0.5 * std::cos(2 * M_PI * double(i) / n);
    const double a = 2 * M_PI * hz * double(i) / rate;
    re += w * x[i] * std::cos(a);
    im += w * x[i] * std::sin(a);
    wsum += w;
  }
  // A sinusoid of amplitude A correlates to about A / 2 times the window's sum, hence the factor
  // 2. With 1000 samples the window sums to 500, so amplitude 0.5 gives a magnitude near 125, and
  // 2 * 125 / 500 = 0.5.
  return 2 * std::sqrt(re * re + im * im) / wsum;
}

void maybeWriteWav(const std::string& name, const std::vector<float>& x, uint32_t rate) {
  const char* dir = std::getenv("VANTOBEL_SYNTH_WAV_DIR");
  if (!dir) return;
  std::FILE* f = std::fopen((std::string(dir) + "/" + name + ".wav").c_str(), "wb");
  if (!f) return;
  auto u32 = [&](uint32_t v) { std::fwrite(&v, 4, 1, f); };
  auto u16 = [&](uint16_t v) { std::fwrite(&v, 2, 1, f); };
  const uint32_t bytes = static_cast<uint32_t>(x.size() * 2);
  std::fwrite("RIFF", 1, 4, f);
  // The RIFF size leaves out its own first 8 bytes: 36 of the 44 header bytes plus the samples.
  u32(36 + bytes);
  std::fwrite("WAVEfmt ", 1, 8, f);
  u32(16), u16(1), u16(2), u32(rate), u32(rate * 4), u16(4), u16(16);
  std::fwrite("data", 1, 4, f);
  u32(bytes);
  for (float v : x) {
    // Without the clamp a sample of 1.5 would scale to about 49150, beyond the 16-bit range, and
    // wrap to a negative value.
    const float c = std::min(std::max(v, -1.0f), 1.0f);
    u16(static_cast<uint16_t>(static_cast<int16_t>(std::lrint(c * 32767.0f))));
  }
  std::fclose(f);
}

}  // namespace synthtest
