/*
 * Shows a folder of glyph banks as a grid of cells that can be filtered, inspected and compared
 * with a second set. Open reads the banks at once but leaves a report to a worker thread, so
 * ShowFacts runs straight away and again when the report is in. ShowFacts rebuilds the filter and
 * calls ApplyFilter, which puts every code unit through Matches and hands the grid the list.
 * Selecting a cell goes the other way, from the grid's signal to FactsText and ShowBeside. The
 * widgets share banks_, facts_, fixes_ and other_, all changed on the window's own thread.
 */
#include "BankBrowser.h"

#include "FontDialog.h"
#include "QuitKeys.h"
#include "Texts.h"
#include "fontfind/Fonts.h"
#include "text/Text.h"

#include <QComboBox>
#include <QApplication>
#include <QFormLayout>
#include <QTemporaryDir>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>

#include "Drops.h"
#include "FitScreen.h"
#include "WindowState.h"
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QProgressBar>
#include <QThread>
#include <QImage>
#include <QPixmap>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace {

// What the filter shows; blocks follow kFirstBlock.
enum Filter {
    // New kinds go before kFirstBlock: block b is stored in the filter as kFirstBlock + b, and
    // Matches subtracts it again in its default branch.
    kAll, kClipped, kStrokes, kFallback, kBlank, kNotRendered, kJis0208, kDiffers, kFixed,
    kFirstBlock
};

// A record drawn at zoom, ink black on white, with a one-pixel grey frame.
QImage CellImage(const std::uint8_t* record, int zoom) {
    // The 2 is the frame, one pixel on each side: a cell of 16 pixels at zoom 8 gives an image of
    // 130.
    const int side = kCellSize * zoom + 2;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(QColor(0xC8, 0xC8, 0xC8));
    QPainter p(&image);
    p.fillRect(1, 1, side - 2, side - 2, Qt::white);
    const auto rows = RowsOf(record);
    // The highest of a row's 16 bits is its leftmost pixel: x = 0 tests 0x8000 and x = 15 tests 1.
    // The 1 added to each position steps over the frame.
    for (int y = 0; y < kCellSize; ++y)
        for (int x = 0; x < kCellSize; ++x)
            if (rows[std::size_t(y)] & (0x8000u >> x))
                p.fillRect(1 + x * zoom, 1 + y * zoom, zoom, zoom, Qt::black);
    return image;
}

} // namespace

// ---------------------------------------------------------------- BankBrowser

void BankBrowser::QuitsAlone() {
    // For a browser that runs as the whole program: the quit key closes this window.
    auto* quit = new QShortcut(QKeySequence::Quit, this, [this] { close(); });
    // Application-wide, so the key also works while another window of the program, such as a
    // dialog, has the focus.
    quit->setContext(Qt::ApplicationShortcut);
    new QuitKeys(this);
}

void BankBrowser::dragEnterEvent(QDragEnterEvent* event) {
    // Qt delivers the drop only if the drag was accepted here, so this test and the one in
    // dropEvent must stay the same.
    if (!DroppedPath(event->mimeData(), true).isEmpty())
        event->acceptProposedAction();
}

void BankBrowser::dropEvent(QDropEvent* event) {
    const QString dir = DroppedPath(event->mimeData(), true);
    if (dir.isEmpty())
        return;
    event->acceptProposedAction();
    // Open changes nothing in the window when the folder cannot be read, so after the warning the
    // old banks are still shown.
    QString error;
    if (!Open(dir, error))
        QMessageBox::warning(this, windowTitle(), error);
}

