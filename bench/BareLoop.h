// The references: FreeType alone loading and rendering code units
// U+0001..U+9FFF in mono, single-threaded, touching each bitmap.
#pragma once

#include <string>

struct BareLoopResult {
    double seconds = 0;
    long glyphs = 0;   // code units rendered
    long fromFont = 0; // of those, from the named face
    int fallbackFaces = 0;
    unsigned long checksum = 0; // keeps the touch from being optimised away
};

// Every code unit from one font file at a pixel em; a code unit the face
// lacks renders its glyph 0. Seconds for the loop alone (face already open).
BareLoopResult RunBareLoop(const std::string& file, int em);

// The same glyphs the batch command draws: each code unit from the face
// fontconfig matches for `family`, else from the first face of fontconfig's
// sorted list that maps it (Japanese, regular, upright, like the batch
// command's default). Faces are opened and the choice made before the clock
// starts, so this is FreeType's own share of a run, the floor for its output.
BareLoopResult RunSameGlyphsLoop(const std::string& family, int em);
