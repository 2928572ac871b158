#include "FontDialog.h"

#include "FitScreen.h"
#include "Image.h"
#include "RangeEditor.h"

#include "Texts.h"

#include <climits>
#include <cstdlib>

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QLocale>
#include <QListWidget>
#include <QPushButton>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <QAbstractItemModel>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QListView>
#include <QVBoxLayout>
#include <QScreen>
#include <QTabWidget>
#include <QScrollArea>

#include "bank/Bank.h"
#include "bank/Ranges.h"

#include "fontfind/Fonts.h"
#include "text/Text.h"
#include "ChooserNames.h"

namespace {

// A label whose mnemonic moves the focus to what it names.
QLabel* Buddy(const QString& text, QWidget* buddy) {
    auto* label = new QLabel(text, buddy->parentWidget());
    label->setBuddy(buddy);
    return label;
}

// Moves a list's selected item up (-1) or down (+1).
void MoveItem(QListWidget* list, int step) {
    const int from = list->currentRow();
    const int to = from + step;
    if (from < 0 || to < 0 || to >= list->count())
        return;
    QListWidgetItem* item = list->takeItem(from);
    list->insertItem(to, item);
    list->setCurrentRow(to);
}

struct NamedColour {
    const char* name; // in English, translated where shown
    TColor color;     // 0x00BBGGRR
};

// The sixteen colours a font dialog offers.
constexpr NamedColour kColours[] = {
    {QT_TRANSLATE_NOOP("FontDialogWindow", "Black"), 0x000000},
    {QT_TRANSLATE_NOOP("FontDialogWindow", "Maroon"), 0x000080},
    {QT_TRANSLATE_NOOP("FontDialogWindow", "Green"), 0x008000},
    {QT_TRANSLATE_NOOP("FontDialogWindow", "Olive"), 0x008080},
    {QT_TRANSLATE_NOOP("FontDialogWindow", "Navy"), 0x800000},
    {QT_TRANSLATE_NOOP("FontDialogWindow", "Purple"), 0x800080},
    {QT_TRANSLATE_NOOP("FontDialogWindow", "Teal"), 0x808000},
    {QT_TRANSLATE_NOOP("FontDialogWindow", "Gray"), 0x808080},
    {QT_TRANSLATE_NOOP("FontDialogWindow", "Silver"), 0xC0C0C0},
    {QT_TRANSLATE_NOOP("FontDialogWindow", "Red"), 0x0000FF},
    {QT_TRANSLATE_NOOP("FontDialogWindow", "Lime"), 0x00FF00},
    {QT_TRANSLATE_NOOP("FontDialogWindow", "Yellow"), 0x00FFFF},
    {QT_TRANSLATE_NOOP("FontDialogWindow", "Blue"), 0xFF0000},
    {QT_TRANSLATE_NOOP("FontDialogWindow", "Fuchsia"), 0xFF00FF},
    {QT_TRANSLATE_NOOP("FontDialogWindow", "Aqua"), 0xFFFF00},
    {QT_TRANSLATE_NOOP("FontDialogWindow", "White"), 0xFFFFFF},
};

QColor ToQColor(TColor c) {
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

} // namespace

namespace {

// The chooser picks a style by its name; with none given it can pick a
// slanted one (a family whose upright style is "Book" has no "Normal", and
// "Oblique" is taken in its place). Name the family's style whose slant is
// the one asked and whose weight is nearest (the font's width is not asked:
// Qt knows none of them here, so the plainest name stands for the normal one).
QFont WithMatchingStyle(QFont q) {
    if (!q.styleName().isEmpty())
        return q;
    const QString family = q.family();
    QString best;
    int distance = INT_MAX;
    for (const QString& style : QFontDatabase::styles(family)) {
        // Oblique counts as slanted, as italic does.
        const QFont f = QFontDatabase::font(family, style, 10);
        const bool slanted = f.style() != QFont::StyleNormal;
        if (slanted != q.italic())
            continue;
        // Between styles alike, the plainest name: "Book", not "Condensed".
        const int d = std::abs(QFontDatabase::weight(family, style) - int(q.weight())) * 1000 +
                      int(style.size());
        if (d < distance)
            distance = d, best = style;
    }
    if (!best.isEmpty())
        q.setStyleName(best);
    return q;
}

} // namespace

void AddHintingChoices(QComboBox* box) {
    box->addItem(Texts::tr("The font's own"), int(THinting::Native));
    box->addItem(Texts::tr("Auto (FreeType)"), int(THinting::Auto));
    box->addItem(Texts::tr("None"), int(THinting::None));
}

void AddLayoutChoices(QComboBox* box) {
    box->addItem(Texts::tr("Line (ascent + descent)"), int(TLayout::Line));
    box->addItem(Texts::tr("Em box"), int(TLayout::Em));
}

QFont ToQFont(const TFont& f) {
    // The chooser lists installed families: show the entry of the face the
    // name stands for (a Windows family is not installed here; a family
    // several foundries make is listed by foundry), so that confirming the
    // dialog unchanged keeps that face.
    QString entry;
    if (!IsFontPath(f.Name))
        entry = FontDialogWindow::ChooserEntry(f, f.Name, QFontDatabase::families());
    const std::string family = IsFontPath(f.Name) ? std::string() : SubstitutedFamily(f);
    QFont q(!entry.isEmpty() ? entry : QString::fromStdString(family.empty() ? f.Name : family));
    q.setPointSize(std::max(1, f.Size()));
    q.setBold(f.Style.Contains(TFontStyle::fsBold));
    q.setItalic(f.Style.Contains(TFontStyle::fsItalic));
    q.setUnderline(f.Style.Contains(TFontStyle::fsUnderline));
    q.setStrikeOut(f.Style.Contains(TFontStyle::fsStrikeOut));
    return WithMatchingStyle(q);
}

FontDialogWindow::FontDialogWindow(const TFont& initial, QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("Font"));
    chooser_ = new QFontDialog(this);
    chooser_->setWindowFlags(Qt::Widget);
    chooser_->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    chooser_->setCurrentFont(ToQFont(initial));
    // Each family of the list marked by its spacing; what the one chosen is
    // said under the chooser, and typing a name prefers the family of that
    // exact name, then a fixed-width one.
    fixed_ = FixedWidthFamilies();
    for (auto* list : chooser_->findChildren<QListView*>())
        if (list->model() && list->model()->rowCount() > 0 &&
            list->model()->index(0, 0).data().toString() ==
                QFontDatabase::families().value(0))
            (familyList_ = list)->setItemDelegate(NewSpacingDelegate(
                [this](const QString& family) { return IsFixedWidth(family); }, list));
    spacing_ = new QLabel(this);
    spacing_->setObjectName(QStringLiteral("spacing"));
    // The sample shows kana and kanji, the characters the banks are made for.
    for (auto* sample : chooser_->findChildren<QLineEdit*>())
        if (sample->text() == QStringLiteral("AaBbYyZz"))
            sample->setText(QStringLiteral("あア亜漢 AaBbYyZz"));

