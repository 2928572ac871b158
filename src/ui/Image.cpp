/*
 * A widget that keeps a bitmap of its own and paints it unscaled at its top left corner, converted
 * to an indexed QImage at each paint, with any placeholder text over it.
 */
#include "Image.h"

#include <QPainter>

TImage::TImage(QWidget* parent) : QWidget(parent), picture_(std::make_unique<TBitmap>()) {}
TImage::~TImage() = default;

void TImage::Assign(const TBitmap& bmp) {
    picture_->Assign(bmp);
    Changed();
}

QImage ImageOf(const TBitmap& b) {
    QImage img(b.Width(), b.Height(), QImage::Format_Indexed8);
    QList<QRgb> table;
    for (const TRGB& c : b.Palette())
        table.push_back(qRgb(c.r, c.g, c.b));
    img.setColorTable(table);
    // Copied row by row, since QImage pads its lines to four bytes: 13 pixels take 16.
    for (int y = 0; y < b.Height(); ++y)
        std::copy_n(b.ScanLine(y), b.Width(), img.scanLine(y));
    return img;
}

QImage TImage::ToImage() const {
    return ImageOf(*picture_);
}

void TImage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (picture_->Width() > 0 && picture_->Height() > 0)
        p.drawImage(0, 0, ToImage());
    if (!placeholder_.isEmpty())
        p.drawText(rect().adjusted(4, 4, -4, -4), Qt::AlignCenter | Qt::TextWordWrap,
                   placeholder_);
}
