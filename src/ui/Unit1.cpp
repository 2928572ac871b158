/*
 * Runs the main window: it takes a font from the dialog, a dropped file or the kept settings,
 * previews it, and opens the banks made. Each way in puts the font into FontDialog1->Font and
 * calls ShowChosenFont, which paints through UpdatePreview and enables ButtonCreate if the size is
 * accepted. Choices made by the user are then saved, while restored ones are just shown. The
 * running_ flag turns away drops and closing during a run, and lastRun_, lastFolder_ and
 * outputFolder_ decide which banks are shown.
 */
#include "Unit1.h"

#include "Image.h"
#include "bank/Fixes.h"
#include "bank/Settings.h"
#include "bank/Report.h"
#include "bank/RunRecord.h"
#include "files/FileIO.h"
#include "bank/Preview.h"
#include "PreviewZoom.h"
#include "GuideWindow.h"
#include "WindowState.h"
#include "Drops.h"
#include "Texts.h"
#include "fontfind/Fonts.h"
#include "text/Text.h"
#include "ui_Unit1.h"

#include <QAction>
#include <QCloseEvent>
#include <QEvent>
#include <QCoreApplication>
#include <QUrl>
#include <QFileInfo>
#include <QMenuBar>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMessageBox>
#include <QProgressBar>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include <new>
#include <optional>

// The constructor does not set this, so it stays null until other code assigns it.
TForm1* Form1 = nullptr;

