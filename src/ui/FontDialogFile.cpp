// The font dialog's font file: chosen by the file dialog (or refused when it
// is no font), a collection's face asked for, and its face drawn as the
// banks get it.
#include "FontDialog.h"

#include "Image.h"
#include "Texts.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTabWidget>

#include <algorithm>
#include <cstdlib>

#include "bank/Bank.h"
#include "fontfind/Fonts.h"
#include "text/Text.h"

void FontDialogWindow::DrawFileSample() {
    if (file_.isEmpty()) {
        fileSample_->hide();
        return;
    }
    TBitmap bmp;
    bmp.SetPixelFormat(TPixelFormat::pf8bit);
    bmp.SetSize(kFileSampleWidth, kFileSampleHeight);
    TCanvas* c = bmp.Canvas();
    c->Brush.Style = TBrushStyle::bsSolid;
    c->Brush.Color = clWhite;
    c->FillRect(TRect{0, 0, bmp.Width(), bmp.Height()});
    TFont face = Chosen(TFont());
    face.Ranges.clear(); // the file's face alone
    c->Font.Assign(face);
    c->Font.Color = clBlack;
    c->SetFallback(false); // the face alone: what it lacks stays empty
    try {
        c->TextOut(4, 2, "あア亜漢 AaBbYyZz 0123");
        fileSample_->setToolTip(QString());
    } catch (const EFontError& e) {
        c->FillRect(TRect{0, 0, bmp.Width(), bmp.Height()});
        fileSample_->setToolTip(FontErrorText(e));
    }
    fileSample_->Assign(bmp);
    fileSample_->show();
}

void FontDialogWindow::SelectFile(const QString& name) {
    file_ = name;
    familyAtFile_ = chooser_->currentFont().family();
    ShowSpacing();
    // A bitmap face is drawn at one of its strikes: the size fields say the
    // nearest to the size asked, in points at 96 pixels an inch.
    if (!name.isEmpty()) {
        TBitmap probe;
        probe.SetSize(kCellSize, kCellSize);
        TFont face = Chosen(TFont());
        face.Ranges.clear();
        probe.Canvas()->Font.Assign(face);
        try {
            const std::vector<int> strikes = probe.Canvas()->Facts().Strikes;
            if (!strikes.empty()) {
                const int asked = face.EmPixels();
                const int strike = *std::min_element(
                    strikes.begin(), strikes.end(),
                    [asked](int a, int b) { return std::abs(a - asked) < std::abs(b - asked); });
                QFont f = chooser_->currentFont();
                f.setPointSizeF(strike * 72.0 / 96.0);
                const QSignalBlocker quiet(chooser_);
                chooser_->setCurrentFont(f);
            }
        } catch (const EFontError&) {
            // The sample below says why the file cannot be drawn.
        }
    }
    fileLabel_->setToolTip(name);
    DrawFileSample();
    // The family list does not name another family while a file is used:
    // nothing is highlighted and the box is empty (choosing a family there
    // drops the file).
    if (familyList_ && !name.isEmpty()) {
        const QSignalBlocker quietList(familyList_->selectionModel());
        familyList_->clearSelection();
        for (auto* edit : chooser_->findChildren<QLineEdit*>())
            if (edit->geometry().left() == familyList_->geometry().left() &&
                edit->geometry().bottom() < familyList_->geometry().top()) {
                edit->clear();
                edit->setPlaceholderText(QFileInfo(name).fileName());
            }
    }
    const auto parsed = ParseFontFileName(name.toStdString());
    if (!parsed) {
        fileLabel_->setText(QString());
        return;
    }
    const QString path = QString::fromStdString(parsed->Path);
    lastFolder_ = QFileInfo(path).absolutePath();
    // The face by its names, as the collection question offered it.
    const std::vector<FaceEntry> faces =
        parsed->BadFace.empty() ? FaceNames(parsed->Path) : std::vector<FaceEntry>{};
    const std::size_t face = std::size_t(std::max(0, parsed->Face));
    fileLabel_->setText(face < faces.size() && !faces[face].Name.empty()
                            ? QString::fromStdString(Printable(faces[face].Name)) +
                                  QStringLiteral(" (") + QFileInfo(path).fileName() +
                                  QStringLiteral(")")
                            : QFileInfo(path).fileName());
}

