#include "bank/Preview.h"

#include "bank/Bank.h"

std::string SizeLabel(int points, int textHeight) {
    return "Font size: " + std::to_string(points) + "pt / " + std::to_string(textHeight) + "px";
}

SizeAdvice AdviseSize(const TFont& font, bool tooLarge) {
    TBitmap bmp;
    bmp.SetSize(kCellSize, kCellSize);
    auto nearest = [&](TLayout layout) {
        TFont f = font;
        f.Layout = layout;
        // From the font's own em (accepted perhaps under the other layout),
        // up to four times the cell.
        const int step = tooLarge ? -1 : 1;
        for (int em = font.EmPixels(); em >= 1 && em <= 4 * kMaxTextHeight; em += step) {
            f.Height = -em;
            const PreviewFacts p = MeasureFont(bmp.Canvas(), f);
            if (p.Accepted)
                return em;
        }
        return 0;
    };
    return {nearest(TLayout::Line), nearest(TLayout::Em), font.Layout};
}

std::string SizeAdviceText(const SizeAdvice& a, bool tooLarge) {
    std::string text;
    if (a.LineEm)
        text = "--height " + std::to_string(a.LineEm) +
               (a.Layout == TLayout::Em ? " --layout line" : "");
    if (a.EmEm)
        text += (text.empty() ? "" : ", or ") + std::string("--height ") +
                std::to_string(a.EmEm) + " --layout em";
    if (text.empty())
        return "";
    return std::string(tooLarge ? "largest" : "smallest") + " accepted: " + text;
}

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
    const PreviewFacts f = MeasureFont(canvas, font);
    if (f.TextHeight > kMaxTextHeight) {
        canvas->TextOut(0, 0, kTooLargeText);
        return f;
    }
    if (f.TextHeight < kMinTextHeight) {
        canvas->TextOut(0, 0, kTooSmallText);
        return f;
    }
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 20; ++c)
            DrawCharCell(canvas, 16 * c, 16 * r, static_cast<std::uint16_t>(kPreviewStart[r] + c));
    return f;
}
