// The music cues of the picture: which synth channel each level-driven
// effect listens to, over which span of show time, and how loud the music
// must get there. The scenes build their level followers, triggers and
// splash events from these records, and the composer's check song_triggers
// (tools/song) measures a rendered song against the same records, so a cue
// moved here is checked where the picture now listens.
//
// Levels are the channel meters (peak followers before the channel volume,
// left and right apart, sampled once per frame); `Side::Both` is left +
// right, as a LevelFollower reads them.
#pragma once

#include <cstdint>

#include "content/frame_state.h"
#include "content/value_tracks.h"

namespace cues {

// The channels the picture listens to, by what the song plays on them.
constexpr int kBassChannel = 0;   // the WALRUS letters
constexpr int kPadChannel = 1;    // the THE letters
constexpr int kKickChannel = 3;   // the CRIMSON letters, the centre splash
constexpr int kSnareChannel = 5;  // the HARPOONERS letters, circling splashes, radius pulse
constexpr int kCongaChannel = 6;  // circling splashes, spin pulses, block heights

enum class Side : uint8_t { Left, Right, Both };

// What an effect does with its level.
enum class Kind : uint8_t {
  Letters,   // a follower's output burns the letters open: `threshold` moves, `full` opens
  Hits,      // a side above `threshold` fires once per rise; the level must fall back
  Pulses,    // a rise above `threshold` starts a pulse, at most one every kPulseDeadTime
  Follower,  // the level drives a height: the channel must be playing
};

// A torus pulse ignores triggers this soon after its last start (seconds).
constexpr double kPulseDeadTime = Pulse::kRetrigger;

// A LevelFollower's settings, in its constructor's order (content/value_tracks.h).
struct Follower {
  int channel;
  float threshold, ceiling, gain, offset, smoothing;
  // The summed level at which the output leaves 0, and at which it reaches the ceiling.
  constexpr float moves() const { return -offset / gain; }
  constexpr float full() const { return (ceiling - offset) / gain; }
};

inline LevelFollower levelFollower(const Follower& f) {
  return LevelFollower(static_cast<uint32_t>(f.channel), f.threshold, f.ceiling, f.gain, f.offset,
                       f.smoothing);
}

struct Source {
  int channel;
  Side side;
};

struct Cue {
  const char* what;
  Kind kind;
  Source sources[2];
  int sourceCount;
  double from, to;  // show seconds
  float threshold;  // on the level plus `offset`
  float full;       // letters: the level that opens them fully
  float offset;     // added to the level before the threshold
  int minimumHits;  // hits or pulses the window needs to read as music-driven
  // What the music must do for the effect to breathe (0: no demand):
  Follower follower{};              // letters: what turns the level into their opening
  float peakLow = 0, peakHigh = 0;  // letters: the loudest level they see lies between
  double dipEvery = 0;     // letters: the level falls below `threshold` at least this often (s)
  float mostAbove = 0;     // pulses: share of the window's frames above `threshold` at most
  int accentVelocity = 0;  // pulses: each one starts on a note of the channel this loud
};

constexpr double T0 = kTimeOffset;
constexpr double R = static_cast<double>(static_cast<float>(kShowConstantR));

// --- the letters on the tree, until it drops ---

constexpr double kTreeDrop = T0 + 45.5;
constexpr double kTheFrom = 1.0;             // THE and the first words are bound then
constexpr double kFirstWordsFrom = 8.0;      // CRIMSON and WALRUS
constexpr double kSecondWordFrom = T0 + 25;  // HARPOONERS is added to the tree

constexpr Follower kWalrusFollower{kBassChannel, 0.01f, 0.8f, 0.25f, -0.05f, 0.85f};
constexpr Follower kTheFollower{kPadChannel, 0.01f, 0.3f, 0.04f, -0.04f, 0.92f};
constexpr Follower kCrimsonFollower{kKickChannel, 0.01f, 0.25f, 0.1f, -0.1f, 0.75f};
constexpr Follower kHarpoonersFollower{kSnareChannel, 0.01f, 0.35f, 0.08f, -0.1f, 0.25f};

constexpr Cue letters(const char* what, const Follower& f, double from) {
  Cue c{what,      Kind::Letters, {{f.channel, Side::Both}, {0, Side::Both}},
        1,         from,          kTreeDrop,
        f.moves(), f.full(),      0,
        0};
  c.follower = f;
  return c;
}

// THE opens in steps with the pad's swells: peaks well above its moving
// level, below its full one. WALRUS breathes with the bass: it falls shut
// between phrases at least every two bars.
constexpr double kBar = 4 * 0.371519;  // seconds: the song's bar, the grid the show is cut to
constexpr Cue breathing(Cue c, float peakLow, float peakHigh, double dipEvery) {
  c.peakLow = peakLow, c.peakHigh = peakHigh, c.dipEvery = dipEvery;
  return c;
}
constexpr Cue kTheLetters =
    breathing(letters("letters T-H-E", kTheFollower, kTheFrom), 3.5f, kTheFollower.full(), 0);
constexpr Cue kCrimsonLetters = letters("letters C-R-I-M-S-O-N", kCrimsonFollower, kFirstWordsFrom);
constexpr Cue kWalrusLetters =
    breathing(letters("letters W-A-L-R-U-S", kWalrusFollower, kFirstWordsFrom), 0, 0, 2 * kBar);
constexpr Cue kHarpoonersLetters =
    letters("letters H-A-R-P-O-O-N-E-R-S", kHarpoonersFollower, kSecondWordFrom);

// --- floor splashes, checked kSplashRate times a second ---

constexpr double kSplashRate = 100;
constexpr float kCentreSplashLevel = 1.4f;
constexpr float kCirclingSplashLevel = 2.0f;

constexpr Cue centreSplash(double from, double to) {
  return {"floor splash at the centre",
          Kind::Hits,
          {{kKickChannel, Side::Left}, {0, Side::Both}},
          1,
          from,
          to,
          kCentreSplashLevel,
          0,
          0,
          1};
}
constexpr Cue circlingSplashes(double from, double to) {
  return {"floor splashes around",
          Kind::Hits,
          {{kSnareChannel, Side::Left}, {kCongaChannel, Side::Right}},
          2,
          from,
          to,
          kCirclingSplashLevel,
          0,
          0,
          4};
}

constexpr Cue kCentreSplashes[] = {centreSplash(46, 46.8), centreSplash(52, 53)};
constexpr Cue kCirclingSplashes[] = {circlingSplashes(R - T0 - 1.5, 72),
                                     circlingSplashes(73.25, 90)};

// --- the tori ---

constexpr float kTorusPulseLevel = 2.0f;
// The radius pulse follows the snare; the spin pulses and the block heights
// follow the congas, lifted by the follower's offset.
constexpr Follower kRadiusFollower{kSnareChannel, 0, 10, 1, 0, 0};
constexpr Follower kCongaFollower{kCongaChannel, 0, 10, 1, 0.67f, 0};

// The tori appear at R + T0; the scene kicks the radius pulse once itself.
constexpr double kToriShown = R + T0;
constexpr double kRadiusPulseKick = static_cast<double>(60.2f);
// The radius switcher leaves its pulse for the swells at the first time and
// comes back to it from the second until the third.
constexpr double kRadiusPulsesEnd = 71.0;
constexpr double kRadiusPulsesAgain = static_cast<double>(79.8f);
constexpr double kRadiusPulsesEndAgain = 87.0;
// The angle switcher spins with the congas from the first time to the second.
constexpr double kSpinFrom = 76.0;
constexpr double kSpinTo = T0 + 89.0;
// The extrusion switcher follows the congas over these two spans.
constexpr double kHeightsFrom = T0 + 64.0;
constexpr double kHeightsTo = 72.0;
constexpr double kHeightsAgainFrom = 76.0;
constexpr double kHeightsAgainTo = 86.0;

constexpr Cue pulses(const char* what, const Follower& f, double from, double to, int hits) {
  return {what,
          Kind::Pulses,
          {{f.channel, Side::Both}, {0, Side::Both}},
          1,
          from,
          to,
          kTorusPulseLevel,
          0,
          f.offset,
          hits};
}
constexpr Cue heights(double from, double to) {
  return {"torus block heights",
          Kind::Follower,
          {{kCongaFollower.channel, Side::Both}, {0, Side::Both}},
          1,
          from,
          to,
          0,
          0,
          kCongaFollower.offset,
          0};
}

constexpr Cue kRadiusPulseAtKick = pulses("torus radius pulse at its kick", kRadiusFollower,
                                          kRadiusPulseKick - 0.2, kRadiusPulseKick + 0.2, 1);
constexpr Cue kRadiusPulses[] = {
    pulses("torus radius pulses", kRadiusFollower, kToriShown, kRadiusPulsesEnd, 4),
    pulses("torus radius pulses", kRadiusFollower, kRadiusPulsesAgain, kRadiusPulsesEndAgain, 4)};
// The spin pulses come on the congas' accents and leave room between them,
// or the pulses run at their own rate.
constexpr Cue accented(Cue c, float mostAbove, int accentVelocity) {
  c.mostAbove = mostAbove, c.accentVelocity = accentVelocity;
  return c;
}
constexpr int kCongaAccent = 112;
constexpr Cue kSpinPulses = accented(
    pulses("torus spin pulses", kCongaFollower, kSpinFrom, kSpinTo, 4), 0.35f, kCongaAccent);
constexpr Cue kBlockHeights[] = {heights(kHeightsFrom, kHeightsTo),
                                 heights(kHeightsAgainFrom, kHeightsAgainTo)};

// Every cue of the show, in show order, for the checks.
constexpr const Cue* kShowCues[] = {
    &kTheLetters,        &kCrimsonLetters,    &kWalrusLetters,       &kHarpoonersLetters,
    &kCentreSplashes[0], &kCentreSplashes[1], &kCirclingSplashes[0], &kCirclingSplashes[1],
    &kRadiusPulseAtKick, &kRadiusPulses[0],   &kRadiusPulses[1],     &kSpinPulses,
    &kBlockHeights[0],   &kBlockHeights[1],
};

}  // namespace cues
