/*
 * Fonts are tried out on an off-screen bitmap and the results turned into size advice, warnings
 * and a painted preview. MeasureFont is the one test of whether a size is accepted: the advice
 * functions step through em heights with it, and PaintPreview draws or refuses by the same limits.
 * AdviseGrid, AdviseSize and LineLayoutCuts gather facts into structs, which GridWarning,
 * SizeAdviceText and LayoutCutWarning put into words without touching a font. MeasureFont leaves
 * the measured font on the canvas, and the draws and Facts calls that follow it depend on that.
 */
#include "bank/Preview.h"

#include "bank/Bank.h"
#include "bank/Messages.h"
#include "faces/PixelGrid.h"
#include "text/Text.h"

#include <algorithm>
#include <cstdio>

std::string SizeLabel(int points, int textHeight) {
    return "Font size: " + std::to_string(points) + "pt / " + std::to_string(textHeight) + "px";
}

namespace {

// "--height 16" under the font's own layout, "--height 16 --layout em"
// under the other.
std::string HeightOption(int em, TLayout layout, TLayout own) {
    std::string text = "--height " + std::to_string(em);
    if (layout != own)
        text += layout == TLayout::Em ? " --layout em" : " --layout line";
    return text;
}

// With Line as the own layout, fits of (16, Line) and (32, Em) read "--height 16, --height 32
// --layout em". An empty result means no multiple fits, and both callers test for it.
std::string GridFitsText(const GridAdvice& g, TLayout own) {
    std::string text;
    for (const auto& [em, layout] : g.Fits)
        text += (text.empty() ? "" : ", ") + HeightOption(em, layout, own);
    return text;
}

// "1.25": a multiple as few decimals as it needs.
std::string Times(int em, int grid) {
    char text[32];
    // Three significant digits, trailing zeros dropped: 24 over 16 gives "1.5", 17 over 16 gives
    // "1.06". The cast keeps the division from truncating. The grid must not be zero, which
    // GridWarning rules out before calling.
    std::snprintf(text, sizeof text, "%.3g", double(em) / grid);
    return text;
}

} // namespace

// Fits comes back empty for three reasons: the font has no grid, the em is already on it, or no
// multiple is accepted. A reader has to check Grid and the em to tell them apart. An em of 0 or
// less skips the on-grid exit, so the multiples are searched.
GridAdvice AdviseGrid(const TFont& font, int em) {
    TBitmap bmp;
    bmp.SetSize(kCellSize, kCellSize);
    bmp.Canvas()->Font.Assign(font);
    const TFontFacts facts = bmp.Canvas()->Facts();
    GridAdvice g;
    // A bitmap-only face has no outlines to lie on a grid: its file is not
    // opened again to find that out.
    g.Grid = facts.Strikes.empty() ? PixelGrid(facts.File, facts.FaceIndex) : 0;
    if (g.Grid <= 0 || (em > 0 && em % g.Grid == 0))
        return g; // drawn on its grid: nothing to advise
    for (int multiple = g.Grid; multiple <= 4 * kMaxTextHeight; multiple += g.Grid) {
        TFont f = font;
        // The font's own layout is tried first and the first success ends the search, so a
        // multiple is listed at most once and names the other layout only when its own is refused.
        for (TLayout layout : {font.Layout, font.Layout == TLayout::Em ? TLayout::Line : TLayout::Em}) {
            f.Layout = layout;
            f.Height = -multiple;
            if (MeasureFont(bmp.Canvas(), f).Accepted) {
                g.Fits.emplace_back(multiple, layout);
                break;
            }
        }
    }
    return g;
}

