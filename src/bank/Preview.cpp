#include "bank/Preview.h"

#include "bank/Bank.h"

std::string SizeLabel(int points, int textHeight) {
    return "Font size: " + std::to_string(points) + "pt / " + std::to_string(textHeight) + "px";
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
