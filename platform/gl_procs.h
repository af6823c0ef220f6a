// GL procedure addresses, checked against the current context.
#pragma once

// The address of a GL function, asked for exactly by `name`; null when no
// context is current or when the current context does not provide it (core
// names need GL 2.0 or later, EXT names the extension they belong to). The
// GL library hands out a stub for any gl* name, so the address alone proves
// nothing: the check against the context is what makes this a capability test.
void* platformGlProcAddress(const char* name);
