// PtrList node handling. Nodes are the only allocation of the running show:
// the box simulation moves boxes between lists while the timeline runs.
#include "base/ptr_list.h"

uint32_t PtrList::append(void* data) {
  // The new node takes the old tail as its prev, which is null for an empty list, so tail may only
  // be moved after this.
  PtrListNode* node = new PtrListNode{tail, nullptr, data};
  if (tail) {
    tail->next = node;
  } else {
    head = node;
  }
  tail = node;
  return count++;
}

uint32_t PtrList::prepend(void* data) {
  PtrListNode* node = new PtrListNode{nullptr, head, data};
  if (head) {
    head->prev = node;
  } else {
    tail = node;
  }
  head = node;
  return count++;
}

uint32_t PtrList::insertAt(void* data, uint32_t i) {
  if (count == 0 || i == 0) {
    prepend(data);
    return 0;
  }
  if (i >= count) return append(data);
  // Here 0 < i < count, so node i exists and has a predecessor. That makes after->prev usable
  // without a check and leaves head and tail unchanged.
  PtrListNode* after = nodeAt(i);
  PtrListNode* node = new PtrListNode{after->prev, after, data};
  after->prev->next = node;
  after->prev = node;
  ++count;
  return i;
}

// Walks from whichever end is nearer.
PtrListNode* PtrList::nodeAt(uint32_t i) const {
  if (i >= count) return nullptr;
  PtrListNode* node;
  // With count = 5, index 3 is one step back from the tail and index 2 is two steps on from the
  // head.
  if (i > count / 2) {
    node = tail;
    for (uint32_t k = count - 1; k > i; --k) node = node->prev;
  } else {
    node = head;
    for (uint32_t k = 0; k < i; ++k) node = node->next;
  }
  return node;
}

void* PtrList::at(uint32_t i) const {
  PtrListNode* node = nodeAt(i);
  return node ? node->data : nullptr;
}

// The node must belong to this list, since a missing neighbour is taken to mean that it is the
// head or tail here.
void PtrList::unlink(PtrListNode* node) {
  if (node->prev) {
    node->prev->next = node->next;
  } else {
    head = node->next;
  }
  if (node->next) {
    node->next->prev = node->prev;
  } else {
    tail = node->prev;
  }
  --count;
  delete node;
}

void PtrList::removeFirst() {
  if (head) unlink(head);
}

void PtrList::removeLast() {
  if (tail) unlink(tail);
}

void PtrList::removeAt(uint32_t i) {
  PtrListNode* node = nodeAt(i);
  if (node) unlink(node);
}

void PtrList::clear() {
  while (head) removeFirst();
}

int32_t PtrList::contains(const void* data) const {
  for (PtrListNode* node = head; node; node = node->next) {
    if (node->data == data) return 0;
  }
  return -1;
}

void* PtrListCursor::next() {
  if (!current) return nullptr;
  void* data = current->data;
  // Stepping on before returning lets the caller remove the node just handed out. Once current is
  // null, nodes appended later are not seen until begin or restart.
  current = current->next;
  return data;
}