std::string GridWarning(const GridAdvice& g, int em, TLayout layout) {
    // This has to come before Fits is looked at: AdviseGrid leaves Fits empty for an em on the
    // grid as well, and that would be worded as no multiple fitting.
    if (g.Grid <= 0 || em % g.Grid == 0)
        return "";
    const std::string fits = GridFitsText(g, layout);
    return "the font is drawn on a grid of " + std::to_string(g.Grid) + " dots an em: at em " +
           std::to_string(em) + " px, " + Times(em, g.Grid) +
           " times the grid, its dots are drawn unevenly; " +
           (fits.empty() ? "no whole multiple of it fits the cell"
                         : "whole multiples that fit: " + fits);
}

SizeAdvice AdviseSize(const TFont& font, bool tooLarge) {
    TBitmap bmp;
    bmp.SetSize(kCellSize, kCellSize);
    // Gives the first accepted em in the direction of travel, down for a font too large and up for
    // one too small, so the size found is the closest to the one asked. The font's own em is tried
    // too.
    auto nearest = [&](TLayout layout) {
        TFont f = font;
        f.Layout = layout;
        // From the font's own em (accepted perhaps under the other layout),
        // within four times the cell: a font asked for larger than that
        // (72 pt is a 96-pixel em) is searched from there down.
        const int step = tooLarge ? -1 : 1;
        for (int em = std::min(font.EmPixels(), 4 * kMaxTextHeight); em >= 1 && em <= 4 * kMaxTextHeight;
             em += step) {
            f.Height = -em;
            const PreviewFacts p = MeasureFont(bmp.Canvas(), f);
            // A bitmap font is drawn at its strike nearest the em asked:
            // that strike's em is the size to name.
            if (p.Accepted)
                return bmp.Canvas()->Facts().Strikes.empty() ? em : bmp.Canvas()->Facts().Em;
        }
        // No em was accepted under this layout. Zero serves as "none" in LineEm and EmEm, both
        // here and in SizeAdviceText.
        return 0;
    };
    SizeAdvice a{nearest(TLayout::Line), nearest(TLayout::Em), font.Layout, {}, {}, {}, {}};
    a.Grid = AdviseGrid(font);
    if (a.LineEm || a.EmEm)
        return a;
    // No size fits: a bitmap font drawn only at sizes the cell does not take.
    bmp.Canvas()->Font.Assign(font);
    const TFontFacts facts = bmp.Canvas()->Facts();
    a.Strikes = facts.Strikes;
    if (!a.Strikes.empty()) {
        a.Charset = BitmapCharset(facts.File, facts.FaceIndex);
        a.Others = BitmapFacesOfCharset(a.Charset, kMinTextHeight, kMaxTextHeight);
    }
    return a;
}

// Takes the direction from tooLarge, which should be the value given to AdviseSize, or "largest"
// and "smallest" are swapped. An empty string means there is nothing to advise.
std::string SizeAdviceText(const SizeAdvice& a, bool tooLarge) {
    std::string text;
    // For a font whose own layout is Line, a LineEm of 16 and an EmEm of 20 give "--height 16, or
    // --height 20 --layout em".
    if (a.LineEm)
        text = "--height " + std::to_string(a.LineEm) +
               (a.Layout == TLayout::Em ? " --layout line" : "");
    if (a.EmEm)
        text += (text.empty() ? "" : Said(", or ")) + std::string("--height ") +
                std::to_string(a.EmEm) + " --layout em";
    if (!text.empty()) {
        text = std::string(tooLarge ? Said("largest accepted: ") : Said("smallest accepted: ")) +
               text;
        if (a.Grid.Grid <= 0)
            return text;
        // Off a pixel font's grid its dots come out unevenly: its whole
        // multiples come first.
        const std::string grid = " grid (" + std::to_string(a.Grid.Grid) + " dots an em)";
        const std::string fits = GridFitsText(a.Grid, a.Layout);
        if (fits.empty())
            return text + "; no whole multiple of the font's" + grid + " fits the cell";
        return "whole multiples of the font's" + grid + " that fit: " + fits +
               "; off the grid, its dots drawn unevenly, " + text;
    }
    if (a.Strikes.empty())
        return "";
    std::string sizes;
    // Strikes of 8, 10 and 12 read "8, 10 and 12"; a single one stands alone.
    for (std::size_t k = 0; k < a.Strikes.size(); ++k)
        sizes += (k ? (k + 1 == a.Strikes.size() ? " and " : ", ") : "") +
                 std::to_string(a.Strikes[k]);
    text = "the font is drawn only at " + sizes + " px, and no size of it fits the cell; ";
    const std::string range =
        std::to_string(kMinTextHeight) + " to " + std::to_string(kMaxTextHeight) + " px";
    if (a.Others.empty())
        return text + "no installed bitmap face of its set (" + a.Charset + ") is drawn at " + range;
    text += "faces of its set (" + a.Charset + ") drawn at " + range + ": ";
    constexpr std::size_t kNamed = 5;
    for (std::size_t k = 0; k < a.Others.size() && k < kNamed; ++k) {
        const BitmapFace& f = a.Others[k];
        text += (k ? ", " : "") + f.Family + " (" + f.File + ", " + std::to_string(f.Pixels) + " px)";
    }
    // With seven faces, five are named and ", and 2 more" closes the list.
    if (a.Others.size() > kNamed)
        text += ", and " + std::to_string(a.Others.size() - kNamed) + " more";
    return text;
}