// The order matters: the controls exist after setupUi, the menus are measured after BuildMenus,
// and the preview has its picture from FormCreate before RestoreSettings may paint a font into it.
TForm1::TForm1(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      ui_(std::make_unique<Ui::TForm1>()), fontDialog_(std::make_unique<TFontDialog>()) {
    ui_->setupUi(this);
    // A plain pointer for the other methods; fontDialog_ owns the dialog.
    FontDialog1 = fontDialog_.get();
    setAcceptDrops(true); // a font file dropped on the window is chosen
    // Borrowed pointers to the widgets setupUi made. Their Qt parents delete them, so nothing here
    // may.
    ButtonFont = ui_->ButtonFont;
    ButtonCreate = ui_->ButtonCreate;
    Edit1 = ui_->Edit1;
    Panel1 = ui_->Panel1;
    ImagePreview = ui_->ImagePreview;
    Label1 = ui_->Label1;
    Label2 = ui_->Label2;
    ProgressBar1 = ui_->ProgressBar1;

    // The form's controls sit in a client area of 338 x 141 under the menu
    // bar, each where the form puts it; single border, not resizable.
    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("clientArea"));
    for (QWidget* w : {static_cast<QWidget*>(Edit1), static_cast<QWidget*>(ButtonFont),
                       static_cast<QWidget*>(ButtonCreate), static_cast<QWidget*>(Label1),
                       static_cast<QWidget*>(Label2), static_cast<QWidget*>(Panel1),
                       static_cast<QWidget*>(ProgressBar1)}) {
        // setParent moves a widget to (0, 0) of its new parent, so the place is read before and
        // set again after.
        const QRect at = w->geometry();
        w->setParent(client_);
        w->setGeometry(at);
    }
    menuBar_ = new QMenuBar(this);
    // "ＭＳ Ｐゴシック" at 12 pixels, Japanese: fontconfig names the installed
    // face that stands in for it.
    TFont formFont;
    formFont.Name = "ＭＳ Ｐゴシック";
    QFont windowFont;
    windowFont.setFamilies({QString::fromStdString(formFont.Name),
                            QString::fromStdString(SubstitutedFamily(formFont))});
    windowFont.setPixelSize(12);
    setFont(windowFont);
    Edit1->setStyleSheet(QStringLiteral("QLineEdit { background: palette(button); }"));
    // Places the form's own text by its right edge. This comes after setFont because the width is
    // measured in the label's font.
    SetSizeLabel(Label2->text());

    connect(ButtonFont, &QPushButton::clicked, this, &TForm1::ButtonFontClick);
    connect(ButtonCreate, &QPushButton::clicked, this, &TForm1::ButtonCreateClick);
    BuildMenus();
    // A double click on the preview looks closer too.
    ImagePreview->installEventFilter(this);
    // A refused size's advice, under the message the preview shows.
    advice_ = new QLabel(ImagePreview);
    advice_->setObjectName(QStringLiteral("sizeAdvice"));
    advice_->setWordWrap(true);
    advice_->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    // Covers the preview from kAdviceTop to its bottom edge; UpdatePreview sets this again for
    // each font and may start it at the top.
    advice_->setGeometry(0, kAdviceTop, ImagePreview->width(), ImagePreview->height() - kAdviceTop);
    advice_->setStyleSheet(QStringLiteral("QLabel { background: white; "
                                          "color: #202020; padding: 1px 2px; }"));
    QFont adviceFont = advice_->font();
    adviceFont.setPixelSize(10);
    advice_->setFont(adviceFont);
    advice_->hide();
    // Glyphs the line layout cuts, between the preview's caption and the size.
    layoutCut_ = new QLabel(Label1->parentWidget());
    layoutCut_->setObjectName(QStringLiteral("layoutCut"));
    // Label1 has moved into client_ by now, and this label shares its parent, so Label1's
    // coordinates can be used as they are.
    layoutCut_->setGeometry(Label1->x() + Label1->width() + 4, Label1->y(), 150, Label1->height());
    layoutCut_->setStyleSheet(QStringLiteral("QLabel { color: #b00000; }"));
    layoutCut_->setFont(adviceFont);
    layoutCut_->hide();
    // The menu bar above the client area, as high as its menus ask.
    const int menuHeight = menuBar_->sizeHint().height();
    menuBar_->setGeometry(0, 0, 338, menuHeight);
    // The notice takes the bar's width past its menus.
    const QList<QAction*> menus = menuBar_->actions();
    const int menusEnd = menus.isEmpty() ? 0 : menuBar_->actionGeometry(menus.back()).right();
    // What the menus leave of the 338 pixels, less 12, but at least 40: menus ending at 200 leave
    // 126, menus ending at 300 would leave 26 and so get 40.
    runNotice_->setFixedWidth(std::max(40, 338 - menusEnd - 12));
    runNotice_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // After the width is set, because ShowNotice shortens its text to that width.
    SetOutputFolder(QString()); // said until a folder is chosen or kept
    client_->setGeometry(0, menuHeight, 338, 141);
    setFixedSize(338, 141 + menuHeight);
    // The place for a first start; Restore comes after it so that a kept place wins.
    move(203, 113);
    window_state::KeepToolkitSettings();
    window_state::Restore(this, QStringLiteral("main")); // where it stood last time
    ImagePreview->setAccessibleName(tr("Preview of the font as the banks get it"));
    Panel1->setAccessibleName(tr("Preview"));
    ProgressBar1->setAccessibleName(tr("Banks made"));
    // Before RestoreSettings, which may paint a kept font at once.
    FormCreate();
    RestoreSettings();
    // Nothing to preview before a font is chosen: the preview says how.
    if (!fontChosen_)
        ImagePreview->SetPlaceholder(
            tr("Choose a font (フォント選択, Ctrl+O) to see its glyphs here as the banks get them"));
    // The windows' places and recent lists kept in a file the program could
    // not use: said, and started afresh.
    if (const QString problem = window_state::TakeProblem(); !problem.isEmpty())
        ShowNotice(tr("Window places and recent lists start afresh"), problem);
}

// The zoom window gets the font just when ButtonCreate is enabled, so a refused font is passed as
// null and the picture alone is there to look at. exec returns when the window closes, so the
// pointers are needed no longer than this call.
void TForm1::ShowZoom() {
    PreviewZoom zoom(*ImagePreview->Picture(), ButtonCreate->isEnabled() ? &FontDialog1->Font : nullptr,
                     this);
    zoom.exec();
}

