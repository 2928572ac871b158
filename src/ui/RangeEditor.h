// The editor of one range of the font dialog's list: which code points,
// from which face, at what size, layout, hinting and offset. It accepts only
// a range that reads (bank/Ranges.h) and whose face opens at a size the cell
// takes, and says why not beside the fields.
#pragma once

#include "graphics/Graphics.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

class RangeEditor : public QDialog {
    Q_OBJECT
public:
    // font: the dialog's font, whose size, layout and hinting a range takes
    // where it gives none. range: the one edited, or a new one.
    RangeEditor(const TFont& font, const TFontRange& range, QWidget* parent);

    // The range as the fields give it, or the reason it cannot be one.
    bool Read(TFontRange& out, QString& why) const;
    // Reads the fields and checks the face: true and the range in Chosen(),
    // else the reason shown in the editor.
    bool Check();
    const TFontRange& Chosen() const { return chosen_; }

    QLineEdit* SpanEdit() const { return span_; }
    QLineEdit* FontEdit() const { return face_; }
    QSpinBox* HeightBox() const { return height_; }
    QComboBox* LayoutBox() const { return layout_; }
    QComboBox* HintingBox() const { return hinting_; }
    QSpinBox* DxBox() const { return dx_; }
    QSpinBox* DyBox() const { return dy_; }
    QCheckBox* AlignInkBox() const { return alignInk_; }
    QLabel* Problem() const { return problem_; }

    void accept() override;

private:
    TFont font_;
    TFontRange chosen_;
    QLineEdit* span_;
    QLineEdit* face_;
    QSpinBox* height_;
    QComboBox* layout_;
    QComboBox* hinting_;
    QSpinBox* dx_;
    QSpinBox* dy_;
    QCheckBox* alignInk_;
    QLabel* problem_;
};