    colour_ = new QComboBox(this);
    for (const NamedColour& c : kColours) {
        QPixmap swatch(12, 12);
        swatch.fill(ToQColor(c.color));
        colour_->addItem(QIcon(swatch), tr(c.name), c.color);
    }
    SelectColor(initial.Color);

    // For fonts whose own hinting drops strokes at small sizes.
    hinting_ = new QComboBox(this);
    AddHintingChoices(hinting_);
    SelectHinting(initial.Hinting);
    keepHinting_ = new QCheckBox(tr("For &every glyph"), this);
    keepHinting_->setToolTip(tr("Unticked, a glyph whose hinting loses a stroke is drawn again "
                                "with the auto-hinter, or without hinting"));
    keepHinting_->setChecked(initial.KeepHinting);
    // An outline font's own bitmaps for some sizes (Konatu's 16 pixels).
    useStrikes_ = new QCheckBox(tr("Embedded bitma&ps"), this);
    useStrikes_->setToolTip(tr("Ticked, an outline font's embedded bitmaps of the size draw the "
                               "glyphs they have and the outlines the rest; unticked, every "
                               "glyph is drawn from the outlines"));
    useStrikes_->setChecked(initial.UseStrikes);

    // Where a glyph sits down the cell and what the size check measures.
    layout_ = new QComboBox(this);
    AddLayoutChoices(layout_);
    layout_->setToolTip(tr("Em box: the font's em square is centred down the cell and its height "
                           "is what the size check measures (a 16-pixel em fills the cell)"));
    SelectLayout(initial.Layout);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("&OK"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Return accepts from the chooser's own fields too (the family, style
    // and size boxes), which, a dialog of their own, would keep it.
    for (auto* edit : chooser_->findChildren<QLineEdit*>())
        connect(edit, &QLineEdit::returnPressed, this, &QDialog::accept);

    // A font file in place of a family.
    fileButton_ = new QPushButton(tr("Fi&le..."), this);
    fileLabel_ = new QLabel(this);
    connect(fileButton_, &QPushButton::clicked, this, [this] {
        const QString name = AskForFontFile();
        if (!name.isEmpty())
            SelectFile(name);
    });
    // The chooser's sample shows its family; a file's face is drawn here, by
    // the drawing the banks get.
    fileSample_ = new TImage(this);
    fileSample_->setObjectName(QStringLiteral("fileSample"));
    fileSample_->setFixedSize(kFileSampleWidth, kFileSampleHeight);
    fileSample_->hide();
    connect(chooser_, &QFontDialog::currentFontChanged, this, [this](const QFont& f) {
        if (!file_.isEmpty() && f.family() != familyAtFile_) {
            const QString dropped = fileLabel_->text(); // the face, by its names
            SelectFile(QString());
            fileLabel_->setText(tr("(%1 is no longer used: the family %2 was chosen)")
                                    .arg(dropped, f.family()));
        }
        DrawFileSample(); // a new size or style
        ShowSpacing();
    });
    // Typing on the family list searches it by the names' beginnings; what
    // was typed then prefers the family of that very name, else a
    // fixed-width one (PreferFamily).
    if (familyList_)
        familyList_->installEventFilter(this);

    // The fallback faces, in order.
    fallbacks_ = new QListWidget(this);
    addFamily_ = new QPushButton(tr("&Add family"), this);
    addFile_ = new QPushButton(tr("Add fi&le..."), this);
    remove_ = new QPushButton(tr("Re&move"), this);
    up_ = new QPushButton(tr("&Up"), this);
    down_ = new QPushButton(tr("Do&wn"), this);
    connect(up_, &QPushButton::clicked, this, [this] { MoveFallback(-1); });
    connect(down_, &QPushButton::clicked, this, [this] { MoveFallback(+1); });
    connect(addFamily_, &QPushButton::clicked, this, [this] {
        // Which family: the installed ones, the chooser's first.
        QStringList families = QFontDatabase::families();
        const QString current = chooser_->currentFont().family();
        families.removeAll(current);
        families.prepend(current);
        bool ok = false;
        const QString family = QInputDialog::getItem(
            this, tr("Fallback font"),
            tr("Family to add:"), families, 0, true, &ok);
        if (ok)
            AddFallback(family.trimmed());
    });
    connect(addFile_, &QPushButton::clicked, this, [this] {
        const QString name = AskForFontFile();
        if (!name.isEmpty())
            AddFallback(name);
    });
    connect(remove_, &QPushButton::clicked, this, [this] { delete fallbacks_->currentItem(); });
    for (const std::string& name : initial.Fallbacks)
        AddFallback(QString::fromStdString(name));
    if (IsFontPath(initial.Name))
        SelectFile(QString::fromStdString(initial.Name));

    for (QComboBox* box : {hinting_, layout_})
        connect(box, &QComboBox::currentIndexChanged, this, [this] { DrawFileSample(); });

    // The ranges drawn from faces of their own.
    initial_ = initial;
    ranges_ = new QListWidget(this);
    ranges_->setObjectName(QStringLiteral("ranges"));
    for (const TFontRange& r : initial.Ranges)
        AddRange(r);
    auto* rangeAdd = new QPushButton(tr("&Add..."), this);
    auto* rangeEdit = new QPushButton(tr("&Edit..."), this);
    auto* rangeRemove = new QPushButton(tr("Re&move"), this);
    auto* rangeUp = new QPushButton(tr("&Up"), this);
    auto* rangeDown = new QPushButton(tr("Do&wn"), this);
    connect(rangeAdd, &QPushButton::clicked, this, [this] { EditRange(-1); });
    connect(rangeEdit, &QPushButton::clicked, this, [this] {
        if (ranges_->currentRow() >= 0)
            EditRange(ranges_->currentRow());
    });
    connect(ranges_, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { EditRange(ranges_->row(item)); });
    connect(rangeRemove, &QPushButton::clicked, this, [this] { delete ranges_->currentItem(); });
    connect(rangeUp, &QPushButton::clicked, this, [this] { MoveItem(ranges_, -1); });
    connect(rangeDown, &QPushButton::clicked, this, [this] { MoveItem(ranges_, +1); });
    auto* rangeButtons = new QVBoxLayout;
    for (QPushButton* b : {rangeAdd, rangeEdit, rangeRemove, rangeUp, rangeDown})
        rangeButtons->addWidget(b);
    rangeButtons->addStretch();
    auto* rangeRow = new QHBoxLayout;
    rangeRow->addWidget(ranges_, 1);
    rangeRow->addLayout(rangeButtons);

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(fileButton_);
    fileRow->addWidget(fileLabel_, 1);
    auto* colourRow = new QHBoxLayout;
    colourRow->addWidget(Buddy(tr("&Colour:"), colour_));
    colourRow->addWidget(colour_);
    colourRow->addStretch();
    auto* hintingRow = new QHBoxLayout;
    hintingRow->addWidget(Buddy(tr("&Hinting:"), hinting_));
    hintingRow->addWidget(hinting_);
    hintingRow->addWidget(keepHinting_);
    hintingRow->addWidget(useStrikes_);
    hintingRow->addStretch();
    auto* layoutRow = new QHBoxLayout;
    layoutRow->addWidget(Buddy(tr("&Layout:"), layout_));
    layoutRow->addWidget(layout_);
    layoutRow->addStretch();
    auto* fallbackButtons = new QVBoxLayout;
    fallbackButtons->addWidget(addFamily_);
    fallbackButtons->addWidget(addFile_);
    fallbackButtons->addWidget(remove_);
    fallbackButtons->addWidget(up_);
    fallbackButtons->addWidget(down_);
    fallbackButtons->addStretch();
    auto* fallbackRow = new QHBoxLayout;
    fallbackRow->addWidget(fallbacks_, 1);
    fallbackRow->addLayout(fallbackButtons);

    // The chooser on a page of its own; what this program adds to it on the
    // pages beside it, so that the dialog fits a small screen.
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("pages"));
    auto* fontPage = new QWidget(tabs_);
    auto* fontLayout = new QVBoxLayout(fontPage);
    fontLayout->addWidget(chooser_, 1);
    fontLayout->addWidget(spacing_);
    fontLayout->addLayout(fileRow);
    fontLayout->addWidget(fileSample_);
    tabs_->addTab(fontPage, tr("Fo&nt"));
    auto* drawingPage = new QWidget(tabs_);
    auto* drawingLayout = new QVBoxLayout(drawingPage);
    drawingLayout->addLayout(colourRow);
    drawingLayout->addLayout(hintingRow);
    drawingLayout->addLayout(layoutRow);
    drawingLayout->addStretch();
    tabs_->addTab(drawingPage, tr("&Drawing"));
    // A list's page: what it holds, then the list with its buttons.
    auto listPage = [this](const QString& title, const QString& caption, QLayout* row) {
        auto* page = new QWidget(tabs_);
        auto* pageLayout = new QVBoxLayout(page);
        pageLayout->addWidget(new QLabel(caption, page));
        pageLayout->addLayout(row, 1);
        tabs_->addTab(page, title);
    };
    listPage(tr("Fall&back fonts"), tr("Fallback fonts (for characters the font lacks, in order):"),
             fallbackRow);
    listPage(tr("&Ranges"), tr("Ranges (characters drawn from other fonts; a later one wins):"),
             rangeRow);

