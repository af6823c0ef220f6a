// The box drop's choreography: its timeline events as one table, the
// handlers they call, and the letters that hang on the tree.
#include <cmath>
#include <initializer_list>

#include "content/frame_state.h"
#include "content/random.h"
#include "scenes/boxdrop/box_drop_scene.h"
#include "scenes/flares/flare_scene.h"
#include "scenes/floor/floor_scene.h"
#include "scenes/logo/letter_group.h"
#include "scenes/logo/logo_scene.h"
#include "scenes/music_cues.h"

namespace {

// --- the letters: THE CRIMSON WALRUS on the tree from the start, HARPOONERS
// added at 24.4 s ---

struct TreeLetter {
  char character;
  Vec4 position;
  Vec4 rotation;  // degrees about x, y, z
};

const Vec4 kLetterSize(30, 30, 30, 30);
// Rows [0, 16) hang from the start and [16, 26) join with AddSecondWord: THE, CRIMSON and WALRUS
// take 3 + 7 + 6 = 16 rows. The split has to fall between two words, because kWordLetters takes
// its bounds from the same constants.
constexpr int kFirstWordsEnd = 16;
constexpr int kAllLetters = 26;

// clang-format off
const TreeLetter kTreeLetters[kAllLetters] = {
    {'T', {-14.88f, 330.99f, 19.42f, 0},   {141.48f, -68.58f, -142.86f, 0}},
    {'H', {-18.90f, 327.62f, 44.81f, 0},   {122.37f, -81.35f, -133.14f, 0}},
    {'E', {-31.03f, 322.66f, 66.43f, 0},   {122.37f, -81.25f, -133.14f, 0}},
    {'C', {142.76f, 157.48f, -36.06f, 0},  {0, -136.98f, -10, 0}},
    {'R', {129.34f, 155.12f, -26.34f, 0},  {-7.06f, -136.98f, -10, 0}},
    {'I', {117.70f, 148.67f, -15.38f, 0},  {-8.83f, -139.04f, 21.54f, 0}},
    {'M', {107.84f, 141.98f, 1.85f, 0},    {9.97f, -135.59f, -14.75f, 0}},
    {'S', {91.719f, 145.87f, 12.38f, 0},   {0, -140.43f, -10, 0}},
    {'O', {78.434f, 147.58f, 24.05f, 0},   {3.37f, -150.34f, -6.79f, 0}},
    {'N', {62.825f, 150.02f, 33.32f, 0},   {6.04f, -145.49f, -10.58f, 0}},
    {'W', {38.42f, 99.68f, 21.77f, 0},     {-20.10f, 147.10f, -25.93f, 0}},
    {'A', {25.76f, 105.41f, 12.51f, 0},    {-39.16f, 132.79f, -49.31f, 0}},
    {'L', {15.67f, 112.46f, -5.72f, 0},    {-50.86f, 119.80f, -57.09f, 0}},
    {'R', {8.73f, 125.65f, -26.04f, 0},    {-14.63f, 129.15f, -14.27f, 0}},
    {'U', {-4.34f, 118.81f, -34.86f, 0},   {14.79f, 150.30f, 27.51f, 0}},
    {'S', {-20.62f, 104.77f, -45.77f, 0},  {15.41f, 128.81f, 22.45f, 0}},
    {'H', {141.81f, 132.14f, -15.24f, 0},  {8.72f, 35.12f, 14.25f, 0}},
    {'A', {156.56f, 134.95f, -28.28f, 0},  {3.02f, 29.51f, -2.37f, 0}},
    {'R', {175.01f, 132.33f, -40.66f, 0},  {-27.10f, 30.69f, -42.66f, 0}},
    {'P', {184.42f, 121.40f, -49.64f, 0},  {-30.30f, 23.32f, -49.14f, 0}},
    {'O', {190.75f, 108.90f, -55.94f, 0},  {-34.32f, 24.17f, -51.90f, 0}},
    {'O', {199.05f, 91.36f, -59.22f, 0},   {-22.43f, 23.45f, -35.74f, 0}},
    {'N', {205.59f, 85.26f, -67.87f, 0},   {-7.30f, 34.52f, -12.75f, 0}},
    {'E', {224.83f, 83.16f, -71.99f, 0},   {-5.96f, 31.05f, -9.28f, 0}},
    {'R', {231.90f, 79.78f, -85.14f, 0},   {5.01f, 23.32f, 11.84f, 0}},
    {'S', {248.33f, 84.47f, -91.13f, 0},   {15.86f, 21.94f, 37.25f, 0}},
};
// clang-format on

// --- splashes ---

constexpr float kSplashStrength = 10.5f;
constexpr float kSplashNear = 7.8125f;    // the four close hits, along each axis
constexpr float kSplashScatter = 31.25f;  // reach of the sixteen scattered ones
constexpr int kSplashScatterCount = 16;
constexpr double kTwoPi = 6.2831853;
constexpr float kSplashRadius = 1000.0f;  // of the rotating pair
constexpr float kSplashTurnRate = 2.2f;   // radians per second of the pair

constexpr MusicLevels kSilence{};

constexpr double T0 = kTimeOffset;
constexpr double R = static_cast<double>(static_cast<float>(kShowConstantR));

// One gather per torus, 0.55 s apart, the starts summed in single precision.
constexpr float kFirstGather = 51.42f;
constexpr float kGatherSpacing = 0.55f;
constexpr double kGatherEnd = 600;

// Repeated float addition can differ in its last bits from one multiplication, so a closed formula
// might shift the starts slightly. gatherStart(2) goes 51.42, 51.97, 52.52.
constexpr double gatherStart(int torus) {
  float start = kFirstGather;
  for (int k = 0; k < torus; ++k) start += kGatherSpacing;
  return start;
}

// Each word's letters in kTreeLetters, [first, end), in TreeWord order.
struct WordLetters {
  int first, end;
};
// Subscripted with a TreeWord cast to int, so the rows follow the enum and not the order of the
// letters: TreeWord::Crimson is 2 and gives [3, 10), seven letters. followers_ and bindings_ use
// the same order.
constexpr WordLetters kWordLetters[kTreeWords] = {
    {10, kFirstWordsEnd},           // WALRUS: the bass
    {0, 3},                         // THE: the pad
    {3, 10},                        // CRIMSON: the kick
    {kFirstWordsEnd, kAllLetters},  // HARPOONERS: the snare, bound as it is added
};

// The splash windows and the letters' times are the music cues'.
constexpr const cues::Cue* kCentre = cues::kCentreSplashes;
constexpr const cues::Cue* kCircling = cues::kCirclingSplashes;
constexpr double kRate = cues::kSplashRate;
constexpr SplashPlace kAtCentre = SplashPlace::Centre;
constexpr SplashPlace kAround = SplashPlace::Circling;

}  // namespace

