// TrackValue, CameraPath and the `.anm` loader.
#include "content/camera_path.h"

#include <cstdio>
#include <cstring>

#include "base/resource_archive.h"

namespace {

// Reads little-endian words from a bounded block; a read past the end fails
// and leaves the destination alone.
struct ByteReader {
  const unsigned char* bytes;
  uint32_t size;
  uint32_t pos = 0;

  bool u32(uint32_t* out) {
    // Testing pos against size first keeps the unsigned subtraction from wrapping, and comparing
    // what is left avoids a pos + 4 that could overflow.
    if (pos > size || size - pos < 4) return false;
    *out = static_cast<uint32_t>(bytes[pos]) | static_cast<uint32_t>(bytes[pos + 1]) << 8 |
           static_cast<uint32_t>(bytes[pos + 2]) << 16 |
           static_cast<uint32_t>(bytes[pos + 3]) << 24;
    pos += 4;
    return true;
  }
  bool f32(float* out) {
    uint32_t bits;
    if (!u32(&bits)) return false;
    std::memcpy(out, &bits, 4);
    return true;
  }
};

struct Channel {
  uint32_t count = 0;
  uint32_t firstPair = 0;  // byte position of the first (time, value) pair
};

// Leaves the reader at the next channel's count, so three calls in a row walk x, y and z. With two
// keys per channel the pairs start at bytes 4, 24 and 44 of a 60-byte block. A count of 0 is
// accepted.
bool readChannel(ByteReader& in, Channel* ch) {
  if (!in.u32(&ch->count) || ch->count > kMaxPathKeys) return false;
  ch->firstPair = in.pos;
  // The count is already limited, so this is at most 128 * 8 = 1024 and cannot wrap.
  const uint32_t bytes = ch->count * 8;
  if (in.size - in.pos < bytes) return false;
  in.pos += bytes;
  return true;
}

// Key times must rise strictly (this also refuses NaN times): equal times
// would leave no span to interpolate over.
bool timesIncrease(ByteReader in, const Channel& ch) {
  // The reader is a copy, so moving it back leaves the caller's position alone. The reads below go
  // unchecked because readChannel has already found room for all the pairs.
  in.pos = ch.firstPair;
  float previous = 0, time = 0, value = 0;
  for (uint32_t i = 0; i < ch.count; ++i) {
    in.f32(&time);
    in.f32(&value);
    // The first key has no predecessor and need only equal itself, which a NaN does not; for later
    // keys a NaN fails the > test.
    if (!(i == 0 ? time == time : time > previous)) return false;
    previous = time;
  }
  return true;
}

std::unique_ptr<SplineTrack> channelTrack(ByteReader in, const Channel& ch) {
  auto track = std::make_unique<SplineTrack>(static_cast<uint16_t>(ch.count + kPathKeySpare), Wrap);
  in.pos = ch.firstPair;
  for (uint32_t i = 0; i < ch.count; ++i) {
    float time = 0, value = 0;
    in.f32(&time);
    in.f32(&value);
    track->addKey(time, value, 0, 0, 0);
  }
  return track;
}

std::unique_ptr<TrackValue> shiftedComponent(const ValueSource* src, float timeShift,
                                             float valueShift) {
  // A null src casts to null and ends here too. The source's own offset is not carried over: the
  // new TrackValue starts at 0.
  auto* tv = dynamic_cast<const TrackValue*>(src);
  if (!tv || !tv->track) return nullptr;
  return std::make_unique<TrackValue>(tv->track->cloneShifted(timeShift, valueShift));
}

}  // namespace

float TrackValue::value(double t, double) {
  if (!track) return 0.0f;
  // The difference is taken in double and only then narrowed, which keeps precision late in the
  // show. After start(100, 2) the offset is 98, so t = 101 reads the track at 3.
  return track->evaluate(static_cast<float>(t - offset));
}