// Returns an absolute path to a guide that exists, or an empty string, which ShowGuide takes as
// not installed.
QString TForm1::GuidePath() {
    // Installed beside the program's share folder, else, in a build tree
    // (wherever it is), the guide of the source it was built from, as its
    // CMakeCache.txt names it.
    const QString here = QCoreApplication::applicationDirPath();
    const QString installed = here + QStringLiteral("/../share/doc/glyphsmith/guide.md");
    if (QFileInfo::exists(installed))
        return QFileInfo(installed).absoluteFilePath();
    // Climbs from the program's folder towards the root. The first CMakeCache.txt that opens
    // settles the matter: if it lacks the key, or names a source without a guide, the search ends
    // there with nothing.
    for (QDir dir(here); ; ) {
        QFile cache(dir.filePath(QStringLiteral("CMakeCache.txt")));
        if (cache.open(QIODevice::ReadOnly | QIODevice::Text)) {
            const QByteArray key = "CMAKE_HOME_DIRECTORY:INTERNAL=";
            while (!cache.atEnd()) {
                const QByteArray line = cache.readLine(64 * 1024).trimmed();
                if (!line.startsWith(key))
                    continue;
                // A line ending in "=/src/app" gives /src/app/docs/guide.md.
                const QString guide = QString::fromLocal8Bit(line.mid(key.size())) +
                                      QStringLiteral("/docs/guide.md");
                return QFileInfo::exists(guide) ? QFileInfo(guide).absoluteFilePath() : QString();
            }
            return {};
        }
        // Fails at the root, which ends the loop.
        if (!dir.cdUp())
            return {};
    }
}

void TForm1::ShowGuide() {
    const QString path = GuidePath();
    if (path.isEmpty()) {
        QMessageBox::information(this, windowTitle(), tr("The guide is not installed."));
        return;
    }
    // Made at the first call and used again after that, so a guide already open is brought to the
    // front rather than opened twice.
    if (!guide_)
        guide_ = std::make_unique<GuideWindow>(path, this);
    guide_->show();
    guide_->raise();
    guide_->activateWindow();
}

// Gathers the translated words as UTF-8 strings for code that works without Qt's string type. They
// are translated at each call, by the translators installed at that time.
TextClassWords TForm1::ClassWords() {
    // What the em layout chose, in the window's language.
    auto w = [](const QString& said) { return said.toStdString(); };
    TextClassWords words;
    words.EmLayout = w(tr("em layout: "));
    words.Glyphs = w(tr("glyphs"));
    words.TooLarge = w(tr("too large for the cell at any em: drawn by the em box, cut where they "
                          "cross its edge"));
    // The markers are left unfilled here, so a translation has to carry both %1 and %2.
    words.AtEm = w(tr("at em %1 px, baseline on row %2"));
    words.EmBox = w(tr("the em box's: "));
    words.MovedOne = w(tr("moved on its own to be whole: "));
    words.MovedMany = w(tr("moved on their own to be whole: "));
    words.LeftOut = w(tr("left in the em box as full-width: "));
    words.Closer = w(tr("with their accent drawn closer to be whole: "));
    // The first string of each pair stays in English whatever the language; the second is the
    // wording for the reader.
    words.Names = {{"ASCII", "ASCII"},
                   {"other Latin, Greek, Cyrillic and punctuation",
                    w(tr("other Latin, Greek, Cyrillic and punctuation"))},
                   {"bitmap strike", w(tr("bitmap strike"))}};
    return words;
}

BankLineWords TForm1::LineWords() {
    // A bank's line in the window's language.
    auto w = [](const QString& said) { return said.toStdString(); };
    BankLineWords words;
    words.FromFont = w(tr("from font"));
    words.FromFallback = w(tr("from fallback"));
    words.Blank = w(tr("blank"));
    words.Clipped = w(tr("clipped"));
    words.LostStrokes = w(tr("lost strokes"));
    words.Repaired = w(tr("repaired"));
    words.Moved = w(tr("moved to be whole"));
    words.Smaller = w(tr("drawn smaller to be whole"));
    words.EmptyFallback = w(tr("empty in the font, drawn from fallback"));
    words.EmptyBlank = w(tr("empty in the font, left blank"));
    words.NotRendered = w(tr("not rendered"));
    words.KeptApart = w(tr("kept apart from a look-alike"));
    words.Composed = w(tr("accented letters composed from their letter and marks"));
    words.Alike = w(tr("alike with a look-alike no rendering tells apart"));
    words.Fixed = w(tr("fixed by hand"));
    words.FallbackFaces = w(tr("fallback faces: "));
    // Spaces at the end belong to the words here, as in the comma below, and a translation decides
    // them for its own language.
    words.Range = w(tr("range "));
    words.Comma = w(tr(", "));
    return words;
}

