// The faint ribbon that sweeps along a line's path ahead of its letters: 32
// segments over the whole path, drawn up to just past the progress, each row
// fading out one unit of raw progress after the front has passed it.
#pragma once

constexpr int kRibbonSegments = 32;
constexpr int kRibbonMaxRows = kRibbonSegments + 2;

// One row of the strip: the point on the path at parameter u and its partner
// one letter height towards the letters. Alpha of each.
struct RibbonRow {
  float u;
  float alphaOffset;  // of the vertex off the path
  float alphaPath;    // of the vertex on the path
};

// Fills rows (room for kRibbonMaxRows) and returns how many; 0 while the
// ribbon is too short to draw.
int ribbonRows(float progress, float rawProgress, RibbonRow* rows);