// clang-format off
const BoxDropRow kBoxDropEvents[] = {
  {at(cues::kSecondWordFrom),                          AddSecondWord{}},
  {at(cues::kTreeDrop),                                DropTree{}},
  {during(kCentre[0].from, kCentre[0].to, kRate),      FloorSplash{kAtCentre}},
  {during(kCentre[1].from, kCentre[1].to, kRate),      FloorSplash{kAtCentre}},
  {during(kCircling[0].from, kCircling[0].to, kRate),  FloorSplash{kAround}},
  {during(kCircling[1].from, kCircling[1].to, kRate),  FloorSplash{kAround}},
  {at(T0 + 46),                                        ScatterBoxes{}},
  {during(T0 + 46, 78),                                SpinTori{}},
  {during(gatherStart(0), kGatherEnd),                 GatherTorus{}},  // one torus after the other
  {during(gatherStart(1), kGatherEnd),                 GatherTorus{}},
  {during(gatherStart(2), kGatherEnd),                 GatherTorus{}},
  {during(gatherStart(3), kGatherEnd),                 GatherTorus{}},
  {during(gatherStart(4), kGatherEnd),                 GatherTorus{}},
  {during(gatherStart(5), kGatherEnd),                 GatherTorus{}},
  {during(gatherStart(6), kGatherEnd),                 GatherTorus{}},
  {during(gatherStart(7), kGatherEnd),                 GatherTorus{}},
  {during(gatherStart(8), kGatherEnd),                 GatherTorus{}},
  {during(gatherStart(9), kGatherEnd),                 GatherTorus{}},
  {at(R + T0),                                         ReturnToTorus{}},
  {at(cues::kTheLetters.from),                         BindWord{TreeWord::The}},
  {at(cues::kCrimsonLetters.from),                     BindWord{TreeWord::Crimson}},
  {at(cues::kWalrusLetters.from),                      BindWord{TreeWord::Walrus}},
};
// clang-format on
const size_t kBoxDropEventRows = std::size(kBoxDropEvents);

