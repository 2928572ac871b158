#include "PreviewZoom.h"

#include "bank/Bank.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

QImage ZoomedPreview(const TBitmap& preview, int factor) {
    const int cols = preview.Width() / kCellSize, rows = preview.Height() / kCellSize;
    const int pitch = kCellSize * factor + 1;
    QImage image(cols * pitch + 1, rows * pitch + 1, QImage::Format_RGB32);
    image.fill(QColor(0xC0, 0xC0, 0xC0)); // the grid
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            for (int y = 0; y < kCellSize; ++y) {
                const std::uint8_t* line = preview.ScanLine(r * kCellSize + y);
                for (int x = 0; x < kCellSize; ++x) {
                    const TRGB& colour = preview.Palette()[line[c * kCellSize + x]];
                    const QRgb rgb = qRgb(colour.r, colour.g, colour.b);
                    const int x0 = 1 + c * pitch + x * factor, y0 = 1 + r * pitch + y * factor;
                    for (int dy = 0; dy < factor; ++dy)
                        for (int dx = 0; dx < factor; ++dx)
                            image.setPixel(x0 + dx, y0 + dy, rgb);
                }
            }
    return image;
}

PreviewZoom::PreviewZoom(const TBitmap& preview, QWidget* parent)
    : QDialog(parent), preview_(preview) {
    setWindowTitle(tr("Preview, closer"));
    factor_ = new QSpinBox(this);
    factor_->setRange(2, 8);
    factor_->setValue(4);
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
    row->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(scroll, 1);
    connect(factor_, &QSpinBox::valueChanged, this, [this] { Draw(); });
    Draw();
    resize(std::min(1400, picture_->width() + 40), std::min(700, picture_->height() + 80));
}

void PreviewZoom::Draw() {
    picture_->setPixmap(QPixmap::fromImage(ZoomedPreview(preview_, factor_->value())));
    picture_->adjustSize();
}