BankBrowser::BankBrowser(QWidget* parent) : QWidget(parent, Qt::Window) {
    // Closing only hides the window; its banks and comparison are kept until the object itself is
    // destroyed.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAcceptDrops(true);
    Filter = new QComboBox(this);
    Jump = new QLineEdit(this);
    Jump->setPlaceholderText(tr("A character or U+XXXX"));
    // Wide enough to show its placeholder whole, in any language.
    Jump->setMinimumWidth(Jump->fontMetrics().horizontalAdvance(Jump->placeholderText()) +
                          Jump->textMargins().left() + Jump->textMargins().right() + 16);
    ZoomBox = new QSpinBox(this);
    ZoomBox->setRange(1, 8);
    ZoomBox->setValue(2);
    ZoomBox->setSuffix(QStringLiteral("x"));
    Count = new QLabel(this);
    Facts = new QLabel(this);
    Facts->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Facts->setWordWrap(true);
    Legend = new QLabel(this);
    Legend->setWordWrap(true);
    EditButton = new QPushButton(tr("&Fix…"), this);
    // Nothing is selected yet. The selectedChanged handler below enables this button, and the one
    // for removing a fix only when the cell has one.
    EditButton->setEnabled(false);
    RemoveFixButton = new QPushButton(tr("&Remove the fix…"), this);
    RemoveFixButton->setObjectName(QStringLiteral("removeFix"));
    RemoveFixButton->setToolTip(tr("Takes the selected cell's fix out of the folder's fixes "
                                   "file (Delete)"));
    RemoveFixButton->setEnabled(false);
    CompareButton = new QPushButton(tr("&Compare…"), this);
    SecondSetButton = new QPushButton(tr("Make with &other settings and compare…"), this);
    SecondSetButton->setObjectName(QStringLiteral("makeSecondSet"));
    // Stays off until SetFont has told which font the banks were made with.
    SecondSetButton->setEnabled(false);
    SecondSetButton->setToolTip(tr("Makes the same font with another hinting or layout into a "
                                   "temporary folder and shows the cells that differ"));
    Beside = new QLabel(this);
    ReportProgress = new QProgressBar(this);
    ReportProgress->setRange(0, 0); // busy: a report is read in one piece
    ReportProgress->setFormat(tr("Reading the report…"));
    ReportProgress->setTextVisible(true);
    ReportProgress->hide();
    Grid = new BankGrid(this);
    // The tip and the line of facts under the grid come from the same function, so they cannot
    // disagree.
    Grid->SetTip([this](std::uint16_t cu) { return FactsText(cu); });

    // Two rows, so that the browser fits a screen of 960 pixels across
    // (1920 at a scale of 2): what is shown, then what can be done.
    Filter->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    Filter->setMinimumContentsLength(18);
    auto* bar = new QHBoxLayout;
    // Each field's label takes it by its mnemonic (Alt+S, Alt+G, Alt+Z).
    auto labelled = [&](const QString& text, QWidget* field) {
        auto* label = new QLabel(text, this);
        label->setBuddy(field);
        bar->addWidget(label);
    };
    labelled(tr("&Show:"), Filter);
    bar->addWidget(Filter, 1);
    bar->addSpacing(12);
    labelled(tr("&Go to:"), Jump);
    bar->addWidget(Jump);
    bar->addSpacing(12);
    labelled(tr("&Zoom:"), ZoomBox);
    bar->addWidget(ZoomBox);
    auto* actions = new QHBoxLayout;
    actions->addWidget(EditButton);
    actions->addWidget(RemoveFixButton);
    actions->addWidget(CompareButton);
    actions->addWidget(SecondSetButton);
    actions->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addLayout(actions);
    layout->addWidget(Count);
    layout->addWidget(ReportProgress);
    layout->addWidget(Grid, 1);
    auto* facts = new QHBoxLayout;
    facts->addWidget(Beside);
    facts->addWidget(Facts, 1);
    layout->addLayout(facts);
    layout->addWidget(Legend);
    FitToScreen(this, QSize(840, 680), parent);
    window_state::Restore(this, QStringLiteral("browser")); // as large as it was left
    // Closed as other windows are: Ctrl+W, or Escape.
    new QShortcut(QKeySequence::Close, this, [this] { close(); });
    new QShortcut(QKeySequence(Qt::Key_Escape), this, [this] { close(); });

    // ShowFacts silences this signal while it refills the box; otherwise any change of the current
    // entry, by hand or from code, filters the grid anew.
    connect(Filter, &QComboBox::currentIndexChanged, this, [this] { ApplyFilter(); });
    connect(Jump, &QLineEdit::returnPressed, this, [this] { JumpTo(); });
    connect(ZoomBox, &QSpinBox::valueChanged, Grid, &BankGrid::SetZoom);
    // The button for removing a fix is set from fixes_ as it stands at the moment of selection, so
    // a later change to fixes_ does not by itself update the button.
    connect(Grid, &BankGrid::selectedChanged, this, [this](int cu) {
        Facts->setText(FactsText(std::uint16_t(cu)));
        ShowBeside(std::uint16_t(cu));
        EditButton->setEnabled(true);
        RemoveFixButton->setEnabled(fixes_.count(std::uint16_t(cu)) != 0);
    });
    connect(CompareButton, &QPushButton::clicked, this, [this] {
        const QString other = QFileDialog::getExistingDirectory(
            this, tr("Folder of banks to compare with"), dir_);
        if (other.isEmpty())
            return;
        QString error;
        if (!CompareWith(other, error))
            QMessageBox::warning(this, windowTitle(), error);
    });
    connect(SecondSetButton, &QPushButton::clicked, this, [this] {
        // Which hinting and layout, the first set's to start with.
        QDialog ask(this);
        ask.setWindowTitle(SecondSetButton->text());
        auto* hinting = new QComboBox(&ask);
        AddHintingChoices(hinting);
        // font_ can be read without a test here because the button is enabled only by SetFont. The
        // item is found by its stored value, not its position, so the order of the choices is free
        // to change.
        hinting->setCurrentIndex(hinting->findData(int(font_->Hinting)));
        auto* layout = new QComboBox(&ask);
        AddLayoutChoices(layout);
        layout->setCurrentIndex(layout->findData(int(font_->Layout)));
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &ask);
        connect(buttons, &QDialogButtonBox::accepted, &ask, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, &ask, &QDialog::reject);
        auto* form = new QFormLayout(&ask);
        form->addRow(tr("&Hinting:"), hinting);
        form->addRow(tr("&Layout:"), layout);
        form->addRow(buttons);
        if (ask.exec() != QDialog::Accepted)
            return;
        QString error;
        // The banks are made on this thread, so the window does not respond meanwhile. Each
        // override needs one restore, so no return may be put between the two calls.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const bool ok = CompareWithSecondSet(THinting(hinting->currentData().toInt()),
                                             TLayout(layout->currentData().toInt()), error);
        QApplication::restoreOverrideCursor();
        if (!ok)
            QMessageBox::warning(this, windowTitle(), error);
    });
    connect(Grid, &BankGrid::activated, this, [this] { EditSelected(); });
    connect(EditButton, &QPushButton::clicked, this, [this] { EditSelected(); });
    connect(RemoveFixButton, &QPushButton::clicked, this, [this] { RemoveSelectedFix(); });
    new QShortcut(QKeySequence::Delete, Grid, [this] { RemoveSelectedFix(); });
}

