/*
 * Shows text as rows of enlarged glyph cells, each with a strip of coloured marks telling how the
 * glyph came about. Rows come either from a font, by way of DrawSampleSet and SampleOfSet, or from
 * banks already made, by way of SampleOfBanks; both paths end in RowOf. DrawSample then paints the
 * rows into a bitmap and takes the place of each cell from SampleCell, so painting and any other
 * user of that function agree on the layout.
 */
#include "bank/Sample.h"

#include "bank/Preview.h"
#include "fontfind/Fonts.h"

#include <algorithm>
#include <iterator>

namespace {

// The marks under a cell, in kSampleMarks' order: colour and test.
struct Mark {
    // The red byte is the lowest: 0x0080FF is red 255, green 128, blue 0.
    TColor Color; // 0x00BBGGRR
    bool (*Has)(const GlyphFacts&);
};
const Mark kMarks[] = {
    {0x0080FF, [](const GlyphFacts& f) { return f.Source == TGlyphSource::Fallback; }},
    {0xFF0000, [](const GlyphFacts& f) { return f.Moved; }},
    {0x00A000, [](const GlyphFacts& f) { return f.Smaller; }},
    {0x0000FF, [](const GlyphFacts& f) { return f.Clipped; }},
    {0xC000C0, [](const GlyphFacts& f) { return f.KeptApart; }},
    {0x808000, [](const GlyphFacts& f) { return f.Composed; }},
    {0x000000, [](const GlyphFacts& f) { return f.AlikeWith != 0; }},
};
constexpr int kMarkCount = int(sizeof kMarks / sizeof kMarks[0]);
// This catches a mark added to one list and not the other, but not a different order; the legend
// pairs the two by index.
static_assert(kMarkCount == int(std::size(kSampleMarks)));

constexpr int kMargin = 4, kLabelHeight = 14, kGap = 2;

// The rectangle is clipped to the bitmap, so one partly outside is cut and a width or height of 0
// or less paints nothing.
void Fill(TBitmap& bmp, int x0, int y0, int w, int h, std::uint8_t index) {
    for (int y = std::max(0, y0); y < std::min(bmp.Height(), y0 + h); ++y)
        for (int x = std::max(0, x0); x < std::min(bmp.Width(), x0 + w); ++x)
            bmp.ScanLine(y)[x] = index;
}

// Must cover what SampleCell lays out: the label, the cell, one free pixel and the strip, the last
// two together being max(2, zoom). At zoom 3 that is 14 + 3 * kCellSize + 3, then 2 + 4 below.
int RowHeight(int zoom) {
    return kLabelHeight + kCellSize * zoom + std::max(2, zoom) + kGap + kMargin;
}

// The row of text from banks (blank where there are none) with the facts
// of notes, a note a code unit, where given.
SampleRow RowOf(const BankSet& banks, const GlyphFacts* notes, const std::u32string& text) {
    SampleRow row;
    for (char32_t cp : text) {
        auto& record = row.Records.emplace_back();
        GlyphFacts& facts = row.Facts.emplace_back();
        // The entries are added before this test, so Records and Facts hold one item per character
        // even where there is no glyph to show, and the cells stay in step with the text.
        if (cp >= kCodeUnits || banks.size() != kBankTable.size())
            continue;
        std::copy_n(RecordOf(banks, cp), kGlyphBytes, record.begin());
        // Indexed by code unit, so notes must have kCodeUnits entries.
        if (notes)
            facts = notes[cp];
    }
    return row;
}

} // namespace

// k is the row and i the cell within it. At zoom 2 the first cell is at X 4 and Y 4 + 14 = 18, the
// next one Side + 2 further right, and the strip is 1 pixel high.
SamplePlace SampleCell(std::size_t k, std::size_t i, int zoom) {
    SamplePlace p;
    p.Side = kCellSize * zoom;
    p.X = kMargin + int(i) * (p.Side + kGap);
    p.Y = kMargin + int(k) * RowHeight(zoom) + kLabelHeight;
    p.StripY = p.Y + p.Side + 1;
    p.StripHeight = std::max(2, zoom) - 1;
    return p;
}

// The size is measured on a small scratch bitmap first, so a refused font costs no full run. The
// set then carries only a note, and RowOf makes blank cells of it.
SampleSet DrawSampleSet(const TFont& font, bool fallback) {
    SampleSet set;
    TBitmap cell;
    cell.SetSize(kCellSize, kCellSize);
    cell.Canvas()->SetFallback(fallback);
    const PreviewFacts size = MeasureFont(cell.Canvas(), font);
    if (!size.Accepted) {
        set.Note = std::string(size.TextHeight > kMaxTextHeight ? kTooLargeText : kTooSmallText) +
                   " (" + SizeLabel(size.Points, size.TextHeight) + ")";
        return set;
    }
    // The whole set, as a run draws it: a glyph drawn again to differ from
    // a look-alike anywhere in the banks is shown as the banks have it.
    set.Notes.resize(kCodeUnits);
    // Only a pointer to the notes is handed over, so they must have their full size before this
    // call.
    DrawBankSet(font, BankThreads(), fallback, set.Banks, set.Notes.data());
    return set;
}