namespace {

// --- the tori ---

constexpr float kSpinWobble = 2.8f;  // radians per second of a torus' own wobble
constexpr float kSpinSwing = 0.83f;  // of the wobble they share
// Two sines add up to between -2 and 2; the absolute value times 4 gives 0 to 8, and kSpinLeast
// lifts that to 2 to 10, so a torus never stops or turns back.
constexpr float kSpinSpread = 4.0f;  // speeds run from 2 to 10 radians per second
constexpr float kSpinLeast = 2.0f;
constexpr double kSpinSlowDown = 3;  // seconds before R over which the spin calms to 1
constexpr double kFlareGrowth = 2;   // seconds before R over which the flares grow
constexpr float kFlareSizeFrom = 10, kFlareSizeBy = 20;
constexpr float kFlareBrightening = 0.1f;  // colour per second up to 1
constexpr float kFlareFadeIn = 0.05f;      // alpha per second up to kFlareAlpha
constexpr float kFlareAlpha = 0.1f;
constexpr double kBurstTurn = 0.03;  // radians a burst box turns per step

}  // namespace

// Each follower keeps a pointer into the frame's levels, so the frame must live as long as it
// stays linked. Without a frame the pointers are cleared, so none is left over from an earlier
// call.
void BoxDropScene::link(const BoxDropLinks& links) {
  links_ = links;
  for (LevelFollower& f : followers_) f.levels = links.frame ? &links.frame->levels : nullptr;
}

// Without a logo link letters_ is null, which the word handlers test for; the rows are laid all
// the same. The letters hung here are still unbound until their word's BindWord row comes.
void BoxDropScene::layEvents() {
  if (links_.timeline) addEventRows(*links_.timeline, *this, kBoxDropEvents, kBoxDropEventRows);
  letters_ = links_.logo ? links_.logo->addLetterGroup(0) : nullptr;
  if (letters_) addLetters(0, kFirstWordsEnd);
}

// letters_ must not be null; both callers check. Rows 0 to 15 go in first and 16 to 25 after them,
// so row i of the table becomes letter i of the group, which BindWord depends on.
void BoxDropScene::addLetters(int first, int end) {
  for (int i = first; i < end; ++i) {
    const TreeLetter& l = kTreeLetters[i];
    Mat4 m;
    m.setRotation(l.rotation);
    m.setTranslation(l.position.x, l.position.y, l.position.z);
    letters_->addLetter(static_cast<uint8_t>(l.character), m, kLetterSize);
  }
}