// What the report's thread and the window share, held by both through a shared_ptr. The thread
// writes it and the window reads it only after the thread has finished, so it needs no lock. Banks
// is a copy, which opening another folder cannot change under the reader.
struct BankBrowser::ReportRead {
    std::string Path;
    BankSet Banks; // the banks it must name
    RunRecord Facts;
    std::string Error;
    bool Ok = false;
};

// Loads a folder and shows it. Facts come from runFacts when given, else from the report named or
// the one beside the banks, else there are none. False is returned only when the banks cannot be
// read, with error set; a bad report or fixes file is told in the title instead.
bool BankBrowser::Open(const QString& dir, QString& error, const RunRecord* runFacts,
                       const QString& report) {
    BankSet banks;
    // Read into a local set first, so that a failure leaves the banks on show untouched.
    if (!ReadFolder(dir, banks, error))
        return false;
    // Only the links to this window are cut. The thread's link to its own deleteLater stays, and
    // its shared_ptr keeps the data it works on alive.
    if (reader_) {
        // A report still being read for the last folder: its result is
        // dropped, and its thread deletes itself when done.
        disconnect(reader_, nullptr, this, nullptr);
        reader_ = nullptr;
        reading_.reset();
    }
    banks_ = std::move(banks);
    dir_ = dir;
    // Emptied before any source is tried, so facts of the previous folder never describe the new
    // banks while a report is being read.
    facts_ = {};
    factsSource_ = tr("the bits alone (no report beside the banks)");
    const QString reportPath =
        report.isEmpty() ? QDir(dir).filePath(QString::fromUtf8(kReportFileName)) : report;
    // Facts handed over by the caller win even when a report exists, and no thread is started.
    if (runFacts) {
        facts_ = *runFacts;
        factsSource_ = tr("this session's run");
    } else if (QFileInfo::exists(reportPath)) {
        // Read on a thread of its own (a report is some megabytes); the bits
        // are shown meanwhile.
        auto read = std::make_shared<ReportRead>();
        read->Path = reportPath.toStdString();
        read->Banks = banks_;
        reading_ = read;
        // The thread captures read alone and not this, so it touches no widget and no member of
        // the window.
        reader_ = QThread::create([read] {
            const files::FileResult r = ReadReport(read->Path, read->Facts, &read->Banks);
            read->Ok = r.Ok;
            read->Error = r.Reason;
        });
        factsSource_ = tr("the report ") + QFileInfo(reportPath).fileName() +
                       tr(", being read…");
        // The thread goes when it is done, whether or not this still waits for it.
        connect(reader_, &QThread::finished, reader_, &QObject::deleteLater);
        // With this as the context object, the handler runs on the window's thread although the
        // signal comes from the worker, so it may change members and widgets. The file name is
        // captured by value because reportPath is gone by then.
        connect(reader_, &QThread::finished, this, [this, read, name = QFileInfo(reportPath).fileName()] {
            reader_ = nullptr;
            reading_.reset();
            ReportProgress->hide();
            if (read->Ok) {
                facts_ = std::move(read->Facts);
                factsSource_ = tr("the report ") + name;
            } else {
                factsSource_ = tr("the bits alone (") + name + QStringLiteral(": ") +
                               QString::fromStdString(Printable(read->Error)) + QStringLiteral(")");
            }
            ShowFacts();
            emit FactsReady();
        });
        ReportProgress->show();
        reader_->start();
    }
    // Glyphs fixed by hand in the folder, marked whatever else is known.
    fixesNote_.clear();
    // A failure here is not an error of Open: the banks are still shown, and the reason is added
    // to the title.
    if (files::FileResult r = ReadFixes(FixesPath(dir.toStdString()), fixes_); !r)
        fixesNote_ = QStringLiteral("; ") + QString::fromStdString(Printable(r.Reason));

    // Neither this list nor the blocks depend on the folder, so both are built on the first Open
    // and kept for the next ones.
    if (jis0208_.empty()) {
        jis0208_ = CharsetCodePoints("JIS X 0208");
        std::sort(jis0208_.begin(), jis0208_.end()); // looked up by code point
    }
    if (blocks_.empty())
        blocks_ = BlocksBelow(char32_t(kCodeUnits));
    ShowFacts();
    return true;
}

