// Linked into every test program: nobody is there to close a message box, so
// the code under test shows none (its text still goes to standard error), and
// neither do the programs the process tests start, which inherit the setting.
#include <cstdlib>

namespace {

const bool kBoxesSkipped = setenv("VANTOBEL_NO_MESSAGE_BOXES", "1", 0) == 0;

}  // namespace
