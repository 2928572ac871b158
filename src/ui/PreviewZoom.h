// A closer look at the preview before the banks are written: the same 80
// cells, each pixel drawn as a square of 2 to 8 screen pixels, the cells
// apart by a one-pixel grid; or a text of the user's as the banks get it,
// each cell marked as glyphsmith-cli sample marks it.
#pragma once

#include "graphics/Graphics.h"

#include <QDialog>
#include <QImage>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;
struct SampleSet;

// The preview's cells at factor: cell (col, row) of the 16-pixel grid at
// (1 + col * (16 * factor + 1), 1 + row * (16 * factor + 1)), grid lines
// between them.
QImage ZoomedPreview(const TBitmap& preview, int factor);

// The factor a closer look opens at where the screen has room for it.
constexpr int kDefaultZoom = 4;

class PreviewZoom : public QDialog {
    Q_OBJECT
public:
    // font: what the preview is drawn with, for the sample text; none, no
    // sample text is offered.
    PreviewZoom(const TBitmap& preview, const TFont* font, QWidget* parent);
    ~PreviewZoom() override;
    QSpinBox* FactorBox() const { return factor_; }
    QLabel* Picture() const { return picture_; }
    QCheckBox* SampleBox() const { return sample_; }
    QLineEdit* SampleText() const { return text_; }

private:
    void Draw();
    const TBitmap& preview_;
    const TFont* font_;
    QSpinBox* factor_;
    QCheckBox* sample_ = nullptr;
    QLineEdit* text_ = nullptr;
    QLabel* picture_;
    // The font's whole set, drawn when the sample text is first shown.
    std::unique_ptr<SampleSet> set_;
};