// Brings the title, grid, filter and legend in line with the members. It runs again when a report
// arrives, so it must be repeatable without losing the user's choice. The grid gets its data
// first, since the legend asks it for each cell's kind.
void BankBrowser::ShowFacts() {
    setWindowTitle(tr("Banks: ") + QDir(dir_).absolutePath() + QStringLiteral(" — ") +
                   factsSource_ + fixesNote_);
    Grid->SetBanks(&banks_, &facts_, &fixes_);
    // An empty box gives no data, which reads as 0, or kAll, so the first call selects all cells.
    const int was = Filter->currentData().toInt();
    {
        // Clearing and filling the box would each fire currentIndexChanged and scan all the code
        // units; blocked, the work is done once by the ApplyFilter at the end.
        const QSignalBlocker quiet(Filter);
        Filter->clear();
        Filter->addItem(tr("All cells"), kAll);
        // These four kinds are known only from a run's record; the bits alone cannot tell a
        // clipped glyph from one designed that way.
        if (facts_.Known) {
            Filter->addItem(tr("Clipped"), kClipped);
            Filter->addItem(tr("Lost or repaired strokes"), kStrokes);
            Filter->addItem(tr("From a fallback face"), kFallback);
            Filter->addItem(tr("Not rendered"), kNotRendered);
        }
        Filter->addItem(tr("Blank"), kBlank);
        Filter->addItem(tr("Fixed by hand"), kFixed);
        Filter->addItem(tr("JIS X 0208 only"), kJis0208);
        for (std::size_t b = 0; b < blocks_.size(); ++b)
            Filter->addItem(QString::fromStdString(blocks_[b].Name).replace(QLatin1Char('_'), QLatin1Char(' ')),
                            int(kFirstBlock + b));
        // The filter chosen while the report was read stays chosen.
        if (const int at = Filter->findData(was); at >= 0)
            Filter->setCurrentIndex(at);
    }
    ShowLegend();
    ApplyFilter();
}

int BankBrowser::InkOf(std::uint16_t cu) const {
    return RecordInk(RecordOf(banks_, cu));
}

