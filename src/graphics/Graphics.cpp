/*
 * Draws text and filled boxes into bitmaps whose pixels are palette indices. Colours become the
 * nearest palette entry, and glyph images come from the open font that the canvas keeps until its
 * Font names another face. TextOut and DrawTextW both measure by rendering, then go through
 * PaintLine, which fills the background, blits glyphs and adds decorations. Blit also gathers into
 * last_ what happened to the glyphs, so last_ has to be cleared before each line. Fill, Blit and
 * Decorate write straight to pixel rows, so the clip they get must already lie inside the bitmap.
 */
#include "graphics/Graphics.h"

#include "glyph/OpenFont.h"
#include "text/Text.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <vector>

// ---------------------------------------------------------------- Rasters

const std::array<TRGB, 256>& HalftonePalette() {
    // Built once, on the first call; later calls return the same table.
    static const std::array<TRGB, 256> pal = [] {
        std::array<TRGB, 256> p{};
        // 0 black, 1..216 a 6x6x6 colour cube, 217..254 greys, 255 white.
        p[0] = {0, 0, 0};
        int i = 1;
        // Colour (r, g, b) lands at index 1 + 36r + 6g + b, each step worth 51: (5, 5, 5) is index
        // 216 and full white. Black and white therefore occur twice in the table, which
        // ColorToIndex has to allow for.
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b)
                    p[i++] = {std::uint8_t(r * 51), std::uint8_t(g * 51), std::uint8_t(b * 51)};
        // The cube leaves i at 217, so k runs from 0 to 37. Greys rise from 8 at index 217 by 6 or
        // 7 a step to 8 + 37 * 240 / 38 = 241 at index 254, clear of black and white.
        for (int k = 0; i < 255; ++i, ++k) {
            const auto v = std::uint8_t(8 + k * 240 / 38);
            p[i] = {v, v, v};
        }
        p[255] = {255, 255, 255};
        return p;
    }();
    return pal;
}

// The canvas is given this bitmap's address, so it belongs to this object alone.
TBitmap::TBitmap() : palette_(HalftonePalette()), canvas_(std::make_unique<TCanvas>(this)) {}
TBitmap::~TBitmap() = default;

// Keeps the top left part that both sizes share and sets new pixels to index 0; negative sizes
// become 0. The old rows must be copied before the swap and before width_ changes, because the two
// buffers have different row lengths.
void TBitmap::SetSize(int w, int h) {
    w = std::max(0, w);
    h = std::max(0, h);
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h, 0);
    for (int y = 0; y < std::min(h, height_); ++y)
        std::copy_n(ScanLine(y), std::min(w, width_), px.data() + static_cast<std::size_t>(y) * w);
    pixels_.swap(px);
    width_ = w;
    height_ = h;
}

// The canvas is not copied: each bitmap keeps the one made for it, with its own font and brush.
void TBitmap::Assign(const TBitmap& other) {
    format_ = other.format_;
    width_ = other.width_;
    height_ = other.height_;
    pixels_ = other.pixels_;
    palette_ = other.palette_;
}

// A palette-relative colour carries its index in the low byte and skips the search. Otherwise red
// is the low byte, then green, then blue, and the entry at the least squared distance is taken.
std::uint8_t TBitmap::ColorToIndex(TColor c) const {
    if (IsPaletteRelative(c))
        return static_cast<std::uint8_t>(c & 0xFF);
    const int r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
    // Entries 0 and 255 (black and white) win ties, so paper and ink stay at
    // the ends of the palette.
    int best = 0;
    long bestD = -1;
    for (int k = 0; k < 256; ++k) {
        // Visits 0, 255, then 1 to 254. With the strict comparison below, the earlier entry keeps
        // a tie: white matches 255 and 216 exactly and gets 255.
        const int i = k == 0 ? 0 : k == 1 ? 255 : k - 1;
        const long dr = r - palette_[i].r, dg = g - palette_[i].g, db = b - palette_[i].b;
        const long d = dr * dr + dg * dg + db * db;
        if (bestD < 0 || d < bestD)
            bestD = d, best = i;
    }
    return static_cast<std::uint8_t>(best);
}

// ---------------------------------------------------------------- Canvas

TCanvas::~TCanvas() = default;