SampleRow SampleOfSet(const SampleSet& set, const std::u32string& text) {
    SampleRow row =
        RowOf(set.Banks, set.Notes.size() == kCodeUnits ? set.Notes.data() : nullptr, text);
    row.Known = true;
    row.Note = set.Note;
    return row;
}

SampleRow SampleOfFont(const TFont& font, bool fallback, const std::u32string& text) {
    return SampleOfSet(DrawSampleSet(font, fallback), text);
}

// Without a finished record the notes are left out and Known stays false, which makes DrawSample
// omit the strips.
SampleRow SampleOfBanks(const BankSet& banks, const RunRecord& run, const std::u32string& text) {
    SampleRow row = RowOf(banks, run.Known ? run.notes.data() : nullptr, text);
    row.Known = run.Known;
    return row;
}

// Returns an empty string, or the reason why labels are missing; the cells and marks are painted
// either way. zoom must be at least 1, as it is divided by.
std::string DrawSample(const std::vector<SampleRow>& rows, int zoom, TBitmap& out) {
    const int pitch = kCellSize * zoom + kGap, rowHeight = RowHeight(zoom);
    std::size_t cells = 0;
    for (const SampleRow& r : rows)
        cells = std::max(cells, r.Records.size());
    const int legendHeight = kLabelHeight + kMargin;
    int width = kMargin * 2 + int(cells) * pitch;
    // Labels in the desktop's monospace face, as wide as they need.
    TCanvas* c = out.Canvas();
    std::string why;
    // On a font error the width counts as 0 and the reason is kept, so the layout goes on without
    // the label.
    auto labelWidth = [&](const std::string& text) {
        try {
            return c->TextWidth(text);
        } catch (const EFontError& e) {
            why = e.what();
            return 0;
        }
    };
    // The final size depends on the label widths, so the bitmap starts tiny for measuring and gets
    // its real size afterwards.
    out.SetSize(1, 1);
    try {
        c->Font.Name = "monospace";
        c->Font.Charset = ANSI_CHARSET;
        c->Font.Height = -10;
        c->SetFallback(true);
        c->Brush.Style = TBrushStyle::bsClear;
    } catch (const EFontError& e) {
        why = e.what();
    }
    for (const SampleRow& r : rows)
        width = std::max(width, kMargin * 2 + labelWidth(r.Label + "  " + r.Note));
    // The legend takes 90 pixels a mark, the same step as in the loop at the end; for seven marks
    // the width is at least 8 + 630 = 638.
    width = std::max(width, kMargin * 2 + kMarkCount * 90);
    out.SetSize(width, int(rows.size()) * rowHeight + legendHeight + kMargin);
    Fill(out, 0, 0, out.Width(), out.Height(), out.ColorToIndex(clWhite));
    const std::uint8_t paper = out.ColorToIndex(0xF4F4F4), ink = out.ColorToIndex(clBlack),
                      none = out.ColorToIndex(0xE0E0E0);
    CFormat_1bpp format;
    TBitmap cell;
    cell.SetSize(kCellSize, kCellSize);
    // Once a reason is set, be it from measuring or drawing, no more text is tried, so the first
    // drawing error is the one returned.
    auto text = [&](int x, int y, const std::string& s, TColor colour) {
        if (!why.empty())
            return;
        try {
            c->Font.Color = colour;
            c->TextOut(x, y, s);
        } catch (const EFontError& e) {
            why = e.what();
        }
    };
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const SampleRow& r = rows[k];
        const int top = SampleCell(k, 0, zoom).Y - kLabelHeight;
        text(kMargin, top, r.Label, 0x404040);
        if (!r.Note.empty())
            text(kMargin + labelWidth(r.Label + "  "), top, r.Note, 0x0000C0);
        for (std::size_t i = 0; i < r.Records.size(); ++i) {
            const SamplePlace p = SampleCell(k, i, zoom);
            const int x0 = p.X, y0 = p.Y, side = p.Side;
            DecodeGlyph(r.Records[i].data(), &cell, &format);
            // Each source pixel becomes a square of zoom by zoom: at zoom 3, x from 0 to 2 reads
            // column 0.
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x)
                    out.ScanLine(y0 + y)[x0 + x] =
                        cell.ScanLine(y / zoom)[x / zoom] & 1 ? ink : paper;
            // The strip: a share a mark, grey where it is not, nothing
            // where the facts are not known.
            if (!r.Known)
                continue;
            for (int m = 0; m < kMarkCount; ++m) {
                // Multiplying before dividing spreads the remainder over the strip. With a side of
                // 32 and seven marks the starts are 0, 4, 9, 13, 18, 22 and 27, each 3 wide, which
                // leaves at least one pixel between marks.
                const int x = x0 + m * side / kMarkCount, w = side / kMarkCount - 1;
                Fill(out, x, p.StripY, w, p.StripHeight,
                     kMarks[m].Has(r.Facts[i]) ? out.ColorToIndex(kMarks[m].Color) : none);
            }
        }
    }
    // The legend: each mark's colour and name, in the strip's order.
    const int top = kMargin + int(rows.size()) * rowHeight;
    for (int m = 0; m < kMarkCount; ++m) {
        const int x = kMargin + m * 90;
        Fill(out, x, top + 3, 10, 8, out.ColorToIndex(kMarks[m].Color));
        text(x + 14, top, kSampleMarks[m], 0x404040);
    }
    return why;
}
