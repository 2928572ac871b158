// A closer look at the preview before the banks are written: the same 80
// cells, each pixel drawn as a square of 2 to 8 screen pixels, the cells
// apart by a one-pixel grid.
#pragma once

#include "platform/Graphics.h"

#include <QDialog>
#include <QImage>

class QLabel;
class QSpinBox;

// The preview's cells at factor: cell (col, row) of the 16-pixel grid at
// (1 + col * (16 * factor + 1), 1 + row * (16 * factor + 1)), grid lines
// between them.
QImage ZoomedPreview(const TBitmap& preview, int factor);

class PreviewZoom : public QDialog {
    Q_OBJECT
public:
    PreviewZoom(const TBitmap& preview, QWidget* parent);
    QSpinBox* FactorBox() const { return factor_; }
    QLabel* Picture() const { return picture_; }

private:
    void Draw();
    const TBitmap& preview_;
    QSpinBox* factor_;
    QLabel* picture_;
};