// The count taken before adding marks where the new letters begin, so only these are bound: with
// 16 letters hung, thresholds 16 to 25. Once the tree has dropped, letters_ is null and nothing is
// added.
int BoxDropScene::handle(const AddSecondWord&, double, double) {
  if (!letters_) return 0;
  const int first = letters_->count;
  const int w = static_cast<int>(TreeWord::Harpooners);
  addLetters(kWordLetters[w].first, kWordLetters[w].end);
  ValueBinding& binding = bindings_[w];
  for (int i = first; i < letters_->count; ++i) binding.addTarget(&letters_->thresh[i]);
  return 0;
}

// Ties one word's thresholds to its binding, which update() applies from then on. The test against
// count keeps a word whose letters are not hung from reaching past the group's end.
int BoxDropScene::handle(const BindWord& bind, double, double) {
  if (!letters_) return 0;
  const int w = static_cast<int>(bind.word);
  const WordLetters& word = kWordLetters[w];
  for (int i = word.first; i < word.end && i < letters_->count; ++i)
    bindings_[w].addTarget(&letters_->thresh[i]);
  return 0;
}

int BoxDropScene::handle(const DropTree&, double, double) {
  if (links_.frame) links_.frame->config.postProcess = 1;
  // Boxes the show script has already let go are skipped, because releaseBox appends to the free
  // pool and a second release could enter the same box twice.
  for (int b = 0; b < simulation_.boxCount(); ++b)
    if (simulation_.isHeld(b)) simulation_.releaseBox(b);
  simulation_.shufflePool();
  // The group itself lives on: the bindings keep writing its thresholds.
  if (links_.logo && letters_) links_.logo->removeLetterGroup(letters_);
  letters_ = nullptr;
  return 0;
}

void BoxDropScene::splashAt(float x, float z) {
  FloorScene* floor = links_.floor;
  if (!floor) return;
  for (float dx : {kSplashNear, -kSplashNear})
    for (float dz : {-kSplashNear, kSplashNear})
      floor->disturb(Vec4(x + dx, 0, z + dz, 0), kSplashStrength);
  for (int i = 0; i < kSplashScatterCount; ++i) {
    const float e = static_cast<float>(std::sin(kTwoPi * randomUnit())) * kSplashScatter;
    floor->disturb(Vec4(x + e, 0, z + e, 0), kSplashStrength);
  }
}

// Every call tests the current levels afresh, so splashes repeat for as long as a channel stays
// above its threshold; nothing waits for the level to fall in between.
int BoxDropScene::handle(const FloorSplash& splash, double, double step) {
  const MusicLevels& level = links_.frame ? links_.frame->levels : kSilence;
  if (splash.place == SplashPlace::Centre) {
    if (level.left[cues::kKickChannel] > cues::kCentreSplashLevel) splashAt(0, 0);
    return 0;
  }
  // The pair sits at opposite ends of a circle: at angle 0 the snare hits (0, 1000) and the conga
  // (0, -1000).
  const float x = std::sin(splashAngle_) * kSplashRadius;
  const float z = std::cos(splashAngle_) * kSplashRadius;
  if (level.left[cues::kSnareChannel] > cues::kCirclingSplashLevel) splashAt(x, z);
  if (level.right[cues::kCongaChannel] > cues::kCirclingSplashLevel) splashAt(-x, -z);
  // Advances on quiet calls too, so the pair keeps turning between beats: a step of 0.1 s adds
  // 0.22 radians. The second circling window goes on from the angle the first one left.
  splashAngle_ += static_cast<float>(step) * kSplashTurnRate;
  return 0;
}

// releaseAll leaves the pool in index order, so the shuffle has to come after it.
int BoxDropScene::handle(const ScatterBoxes&, double, double) {
  simulation_.releaseAll();
  simulation_.shufflePool();
  return 0;
}

// --- the tori ---