// Closing in the middle of a run is refused every time; a Yes asks the run to stop and notes in
// closeAfterRun_ that the window is to close. Once that is noted, further attempts are ignored
// without asking again.
void TForm1::closeEvent(QCloseEvent* event) {
    if (running_) {
        event->ignore();
        if (closeAfterRun_)
            return;
        // The run waits for the answer: nothing is put in place meanwhile.
        hold_.Hold(true);
        const auto answer = QMessageBox::question(
            this, windowTitle(),
            tr("The banks are being made. Stop the run and quit? The banks in the folder stay "
               "as they were."),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        // running_ is read again because the message box handles events while it is open, so the
        // run may have ended before the answer came.
        if (answer == QMessageBox::Yes && running_) {
            closeAfterRun_ = true;
            CancelRun();
        }
        // Let go after either answer, or the run would wait for good. It comes after CancelRun, so
        // a run that wakes here has already been asked to stop.
        hold_.Hold(false);
        return;
    }
    // The bank browser may refuse to close, and then this window stays open too.
    if (browser_ && browser_->isVisible() && !browser_->close()) {
        event->ignore();
        return;
    }
    // Reached when the close goes ahead, so a refused close does not write the place.
    window_state::Keep(this, QStringLiteral("main"));
    QWidget::closeEvent(event);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    // Returning true ends the event here, so the preview itself does not get the double click.
    if (watched == ImagePreview && event->type() == QEvent::MouseButtonDblClick) {
        ShowZoom();
        return true;
    }
    // Keeps the menu's makeBanks action enabled exactly when the button is, whoever changed the
    // button. The event still goes on to the button.
    if (watched == ButtonCreate && event->type() == QEvent::EnabledChange)
        if (auto* make = findChild<QAction*>(QStringLiteral("makeBanks")))
            make->setEnabled(ButtonCreate->isEnabled());
    return QWidget::eventFilter(watched, event);
}

TForm1::~TForm1() {
    FormDestroy();
}

// Gives the preview a white 8-bit picture of its own size, so there is something to show before a
// font is painted. The cell bitmap and the glyph format are plain owning pointers that FormDestroy
// frees; a second call without it would leak them.
void TForm1::FormCreate() {
    TBitmap blank;
    blank.SetPixelFormat(TPixelFormat::pf8bit);
    blank.SetSize(ImagePreview->width(), ImagePreview->height());
    blank.Canvas()->Brush.Style = TBrushStyle::bsSolid;
    blank.Canvas()->Brush.Color = clWhite;
    blank.Canvas()->FillRect(TRect{0, 0, blank.Width(), blank.Height()});
    ImagePreview->Assign(blank);

    CellBitmap = new TBitmap;
    CellBitmap->SetPixelFormat(TPixelFormat::pf8bit);
    CellBitmap->SetSize(kCellSize, kCellSize);
    GlyphFormat = new CFormat_1bpp;
}

// Each pointer is cleared once deleted, so calling this again does nothing.
void TForm1::FormDestroy() {
    if (CellBitmap) {
        delete CellBitmap;
        CellBitmap = nullptr;
    }
    if (GlyphFormat) {
        delete GlyphFormat;
        GlyphFormat = nullptr;
    }
}

void TForm1::SetSizeLabel(const QString& text) {
    // Sizes itself to its text and keeps its right edge at x = 328.
    Label2->setText(text);
    const int w = Label2->sizeHint().width();
    // A text 60 pixels wide starts at x = 268.
    Label2->setGeometry(328 - w, 32, w, 12);
}

// The leading :: picks the free function; without it this method would call itself without end.
void TForm1::DrawCharCell(TCanvas* canvas, int x, int y, std::uint16_t codeUnit) {
    ::DrawCharCell(canvas, x, y, codeUnit);
}

// Returns whether the size was accepted, which ShowChosenFont uses to enable ButtonCreate. A font
// that cannot be used throws from here, and ShowChosenFont catches it.
bool TForm1::UpdatePreview() {
    const TFont& font = FontDialog1->Font;
    // Paints straight into the preview's picture, which is why Changed is called at the end.
    const PreviewFacts facts = PaintPreview(ImagePreview->Picture(), font);
    SetSizeLabel(QString::fromStdString(SizeLabel(facts.Points, facts.TextHeight)));
    // A refused size: the nearest that fit, beside the message the preview shows.
    QString advice;
    if (!facts.Accepted)
        advice = SizeAdviceText(font, facts.TextHeight > kMaxTextHeight);
    else
        advice = GridWarningText(font);
    // An accepted font's grid warning shows in these tooltips and not in the label, whose text
    // stays empty unless the size is refused.
    Label2->setToolTip(advice);
    ImagePreview->setToolTip(advice);
    // Refused: the advice seen without hovering, under the message. A
    // message drawn taller than the room above the advice cannot be read in
    // the chosen font: the label then covers the preview and says the
    // refusal itself, in the window's own font.
    const bool unreadable = !facts.Accepted && facts.TextHeight > kAdviceTop;
    QString shown = facts.Accepted ? QString() : advice;
    if (unreadable)
        shown = tr("%1 at %2pt is too large for the 16-dot cell: its text height is %3 px, and "
                   "at most %4 px fit.")
                    .arg(QString::fromStdString(Printable(font.Name)))
                    .arg(facts.Points)
                    .arg(facts.TextHeight)
                    .arg(kMaxTextHeight) +
                (advice.isEmpty() ? QString() : QStringLiteral("\n") + advice);
    // An unreadable message is covered from the top row; otherwise it stays visible above
    // kAdviceTop.
    const int top = unreadable ? 0 : kAdviceTop;
    advice_->setGeometry(0, top, ImagePreview->width(), ImagePreview->height() - top);
    advice_->setText(shown);
    advice_->setVisible(!shown.isEmpty());
    ShowLayoutCut(facts.Accepted ? &font : nullptr);
    ImagePreview->Changed();
    return facts.Accepted;
}

void TForm1::ButtonFontClick() {
    // Cancelled: the font, the preview and the kept settings stay as they were.
    if (!FontDialog1->Execute(this))
        return;
    fontChosen_ = true;
    ShowChosenFont();
    if (!FontDialog1->Note.isEmpty()) {
        // After ShowChosenFont, so the preview is already up to date when the dialog's note takes
        // the notice's place.
        runNotice_->setText(FontDialog1->Note);
        runNotice_->setToolTip(FontDialog1->Note);
    }
    SaveSettings();
    KeepRecent();
}


void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    if (!running_ && !DroppedPath(event->mimeData(), false).isEmpty())
        event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
    const QString path = DroppedPath(event->mimeData(), false);
    // Tested again at the drop, since a run may have begun after the drag came in.
    if (path.isEmpty() || running_)
        return;
    event->acceptProposedAction();
    ChooseFontFile(path);
}

