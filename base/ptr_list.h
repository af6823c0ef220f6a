// PtrList: the doubly linked list of untyped pointers that the timeline, the
// scenes' item lists, the camera switchers and the value bindings keep their
// members in. The list owns its nodes, never what they point to.
//
// Indices are 0-based; an index past the last node is out of range, and
// out-of-range reads give null while out-of-range removals do nothing.
#pragma once

#include <cstdint>

struct PtrListNode {
  PtrListNode* prev = nullptr;
  PtrListNode* next = nullptr;
  void* data = nullptr;
};

class PtrList {
 public:
  PtrList() = default;
  ~PtrList() { clear(); }
  PtrList(const PtrList&) = delete;
  PtrList& operator=(const PtrList&) = delete;

  // Both return the index the new node got, i.e. the old count for append.
  uint32_t append(void* data);
  uint32_t prepend(void* data);
  // Inserts before node i; an empty list or i = 0 prepends, an i past the end
  // appends. Returns the index the new node got.
  uint32_t insertAt(void* data, uint32_t i);

  void* at(uint32_t i) const;
  void* last() const { return tail ? tail->data : nullptr; }

  void removeFirst();
  void removeLast();
  void removeAt(uint32_t i);
  void clear();

  // 0 when some node holds `data`, -1 otherwise (not an index).
  int32_t contains(const void* data) const;

  uint32_t count = 0;
  PtrListNode* head = nullptr;
  PtrListNode* tail = nullptr;

 private:
  PtrListNode* nodeAt(uint32_t i) const;
  void unlink(PtrListNode* node);
};

// Walks a list front to back. Removing the node the cursor is about to return
// leaves it dangling; the users only remove behind their cursor.
struct PtrListCursor {
  const PtrList* list = nullptr;
  PtrListNode* current = nullptr;

  void begin(const PtrList& l) {
    list = &l;
    current = l.head;
  }
  void restart() { current = list ? list->head : nullptr; }
  // The next node's data and a step forward, or null at the end.
  void* next();
};