    // Scrolled where the screen is smaller than the pages.
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(tabs_);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scroll, 1);
    layout->addWidget(buttons);

    // Return and Escape are the dialog's OK and Cancel wherever the focus is:
    // the chooser, a dialog of its own, closes itself on them, and this
    // dialog closes with it, the chooser shown again inside.
    connect(chooser_, &QDialog::finished, this, [this](int result) {
        chooser_->setVisible(true);
        if (result == QDialog::Accepted)
            accept();
        else
            reject();
    });

    // At least ten families in view, and no more than the screen holds.
    if (familyList_)
        familyList_->setMinimumHeight(familyList_->sizeHintForRow(0) * 10 +
                                      2 * familyList_->frameWidth());
    FitToScreen(this, tabs_->sizeHint() + QSize(24, buttons->sizeHint().height() + 40), parent);
}

bool FontDialogWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == familyList_ && event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        if (!text.isEmpty() && text.at(0).isPrint()) {
            // The list's own search forgets what was typed after a pause;
            // so does this.
            if (!typedAt_.isValid() || typedAt_.elapsed() > QApplication::keyboardInputInterval())
                typed_.clear();
            typed_ += text;
            typedAt_.start();
            QTimer::singleShot(0, this, [this, t = typed_] { PreferFamily(t); });
        }
    }
    return QDialog::eventFilter(watched, event);
}

