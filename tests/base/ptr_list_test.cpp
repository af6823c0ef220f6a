// PtrList and PtrListCursor: index rules at the edges and the links staying
// consistent in both directions after every change.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "base/ptr_list.h"

namespace {

// Exercises the pointer list with the addresses of a small int array; the ints themselves are
// never read, since only the identity of the pointers matters. The tests build a list with fill,
// change it, and hand it to contents, which checks the links in both directions and returns the
// order for comparison. Case tables name elements by number, and item turns a number into its
// address, so numbers must stay within 0 to 7.
int items[8];
void* item(int i) {
  return &items[i];
}

// Walks both ways and checks the links agree with count, head and tail.
std::vector<void*> contents(const PtrList& list) {
  std::vector<void*> forward, backward;
  for (PtrListNode* n = list.head; n; n = n->next) {
    if (n->next) {
      EXPECT_EQ(n->next->prev, n);
    }
    forward.push_back(n->data);
  }
  // Inserting at the front turns the tail-to-head walk into head-to-tail order, so the two vectors
  // are equal only if the prev links mirror the next links.
  for (PtrListNode* n = list.tail; n; n = n->prev) backward.insert(backward.begin(), n->data);
  EXPECT_EQ(forward, backward);
  EXPECT_EQ(forward.size(), list.count);
  // The outward links of both end nodes must be null, because the walks above stop on nothing
  // else.
  if (list.head) {
    EXPECT_EQ(list.head->prev, nullptr);
    EXPECT_EQ(list.tail->next, nullptr);
  }
  EXPECT_EQ(list.head == nullptr, list.tail == nullptr);
  return forward;
}

void fill(PtrList& list, int n) {
  for (int i = 0; i < n; ++i) list.append(item(i));
}

TEST(PtrListTest, AppendAndPrependReturnOldCount) {
  PtrList list;
  EXPECT_EQ(list.append(item(1)), 0u);
  // The result is the count before the call, not a position: the new element sits at index 0, yet
  // 1 comes back.
  EXPECT_EQ(list.prepend(item(0)), 1u);
  EXPECT_EQ(list.append(item(2)), 2u);
  EXPECT_EQ(contents(list), (std::vector<void*>{item(0), item(1), item(2)}));
}

struct InsertCase {
  int startCount;
  uint32_t index;
  // The index where the element landed. Asking for index 5 in a list of three gives 3, the old
  // count.
  uint32_t returned;
  std::vector<int> order;  // item numbers, 7 = the inserted one
};

TEST(PtrListTest, InsertAtCases) {
  const InsertCase cases[] = {
      {0, 0, 0, {7}},          {0, 7, 0, {7}},  // empty list: prepend whatever the index
      {3, 0, 0, {7, 0, 1, 2}}, {3, 1, 1, {0, 7, 1, 2}},
      {3, 2, 2, {0, 1, 7, 2}}, {3, 3, 3, {0, 1, 2, 7}},  // one past the end appends
      {3, 5, 3, {0, 1, 2, 7}}, {3, UINT32_MAX, 3, {0, 1, 2, 7}},
      {1, 1, 1, {0, 7}},
  };
  for (const InsertCase& c : cases) {
    PtrList list;
    fill(list, c.startCount);
    SCOPED_TRACE(testing::Message() << "count " << c.startCount << " index " << c.index);
    EXPECT_EQ(list.insertAt(item(7), c.index), c.returned);
    std::vector<void*> want;
    for (int i : c.order) want.push_back(item(i));
    EXPECT_EQ(contents(list), want);
  }
}

// Odd and even lengths, so both walking directions reach every index.
TEST(PtrListTest, AtFindsEveryIndexAndNothingPastTheEnd) {
  for (int n : {1, 2, 5, 8}) {
    PtrList list;
    fill(list, n);
    for (int i = 0; i < n; ++i) EXPECT_EQ(list.at(i), item(i)) << "n " << n << " i " << i;
    EXPECT_EQ(list.at(n), nullptr);
    // The largest index would turn into -1 if it were ever treated as signed.
    EXPECT_EQ(list.at(UINT32_MAX), nullptr);
  }
  PtrList empty;
  EXPECT_EQ(empty.at(0), nullptr);
  EXPECT_EQ(empty.last(), nullptr);
}

struct RemoveCase {
  uint32_t index;
  std::vector<int> order;
};

TEST(PtrListTest, RemoveAtCases) {
  const RemoveCase cases[] = {
      {0, {1, 2, 3}},
      {1, {0, 2, 3}},
      {2, {0, 1, 3}},
      {3, {0, 1, 2}},
      {4, {0, 1, 2, 3}},  // out of range: nothing
      {UINT32_MAX, {0, 1, 2, 3}},
  };
  for (const RemoveCase& c : cases) {
    PtrList list;
    fill(list, 4);
    list.removeAt(c.index);
    std::vector<void*> want;
    for (int i : c.order) want.push_back(item(i));
    EXPECT_EQ(contents(list), want) << "index " << c.index;
    // Checks the tail through the list's own accessor as well: removing index 3 must leave item(2)
    // as the last element.
    EXPECT_EQ(list.last(), want.back());
  }
}

TEST(PtrListTest, RemovingFromEmptyAndSingleLists) {
  PtrList list;
  list.removeFirst();
  list.removeLast();
  list.removeAt(0);
  EXPECT_TRUE(contents(list).empty());

  // The same list goes through all three ways of removal, so a stale head, tail or count left by
  // one round shows up in the next.
  for (int way = 0; way < 3; ++way) {
    list.append(item(0));
    if (way == 0) list.removeFirst();
    if (way == 1) list.removeLast();
    if (way == 2) list.removeAt(0);
    EXPECT_TRUE(contents(list).empty());
    EXPECT_EQ(list.head, nullptr);
    EXPECT_EQ(list.tail, nullptr);
  }
}

TEST(PtrListTest, ClearEmptiesAndTheListCanBeReused) {
  PtrList list;
  fill(list, 5);
  list.clear();
  EXPECT_TRUE(contents(list).empty());
  list.append(item(3));
  EXPECT_EQ(contents(list), std::vector<void*>{item(3)});
}

TEST(PtrListTest, ContainsIsZeroOrMinusOne) {
  PtrList list;
  // A miss is -1, which counts as true in a condition, while a hit is 0. Callers have to compare
  // with 0 instead of testing the result like a bool.
  EXPECT_EQ(list.contains(item(0)), -1);
  fill(list, 3);
  EXPECT_EQ(list.contains(item(2)), 0);  // 0 is "found", not an index
  EXPECT_EQ(list.contains(item(5)), -1);
  list.append(nullptr);
  EXPECT_EQ(list.contains(nullptr), 0);
}

TEST(PtrListTest, CursorWalksRestartsAndStopsAtTheEnd) {
  PtrList list;
  PtrListCursor cursor;
  cursor.begin(list);
  EXPECT_EQ(cursor.next(), nullptr);

  fill(list, 3);
  cursor.restart();  // picks up the head that did not exist at begin
  EXPECT_EQ(cursor.next(), item(0));
  EXPECT_EQ(cursor.next(), item(1));
  EXPECT_EQ(cursor.next(), item(2));
  EXPECT_EQ(cursor.next(), nullptr);
  // Once past the last node the cursor keeps answering null until it is restarted.
  EXPECT_EQ(cursor.next(), nullptr);
  cursor.restart();
  EXPECT_EQ(cursor.next(), item(0));
}

}  // namespace