// Only the line layout is examined; another layout gives an empty Cut, which LayoutCutWarning
// turns into no warning. A caller that already knows the cut characters passes them in, and an
// empty list makes the function look for them among U+0021 to U+007E.
LayoutCut LineLayoutCuts(const TFont& font, std::u32string cut) {
    LayoutCut c;
    if (font.Layout != TLayout::Line)
        return c;
    TBitmap bmp;
    bmp.SetSize(kCellSize, kCellSize);
    TCanvas* canvas = bmp.Canvas();
    canvas->SetFallback(false);
    c.Cut = std::move(cut);
    if (c.Cut.empty()) {
        canvas->Font.Assign(font);
        for (char32_t cu = 0x21; cu <= 0x7E; ++cu) {
            DrawCharCell(canvas, 0, 0, std::uint16_t(cu));
            const GlyphFacts& f = canvas->LastDraw();
            // Counts a glyph only if it came from the font itself, not from a range or another
            // source, since the warning speaks of the font's own glyphs.
            if (f.Source == TGlyphSource::Font && f.Range < 0 && f.Clipped)
                c.Cut += cu;
        }
    }
    if (c.Cut.empty())
        return c;
    TFont em = font;
    em.Layout = TLayout::Em;
    canvas->Font.Assign(em);
    c.EmWhole = MeasureFont(canvas, em).Accepted;
    // The first glyph the em layout cuts too settles it.
    for (std::size_t k = 0; k < c.Cut.size() && c.EmWhole; ++k) {
        // DrawCharCell takes a 16-bit code, so a larger code point would be cut down to a
        // different character; it is passed over and does not affect EmWhole.
        if (c.Cut[k] > 0xFFFF)
            continue;
        DrawCharCell(canvas, 0, 0, std::uint16_t(c.Cut[k]));
        c.EmWhole = !canvas->LastDraw().Clipped;
    }
    return c;
}

std::string LayoutCutWarning(const LayoutCut& cut) {
    if (cut.Cut.empty())
        return "";
    constexpr std::size_t kNamed = 12;
    std::string glyphs;
    for (std::size_t k = 0; k < cut.Cut.size() && k < kNamed; ++k)
        glyphs += (glyphs.empty() ? "" : " ") + EncodeUtf8(cut.Cut[k]);
    return Formatted(Said("the line layout cuts %s of the font's own glyphs (%s)"),
                     {std::to_string(cut.Cut.size()), glyphs + (cut.Cut.size() > kNamed ? " ..." : "")}) +
           (cut.EmWhole ? Said("; --layout em draws them whole") : "");
}

