// The bank browser's glyphs fixed by hand: a cell edited and saved into the
// folder, and a fix taken out again.
#include "BankBrowser.h"

#include "GlyphEditor.h"
#include "Texts.h"
#include "text/Text.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <optional>

void BankBrowser::EditSelected() {
    const auto cu = Grid->Selected();
    if (!cu || banks_.size() != kBankTable.size())
        return;
    // The glyph the fix is drawn over, as the browser read it; a save is
    // refused when the bank no longer holds it. A drawing a save did not
    // take is kept, to edit again.
    GlyphRecord base{};
    std::copy_n(RecordOf(banks_, *cu), kGlyphBytes, base.begin());
    std::optional<GlyphRecord> drawn;
    std::string reportNote; // the report beside the banks could not be kept true
    for (;;) {
        GlyphEditor editor(*cu, base, this);
        if (drawn)
            editor.SetDrawing(*drawn);
        if (editor.exec() != QDialog::Accepted || !editor.Changed())
            return;
        drawn = editor.Record();
        bool stale = false;
        files::FileResult saved =
            SaveFix(dir_.toStdString(), *cu, *drawn, &base, &stale, &reportNote);
        FixSet unused;
        files::FileResult readable;
        if (!saved && !stale && !(readable = ReadFixes(FixesPath(dir_.toStdString()), unused))) {
            // The fixes file cannot be read: it is not written over. Kept
            // aside on request, the fix starts a new one.
            QMessageBox ask(QMessageBox::Warning, windowTitle(),
                            tr("The fixes file cannot be read, so it is not written over.\n\n") +
                                QString::fromStdString(Printable(readable.Reason)) +
                                tr("\n\nKeep it aside under a dated name and save the fix into "
                                   "a new fixes file?"),
                            QMessageBox::Cancel, this);
            ask.setObjectName(QStringLiteral("fixesUnreadable"));
            QPushButton* aside = ask.addButton(tr("Keep aside and save"), QMessageBox::AcceptRole);
            aside->setObjectName(QStringLiteral("keepAside"));
            ask.exec();
            if (ask.clickedButton() != aside)
                return;
            std::string kept;
            saved = SetFixesAside(dir_.toStdString(), kept);
            if (saved) {
                saved = SaveFix(dir_.toStdString(), *cu, *drawn, &base, &stale, &reportNote);
                if (saved)
                    QMessageBox::information(
                        this, windowTitle(),
                        tr("The fixes file that could not be read is kept as ") +
                            QString::fromStdString(Printable(kept)));
            }
        }
        if (saved)
            break;
        // Changed under the browser: what the folder holds now is shown,
        // and the drawing is kept over it.
        QString reread;
        if (stale) {
            BankSet banks;
            QString error;
            if (ReadFolder(dir_, banks, error)) {
                banks_ = std::move(banks);
                // The pixels the user changed, put over the glyph it holds now.
                const GlyphRecord old = base;
                std::copy_n(RecordOf(banks_, *cu), kGlyphBytes, base.begin());
                for (std::size_t i = 0; i < kGlyphBytes; ++i)
                    (*drawn)[i] = std::uint8_t(base[i] ^ ((*drawn)[i] ^ old[i]));
                ShowFixesChanged(*cu);
                reread = QStringLiteral("\n\n") +
                         tr("The banks were read again: the cell is shown as the folder now "
                            "holds it, and the pixels you changed are put over it.");
            }
        }
        QMessageBox failed(QMessageBox::Warning, windowTitle(),
                           tr("Could not save the fix: ") +
                               QString::fromStdString(Printable(saved.Reason)) + reread +
                               QStringLiteral("\n\n") +
                               tr("Your drawing is kept: edit it again to save it."),
                           QMessageBox::Discard, this);
        failed.setObjectName(QStringLiteral("fixNotSaved"));
        QPushButton* again = failed.addButton(tr("Edit again"), QMessageBox::AcceptRole);
        again->setObjectName(QStringLiteral("editAgain"));
        failed.setDefaultButton(again);
        failed.exec();
        if (failed.clickedButton() != again)
            return;
    }
    // The cell as it now is on disk, and known as fixed.
    BankSet banks;
    QString error;
    if (!ReadFolder(dir_, banks, error)) {
        QMessageBox::warning(this, windowTitle(), error);
        return;
    }
    banks_ = std::move(banks);
    fixes_[*cu] = *drawn;
    KeepFactsTrue(*cu, true, reportNote);
    if (!otherDir_.isEmpty()) {
        QString ignored; // the compared folder was read a moment ago
        CompareWith(otherDir_, ignored, otherName_);
    }
    ShowFixesChanged(*cu);
}

void BankBrowser::KeepFactsTrue(std::uint16_t cu, bool fixed, const std::string& reportNote) {
    if (facts_.Known) {
        facts_.fixed[cu] = fixed;
        facts_.ink[cu] = std::uint16_t(RecordInk(RecordOf(banks_, cu)));
    }
    if (!reportNote.empty())
        QMessageBox::warning(this, windowTitle(),
                             tr("The folder's report could not be changed with the fix: ") +
                                 QString::fromStdString(Printable(reportNote)));
}

void BankBrowser::ShowFixesChanged(std::uint16_t cu) {
    Grid->viewport()->update();
    if (ShowsFixedOnly()) {
        ApplyFilter();
        Grid->Select(cu);
    }
    Facts->setText(FactsText(cu));
    ShowBeside(cu);
    RemoveFixButton->setEnabled(fixes_.count(cu) != 0);
}

void BankBrowser::RemoveSelectedFix() {
    const auto cu = Grid->Selected();
    if (!cu || !fixes_.count(*cu))
        return;
    QMessageBox ask(QMessageBox::Question, windowTitle(),
                    tr("Remove the fix of %1? The glyph drawn by hand is taken out of %2, and "
                       "the cell takes back the glyph the run drew (where the folder's report "
                       "keeps it; else the next run draws the cell from the font).")
                        .arg(CodeUnitText(*cu), QString::fromLatin1(kFixesFileName)),
                    QMessageBox::Yes | QMessageBox::No, this);
    ask.setObjectName(QStringLiteral("removeFixAsk"));
    ask.setDefaultButton(QMessageBox::No);
    if (ask.exec() != QMessageBox::Yes)
        return;
    bool restored = false;
    std::string note;
    if (files::FileResult r = RemoveFix(dir_.toStdString(), *cu, &restored, &note); !r) {
        QMessageBox::warning(this, windowTitle(),
                             tr("Could not remove the fix: ") +
                                 QString::fromStdString(Printable(r.Reason)));
        return;
    }
    fixes_.erase(*cu);
    BankSet banks;
    QString error;
    if (restored && ReadFolder(dir_, banks, error))
        banks_ = std::move(banks);
    KeepFactsTrue(*cu, false, note);
    ShowFixesChanged(*cu);
}
