// The fixed octree that box-against-box contact looks up its partners in.
//
// Three levels below a root that covers the ground area where boxes pile up
// (x and z in [-400, 400], y in [-20, 200]); the 512 nodes of the third level
// are leaves with room for 128 box indices each. The tree is built once and
// never changes shape: each step only clears the counts and re-registers the
// free boxes. Points outside the root land in the nearest border leaf.
#pragma once

#include <cstdint>

#include "base/math.h"

struct BoxGridNode {
  static constexpr int kLeafCapacity = 128;

  Vec4 centre;
  Vec4 halfExtents;
  BoxGridNode* children[8] = {};  // all null in a leaf; slot 4(x>=) + 2(y>=) + (z>=)
  uint8_t count = 0;              // entries in use (leaves only)
  uint16_t entries[kLeafCapacity] = {};

  bool isLeaf() const { return children[0] == nullptr; }
};

class BoxGrid {
 public:
  static constexpr int kLevels = 3;
  static constexpr int kNodeCount = 1 + 8 + 64 + 512;
  static constexpr int kLeafCount = 512;

  BoxGrid();
  BoxGrid(const BoxGrid&) = delete;
  BoxGrid& operator=(const BoxGrid&) = delete;

  void clearCounts();
  // The leaf the box ends up in, or null when a full leaf turned it away.
  // A full leaf draws from the Lcg: most boxes are turned away, the rest
  // overwrite a random entry, so the leaf never grows past its capacity.
  BoxGridNode* insert(const Vec4& point, int box);
  // The leaf a point falls into (no registration).
  BoxGridNode* leafAt(const Vec4& point);

  const BoxGridNode& root() const { return nodes_[0]; }

 private:
  void build(BoxGridNode& node, int level, int* used);

  BoxGridNode nodes_[kNodeCount];
};