glyph::OpenFont& TCanvas::Current() {
    if (!font_ || !fontKeySet_ || !fontKey_.SameFace(Font)) {
        // Dropped before opening the new one: if For throws, font_ stays null and the next call
        // tries again instead of drawing with the old face.
        font_.reset();
        font_ = glyph::OpenFont::For(Font);
        fontKey_ = Font;
        fontKeySet_ = true;
    }
    return *font_;
}

TFontFacts TCanvas::Facts() {
    return Current().Facts();
}

std::vector<TextClassFacts> TCanvas::TextClasses(int cellWidth, int cellHeight) {
    return Current().TextClasses(cellWidth, cellHeight);
}

namespace {

TRect Intersect(const TRect& a, const TRect& b) {
    TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
            std::min(a.Bottom, b.Bottom)};
    // Boxes that do not meet would give a right edge before the left: columns 0 to 10 and 20 to 30
    // give 20 to 10, raised here to 20 to 20. The fills rely on this, as a reversed range would
    // run out of bounds.
    if (r.Right < r.Left)
        r.Right = r.Left;
    if (r.Bottom < r.Top)
        r.Bottom = r.Top;
    return r;
}

} // namespace

void TCanvas::Fill(const TRect& box, const TRect& clip) {
    const TRect r = Intersect(box, clip);
    const std::uint8_t v = target_->ColorToIndex(Brush.Color);
    for (int y = r.Top; y < r.Bottom; ++y)
        std::fill(target_->ScanLine(y) + r.Left, target_->ScanLine(y) + r.Right, v);
}

void TCanvas::FillRect(const TRect& r) {
    if (Brush.Style == TBrushStyle::bsClear)
        return;
    Fill(r, TRect{0, 0, target_->Width(), target_->Height()});
}

// The text does not matter: the height is the font's own line, even for characters a fallback face
// would draw.
int TCanvas::TextHeight(const std::string&) {
    return Current().LineHeight();
}

namespace {

// The glyphs of a line of text, each rendered once, and its width.
struct RenderedLine {
    std::vector<faces::GlyphImage> glyphs;
    int width = 0;
};

template <typename CodeUnits>
RenderedLine RenderLine(glyph::OpenFont& f, const CodeUnits& text, bool fallback) {
    RenderedLine line;
    line.glyphs.reserve(text.size());
    for (char32_t cp : text) {
        // Copied, because the image Render returns is overwritten by its next call.
        line.glyphs.push_back(f.Render(cp, fallback));
        line.width += line.glyphs.back().Advance;
    }
    return line;
}

} // namespace

std::string TCanvas::FallbackFaceName(int k) {
    return Current().FallbackFaceName(k);
}

std::string TCanvas::RangeFaceName(int k) {
    return Current().RangeFaceName(k);
}

int TCanvas::RangeEm(int k) {
    return Current().RangeFont(k).Facts().Em;
}

// Sums the same advances as RenderLine, with the same fallback setting, so the result equals the
// width TextOut fills and draws.
int TCanvas::TextWidth(const std::string& utf8) {
    glyph::OpenFont& f = Current();
    int w = 0;
    for (char32_t cp : DecodeUtf8(utf8))
        w += f.Render(cp, fallback_).Advance;
    return w;
}

