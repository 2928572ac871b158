// Rendering a face's glyphs in mono as ink, with simulated bold and italic,
// and mending a glyph whose hinting lost a stroke.
#include "faces/Face.h"

#include FT_BITMAP_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <array>
#include <cstring>

namespace faces {

namespace {

// A byte of a 1-bit row (leftmost pixel in the top bit) as eight ink bytes.
constexpr auto kEightPixels = [] {
    std::array<std::array<std::uint8_t, 8>, 256> t{};
    for (unsigned bits = 0; bits < 256; ++bits)
        for (unsigned x = 0; x < 8; ++x)
            t[bits][x] = (bits >> (7 - x)) & 1;
    return t;
}();

// Copies a FreeType bitmap of any pixel mode into ink, one byte a pixel.
bool BitmapToInk(FT_Library lib, const FT_Bitmap& src, GlyphImage& img,
                 bool keepCoverage = false) {
    const int w = std::min<int>(src.width, kMaxImageSide);
    const int rows = std::min<int>(src.rows, kMaxImageSide);
    img.Width = w;
    img.Rows = rows;
    img.Ink.assign(static_cast<std::size_t>(w) * rows, 0);
    if (w == 0 || rows == 0 || !src.buffer)
        return true;

    const unsigned apitch = static_cast<unsigned>(std::abs(src.pitch));
    auto row = [&](const FT_Bitmap& b, int y) -> const unsigned char* {
        const unsigned ap = static_cast<unsigned>(std::abs(b.pitch));
        return b.pitch >= 0 ? b.buffer + std::size_t(y) * ap
                            : b.buffer + std::size_t(b.rows - 1 - y) * ap;
    };
    if (src.pixel_mode == FT_PIXEL_MODE_MONO) {
        if (apitch < (src.width + 7) / 8)
            return false;
        for (int y = 0; y < rows; ++y) {
            const unsigned char* r = row(src, y);
            std::uint8_t* out = &img.Ink[std::size_t(y) * w];
            for (int x0 = 0; x0 < w; x0 += 8) {
                const unsigned bits = r[x0 >> 3];
                if (!bits)
                    continue; // eight pixels of paper, already zero
                std::memcpy(out + x0, kEightPixels[bits].data(), std::min(8, w - x0));
            }
        }
        return true;
    }
    if (src.pixel_mode == FT_PIXEL_MODE_GRAY && src.num_grays >= 2) {
        if (apitch < src.width)
            return false;
        const unsigned half = (src.num_grays - 1 + 1) / 2;
        if (keepCoverage)
            img.Coverage.assign(img.Ink.size(), 0);
        for (int y = 0; y < rows; ++y) {
            const unsigned char* r = row(src, y);
            for (int x = 0; x < w; ++x) {
                img.Ink[std::size_t(y) * w + x] = r[x] >= half;
                if (keepCoverage)
                    img.Coverage[std::size_t(y) * w + x] =
                        std::uint8_t(r[x] * 255u / (src.num_grays - 1));
            }
        }
        return true;
    }
    if (src.pixel_mode == FT_PIXEL_MODE_BGRA) {
        if (apitch < src.width * 4)
            return false;
        for (int y = 0; y < rows; ++y) {
            const unsigned char* r = row(src, y);
            for (int x = 0; x < w; ++x)
                img.Ink[std::size_t(y) * w + x] = r[4 * x + 3] >= 128;
        }
        return true;
    }
    // Everything else (2- and 4-bit grey, LCD) through FreeType's converter.
    FT_Bitmap conv;
    FT_Bitmap_Init(&conv);
    if (FT_Bitmap_Convert(lib, &src, &conv, 1) != 0 || conv.pixel_mode != FT_PIXEL_MODE_GRAY) {
        FT_Bitmap_Done(lib, &conv);
        return false;
    }
    const int cw = std::min<int>(conv.width, w);
    const unsigned grays = conv.num_grays ? conv.num_grays : 256;
    for (int y = 0; y < std::min<int>(conv.rows, rows); ++y) {
        const unsigned char* r = row(conv, y);
        for (int x = 0; x < cw; ++x)
            img.Ink[std::size_t(y) * w + x] = 2u * r[x] >= grays - 1 && r[x];
    }
    FT_Bitmap_Done(lib, &conv);
    return true;
}

// Puts a drawing into img as Render gives it: the image and how it was
// drawn, img's facts of where it came from kept.
void TakeDrawing(const GlyphImage& from, GlyphImage& img) {
    img.Left = from.Left, img.Top = from.Top, img.Width = from.Width, img.Rows = from.Rows;
    img.Advance = from.Advance;
    img.Ink = from.Ink;
    img.Coverage = from.Coverage;
    img.Facts.Bitmap = from.Facts.Bitmap, img.Facts.LostStroke = from.Facts.LostStroke;
    img.Facts.Repaired = from.Facts.Repaired, img.Facts.DrawnWith = from.Facts.DrawnWith;
}

} // namespace

bool Face::LoadAndRender(unsigned gi, FT_Int32 flags, GlyphImage& img) const {
    img.Left = img.Top = img.Width = img.Rows = img.Advance = 0;
    img.Ink.clear();
    img.Coverage.clear();
    const bool coverage = raster_ == TRaster::Coverage;
    if (FT_Load_Glyph(face_, gi, flags) != 0) {
        // An outline that cannot be hinted may still load unhinted.
        if (FT_Load_Glyph(face_, gi, flags | FT_LOAD_NO_HINTING) != 0)
            return false;
    }
    FT_GlyphSlot slot = face_->glyph;
    const long adv = slot->advance.x;
    img.Facts.Bitmap = slot->format == FT_GLYPH_FORMAT_BITMAP;
    // The bound on an outline's points, read from the load that draws it:
    // a denser one is not rendered.
    loadedPoints_ = slot->format == FT_GLYPH_FORMAT_OUTLINE ? slot->outline.n_points : 0;
    if (loadedPoints_ > kMaxOutlinePoints)
        return false;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        if (italicSynth_)
            FT_GlyphSlot_Oblique(slot);
        // Kept for the stroke check of a glyph the font's own instructions
        // fitted: where hinting put the points, and whether the rasteriser
        // is to keep thin strokes (dropout control).
        if (truetype_ && !(flags & (FT_LOAD_FORCE_AUTOHINT | FT_LOAD_NO_HINTING))) {
            strokes_.KeepHinted(slot->outline);
        }
        if (FT_Render_Glyph(slot, coverage ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) != 0) {
            // The mono rasteriser runs out of room on an outline dense with
            // crossings; the grey one draws it, and half covered is ink.
            if (coverage || FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
                return false;
        }
    }
    if (slot->format != FT_GLYPH_FORMAT_BITMAP)
        return false;
    if (adv > 0 && adv < (1L << 24))
        img.Advance = int((adv + 32) >> 6);
    img.Left = std::clamp(slot->bitmap_left, -kMaxImageSide, kMaxImageSide);
    img.Top = std::clamp(slot->bitmap_top, -kMaxImageSide, kMaxImageSide);
    if (!BitmapToInk(slot->library, slot->bitmap, img, coverage && !img.Facts.Bitmap)) {
        img.Width = img.Rows = 0;
        img.Ink.clear();
        img.Coverage.clear();
    }
    img.Advance = std::min(img.Advance, kMaxImageSide);
    return true;
}

FT_Int32 Face::LoadFlags() const {
    FT_Int32 flags = raster_ == TRaster::Coverage ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_MONO;
    if (hinting_ == THinting::Auto)
        flags |= FT_LOAD_FORCE_AUTOHINT;
    else if (hinting_ == THinting::None)
        flags |= FT_LOAD_NO_HINTING;
    // Strikes left out only where there are outlines to draw instead.
    if (italicSynth_ || (!useStrikes_ && FT_IS_SCALABLE(face_)))
        flags |= FT_LOAD_NO_BITMAP;
    return flags;
}

bool Face::Render(unsigned gi, GlyphImage& img) const {
    if (const auto kept = kept_.find(gi); kept != kept_.end()) {
        TakeDrawing(kept->second.Image, img);
        return kept->second.Drawn;
    }
    loadedPoints_ = 0;
    const bool drawn = Draw(gi, img);
    const int points = loadedPoints_;
    if (points > kMaxOutlinePoints) {
        GlyphImage none;
        none.Facts.DrawnWith = hinting_;
        TakeDrawing(none, img);
    }
    // At most 16 MiB of kept glyphs a face; past that each is drawn again.
    constexpr std::size_t kKeptBytes = std::size_t(16) << 20;
    if (points >= kKeptOutlinePoints && keptBytes_ < kKeptBytes) {
        keptBytes_ += img.Ink.size() + img.Coverage.size() + sizeof(KeptGlyph);
        kept_[gi] = KeptGlyph{img, drawn};
    }
    return drawn;
}

bool Face::Draw(unsigned gi, GlyphImage& img) const {
    const FT_Int32 flags = LoadFlags();
    img.Facts.Repaired = false;
    img.Facts.DrawnWith = hinting_;
    if (!LoadAndRender(gi, flags, img))
        return false;
    // The check runs where the TrueType engine fits the glyph (with the font's
    // instructions or none); FreeType's auto-hinter and its CFF hinter align
    // stems to the grid and do not drop them.
    const bool hinted = !img.Facts.Bitmap && truetype_ && hinting_ == THinting::Native;
    img.Facts.LostStroke = hinted && LostStroke(gi, flags, img, true);
    if (img.Facts.LostStroke && !keepHinting_) {
        // Mended: the auto-hinter, if it keeps the strokes, else no hinting,
        // which keeps the outline's strokes by its nature.
        GlyphImage& other = mended_;
        const FT_Int32 autoFlags = flags | FT_LOAD_FORCE_AUTOHINT;
        const bool autoDrawn = LoadAndRender(gi, autoFlags, other);
        if (autoDrawn && !LostStroke(gi, autoFlags, other, false)) {
            other.Facts.DrawnWith = THinting::Auto;
        } else if (LoadAndRender(gi, flags | FT_LOAD_NO_HINTING, other)) {
            other.Facts.DrawnWith = THinting::None;
        } else {
            return true; // nothing better: the hinted image, counted as lost
        }
        img.Left = other.Left, img.Top = other.Top, img.Width = other.Width;
        img.Rows = other.Rows, img.Advance = other.Advance;
        img.Ink.swap(other.Ink);
        img.Facts.DrawnWith = other.Facts.DrawnWith;
        img.Facts.LostStroke = false;
        img.Facts.Repaired = true;
    }
    if (boldSynth_) {
        // One pixel bolder: each row ORed with itself shifted right by one
        // (the coverage, where kept, the larger of the two).
        const int w = img.Width + 1;
        std::vector<std::uint8_t>& wide = scratch_;
        for (std::vector<std::uint8_t>* plane : {&img.Ink, &img.Coverage}) {
            if (plane->empty())
                continue;
            wide.assign(static_cast<std::size_t>(w) * img.Rows, 0);
            for (int y = 0; y < img.Rows; ++y)
                for (int x = 0; x < w; ++x) {
                    const std::size_t at = std::size_t(y) * img.Width;
                    const std::uint8_t a = x < img.Width ? (*plane)[at + x] : 0;
                    const std::uint8_t b = x > 0 ? (*plane)[at + x - 1] : 0;
                    wide[std::size_t(y) * w + x] = std::max(a, b);
                }
            plane->swap(wide);
        }
        img.Width = w;
        img.Advance += 1;
    }
    return true;
}

bool Face::ChecksCounters(unsigned gi) const {
    if (counterGlyphs_.empty()) {
        counterGlyphs_.assign(std::size_t(std::max<FT_Long>(face_->num_glyphs, 0)) + 1, false);
        // Latin letters (Basic Latin to IPA, Latin Extended Additional) and
        // kana: small counters a few pixels across, that a hinted stem
        // closes at a cell's size.
        for (auto [first, last] : {std::pair<char32_t, char32_t>{0x21, 0x2AF},
                                   {0x1E00, 0x1EFF},
                                   {0x3041, 0x30FF}})
            for (char32_t cp = first; cp <= last; ++cp)
                if (const unsigned g = GlyphIndex(cp); g < counterGlyphs_.size())
                    counterGlyphs_[g] = g != 0;
    }
    return gi < counterGlyphs_.size() && counterGlyphs_[gi];
}

bool Face::LostStroke(unsigned gi, int flags, const GlyphImage& hinted, bool screen) const {
    if (FT_Load_Glyph(face_, gi, flags | FT_LOAD_NO_HINTING) != 0)
        return false;
    FT_GlyphSlot slot = face_->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE)
        return false;
    if (italicSynth_)
        FT_GlyphSlot_Oblique(slot);
    // A letter or kana drawn with fewer holes than its outline has counters
    // may have had a counter closed by hinting (the bowl of a or e filled
    // in): it is rendered unhinted and its holes compared.
    const int counters = ChecksCounters(gi) ? Counters(slot->outline) : 0;
    const int hintedHoles = counters > 0 ? Holes(hinted) : 0;
    const bool fewerHoles = hintedHoles < counters;
    // Else a glyph whose points moved too little to lose a stroke
    // (KeptByHinting) lost none; every other is rendered unhinted and
    // compared, however much ink its hinting gave it (a hinter that widens
    // the stems can drop a hairline and still ink more than the outline).
    if (!fewerHoles && screen && strokes_.KeptByHinting(slot->outline, hinted))
        return false;
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0)
        return false;
    GlyphImage& plain = strokes_.Unhinted();
    plain.Left = std::clamp(slot->bitmap_left, -kMaxImageSide, kMaxImageSide);
    plain.Top = std::clamp(slot->bitmap_top, -kMaxImageSide, kMaxImageSide);
    if (!BitmapToInk(slot->library, slot->bitmap, plain))
        return false;
    return strokes_.StrokeMissing(hinted, plain) || (fewerHoles && hintedHoles < Holes(plain));
}

} // namespace faces