CameraPath::CameraPath(std::unique_ptr<SplineTrack> tx, std::unique_ptr<SplineTrack> ty,
                       std::unique_ptr<SplineTrack> tz) {
  owned_[0] = std::make_unique<TrackValue>(std::move(tx));
  owned_[1] = std::make_unique<TrackValue>(std::move(ty));
  owned_[2] = std::make_unique<TrackValue>(std::move(tz));
  // x, y and z only borrow from owned_, and are what value() reads.
  x = owned_[0].get();
  y = owned_[1].get();
  z = owned_[2].get();
}

Vec4 CameraPath::value(double t, double dt) {
  // A component subtracts its own offset from this local time as well, so the two add up; start()
  // on the path sets only the path's.
  const double local = t - offset;
  return Vec4(x ? x->value(local, dt) : 0.0f, y ? y->value(local, dt) : 0.0f,
              z ? z->value(local, dt) : 0.0f, 1.0f);
}

std::unique_ptr<CameraPath> CameraPath::cloneShifted(float timeShift, float dx, float dy,
                                                     float dz) const {
  auto copy = std::make_unique<CameraPath>();
  copy->owned_[0] = shiftedComponent(x, timeShift, dx);
  copy->owned_[1] = shiftedComponent(y, timeShift, dy);
  copy->owned_[2] = shiftedComponent(z, timeShift, dz);
  // An absent component leaves a null pointer here, which value() reads as 0, so its share of the
  // shift is lost.
  copy->x = copy->owned_[0].get();
  copy->y = copy->owned_[1].get();
  copy->z = copy->owned_[2].get();
  return copy;
}

namespace {

const char kAxisNames[3] = {'x', 'y', 'z'};

std::unique_ptr<CameraPath> refuse(std::string* error, const std::string& why) {
  if (error) *error = why;
  return nullptr;
}

}  // namespace

std::unique_ptr<CameraPath> parseCameraPath(const unsigned char* bytes, uint32_t size,
                                            std::string* error) {
  if (!bytes) return refuse(error, "no data");
  ByteReader in{bytes, size};
  Channel ch[3];
  for (int axis = 0; axis < 3; ++axis) {
    if (!readChannel(in, &ch[axis]))
      return refuse(error,
                    std::string("the ") + kAxisNames[axis] +
                        " channel's key count is missing, above 128 or longer than the file");
  }
  // Two comparisons are enough to make all three counts equal.
  if (ch[0].count != ch[1].count || ch[1].count != ch[2].count)
    return refuse(error, "the x, y and z channels have different key counts");
  std::unique_ptr<SplineTrack> tracks[3];
  for (int axis = 0; axis < 3; ++axis) {
    if (!timesIncrease(in, ch[axis]))
      return refuse(
          error, std::string("the key times of the ") + kAxisNames[axis] + " channel do not rise");
    tracks[axis] = channelTrack(in, ch[axis]);
    // The index counts from 0 and is negative when the curve stays in range; the message counts
    // keys from 1.
    const int key = tracks[axis]->firstOverflowingKey();
    if (key >= 0)
      return refuse(error, std::string("key ") + std::to_string(key + 1) + " of the " +
                               kAxisNames[axis] +
                               " channel lies too far from its neighbours: the curve through it "
                               "would leave the float range");
  }
  return std::make_unique<CameraPath>(std::move(tracks[0]), std::move(tracks[1]),
                                      std::move(tracks[2]));
}

std::unique_ptr<CameraPath> loadCameraPath(const char* name) {
  uint32_t size = 0;
  const unsigned char* bytes = findFile(name, &size);
  // This reason stands when the lookup finds nothing; a failed parse overwrites it.
  std::string error = "not in the path archive";
  auto path = bytes ? parseCameraPath(bytes, size, &error) : nullptr;
  if (!path) std::fprintf(stderr, "camera path %s: %s\n", name, error.c_str());
  return path;
}
