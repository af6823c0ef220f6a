// The shipped programs' one show record, built before main as the show's
// scenes always were. Its constructors may read only constants that are
// constant-initialised (constexpr), since the other libraries' statics may
// not be ready yet.
#include "frame/show_entry.h"

namespace {
Show shippedShowRecord;
}  // namespace

Show& shippedShow() {
  return shippedShowRecord;
}
