// The drawing layer: an 8-bit palette raster with a canvas that draws text
// from installed fonts, with the names and behaviour the rest of the program
// is written against. The font a canvas draws with, and what it tells of
// its glyphs, are faces/Font.h.
//
// Contents
//   Rasters ............ TBitmap (pf8bit, halftone palette, ScanLine)
//   Canvas ............. TBrush, TCanvas (FillRect, TextHeight, TextOut, Handle)
//   Text call .......... DrawTextW with the DT_* flags
//
// A canvas is used by one thread at a time. Fonts are opened per thread, so two
// threads may draw with the same TFont on canvases of their own.
//
// Failures: as the desktop library does, the layer throws. Every call that
// opens the canvas's current font (TextHeight, TextWidth, TextOut, Facts,
// DrawTextW) throws EFontError, with the reason and the font's name or file,
// when that font cannot be opened; a glyph that cannot be rendered is drawn as
// nothing. Nothing else here fails (memory aside).
#pragma once

#include "faces/Font.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// ---------------------------------------------------------------- Rasters

struct TRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
};

struct TRGB {
    std::uint8_t r, g, b;
};

enum class TPixelFormat { pfDevice, pf8bit };

class TCanvas;

class TBitmap {
public:
    TBitmap();
    ~TBitmap();
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    TPixelFormat PixelFormat() const { return format_; }
    void SetPixelFormat(TPixelFormat f) { format_ = f; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetWidth(int w) { SetSize(w, height_); }
    void SetHeight(int h) { SetSize(width_, h); }
    // New pixels are palette entry 0; kept pixels keep their values.
    void SetSize(int w, int h);

    // Row y, one byte per pixel, pixel x at byte x.
    std::uint8_t* ScanLine(int y) { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
    const std::uint8_t* ScanLine(int y) const {
        return pixels_.data() + static_cast<std::size_t>(y) * width_;
    }

    const std::array<TRGB, 256>& Palette() const { return palette_; }
    // The palette entry a colour becomes on this bitmap.
    std::uint8_t ColorToIndex(TColor c) const;

    TCanvas* Canvas() { return canvas_.get(); }
    void Assign(const TBitmap& other);

private:
    TPixelFormat format_ = TPixelFormat::pf8bit;
    int width_ = 0, height_ = 0;
    std::vector<std::uint8_t> pixels_;
    std::array<TRGB, 256> palette_;
    std::unique_ptr<TCanvas> canvas_;
};

// The palette every new 8-bit bitmap gets: entry 0 black, entry 255 white.
const std::array<TRGB, 256>& HalftonePalette();

// ---------------------------------------------------------------- Canvas

enum class TBrushStyle { bsSolid, bsClear };

struct TBrush {
    TBrushStyle Style = TBrushStyle::bsSolid;
    TColor Color = clWhite;
};

namespace glyph {
class OpenFont;
} // namespace glyph
namespace faces {
struct GlyphImage;
} // namespace faces

class TCanvas;
using HDC = TCanvas*;

class TCanvas {
public:
    explicit TCanvas(TBitmap* target) : target_(target) {}
    ~TCanvas();

    TBrush Brush;
    TFont Font;

    // Fills r, clipped to the bitmap, with the brush (nothing for a clear brush).
    void FillRect(const TRect& r);
    // Line height of the font (ascent + descent), whatever the text.
    int TextHeight(const std::string& utf8);
    // Sum of the advances of the text's glyphs.
    int TextWidth(const std::string& utf8);
    // Draws UTF-8 text left to right, its box's top-left corner at (x, y).
    void TextOut(int x, int y, const std::string& utf8);
    // The device-context handle the text call draws through.
    HDC Handle() { return this; }

    TBitmap* Target() const { return target_; }
    const GlyphFacts& LastDraw() const { return last_; }
    // For a font of TRaster::Coverage: how much of each pixel of the target
    // (row by row) the outlines of the last text drawn cover, 0 to 255.
    const std::vector<std::uint8_t>& Coverage() const { return coverage_; }
    // Opens the current font (if needed) and tells what was opened.
    // Throws EFontError when the font cannot be opened.
    TFontFacts Facts();
    // Under the em layout, how the font's glyphs of running text are placed
    // in a cell of this size, class by class (TextClassFacts). Throws
    // EFontError.
    std::vector<TextClassFacts> TextClasses(int cellWidth, int cellHeight);
    // Lets go of the open font; the next draw opens it on the drawing thread.
    void ReleaseFont() {
        font_.reset();
        fontKeySet_ = false;
    }
    // Whether fontconfig's faces stand in for code units that neither the
    // font nor its own fallback faces have; off, those stay blank.
    void SetFallback(bool on) { fallback_ = on; }
    // The name of fallback face k of the current font ("Family (file)"), as
    // GlyphFacts::FallbackFace counts them: the font's own Fallbacks first.
    std::string FallbackFaceName(int k);
    // "Family (file)" of the face of the font's range k (TFont::Ranges), and
    // the em it is drawn at.
    std::string RangeFaceName(int k);
    int RangeEm(int k);
    bool Fallback() const { return fallback_; }

private:
    friend int DrawTextW(HDC, const char16_t*, int, TRect*, unsigned);
    glyph::OpenFont& Current();
    int Blit(const faces::GlyphImage& g, int x, int baseline, const TRect& clip,
             std::uint8_t ink);
    void Fill(const TRect& box, const TRect& clip);
    // Fills the text box (width x height) with a solid brush, draws the glyphs
    // (drawGlyphs(baseline, ink)) on the baseline ascent below its top, and the
    // underline and strike-out across the box, all clipped to clip.
    template <typename DrawGlyphs>
    void PaintLine(glyph::OpenFont& f, int left, int top, int width, int height, int ascent,
                   const TRect& clip, DrawGlyphs drawGlyphs);

    TBitmap* target_;
    std::shared_ptr<glyph::OpenFont> font_;
    TFont fontKey_;
    bool fontKeySet_ = false;
    bool fallback_ = true;
    GlyphFacts last_;
    std::vector<std::uint8_t> coverage_;
};

// ---------------------------------------------------------------- Text call

constexpr unsigned DT_TOP = 0x0000;
constexpr unsigned DT_LEFT = 0x0000;
constexpr unsigned DT_CENTER = 0x0001;
constexpr unsigned DT_VCENTER = 0x0004;
constexpr unsigned DT_SINGLELINE = 0x0020;
constexpr unsigned DT_NOCLIP = 0x0100;
constexpr unsigned DT_NOPREFIX = 0x0800;
// This system's own: the text is one glyph drawn as a bank's cell, rect being
// the cell. Its ink is centred in it, and a fallback face's glyph is fitted
// inside it (nothing cut). Without it, text is drawn as a line.
constexpr unsigned DT_CELL = 0x01000000;

// Draws UTF-16 text (length -1: up to its NUL) in rect with the canvas's font
// and brush. Returns the height of the text box. Every code unit is one glyph:
// control codes, '&', tabs and line breaks carry no layout meaning.
int DrawTextW(HDC dc, const char16_t* text, int length, TRect* rect, unsigned flags);