void FontDialogWindow::SelectHinting(THinting h) {
    hinting_->setCurrentIndex(std::max(0, hinting_->findData(int(h))));
}

void FontDialogWindow::SelectLayout(TLayout l) {
    layout_->setCurrentIndex(std::max(0, layout_->findData(int(l))));
}

void FontDialogWindow::MoveFallback(int step) {
    MoveItem(fallbacks_, step);
}

namespace {

// A range's item: a label to read; the whole text, paths and options, on
// hovering, and kept as its data. Added or edited, the same.
void ShowRange(QListWidgetItem* item, const TFontRange& r) {
    item->setText(QString::fromStdString(Printable(RangeLabel(r))));
    item->setData(Qt::UserRole, QString::fromStdString(RangeText(r)));
    item->setToolTip(QString::fromStdString(Printable(RangeText(r))));
}

} // namespace

void FontDialogWindow::AddRange(const TFontRange& r) {
    ShowRange(new QListWidgetItem(ranges_), r);
}

std::vector<TFontRange> FontDialogWindow::Ranges() const {
    std::vector<TFontRange> all;
    for (int i = 0; ranges_ && i < ranges_->count(); ++i) {
        TFontRange r;
        // Each item was written by RangeText, so it reads.
        if (ParseRange(ranges_->item(i)->data(Qt::UserRole).toString().toStdString(), r))
            all.push_back(std::move(r));
    }
    return all;
}