Vec4 BoxDropScene::torusPoint(float a, float b) {
  // theta runs round the ring, phi round its thickness. The small circle stays in the x-y plane
  // whatever theta is: with a = 30, b = 10 and phi a quarter turn, theta = 0 gives (0, 50, 0) and
  // a quarter turn gives (0, 10, 40).
  const double theta = kTwoPi * randomUnit();
  const double phi = kTwoPi * randomUnit();
  return Vec4(static_cast<float>(b * std::cos(phi)),
              static_cast<float>((a + b) * std::cos(theta) + b * std::sin(phi)),
              static_cast<float>((a + b) * std::sin(theta)), 0);
}

// The ten rows share gathering_, so a call fills whichever torus is current. The first call for a
// torus only notes its start and its quota, 4000 / 10 = 400 boxes; later calls pull them in. At
// 2000 a second that takes about 0.2 s, less than the 0.55 s until the next row begins. Filling
// the torus moves on to the next and ends the calling row.
int BoxDropScene::handle(const GatherTorus&, double t, double) {
  Gathering& g = gathering_;
  if (g.start == 0) {
    g.start = t;
    g.gathered = 0;
    g.perTorus = simulation_.boxCount() / kTori;
    return 0;
  }
  ToriView view;
  if (links_.tori) links_.tori->queryTori(&view);
  const int i = g.torus;
  FlareScene* flares = links_.flares;
  if (i >= view.count || !flares) return 1;
  // Counted from the torus' start and not per frame, so truncated fractions are made up later:
  // after 0.0173 s, 34.6 gives 34 boxes; after 0.0346 s the total is 69, so 35 more are due.
  const int due = static_cast<int>((t - g.start) * kGatherRate) - g.gathered;
  for (int n = 0; n < due && g.gathered < g.perTorus; ++n) {
    const Vec4 v = torusPoint(view.radii[i], view.minorRadii[i]);
    const Vec4& c = view.positions[i];
    const int box = simulation_.acquireBox(c.x + v.x, c.y + v.y, c.z + v.z, 0.0f);
    // An empty pool cannot fill the torus any further: it counts as full.
    if (box < 0) {
      g.gathered = g.perTorus;
      break;
    }
    const int f = flares->emit(stillFlare(simulation_.boxCentre(box)));
    torusOffset_[box] = v;
    torusIndex_[box] = i;
    flareIndex_[box] = f;
    links_.tori->addSpark(i, f);
    ++g.gathered;
  }
  if (g.gathered < g.perTorus) return 0;
  ++g.torus;
  g.start = 0;
  return 1;
}

float BoxDropScene::spinSpeedAt(int torus, double t) const {
  const float speed = std::fabs(std::sin(spinPhase_[torus] + kSpinWobble * static_cast<float>(t)) +
                                std::sin(kSpinSwing * static_cast<float>(t))) *
                          kSpinSpread +
                      kSpinLeast;
  if (!(t > R - kSpinSlowDown)) return speed;
  // k falls from 1 to 0 over the last 3 s before R and stays 0 afterwards, leaving 1 radian per
  // second. With a speed of 6 at 1.5 s before R, k is 0.5 and the result is 4.
  const double k = std::fmax(0.0, (kSpinSlowDown - (t - (R - kSpinSlowDown))) / kSpinSlowDown);
  return static_cast<float>(speed * k + 1);
}

