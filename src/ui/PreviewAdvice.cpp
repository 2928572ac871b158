// Beside the preview: what the window says of a size it refuses (the sizes
// that fit) and of one it takes (a pixel font off its grid, the glyphs the
// line layout cuts).
#include "Unit1.h"

#include "Texts.h"
#include "bank/Preview.h"
#include "fontfind/Fonts.h"
#include "text/Text.h"

#include <QLabel>
#include <QStringList>

#include <algorithm>

// Ends in one of three states: an error text, a hidden label, or the list of cut glyphs. A null
// font skips the measuring, so cut stays empty and the label is hidden as for a font that loses
// nothing.
void TForm1::ShowLayoutCut(const TFont* font) {
    LayoutCut cut;
    if (font) {
        try {
            cut = LineLayoutCuts(*font);
        } catch (const EFontError& e) {
            layoutCut_->setText(tr("Cut glyphs could not be measured"));
            layoutCut_->setToolTip(FontErrorText(e));
            layoutCut_->show();
            return;
        }
    }
    // The tooltip is emptied with the text, so an earlier font's glyph list or error does not
    // linger.
    if (cut.Cut.empty()) {
        layoutCut_->clear();
        layoutCut_->setToolTip({});
        layoutCut_->hide();
        return;
    }
    QString glyphs;
    for (char32_t cp : cut.Cut)
        glyphs += (glyphs.isEmpty() ? QString() : QStringLiteral(" ")) +
                  QString::fromUcs4(&cp, 1);
    // The text is set before the resize below, since sizeHint() is worked out from it. The inner
    // max keeps the upper bound from going under 0, as std::clamp needs low <= high: with the
    // label at x 100 and Label2 at 300 the width may reach 196; with Label2 at 90 it is 0.
    layoutCut_->setText(tr("Cut: %1").arg(glyphs));
    // As wide as its text, up to the size label.
    layoutCut_->resize(std::clamp(layoutCut_->sizeHint().width(), 0,
                                  std::max(0, Label2->x() - 4 - layoutCut_->x())),
                       layoutCut_->height());
    layoutCut_->setToolTip(
        tr("The line layout cuts %1 of the font's own ASCII glyphs (%2).")
            .arg(cut.Cut.size())
            .arg(glyphs) +
        (cut.EmWhole ? QStringLiteral(" ") + tr("The em box layout draws them whole.") : QString()));
    layoutCut_->show();
}

// Tries the cases in order: nothing fits, a bitmap font whose drawn sizes all miss the cell, then
// sizes that fit. tooLarge goes to AdviseSize and picks the wording, largest or smallest. A failed
// measurement comes back as text, so the caller has a line to show either way.
QString TForm1::SizeAdviceText(const TFont& font, bool tooLarge) {
    SizeAdvice a;
    try {
        a = AdviseSize(font, tooLarge);
    } catch (const EFontError& e) {
        return tr("Other sizes could not be measured: ") +
               FontErrorText(e);
    }
    // The dialog takes points: the size whose em is the one advised.
    auto size = [](int em) {
        // A negative Height sets the em in pixels, and Size() turns it into points: em 16 gives a
        // text ending in "(16px)".
        TFont f;
        f.Height = -em;
        return QStringLiteral("%1pt (%2px)").arg(f.Size()).arg(em);
    };
    QStringList sizes;
    // An em of 0 means that the layout has no fitting size, so the list holds none, one or both
    // layouts.
    if (a.LineEm)
        sizes << size(a.LineEm) + LayoutPhrase(TLayout::Line);
    if (a.EmEm)
        sizes << size(a.EmEm) + LayoutPhrase(TLayout::Em);
    if (sizes.isEmpty() && a.Strikes.empty())
        return tr("No size fits");
    if (sizes.isEmpty()) {
        // A bitmap font drawn only at sizes the cell does not take: the
        // faces of its set that fit.
        QStringList strikes;
        for (int px : a.Strikes)
            strikes << QString::number(px);
        QString text = tr("This font is drawn only at %1 px, and no size of it fits the cell. ")
                           .arg(strikes.join(QStringLiteral(", ")));
        const QString set = QString::fromStdString(Printable(a.Charset));
        if (a.Others.empty())
            return text + tr("No bitmap font of its set (%1) drawn at 10 to 16 px is installed")
                              .arg(set);
        QStringList faces;
        // At most five faces are named, to keep the text short; further ones are left out without
        // a mark.
        for (std::size_t k = 0; k < a.Others.size() && k < 5; ++k)
            faces << QString::fromStdString(Printable(a.Others[k].Family + " (" + a.Others[k].File +
                                                      ", " + std::to_string(a.Others[k].Pixels) +
                                                      " px)"));
        return text + tr("Fonts of its set (%1) that fit: ")
                          .arg(set) +
               faces.join(QStringLiteral("\n"));
    }
    const QString nearest = (tooLarge ? tr("Largest size that fits: ")
                                      : tr("Smallest size that fits: ")) +
                            sizes.join(tr(", or "));
    // Grid is 0 or less when there is no grid to speak of. The test must come before
    // GridMultiplesText, which states the grid as a fact.
    if (a.Grid.Grid <= 0)
        return nearest;
    // A pixel font: its whole multiples first, the nearest sizes as off its grid.
    return GridMultiplesText(a.Grid) + QStringLiteral("\n") +
           tr("Off the grid (dots drawn unevenly): ") +
           nearest;
}

QString TForm1::LayoutPhrase(TLayout layout) {
    return layout == TLayout::Em ? tr(" with the em box layout")
                                 : tr(" with the line layout");
}

// Expects g.Grid above 0, which both callers check first. The sentence naming the grid is returned
// even when no multiple fits.
QString TForm1::GridMultiplesText(const GridAdvice& g) {
    QString text = tr("This font is drawn on a grid of %1 dots an em. ")
                       .arg(g.Grid);
    if (g.Fits.empty())
        return text + tr("No whole multiple of it fits the cell.");
    QStringList fits;
    // Fits pairs an em with the layout it fits under, so each entry carries its own layout phrase.
    for (const auto& [em, layout] : g.Fits) {
        TFont f;
        f.Height = -em;
        fits << QStringLiteral("%1pt (%2px)").arg(f.Size()).arg(em) + LayoutPhrase(layout);
    }
    return text + tr("Whole multiples of it that fit: ") +
           fits.join(tr(", "));
}

// Returns an empty string when there is nothing to warn of, and the error as text when the grid
// cannot be measured.
QString TForm1::GridWarningText(const TFont& font) {
    const int em = font.EmPixels();
    GridAdvice g;
    try {
        g = AdviseGrid(font, em);
    } catch (const EFontError& e) {
        return tr("Other sizes could not be measured: ") +
               FontErrorText(e);
    }
    // The grid test stands first because the remainder would otherwise divide by zero. With a grid
    // of 8, em 16 leaves 0 and gives no warning; em 20 leaves 4 and goes on.
    if (g.Grid <= 0 || em % g.Grid == 0)
        return {};
    // The cast keeps the fraction: em 20 on a grid of 8 reads "2.5 times", where integer division
    // would give 2. Three significant digits are shown.
    return tr("At em %1 px, %2 times the grid, its dots are drawn unevenly. ")
               .arg(em)
               .arg(double(em) / g.Grid, 0, 'g', 3) +
           GridMultiplesText(g);
}
