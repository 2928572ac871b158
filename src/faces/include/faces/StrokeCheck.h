// The stroke check: whether hinting lost a stroke of a glyph that the same
// outline rendered without hinting has. One per face, its buffers reused by
// every glyph the face checks.
#pragma once

#include "faces/GlyphImage.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <vector>

namespace faces {

// The area an outline encloses, in pixels (curves taken by their midpoints).
double OutlineArea(FT_Outline& outline);

// How many counters an outline is drawn with: its contours that turn the
// other way from its outer ones (the hole of o, the two of B).
int Counters(const FT_Outline& outline);

// How many holes an image's paper has: regions of paper the ink closes in.
int Holes(const GlyphImage& img);

class StrokeCheck {
public:
    // Keeps the outline just loaded with the font's own hinting: where its
    // points went, and whether the rasteriser keeps thin strokes (dropout
    // control).
    void KeepHinted(const FT_Outline& hinted);
    // Whether hinting kept every stroke of unhinted, as far as the outlines
    // alone tell: the hinted outline kept last keeps dropout control on, and
    // no pixel whose ink the move of the points can change is where a lost
    // stroke would need it.
    bool KeptByHinting(const FT_Outline& unhinted, const GlyphImage& hinted);
    // Whether plain, the unhinted image, has a stroke the hinted one lacks.
    bool StrokeMissing(const GlyphImage& hinted, const GlyphImage& plain);
    // Room for the unhinted rendering of the glyph being checked.
    GlyphImage& Unhinted() { return unhinted_; }

private:
    GlyphImage unhinted_;
    std::vector<FT_Vector> hintedPoints_; // the last outline kept, as hinted
    int hintedOutlineFlags_ = 0;
    std::vector<std::uint8_t> hintedInBox_;
    std::vector<std::uint8_t> columnInk_;
    std::vector<int> columnRuns_;
    std::vector<std::uint8_t> changedSeen_;
    std::vector<std::uint8_t> changedInk_;
    std::vector<int> changedCounts_;
};

} // namespace faces
