// Builds SongData bytes by hand for the player tests, field by field, so a
// test can write exactly the counts and planes it wants to probe (including
// wrong ones).
#pragma once

#include <cstdint>
#include <vector>

struct TestEvent {
  uint32_t tick;  // absolute
  uint8_t a, b;   // values as sent (running sums are worked out here)
};

class SongBytes {
 public:
  std::vector<uint8_t> bytes;

  SongBytes& u32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
  }
  SongBytes& raw(const std::vector<uint8_t>& b) {
    bytes.insert(bytes.end(), b.begin(), b.end());
    return *this;
  }
  // A stream of events with `values` value bytes each, from absolute ticks and
  // sent values: deltas and running differences are computed here.
  SongBytes& stream(const std::vector<TestEvent>& events, int values) {
    u32(static_cast<uint32_t>(events.size()));
    return planes(events, values);
  }
  SongBytes& planes(const std::vector<TestEvent>& events, int values) {
    size_t n = events.size();
    std::vector<uint8_t> p((3 + values) * n);
    uint32_t previous = 0;
    uint8_t running[2] = {0, 0};
    for (size_t i = 0; i < n; ++i) {
      uint32_t delta = events[i].tick - previous;
      previous = events[i].tick;
      p[i] = delta & 0xFF;
      p[n + i] = (delta >> 8) & 0xFF;
      p[2 * n + i] = (delta >> 16) & 0xFF;
      uint8_t v[2] = {events[i].a, events[i].b};
      for (int f = 0; f < values; ++f) {
        p[(3 + f) * n + i] = static_cast<uint8_t>(v[f] - running[f]);
        running[f] = v[f];
      }
    }
    return raw(p);
  }
  SongBytes& header(uint32_t ticksPerBeat, uint32_t microsPerBeat = 0) {
    u32(ticksPerBeat).u32(0);
    if (microsPerBeat == 0) return u32(0);
    u32(1);
    bytes.insert(bytes.end(), {0, 0, 0});
    u32(microsPerBeat);
    return raw({4, 4, 8});
  }
  SongBytes& emptyChannel() { return u32(0); }
  // A channel with notes, one program change at tick 0 and nothing else.
  SongBytes& channel(const std::vector<TestEvent>& notes, uint8_t program = 0) {
    stream(notes, 2);
    stream({{0, program, 0}}, 1);
    u32(0);  // bends
    for (int c = 0; c < 7; ++c) u32(0);
    return *this;
  }
  // Globals, a one-patch table and no speech block.
  SongBytes& tail(uint32_t globalsSize = 23) {
    u32(globalsSize);
    for (uint32_t i = 0; i < globalsSize; ++i) bytes.push_back(0);
    std::vector<uint8_t> patch(90, 0);
    patch[88] = 4;  // polyphony
    u32(static_cast<uint32_t>(4 + patch.size())).u32(4).raw(patch);
    return u32(0);
  }
};