void TForm1::ChooseFontFile(const QString& path) {
    if (running_)
        return;
    // A non-empty reason means the file is refused, and the font chosen before stays.
    if (const QString why = FontDialogWindow::WhyNotAFont(path); !why.isEmpty()) {
        QMessageBox::warning(this, windowTitle(), why);
        return;
    }
    // Kept whole: a name relative to where the program started would name
    // another file, or none, at the next start.
    FontDialog1->Font.Name = QFileInfo(path).absoluteFilePath().toStdString();
    // Just the name was replaced, so the size and style chosen before carry over to the new file.
    fontChosen_ = true;
    ShowChosenFont();
    SaveSettings();
    KeepRecent();
}

// Returns true when the font could be painted, even if its size was refused; false means that a
// message box has told of the failure.
bool TForm1::ShowChosenFont() {
    ImagePreview->SetPlaceholder(QString());
    // Off before anything can throw, so a failed preview cannot leave the button enabled for the
    // font before.
    ButtonCreate->setEnabled(false);
    Edit1->setText(QString::fromStdString(FontDialog1->Font.Name));
    try {
        if (UpdatePreview())
            ButtonCreate->setEnabled(true);
        ShowCreateTip();
        return true;
    } catch (const EFontError& e) {
        // The label no longer speaks of the font before: the size asked, no
        // height measured.
        SetSizeLabel(QString::fromStdString(SizeLabel(FontDialog1->Font.Size(), 0)));
        Label2->setToolTip(QString());
        ImagePreview->setToolTip(QString());
        ImagePreview->Changed();
        ShowCreateTip();
        QMessageBox::critical(this, windowTitle(), FontErrorText(e));
    } catch (const std::bad_alloc&) {
        // The picture may be partly painted by now, so the preview is told of the change here too.
        ImagePreview->Changed();
        ShowCreateTip();
        QMessageBox::critical(this, windowTitle(), tr("Out of memory"));
    }
    return false;
}