// Decides whether one cell passes a filter. Filters on facts need the cell's bank to have been
// written by the recorded run; blank, fixed, character set, difference and block are judged
// without it.
bool BankBrowser::Matches(int filter, std::uint16_t cu) const {
    const bool known = facts_.Known && facts_.written[cu];
    // Without facts an empty GlyphFacts stands in, so notes is not indexed; the const reference
    // keeps that temporary alive to the end of the function.
    const GlyphFacts& f = facts_.Known ? facts_.notes[cu] : GlyphFacts{};
    switch (filter) {
    case kAll:
        return true;
    case kClipped:
        return known && f.Clipped;
    case kStrokes:
        return known && (f.LostStroke || f.Repaired);
    case kFallback:
        return known && f.Source == TGlyphSource::Fallback;
    case kNotRendered:
        return known && f.NotRendered;
    case kBlank:
        return InkOf(cu) == 0;
    case kFixed:
        return fixes_.count(cu) != 0;
    case kJis0208:
        // Needs jis0208_ in ascending order, which Open sees to before the first filter runs.
        return std::binary_search(jis0208_.begin(), jis0208_.end(), char32_t(cu));
    case kDiffers:
        // other_ is empty until a comparison has been made, so its size is tested before any
        // record of it is looked up.
        return other_.size() == kBankTable.size() &&
               std::memcmp(RecordOf(banks_, cu), RecordOf(other_, cu), kGlyphBytes) != 0;
    default: {
        // The bound is tested before the block is read, so a number past the last block matches
        // nothing. First and Last both belong to the block.
        const std::size_t b = std::size_t(filter - kFirstBlock);
        return b < blocks_.size() && cu >= blocks_[b].First && cu <= blocks_[b].Last;
    }
    }
}

bool BankBrowser::ReadFolder(const QString& dir, BankSet& banks, QString& error) {
    std::string failed;
    if (files::FileResult r = ReadBankFolder(dir.toStdString(), banks, &failed); !r) {
        // The failing file's name comes from outside, so it goes through Printable together with
        // the reason before it reaches a message box.
        error = QString::fromStdString(Printable(failed + ": " + r.Reason));
        return false;
    }
    return true;
}

void BankBrowser::closeEvent(QCloseEvent* event) {
    window_state::Keep(this, QStringLiteral("browser"));
    QWidget::closeEvent(event);
}

bool BankBrowser::ShowsFixedOnly() const {
    return Filter->currentData().toInt() == kFixed;
}

// Scans the whole code range in ascending order, so the cells shown are always sorted by code unit
// whatever the filter.
void BankBrowser::ApplyFilter() {
    const int filter = Filter->currentData().toInt();
    std::vector<std::uint16_t> shown;
    for (std::size_t cu = 0; cu < kCodeUnits; ++cu)
        if (Matches(filter, std::uint16_t(cu)))
            shown.push_back(std::uint16_t(cu));
    Grid->SetShown(std::move(shown));
    // The count is read back from the grid because shown has been moved from. The counts for each
    // bank are added only while the differences are on show.
    Count->setText(tr("%1 cells").arg(Grid->Shown().size()) +
                   (filter == kDiffers ? QStringLiteral(" (") + differText_ + QStringLiteral(")")
                                       : QString()));
}

// Finds a cell by a character or its code. The range is tested before the value is narrowed to 16
// bits, since U+13042 would otherwise land on U+3042.
void BankBrowser::JumpTo() {
    const auto cu = CharacterOrCodeUnit(Jump->text().trimmed().toStdString());
    if (!cu || *cu >= kCodeUnits) {
        Facts->setText(tr("Give a character or a code unit from U+0000 to U+9FFF"));
        return;
    }
    if (!Grid->Select(std::uint16_t(*cu))) {
        // Not among the cells shown: show all of them, then it.
        Filter->setCurrentIndex(0);
        // The change to entry 0 has already run ApplyFilter through the signal, so this second
        // attempt searches all cells. Entry 0 is always "All cells": ShowFacts adds it first and
        // CompareWith inserts behind it.
        Grid->Select(std::uint16_t(*cu));
    }
    Grid->setFocus(); // the cell found is worked on from the grid, as it was reached
}

BankBrowser::~BankBrowser() {
    // A report still being read: the thread owns its own copy of what it
    // reads and ends on its own; it is waited for so none outlives the program.
    if (reader_) {
        disconnect(reader_, nullptr, this, nullptr);
        // The window's handler is cut off first, so it cannot run on an object being destroyed.
        // The thread is then deleted here and not left to deleteLater, which needs an event loop
        // that may no longer run; Qt drops events still pending for a deleted object.
        reader_->wait();
        delete reader_;
    }
}

