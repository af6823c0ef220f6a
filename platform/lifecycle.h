// Process-wide start and end of the platform layer.
#pragma once

// Ends every SDL subsystem still running. Called once at the very end so the
// desktop's display mode is back before the process exits.
void shutdownPlatform();