std::string TForm1::OutputFolder() const {
    // No folder chosen means the working folder.
    return outputFolder_.isEmpty() ? std::string(".") : outputFolder_.toStdString();
}

namespace {

// Whether dir holds a set of banks: the five files, each a bank's size.
bool HoldsBanks(const QString& dir) {
    // Without this, an empty name would be searched as if it were a folder.
    if (dir.isEmpty())
        return false;
    for (const std::string& path : BankPaths(dir.toStdString())) {
        const QFileInfo bank(QString::fromStdString(path));
        // Size and presence are all that is checked; the contents are not read.
        if (!bank.isFile() || bank.size() != qint64(kBankSize))
            return false;
    }
    return true;
}

} // namespace

void TForm1::ShowCreateTip() {
    // The cases are tried in order: no font yet, then a font that was refused, then where the
    // banks go. A button disabled because of a run falls through to the last, so the tip does not
    // blame the font.
    ButtonCreate->setToolTip(
        !fontChosen_ ? tr("Choose a font first (Ctrl+O)")
        : !ButtonCreate->isEnabled() && !running_
            ? tr("The font chosen cannot be made into banks: beside the preview is why")
            : (outputFolder_.isEmpty() ? tr("Asks for a folder to write into")
                                       : tr("Writes into: ") + outputFolder_) +
                  tr(" (Alt+M, Ctrl+S)"));
}

void TForm1::SetOutputFolder(const QString& dir) {
    // Stored first, because ShowCreateTip reads it.
    outputFolder_ = dir;
    ShowCreateTip();
    // Ctrl+B shows the banks just made, or, before any run, those the
    // folder already holds.
    if (auto* show = findChild<QAction*>(QStringLiteral("showLastBanks")); show && !running_)
        show->setEnabled(lastRun_ != nullptr || HoldsBanks(dir));
    // Before a run, the menu bar's end says where the banks will go.
    if (lastSummary_.isEmpty())
        ShowNotice(dir.isEmpty() ? tr("No folder chosen") : tr("Into: %1").arg(QDir(dir).dirName()),
                   dir.isEmpty() ? tr("Ctrl+S asks for a folder; Ctrl+Shift+O chooses one")
                                 : tr("Writes into: ") + dir);
}

void TForm1::ShowNotice(const QString& notice, const QString& tip) {
    // Cut in the middle to the label's width less 8 pixels: a width of 126 leaves 118 for the
    // text. The accessible name keeps the notice whole.
    runNotice_->setText(runNotice_->fontMetrics().elidedText(notice, Qt::ElideMiddle,
                                                             runNotice_->width() - 8));
    runNotice_->setToolTip(tip);
    runNotice_->setAccessibleName(notice);
}

void TForm1::ChooseFolder() {
    // From the folder chosen last, else the last run's, else the working one.
    const QString start = !outputFolder_.isEmpty() ? outputFolder_
                          : !lastFolder_.isEmpty() ? lastFolder_
                                                   : QDir::currentPath();
    const QString dir = QFileDialog::getExistingDirectory(
        this, tr("Folder to write the banks into"), start);
    if (dir.isEmpty())
        return;
    // Checked before anything is stored, so a folder that the settings cannot hold does not become
    // the current one.
    if (!KeepableFolder(dir.toStdString())) {
        QMessageBox::warning(this, windowTitle(),
                             tr("A folder whose name holds a control character cannot be kept; "
                                "choose another:") +
                                 QStringLiteral("\n\n") +
                                 QString::fromStdString(Printable(dir.toStdString())));
        return;
    }
    SetOutputFolder(dir);
    SaveSettings();
    KeepRecent();
}