// Gives the font the banks were made with, which CompareWithSecondSet starts from when it makes
// another set.
void BankBrowser::SetFont(const TFont& font) {
    font_ = font;
    SecondSetButton->setEnabled(true);
}

// Makes the same font's banks again with other hinting or layout and compares them with the ones
// on show. The temporary folder belongs to a local pointer, so any return before the end removes
// it together with what was written.
bool BankBrowser::CompareWithSecondSet(THinting hinting, TLayout layout, QString& error) {
    if (!font_) {
        error = tr("The font these banks were made with is not known");
        return false;
    }
    auto dir = std::make_unique<QTemporaryDir>();
    if (!dir->isValid()) {
        error = tr("No temporary folder: ") + dir->errorString();
        return false;
    }
    // A copy, so that font_ keeps the first set's settings and the next question starts from them
    // again.
    TFont font = *font_;
    font.Hinting = hinting;
    font.Layout = layout;
    QStringList failures;
    try {
        const BankSetRun run = WriteFontBanks(dir->path().toStdString(), font, BankThreads(), true);
        if (!run.Refused.empty())
            failures << QString::fromStdString(Printable(run.Refused));
        // A run refused as a whole is reported once; the banks' own reasons are listed only when
        // the run itself was accepted.
        for (const BankRun& r : run.Banks)
            if (!r.Ok && run.Refused.empty())
                failures << QString::fromStdString(Printable(r.Reason));
    } catch (const EFontError& e) {
        failures << FontErrorText(e);
    }
    if (!failures.isEmpty()) {
        error = tr("The second set could not be made:\n") +
                failures.join('\n');
        return false;
    }
    // Named by its settings, not by its temporary folder.
    if (!CompareWith(dir->path(), error,
                     tr("hinting %1, %2").arg(HintingWord(hinting),
                                              layout == TLayout::Em ? tr("em box layout")
                                                                    : tr("line layout"))))
        return false;
    secondSet_ = std::move(dir); // the old one, if any, goes
    return true;
}

// Compares the shown banks with another folder, record by record, and switches the filter to the
// cells that differ. An empty name means the folder's own name is used. When the folder cannot be
// read, the previous comparison stays as it was.
bool BankBrowser::CompareWith(const QString& other, QString& error, const QString& name) {
    BankSet banks;
    if (!ReadFolder(other, banks, error))
        return false;
    other_ = std::move(banks);
    otherDir_ = other;
    otherName_ = name.isEmpty() ? QDir(other).dirName() : name;
    // Reset to one zero for each bank, so a second comparison does not add to the first one's
    // counts.
    differPerBank_.assign(kBankTable.size(), 0);
    for (std::size_t cu = 0; cu < kCodeUnits; ++cu)
        if (std::memcmp(RecordOf(banks_, cu), RecordOf(other_, cu), kGlyphBytes) != 0)
            ++differPerBank_[cu / kGlyphsPerBank];
    QStringList counts;
    int total = 0;
    for (std::size_t row = 0; row < kBankTable.size(); ++row) {
        // The first three characters of a bank's file name serve as its label, as in "abc: 12".
        counts << QString::fromUtf8(kBankTable[row].FileName).left(3) + QStringLiteral(": ") +
                      QString::number(differPerBank_[row]);
        total += differPerBank_[row];
    }
    const QString label = tr("Differing from %1 (%2)")
                              .arg(otherName_)
                              .arg(total);
    // Set before the filter is touched below, because ApplyFilter prints this text beside the
    // count.
    differText_ = counts.join(QStringLiteral(", "));
    int index = Filter->findData(kDiffers);
    if (index < 0) {
        // Placed right behind "All cells", which JumpTo relies on finding at entry 0. A later
        // comparison finds the entry by its data and only renames it.
        Filter->insertItem(1, label, kDiffers);
        index = 1;
    } else {
        Filter->setItemText(index, label);
    }
    // Choosing the entry that is already current sends no signal, so the filter is applied by hand
    // in that case; otherwise the change of entry does it.
    if (Filter->currentIndex() == index)
        ApplyFilter();
    else
        Filter->setCurrentIndex(index);
    return true;
}