bool FontDialogWindow::EditRange(int row) {
    const std::vector<TFontRange> all = Ranges();
    const TFontRange current = row >= 0 && row < int(all.size()) ? all[std::size_t(row)]
                                                                  : TFontRange{};
    RangeEditor editor(Chosen(initial_), current, this);
    if (editor.exec() != QDialog::Accepted)
        return false;
    const TFontRange& r = editor.Chosen();
    if (row < 0 || row >= ranges_->count()) {
        AddRange(r);
        ranges_->setCurrentRow(ranges_->count() - 1);
    } else {
        ShowRange(ranges_->item(row), r);
    }
    return true;
}

void FontDialogWindow::AddFallback(const QString& name) {
    if (name.isEmpty())
        return;
    auto* item = new QListWidgetItem(IsFontPath(name.toStdString()) ? QFileInfo(name).fileName()
                                                                    : name,
                                     fallbacks_);
    item->setData(Qt::UserRole, name);
    item->setToolTip(name);
}

QStringList FontDialogWindow::Fallbacks() const {
    QStringList names;
    for (int i = 0; i < fallbacks_->count(); ++i)
        names << fallbacks_->item(i)->data(Qt::UserRole).toString();
    return names;
}

void FontDialogWindow::SelectFont(const QFont& f) {
    // A family as a user names it: the chooser's entry of its face.
    QFont q = f;
    TFont named;
    if (const QString entry = ChooserEntry(named, f.family().toStdString(), QFontDatabase::families());
        !entry.isEmpty())
        q.setFamily(entry);
    chooser_->setCurrentFont(WithMatchingStyle(q));
}

void FontDialogWindow::SelectColor(TColor c) {
    const int i = colour_->findData(c);
    colour_->setCurrentIndex(i >= 0 ? i : 0);
}

TFont FontDialogWindow::Chosen(const TFont& base) const {
    const QFont q = chooser_->currentFont();
    TFont f = base;
    keptNote_.clear();
    if (!file_.isEmpty()) {
        f.Name = file_.toStdString();
    } else if (const std::string name = FontNameOf(base, q.family()); !name.empty()) {
        f.Name = name;
    } else {
        // The chooser's own default (Qt's "Sans Serif", "Serif", "Monospace")
        // stands for no installed face: the previous font stays, and the
        // user is told.
        keptNote_ = tr("The font dialog chose \"%1\", which is no installed font: %2 is kept")
                        .arg(q.family(), QString::fromStdString(base.Name));
    }
    f.Fallbacks.clear();
    for (const QString& name : Fallbacks())
        f.Fallbacks.push_back(name.toStdString());
    const double pt = q.pointSizeF() > 0 ? q.pointSizeF() : 9.0;
    f.Height = -MulDiv(int(pt * 100 + 0.5), 96, 7200);
    f.Style = {};
    if (q.weight() >= QFont::DemiBold)
        f.Style.Include(TFontStyle::fsBold);
    if (q.italic())
        f.Style.Include(TFontStyle::fsItalic);
    if (q.underline())
        f.Style.Include(TFontStyle::fsUnderline);
    if (q.strikeOut())
        f.Style.Include(TFontStyle::fsStrikeOut);
    f.Color = colour_->currentData().toInt();
    f.Hinting = static_cast<THinting>(hinting_->currentData().toInt());
    f.Layout = static_cast<TLayout>(layout_->currentData().toInt());
    f.KeepHinting = keepHinting_->isChecked();
    f.UseStrikes = useStrikes_->isChecked();
    f.Ranges = Ranges();
    return f;
}


bool TFontDialog::Execute(QWidget* parent) {
    FontDialogWindow dlg(Font, parent);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    Font = dlg.Chosen(Font);
    Note = dlg.KeptNote();
    return true;
}
