// The capability test behind platformGlProcAddress, the same on every
// system. Internal to platform/.
#pragma once

// Whether the current context provides the GL function `name`: core names
// need GL 2.0 or later, EXT names the extension they belong to; ARB names
// and EXT names of extensions not listed are refused. Needs a current context.
bool glContextProvides(const char* name);
