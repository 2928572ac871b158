// How an image's ink is made: its separate pieces and its holes, for
// telling whether a glyph drawn again keeps its design's strokes.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

// How many separate pieces of ink an image of side x side pixels, a byte a
// pixel (non-zero: ink), has (pixels touching at a corner are one piece),
// and how many holes (paper no path leads out of, moving side by side).
std::pair<int, int> Topology(const std::vector<std::uint8_t>& ink, int side);