void BankBrowser::ShowBeside(std::uint16_t cu) {
    // Before a folder has been read there is no record to draw.
    if (banks_.size() != kBankTable.size())
        return;
    const QImage mine = CellImage(RecordOf(banks_, cu), 8);
    if (other_.size() != kBankTable.size()) {
        Beside->setPixmap(QPixmap::fromImage(mine));
        Beside->setToolTip(dir_);
        return;
    }
    const QImage theirs = CellImage(RecordOf(other_, cu), 8);
    // Each glyph over the name of the folder it is from.
    const QFontMetrics fm(font());
    // With images 130 pixels wide the whole is 268 across, and the second glyph starts at 138. The
    // label's height is added on top, so both glyphs are drawn that far down.
    const int gap = 8, label = fm.height() + 2, width = mine.width();
    QImage both(width * 2 + gap, mine.height() + label, QImage::Format_RGB32);
    both.fill(palette().window().color());
    QPainter p(&both);
    p.setPen(palette().windowText().color());
    p.setFont(font());
    const QString names[2] = {QDir(dir_).dirName(), otherName_};
    // A long name is shortened in its middle to the glyph's width, so that the two names cannot
    // run into each other.
    for (int k = 0; k < 2; ++k)
        p.drawText(QRect(k * (width + gap), 0, width, label), Qt::AlignCenter,
                   fm.elidedText(names[k], Qt::ElideMiddle, width));
    p.drawImage(0, label, mine);
    p.drawImage(width + gap, label, theirs);
    // The painter must let go of the image before the pixmap is made from it.
    p.end();
    Beside->setPixmap(QPixmap::fromImage(both));
    // A folder the user picked is shown by its full path. A second set has a name made from its
    // settings, which differs from the folder's, and that name is shown in place of a temporary
    // path.
    const QString right = otherName_ == QDir(otherDir_).dirName() ? otherDir_ : otherName_;
    Beside->setToolTip(tr("Left: %1\nRight: %2").arg(dir_, right));
    Beside->setAccessibleName(tr("This cell in %1 and in %2").arg(dir_, right));
}

// Explains the tints and marks of the grid. The counts cover all cells, whatever the filter shows.
void BankBrowser::ShowLegend() {
    auto swatch = [](const QColor& c) {
        return QStringLiteral("<span style=\"background:%1\">&nbsp;&nbsp;&nbsp;&nbsp;</span> ").arg(c.name());
    };
    QStringList items;
    if (facts_.Known) {
        // How many cells of each kind, and the marks.
        std::size_t count[5] = {};
        // The array is indexed by SourceKind, so a kind added to that enum needs a larger array as
        // well as a name in the list below.
        for (std::size_t cu = 0; cu < kCodeUnits; ++cu)
            ++count[int(Grid->KindOf(std::uint16_t(cu)))];
        const std::pair<BankGrid::SourceKind, QString> kinds[] = {
            {BankGrid::SourceKind::Font, tr("the font")},
            {BankGrid::SourceKind::Range, tr("a range's face")},
            {BankGrid::SourceKind::Fallback, tr("a fallback face")},
            {BankGrid::SourceKind::Blank, tr("blank")}};
        // A range's face is listed only when some cell came from one; the other kinds appear even
        // with a count of 0.
        for (const auto& [kind, name] : kinds)
            if (count[int(kind)] || kind != BankGrid::SourceKind::Range)
                items << swatch(BankGrid::KindTint(kind)) + name +
                             QStringLiteral(" (%1)").arg(count[int(kind)]);
        items << QStringLiteral("<span style=\"color:#e02020\">◥</span> ") + tr("clipped")
              << QStringLiteral("<span style=\"color:#e02020\">●</span> ") + tr("lost stroke")
              << QStringLiteral("<span style=\"color:#20a040\">◆</span> ") + tr("repaired")
              << QStringLiteral("<span style=\"color:#e02020\">✕</span> ") + tr("not rendered")
              << QStringLiteral("<span style=\"color:#2040e0\">▢</span> ") + tr("fixed by hand");
    } else {
        // Without facts the cells' sources are unknown, so one tint stands for them and its text
        // says where the knowledge ends. Fixes are known from their own file and keep their mark.
        items << swatch(BankGrid::KindTint(BankGrid::SourceKind::Unknown)) + factsSource_
              << QStringLiteral("<span style=\"color:#2040e0\">▢</span> ") + tr("fixed by hand");
    }
    Legend->setText(items.join(QStringLiteral(" &nbsp; ")));
}

