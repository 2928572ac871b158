// The reference: FreeType alone loading and rendering every code unit
// U+0001..U+9FFF in mono, single-threaded, touching each bitmap.
#pragma once

#include <string>

struct BareLoopResult {
    double seconds = 0;
    long glyphs = 0;
    unsigned long checksum = 0; // keeps the touch from being optimised away
};

// em > 0: pixel em. Returns seconds for the loop alone (face already open).
BareLoopResult RunBareLoop(const std::string& file, int em);
