// The window's recent fonts and output folders: kept when chosen, offered
// again from the File menu.
#include "Unit1.h"

#include "WindowState.h"
#include "bank/Settings.h"
#include "text/Text.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

namespace {

const QString kFonts = QStringLiteral("fonts");
const QString kFolders = QStringLiteral("folders");

// A font's entry: its choices as the settings file writes them, so that
// everything chosen with it comes back.
QString FontEntry(const TFont& font) {
    RunSettings s;
    s.Font = font;
    s.HasFont = true;
    return QString::fromStdString(SettingsText(s));
}

} // namespace

void TForm1::KeepRecent() {
    if (fontChosen_ && ButtonCreate->isEnabled())
        window_state::AddRecent(kFonts, FontEntry(FontDialog1->Font));
    if (!outputFolder_.isEmpty())
        window_state::AddRecent(kFolders, outputFolder_);
    ShowRecent();
}

namespace {

// Empties a recent list's menu. Its actions are deleted later, not at once:
// the one chosen is still being triggered when the lists are shown anew.
void Empty(QMenu* menu) {
    for (QAction* a : menu->actions()) {
        menu->removeAction(a);
        a->deleteLater();
    }
}

} // namespace

void TForm1::ShowRecent() {
    Empty(recentFonts_);
    for (const QString& entry : window_state::Recent(kFonts)) {
        RunSettings s;
        if (!ParseSettings(entry.toStdString(), s) || !s.HasFont)
            continue; // written by another version: passed over
        const TFont font = s.Font;
        const QString name = QString::fromStdString(Printable(font.Name));
        const QString label = (IsFontPath(font.Name) ? QFileInfo(name).fileName() : name) +
                              QStringLiteral(", %1pt").arg(font.Size());
        QAction* a = recentFonts_->addAction(label);
        a->setToolTip(name);
        connect(a, &QAction::triggered, this, [this, font, entry] {
            if (running_)
                return;
            const TFont before = FontDialog1->Font;
            const bool chosenBefore = fontChosen_;
            FontDialog1->Font = font;
            fontChosen_ = true;
            if (!ShowChosenFont()) {
                // A font that cannot be opened now (a file gone, or no longer
                // a font) leaves the list and is never kept as the choice:
                // the font before stays.
                window_state::RemoveRecent(kFonts, entry);
                FontDialog1->Font = before;
                fontChosen_ = chosenBefore;
                if (fontChosen_)
                    ShowChosenFont();
                else
                    Edit1->clear();
                ShowRecent();
                return;
            }
            SaveSettings();
            KeepRecent();
        });
    }
    recentFonts_->setEnabled(!running_ && !recentFonts_->isEmpty());
    Empty(recentFolders_);
    for (const QString& dir : window_state::Recent(kFolders)) {
        QAction* a = recentFolders_->addAction(dir);
        connect(a, &QAction::triggered, this, [this, dir] {
            if (running_)
                return;
            if (!QFileInfo(dir).isDir()) {
                window_state::RemoveRecent(kFolders, dir);
                ShowRecent();
                QMessageBox::warning(this, windowTitle(),
                                     tr("The folder is no longer there: ") + dir);
                return;
            }
            // The folder itself, where a link in the list leads: the banks go
            // where the window says they go.
            SetOutputFolder(QFileInfo(dir).canonicalFilePath());
            SaveSettings();
            KeepRecent();
        });
    }
    recentFolders_->setEnabled(!running_ && !recentFolders_->isEmpty());
}
