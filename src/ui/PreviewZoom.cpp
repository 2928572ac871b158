/*
 * Draws an enlarged picture of the preview, or of a sample text, inside a scrolling dialog. The
 * constructor picks a factor that suits the screen, builds the controls and draws once; after that
 * a change of the factor, the check box or the text leads back to Draw(). Draw() chooses between
 * the two pictures and resizes the label, which the scroll area does not do itself. The sample
 * glyphs are kept after their first drawing, so later texts and factors reuse them.
 */
#include "PreviewZoom.h"

#include "FitScreen.h"
#include "Image.h"

#include "bank/Bank.h"
#include "bank/Sample.h"
#include "text/Text.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

QImage ZoomedPreview(const TBitmap& preview, int factor) {
    // Whole cells only: a remainder at the right or bottom edge is not drawn.
    const int cols = preview.Width() / kCellSize, rows = preview.Height() / kCellSize;
    // One cell and the grid line before it. At factor 4 with 16-pixel cells the pitch is 65, so 10
    // columns need 651 pixels, the last one being the closing line.
    const int pitch = kCellSize * factor + 1;
    QImage image(cols * pitch + 1, rows * pitch + 1, QImage::Format_RGB32);
    // The cells are painted over this grey; what they leave uncovered is the grid, so no line is
    // drawn as such.
    image.fill(QColor(0xC0, 0xC0, 0xC0)); // the grid
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            for (int y = 0; y < kCellSize; ++y) {
                const std::uint8_t* line = preview.ScanLine(r * kCellSize + y);
                for (int x = 0; x < kCellSize; ++x) {
                    const TRGB& colour = preview.Palette()[line[c * kCellSize + x]];
                    const QRgb rgb = qRgb(colour.r, colour.g, colour.b);
                    // The leading 1 steps over the first grid line. At factor 4, pixel 15 of
                    // column 1 starts at 1 + 65 + 60 = 126 and fills 126 to 129, and the grid line
                    // follows at 130.
                    const int x0 = 1 + c * pitch + x * factor, y0 = 1 + r * pitch + y * factor;
                    for (int dy = 0; dy < factor; ++dy)
                        for (int dx = 0; dx < factor; ++dx)
                            image.setPixel(x0 + dx, y0 + dy, rgb);
                }
            }
    return image;
}

// The preview is held by reference and the font by pointer, so both must outlive the dialog.
PreviewZoom::PreviewZoom(const TBitmap& preview, const TFont* font, QWidget* parent)
    : QDialog(parent), preview_(preview), font_(font) {
    setWindowTitle(tr("Preview, closer"));
    factor_ = new QSpinBox(this);
    factor_->setRange(2, 8);
    // The default 4x where the screen has room for it, else the largest
    // factor whose picture fits.
    const QSize room = ScreenRoom(parent) - QSize(40, 80);
    int factor = kDefaultZoom;
    // The loop stops at the minimum without testing it: on a very small screen 2x is taken anyway
    // and the picture is scrolled.
    while (factor > factor_->minimum()) {
        const QSize picture = ZoomedPreview(preview, factor).size();
        if (picture.width() <= room.width() && picture.height() <= room.height())
            break;
        --factor;
    }
    // Set before valueChanged is connected, since Draw() uses picture_, which does not exist yet.
    factor_->setValue(factor);
    factor_->setSuffix(QStringLiteral("x"));
    factor_->setAccessibleName(tr("Zoom"));
    picture_ = new QLabel(this);
    picture_->setAccessibleName(tr("The preview's cells, closer"));
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(picture_);
    scroll->setWidgetResizable(false);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(tr("Zoom:"), this));
    row->addWidget(factor_);
    // Without a font sample_ and text_ stay null, so Draw() tests sample_ before using either.
    if (font_) {
        sample_ = new QCheckBox(tr("&Sample text:"), this);
        text_ = new QLineEdit(QString::fromUtf8(kSampleText), this);
        text_->setMaxLength(int(kMaxSampleText));
        text_->setToolTip(tr("Marks under each cell: drawn by a fallback face (orange), moved "
                             "to be whole (blue), drawn smaller to be whole (green), cut at the "
                             "cell's edge (red), kept apart from a look-alike (purple), composed "
                             "from its letter and marks (teal), alike with a look-alike no "
                             "rendering tells apart (black)"));
        row->addSpacing(12);
        row->addWidget(sample_);
        row->addWidget(text_, 1);
        connect(sample_, &QCheckBox::toggled, this, [this] { Draw(); });
        connect(text_, &QLineEdit::textChanged, this, [this] {
            if (sample_->isChecked())
                Draw();
        });
    }
    row->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(scroll, 1);
    connect(factor_, &QSpinBox::valueChanged, this, [this] { Draw(); });
    // The first drawing comes before FitToScreen, which needs the label's real size.
    Draw();
    FitToScreen(this, picture_->size() + QSize(40, 80), parent);
}

// Defined here because the header only declares SampleSet, and deleting set_ needs the complete
// type.
PreviewZoom::~PreviewZoom() = default;

void PreviewZoom::Draw() {
    if (sample_ && sample_->isChecked()) {
        // The text's characters the banks hold, drawn as a run draws them.
        std::u32string chars;
        for (char32_t cp : text_->text().toStdU32String())
            if (cp < kCodeUnits)
                chars += cp;
        TBitmap picture;
        try {
            // If the drawing throws, set_ stays null and the next Draw() tries again.
            if (!set_) {
                // Drawn once: a second or so, then every text is at once.
                QApplication::setOverrideCursor(Qt::WaitCursor);
                // A destructor puts the cursor back, so it is restored on an exception too.
                struct Restore {
                    ~Restore() { QApplication::restoreOverrideCursor(); }
                } restore;
                set_ = std::make_unique<SampleSet>(DrawSampleSet(*font_, true));
            }
            SampleRow row = SampleOfSet(*set_, chars);
            row.Label = Printable(font_->Name);
            DrawSample({row}, factor_->value(), picture);
            picture_->setPixmap(QPixmap::fromImage(ImageOf(picture)));
        } catch (const EFontError& e) {
            // setText replaces the pixmap, so the reason stands where the picture was.
            picture_->setText(QString::fromStdString(Printable(e.what())));
        }
        picture_->adjustSize();
        return;
    }
    picture_->setPixmap(QPixmap::fromImage(ZoomedPreview(preview_, factor_->value())));
    picture_->adjustSize();
}