QString BankBrowser::SourceWords(const std::string& source) {
    // The record names a face as the report does ("font: Family (file)",
    // "fallback: ...", "range U+3040-U+309F: ..."): its kind in the
    // window's language, the face's own names as they are.
    const QString text = QString::fromStdString(Printable(source));
    // Only the leading word is replaced: "range U+3040-U+309F: Name" keeps everything from
    // "U+3040" on.
    for (const auto& [english, said] :
         {std::pair{QStringLiteral("font: "), tr("font: ")},
          std::pair{QStringLiteral("fallback: "), tr("fallback: ")},
          std::pair{QStringLiteral("range "), tr("range ")}})
        if (text.startsWith(english))
            return said + text.mid(english.size());
    // A source with none of these beginnings is shown as it was recorded.
    return text;
}

QString BankBrowser::HintingWord(THinting h) {
    // A value other than Auto or None reads as native.
    return h == THinting::Auto ? tr("auto") : h == THinting::None ? tr("none") : tr("native");
}

// Builds the one-line description of a cell, its parts joined by dots. What the run recorded comes
// first, then the fix and the ink, which are known without any record.
QString BankBrowser::FactsText(std::uint16_t cu) const {
    QStringList parts;
    const std::string character = CharacterText(char32_t(cu));
    parts << CodeUnitText(cu) + (character.empty() ? QString()
                                                     : QStringLiteral(" ") + QString::fromStdString(character));
    // Tested before the notes are read: for a bank the run did not write, they would say nothing
    // about the bits on show.
    if (facts_.Known && !facts_.written[cu]) {
        parts << tr("its bank was not written by that run");
    } else if (facts_.Known) {
        const GlyphFacts& f = facts_.notes[cu];
        const int face = facts_.face[cu];
        // A negative face number means that no face drew the cell; it must be tested before it is
        // used as an index.
        parts << (face >= 0 ? SourceWords(facts_.faces[std::size_t(face)]) : tr("blank"));
        if (f.Source != TGlyphSource::None)
            parts << (f.Bitmap ? tr("bitmap") : tr("hinting ") + HintingWord(f.DrawnWith));
        if (f.Clipped) {
            QStringList edges;
            // ClipEdges holds one bit for each edge, so a glyph cut at two edges names both, as in
            // "clipped: left, top".
            for (auto [bit, edge] : {std::pair{kClipLeft, tr("left")}, std::pair{kClipTop, tr("top")},
                                     std::pair{kClipRight, tr("right")},
                                     std::pair{kClipBottom, tr("bottom")}})
                if (f.ClipEdges & bit)
                    edges << edge;
            parts << tr("clipped: ") + edges.join(QStringLiteral(", "));
        }
        if (f.Moved)
            parts << tr("moved to be whole");
        if (f.Smaller)
            parts << tr("drawn smaller to be whole");
        if (f.EmptyInFont)
            parts << tr("empty in the font");
        if (f.LostStroke)
            parts << tr("lost a stroke");
        if (f.Repaired)
            parts << tr("stroke repaired");
        if (f.NotRendered)
            parts << tr("not rendered");
        // A look-alike as "U+00E8 è".
        auto named = [](char16_t other) {
            // Upper case is applied to the hexadecimal digits before the character is put in, so
            // "è" is not turned into "È".
            return QStringLiteral("U+%1 %2")
                .arg(unsigned(other), 4, 16, QLatin1Char('0'))
                .toUpper()
                .arg(QString(QChar(other)));
        };
        if (f.KeptApart)
            parts << tr("kept apart from %1").arg(named(f.KeptApartFrom));
        if (f.Composed)
            parts << tr("composed from its letter and marks");
        if (f.AlikeWith)
            parts << tr("alike with %1, which no rendering tells it apart from")
                         .arg(named(f.AlikeWith));
    }
    if (fixes_.count(cu))
        parts << tr("fixed by hand (") + QString::fromLatin1(kFixesFileName) +
                     QStringLiteral(")");
    // Counted from the banks themselves, so it is right for a fixed cell and for a folder without
    // a report.
    parts << tr("ink %1 px").arg(InkOf(cu));
    // Ends with the reason why nothing more is known, for instance that the report is still being
    // read.
    if (!facts_.Known)
        parts << factsSource_;
    return parts.join(QStringLiteral(" · "));
}