int TCanvas::Blit(const faces::GlyphImage& g, int x, int baseline, const TRect& clip,
                  std::uint8_t ink) {
    // Of a line of glyphs: the last one's source, and whether any lost a
    // stroke, was mended or could not be rendered.
    const GlyphFacts& f = g.Facts;
    // Plain assignments describe the last glyph; the flags joined with || stay set once any glyph
    // of the line sets them.
    last_.Source = f.Source;
    last_.FallbackFace = f.FallbackFace;
    last_.Range = f.Range;
    last_.LostStroke = last_.LostStroke || f.LostStroke;
    last_.Bitmap = f.Bitmap;
    last_.NotRendered = last_.NotRendered || f.NotRendered;
    last_.Repaired = last_.Repaired || f.Repaired;
    last_.DrawnWith = f.DrawnWith;
    last_.Moved = last_.Moved || f.Moved;
    last_.Smaller = last_.Smaller || f.Smaller;
    last_.EmptyInFont = last_.EmptyInFont || f.EmptyInFont;
    const int left = x + g.Left, top = baseline - g.Top;
    // Columns of the image inside the clip, the same for every row.
    const int from = std::clamp(clip.Left - left, 0, g.Width);
    // With left 8, width 6 and a clip from 10 to 12, from is 2 and to is 4. The lower bound from
    // keeps the range valid for a glyph wholly to one side: it is then empty, and the ink tests
    // below cover the whole row.
    const int to = std::clamp(clip.Right - left, from, g.Width);
    auto anyInk = [](const std::uint8_t* b, const std::uint8_t* e) {
        return std::any_of(b, e, [](std::uint8_t v) { return v != 0; });
    };
    // An image with no columns (a broken bitmap box) has no ink to place.
    const int rows = g.Width > 0 && g.Ink.size() >= std::size_t(g.Width) * std::size_t(g.Rows)
                         ? g.Rows
                         : 0;
    // An image wholly inside the clip (the usual glyph) is copied without
    // looking for ink outside it.
    const bool inside = from == 0 && to == g.Width && top >= clip.Top && top + rows <= clip.Bottom;
    const int width = g.Width;
    for (int row = 0; row < rows; ++row) {
        const int py = top + row;
        const std::uint8_t* src = g.Ink.data() + static_cast<std::size_t>(row) * width;
        if (inside) {
            // A select rather than a branch per pixel: ink and paper alternate
            // too irregularly for a branch to be guessed.
            std::uint8_t* dst = target_->ScanLine(py) + left;
            for (int col = 0; col < width; ++col) {
                // The mask is 255 where the source has ink and 0 elsewhere, so the next line picks
                // either ink or the pixel already there.
                const std::uint8_t m = std::uint8_t(0) - std::uint8_t(src[col] != 0);
                dst[col] = std::uint8_t((dst[col] & ~m) | (ink & m));
            }
            continue;
        }
        // Only ink counts as clipped, not blank margin. A row outside the clip reports just top or
        // bottom, even if it also sticks out sideways.
        if (py < clip.Top || py >= clip.Bottom) {
            if (anyInk(src, src + g.Width))
                last_.ClipEdges |= py < clip.Top ? kClipTop : kClipBottom;
            continue;
        }
        if (anyInk(src, src + from))
            last_.ClipEdges |= kClipLeft;
        if (anyInk(src + to, src + g.Width))
            last_.ClipEdges |= kClipRight;
        std::uint8_t* dst = target_->ScanLine(py);
        for (int col = from; col < to; ++col)
            if (src[col])
                dst[left + col] = ink;
    }
    last_.Clipped = last_.ClipEdges != 0;
    // Runs only when the glyph has coverage matching its ink and the canvas buffer matches the
    // bitmap's size; DrawTextW empties that buffer for other raster modes.
    if (!g.Coverage.empty() && g.Coverage.size() == g.Ink.size() &&
        coverage_.size() == std::size_t(target_->Width()) * std::size_t(target_->Height()))
        for (int row = 0; row < rows; ++row) {
            const int py = top + row;
            if (py < clip.Top || py >= clip.Bottom)
                continue;
            for (int col = from; col < to; ++col) {
                std::uint8_t& c = coverage_[std::size_t(py) * std::size_t(target_->Width()) +
                                            std::size_t(left + col)];
                // The stronger value wins where neighbouring glyphs overlap, so a faint edge
                // cannot erase a stroke.
                c = std::max(c, g.Coverage[std::size_t(row) * std::size_t(width) + std::size_t(col)]);
            }
        }
    return g.Advance;
}

namespace {

// Offset counts rows down from the baseline: baseline 12, offset 2 and thickness 1 fill row 14.
// Parts outside the clip are dropped without a mark in last_.
void Decorate(TBitmap& bmp, const TRect& clip, int left, int width, int baseline,
              faces::Decoration d, std::uint8_t ink) {
    const TRect r = Intersect(
        TRect{left, baseline + d.Offset, left + width, baseline + d.Offset + d.Thickness}, clip);
    for (int y = r.Top; y < r.Bottom; ++y)
        std::fill(bmp.ScanLine(y) + r.Left, bmp.ScanLine(y) + r.Right, ink);
}

} // namespace