QString FontDialogWindow::FileDialogStart() const {
    if (!lastFolder_.isEmpty() && QFileInfo(lastFolder_).isDir())
        return lastFolder_;
    const QString home = QDir::homePath();
    for (const QString& folder : {home + QStringLiteral("/.local/share/fonts"),
                                  home + QStringLiteral("/.fonts"),
                                  QStringLiteral("/usr/local/share/fonts"),
                                  QStringLiteral("/usr/share/fonts")})
        if (QFileInfo(folder).isDir())
            return folder;
    return home;
}

QString FontDialogWindow::WhyNotAFont(const QString& path) {
    TBitmap probe;
    probe.SetSize(kCellSize, kCellSize);
    TFont font;
    font.Name = path.toStdString();
    if (!IsFontPath(font.Name))
        font.Name = "./" + font.Name; // a file, never a family's name
    font.Height = -kCellSize;
    try {
        probe.Canvas()->Font.Assign(font);
        (void)probe.Canvas()->Facts();
    } catch (const EFontError& e) {
        return FontErrorText(e);
    }
    return {};
}

QString FontDialogWindow::AskForFontFile() {
    QFileDialog files(this, tr("Font file"));
    files.setOption(QFileDialog::DontUseNativeDialog);
    files.setFileMode(QFileDialog::ExistingFile);
    files.setDirectory(FileDialogStart());
    files.setNameFilters({tr("Fonts") + QStringLiteral(" (*.ttf *.otf *.ttc *.otc *.pcf *.pcf.gz *.bdf "
                                         "*.bdf.gz *.pfa *.pfb *.woff *.woff2)"),
                          tr("All files") + QStringLiteral(" (*)")});
    if (files.exec() != QDialog::Accepted || files.selectedFiles().isEmpty())
        return {};
    const QString path = files.selectedFiles().first();
    const std::vector<FaceEntry> faces = FaceNames(path.toStdString());
    if (faces.size() <= 1) {
        // A file that cannot be drawn from is said so now, and not taken:
        // the font chosen before stays, and nothing is kept of this one.
        if (const QString why = WhyNotAFont(path); !why.isEmpty()) {
            QMessageBox::warning(this, tr("Font file"), why);
            return {};
        }
        return path;
    }
    // A collection: which face, of those that can be drawn from.
    QStringList items, unreadable;
    std::vector<int> numbers;
    for (std::size_t i = 0; i < faces.size(); ++i) {
        const QString item = QString::number(i) + QStringLiteral(": ") +
                             QString::fromStdString(Printable(faces[i].Name));
        if (!faces[i].Problem.empty()) {
            unreadable << item + QStringLiteral(" (") +
                              QString::fromStdString(Printable(faces[i].Problem)) +
                              QStringLiteral(")");
            continue;
        }
        items << item;
        numbers.push_back(int(i));
    }
    if (items.isEmpty()) {
        QMessageBox::warning(this, tr("Font file"),
                             tr("None of the fonts in this file can be read:") +
                                 QStringLiteral("\n\n") + unreadable.join('\n'));
        return {};
    }
    bool ok = false;
    const QString item =
        QInputDialog::getItem(this, tr("Font file"),
                              tr("This file holds several fonts:"), items, 0,
                              false, &ok);
    if (!ok)
        return {};
    const qsizetype chosen = items.indexOf(item);
    const int face = chosen < 0 ? 0 : numbers[std::size_t(chosen)];
    return face <= 0 ? path : path + QStringLiteral(":") + QString::number(face);
}