std::string TextClassLine(const TextClassFacts& t, const TextClassWords& w) {
    std::string name = t.Name;
    for (const auto& [english, own] : w.Names)
        if (english == t.Name)
            name = own;
    auto fill = [](std::string text, int a, int b) {
        // Each mark is looked up separately, so a translated text may put %2 before %1 or leave
        // one out. Only the first occurrence of each is replaced.
        for (auto [mark, value] : {std::pair{"%1", a}, std::pair{"%2", b}})
            if (const auto at = text.find(mark); at != std::string::npos)
                text.replace(at, 2, std::to_string(value));
        return text;
    };
    std::string line = w.EmLayout + name + ", " + std::to_string(t.Glyphs) + " " + w.Glyphs + ", ";
    if (!t.Whole)
        return line + w.TooLarge;
    line += fill(w.AtEm, t.Em, t.Baseline) + " (" + w.EmBox + std::to_string(t.EmBoxBaseline) + ")";
    // "U+005F _, U+0060 `": the first few of a list of code points.
    auto named = [](const std::vector<char32_t>& cps) {
        constexpr std::size_t kNamed = 12;
        std::string text;
        for (std::size_t k = 0; k < cps.size() && k < kNamed; ++k) {
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", unsigned(cps[k]));
            const char32_t cp = cps[k];
            // Separators and direction marks by their code point alone.
            const bool shown = !(cp >= 0x2028 && cp <= 0x202F) && !(cp >= 0x2066 && cp <= 0x2069);
            text += (k ? ", " : "") + std::string(code) + (shown ? " " + EncodeUtf8(cp) : "");
        }
        return text + (cps.size() > kNamed ? ", ..." : "");
    };
    // "; 1 moved on its own to be whole: U+005F _"
    if (!t.Alone.empty())
        line += "; " + std::to_string(t.Alone.size()) + " " +
                (t.Alone.size() == 1 ? w.MovedOne : w.MovedMany) + named(t.Alone);
    if (!t.Closer.empty())
        line += "; " + std::to_string(t.Closer.size()) + " " + w.Closer + named(t.Closer);
    if (!t.LeftOut.empty())
        line += "; " + std::to_string(t.LeftOut.size()) + " " + w.LeftOut + named(t.LeftOut);
    return line;
}

// Both limits are inclusive. The font stays assigned to the canvas afterwards.
PreviewFacts MeasureFont(TCanvas* canvas, const TFont& font) {
    canvas->Font.Assign(font);
    PreviewFacts f;
    f.TextHeight = canvas->TextHeight(kMeasureText);
    f.Points = font.Size();
    f.Accepted = f.TextHeight >= kMinTextHeight && f.TextHeight <= kMaxTextHeight;
    return f;
}

PreviewFacts PaintPreview(TBitmap* bmp, const TFont& font) {
    TCanvas* canvas = bmp->Canvas();
    canvas->Brush.Style = TBrushStyle::bsSolid;
    canvas->Brush.Color = clWhite;
    canvas->FillRect(TRect{0, 0, bmp->Width(), bmp->Height()});
    // Measured after the background is filled, so a refusal message lands on white. It is drawn in
    // the refused font, and the facts are still returned to the caller.
    const PreviewFacts f = MeasureFont(canvas, font);
    if (f.TextHeight > kMaxTextHeight) {
        canvas->TextOut(0, 0, kTooLargeText);
        return f;
    }
    if (f.TextHeight < kMinTextHeight) {
        canvas->TextOut(0, 0, kTooSmallText);
        return f;
    }
    // Four rows of 20 characters, 16 pixels apart: row 1, column 2 is drawn at x 32, y 16 and
    // shows kPreviewStart[1] + 2.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 20; ++c)
            DrawCharCell(canvas, 16 * c, 16 * r, static_cast<std::uint16_t>(kPreviewStart[r] + c));
    return f;
}
