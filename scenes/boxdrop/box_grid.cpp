// Building, clearing and filling the box grid.
#include "scenes/boxdrop/box_grid.h"

#include "content/random.h"

namespace {

constexpr Vec4 kRootCentre(0, 90, 0, 0);
constexpr Vec4 kRootHalfExtents(400, 110, 400, 0);

// A full leaf keeps a newcomer only when the Lcg's draw is at most this
// (about one box in two).
constexpr int kFullLeafKeepLimit = 16382;

// Ties go to the upper side, and the slot's bits must match the signs build() uses. Under the root
// centre (0, 90, 0), the point (-10, 100, -5) starts at 3, keeps its y bit and loses 1 for z: slot
// 2.
int childSlot(const BoxGridNode& node, const Vec4& p) {
  int slot = p.x < node.centre.x ? 3 : 7;
  if (p.y < node.centre.y) slot -= 2;
  if (p.z < node.centre.z) slot -= 1;
  return slot;
}

}  // namespace

BoxGrid::BoxGrid() {
  nodes_[0].centre = kRootCentre;
  nodes_[0].halfExtents = kRootHalfExtents;
  int used = 1;
  build(nodes_[0], 0, &used);
}

void BoxGrid::build(BoxGridNode& node, int level, int* used) {
  // Returning before any child is linked leaves the null children that isLeaf() tests.
  if (level == kLevels) return;
  const Vec4& c = node.centre;
  const Vec4& h = node.halfExtents;
  for (int slot = 0; slot < 8; ++slot) {
    // The counter is shared by the whole recursion, so no two parents claim the same node.
    BoxGridNode& child = nodes_[(*used)++];
    const float sx = (slot & 4) ? 0.5f : -0.5f;
    const float sy = (slot & 2) ? 0.5f : -0.5f;
    const float sz = (slot & 1) ? 0.5f : -0.5f;
    child.centre = Vec4(c.x + sx * h.x, c.y + sy * h.y, c.z + sz * h.z, 0);
    child.halfExtents = Vec4(h.x * 0.5f, h.y * 0.5f, h.z * 0.5f, 0);
    node.children[slot] = &child;
  }
  for (BoxGridNode* child : node.children) build(*child, level + 1, used);
}

void BoxGrid::clearCounts() {
  // Old entries stay in place, so readers must stop at count.
  for (BoxGridNode& node : nodes_) node.count = 0;
}

BoxGridNode* BoxGrid::leafAt(const Vec4& point) {
  BoxGridNode* node = &nodes_[0];
  while (!node->isLeaf()) node = node->children[childSlot(*node, point)];
  return node;
}

BoxGridNode* BoxGrid::insert(const Vec4& point, int box) {
  BoxGridNode* leaf = leafAt(point);
  if (leaf->count < BoxGridNode::kLeafCapacity) {
    leaf->entries[leaf->count++] = static_cast<uint16_t>(box);
    return leaf;
  }
  if (lcgNext() > kFullLeafKeepLimit) return nullptr;
  // The count stays at 128. The overwritten box keeps its cell pointer, so it still probes this
  // leaf though others no longer find it here.
  leaf->entries[lcgNext() % BoxGridNode::kLeafCapacity] = static_cast<uint16_t>(box);
  return leaf;
}