template <typename DrawGlyphs>
void TCanvas::PaintLine(glyph::OpenFont& f, int left, int top, int width, int height,
                        int ascent, const TRect& clip, DrawGlyphs drawGlyphs) {
    // The background has to come first, or it would cover the glyphs; a brush that is not solid
    // leaves the old pixels behind the text.
    if (Brush.Style == TBrushStyle::bsSolid)
        Fill(TRect{left, top, left + width, top + height}, clip);
    const std::uint8_t ink = target_->ColorToIndex(Font.Color);
    const int baseline = top + ascent;
    drawGlyphs(baseline, ink);
    if (Font.Style.Contains(TFontStyle::fsUnderline))
        Decorate(*target_, clip, left, width, baseline, f.Underline(), ink);
    if (Font.Style.Contains(TFontStyle::fsStrikeOut))
        Decorate(*target_, clip, left, width, baseline, f.StrikeOut(), ink);
}

void TCanvas::TextOut(int x, int y, const std::string& utf8) {
    glyph::OpenFont& f = Current();
    // Rendered in full before painting, since the background needs the total width first.
    const RenderedLine line = RenderLine(f, DecodeUtf8(utf8), fallback_);
    const TRect bounds{0, 0, target_->Width(), target_->Height()};
    last_ = {};
    PaintLine(f, x, y, line.width, f.LineHeight(), f.Facts().Ascent, bounds,
              [&](int baseline, std::uint8_t ink) {
        int pen = x;
        for (const faces::GlyphImage& g : line.glyphs)
            pen += Blit(g, pen, baseline, bounds, ink);
    });
}

// ---------------------------------------------------------------- Text call

int DrawTextW(HDC dc, const char16_t* text, int length, TRect* rect, unsigned flags) {
    if (!dc || !text || !rect)
        return 0;
    std::size_t n = 0;
    // A negative length means the text ends at a zero unit, which must then be present.
    if (length < 0)
        while (text[n])
            ++n;
    else
        n = static_cast<std::size_t>(length);
    // Cleared before the empty-text return, so an empty call does not leave the previous call's
    // facts or coverage behind.
    dc->last_ = {};
    if (dc->Font.Raster == TRaster::Coverage)
        dc->coverage_.assign(std::size_t(dc->target_->Width()) * std::size_t(dc->target_->Height()), 0);
    else
        dc->coverage_.clear();
    if (n == 0)
        return 0;

    glyph::OpenFont& f = dc->Current();
    // One code unit, the usual case, is drawn from the font's own image;
    // longer text is rendered into a line first, each glyph once.
    // A cell: a fallback glyph is fitted inside it.
    const bool cell = (flags & DT_CELL) != 0;
    // Points into the font's own image, so nothing between here and Blit may call Render on this
    // font, not even through another canvas sharing it.
    const faces::GlyphImage* single =
        n == 1 ? &f.Render(text[0], dc->fallback_, cell ? rect->Width() : 0,
                           cell ? rect->Height() : 0)
               : nullptr;
    RenderedLine line;
    if (!single)
        line = RenderLine(f, std::u16string_view(text, n), dc->fallback_);
    const int width = single ? single->Advance : line.width;
    // A glyph from a fallback face is placed by that face's own line.
    const int h = single ? single->LineHeight : f.LineHeight();
    const int ascent = single ? single->LineAscent : f.Facts().Ascent;

    // Text wider than the box starts left of it: width 11 in a box of 8 gives -3 / 2 = -1, so it
    // overhangs both sides and the clip cuts it.
    const int left = (flags & DT_CENTER) ? rect->Left + (rect->Width() - width) / 2 : rect->Left;
    // Vertical centring needs both flags; DT_VCENTER alone leaves the text at the top.
    const int top = ((flags & DT_VCENTER) && (flags & DT_SINGLELINE))
                        ? rect->Top + (rect->Height() - h) / 2
                        : rect->Top;
    TBitmap& bmp = *dc->target_;
    const TRect bounds{0, 0, bmp.Width(), bmp.Height()};
    // DT_NOCLIP lifts only the rectangle's limit; the bitmap's edges still hold.
    const TRect clip = (flags & DT_NOCLIP) ? bounds : Intersect(*rect, bounds);
    dc->PaintLine(f, left, top, width, h, ascent, clip, [&](int baseline, std::uint8_t ink) {
        if (single) {
            dc->Blit(*single, left, baseline, clip, ink);
            return;
        }
        int pen = left;
        for (const faces::GlyphImage& g : line.glyphs)
            pen += dc->Blit(g, pen, baseline, clip, ink);
    });
    return h;
}
