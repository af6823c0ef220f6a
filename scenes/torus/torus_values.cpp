// Wiring of the tori's value switchers.
#include "scenes/torus/torus_values.h"

#include <initializer_list>

namespace {
void addEntries(ValueSwitcher& switcher, std::initializer_list<ValueSource*> entries) {
  for (ValueSource* s : entries) switcher.addEntry(s);
}
}  // namespace

TorusValues::TorusValues() {
  radiusPulse.scale = 30;
  radiusPulse.offset = 80;
  beatPulse.timeScale = 15;
  // r0 is entered twice as one object, so entry 3 returns to the same radiusPulse and level5, with
  // whatever state they hold, rather than to a fresh pulse.
  addEntries(radius, {&r0, &r1, &r2, &r0, &r3, &r4});
  addEntries(angle, {&a0, &a1, &a2});
  addEntries(extrusion, {&e0, &e1, &e0, &e1, &e0});
}

void TorusValues::reset() {
  radius.reset();
  angle.reset();
  extrusion.reset();
}
