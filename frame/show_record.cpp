// The shipped programs' one show record, built before main as the show's
// scenes always were.
//
// Built during static initialisation, ahead of the box-drop library's own
// constants, the box grid reads its root (kRootCentre, kRootHalfExtents in
// scenes/boxdrop/box_grid.cpp, constants with dynamic initialisation) while
// they are still zero, and its root stays empty; the show's pictures depend
// on that today. A record built later gets the intended root and a
// different box drop.
#include "frame/show_entry.h"

namespace {
Show shippedShowRecord;
}  // namespace

Show& shippedShow() {
  return shippedShowRecord;
}