int BoxDropScene::handle(const SpinTori&, double t, double dt) {
  if (!active) return 1;
  FlareScene* flares = links_.flares;
  ToriView view;
  if (links_.tori) links_.tori->queryTori(&view);
  // The boxes are steered to where the spin stood one step before the
  // frame's end. A long frame turns in the same steps as the physics, so
  // that the spin and the boxes' trail behind it do not depend on the
  // frame rate.
  const int steps = stepsFor(dt);
  const double h = dt / steps;
  float c[kTori], s[kTori];
  for (int i = 0; i < kTori; ++i) {
    for (int k = 0; k < steps; ++k) {
      if (k == steps - 1) {
        c[i] = std::cos(spinAngle_[i]);
        s[i] = std::sin(spinAngle_[i]);
      }
      spinAngle_[i] += spinSpeed_[i] * static_cast<float>(steps == 1 ? dt : h);
      // The speed for the next step, taken at the show time where this one ends. The last step
      // uses t itself, which the sum could miss by rounding.
      spinSpeed_[i] = spinSpeedAt(i, k == steps - 1 ? t : t - dt + (k + 1) * h);
    }
  }
  for (int b = 0; b < simulation_.boxCount(); ++b) {
    if (!simulation_.isHeld(b)) continue;
    const int i = torusIndex_[b];
    if (i >= view.count) continue;
    const Vec4& v = torusOffset_[b];
    const Vec4& p = view.positions[i];
    // Turns the stored offset about the x axis: a quarter turn takes (0, 10, 0) to (0, 0, -10).
    // The offset is never overwritten here, so rounding does not build up from frame to frame.
    simulation_.holdBox(b, p.x + v.x, p.y + v.y * c[i] + v.z * s[i], p.z + v.z * c[i] - v.y * s[i],
                        0.0f);
    if (!flares) continue;
    const int f = flareIndex_[b];
    flares->hold(f, simulation_.boxCentre(b));
    flares->brighten(f, static_cast<float>(dt) * kFlareBrightening);
  }
  if (flares && t > R - kFlareGrowth) {
    // Grows from 10 to 30: one second before R the size is 10 + 20 * 0.5 = 20. The factor 0.5 is
    // one over kFlareGrowth and has to change with it.
    flares->setSize(kFlareSizeFrom + kFlareSizeBy * static_cast<float>(std::fmin(
                                                        1.0, (t - (R - kFlareGrowth)) * 0.5)));
    flares->fadeInAll(static_cast<float>(dt) * kFlareFadeIn, kFlareAlpha);
  }
  return 0;
}

int BoxDropScene::handle(const ReturnToTorus&, double, double) {
  simulation_.releaseAll();
  return 0;
}

void BoxDropScene::burstFromTorus(double) {
  simulation_.releaseAll();
  ToriView view;
  if (links_.tori) links_.tori->queryTori(&view);
  const float cq = static_cast<float>(std::cos(kBurstTurn));
  const float sq = static_cast<float>(std::sin(kBurstTurn));
  const int perTorus = simulation_.boxCount() / kTori;
  // The kTori limit keeps b in range: with 400 boxes per torus the highest is 400 * 9 + 399 =
  // 3999.
  for (int i = 0; i < view.count && i < kTori; ++i) {
    const Vec4& c = view.positions[i];
    for (int j = 0; j < perTorus; ++j) {
      const int b = perTorus * i + j;
      const Vec4 v = torusPoint(view.radii[i], view.minorRadii[i]);
      const Vec4 p0(c.x + v.x, c.y + v.y, c.z + v.z, 0);
      const Vec4 p1(c.x + v.x, c.y + (v.y * cq + v.z * sq), c.z + (v.z * cq - v.y * sq), 0);
      // Read before setBoxCentre replaces it, since both shifts below are measured from the old
      // centre.
      const Vec4 old = simulation_.boxCentre(b);
      simulation_.setBoxCentre(b, p1);
      Vec4* pos = &simulation_.positions()[kBoxCorners * b];
      Vec4* prev = &simulation_.previousPositions()[kBoxCorners * b];
      for (int k = 0; k < kBoxCorners; ++k) {
        // prev must be filled before pos is moved, as both start from the old corners. Shifting
        // all corners alike keeps the box's shape and orientation.
        prev[k] = Vec4(pos[k].x + (p0.x - old.x), pos[k].y + (p0.y - old.y),
                       pos[k].z + (p0.z - old.z), pos[k].w + (p0.w - old.w));
        pos[k] = Vec4(pos[k].x + (p1.x - old.x), pos[k].y + (p1.y - old.y),
                      pos[k].z + (p1.z - old.z), pos[k].w + (p1.w - old.w));
      }
    }
  }
}