void TForm1::ShowSummary() {
    if (lastSummary_.isEmpty())
        return;
    QMessageBox box(QMessageBox::Information, windowTitle(), lastSummary_, QMessageBox::Close, this);
    box.setObjectName(QStringLiteral("summaryBox"));
    QPushButton* banks =
        box.addButton(tr("Show the banks just made"), QMessageBox::ActionRole);
    banks->setObjectName(QStringLiteral("summaryShowBanks"));
    box.exec();
    // Done after the box has closed, so the browser does not open behind a modal box.
    if (box.clickedButton() == banks)
        ShowBanks(true);
}

void TForm1::RestoreSettings() {
    const std::string path = SettingsPath();
    if (path.empty())
        return;
    RunSettings kept;
    bool exists = false;
    if (files::FileResult r = ReadSettings(path, kept, &exists); !r) {
        // A file that is not there yet, as at a first start, passes in silence; one that exists
        // but cannot be read is reported.
        if (exists)
            QMessageBox::warning(this, windowTitle(),
                                 tr("The choices kept from last time could not be read; the "
                                    "window starts without them.\n\n") +
                                     QString::fromStdString(Printable(r.Reason)));
        return;
    }
    // Before the font is looked at, so a folder kept without a font is still restored.
    SetOutputFolder(QString::fromStdString(kept.Folder));
    if (!kept.HasFont)
        return;
    FontDialog1->Font = kept.Font;
    fontChosen_ = true;
    // A kept font that no longer opens is reported by ShowChosenFont, and the window starts all
    // the same.
    ShowChosenFont();
}

void TForm1::SaveSettings() {
    RunSettings kept;
    kept.Font = FontDialog1->Font;
    // Tells a font that was chosen from the dialog's initial one, so that RestoreSettings does not
    // take the latter for a choice.
    kept.HasFont = fontChosen_;
    kept.Folder = outputFolder_.toStdString();
    const std::string path = SettingsPath();
    std::string aside;
    // On success, a non-empty aside names where an unreadable old file was moved to, and the user
    // is told.
    if (files::FileResult r = WriteSettings(path, kept, &aside); !r)
        QMessageBox::warning(this, windowTitle(),
                             tr("The choices could not be kept: ") +
                                 QString::fromStdString(Printable(path + ": " + r.Reason)));
    else if (!aside.empty())
        QMessageBox::information(
            this, windowTitle(),
            tr("The settings file that could not be read is kept aside, and the new choices "
               "saved. The old file: ") +
                QString::fromStdString(Printable(aside)));
}

// With lastRun set, shows the session's run, or, before any run, the set in the output folder. If
// neither exists, or lastRun is false, it asks for a folder, and cancelling that opens nothing.
void TForm1::ShowBanks(bool lastRun) {
    QString folder = lastFolder_;
    if (lastRun && !lastRun_ && HoldsBanks(outputFolder_)) {
        folder = outputFolder_; // no run yet: the banks the output folder holds
    } else if (!lastRun || !lastRun_) {
        folder = QFileDialog::getExistingDirectory(this, tr("Folder of banks"),
                                                   QDir::currentPath());
        if (folder.isEmpty())
            return;
    }
    auto browser = std::make_unique<BankBrowser>();
    QString error;
    // The run's record goes to the browser if it is marked Known and the folder is the one that
    // run wrote to; for other banks it would describe the wrong set.
    const bool fromRun = lastRun && lastRun_ && lastRun_->Known && folder == lastFolder_;
    if (!browser->Open(folder, error, fromRun ? lastRun_.get() : nullptr)) {
        QMessageBox::warning(this, windowTitle(), error);
        return;
    }
    // Banks of this session's run: a second set can be made from their font.
    if (lastRun && lastRun_ && folder == lastFolder_)
        browser->SetFont(lastFont_);
    // Replaced after Open has succeeded, so a folder that cannot be opened leaves the browser
    // before in place.
    browser_ = std::move(browser);
    browser_->show();
}
