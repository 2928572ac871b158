/*
 * Edits one range through form fields and lets the dialog end with OK only when the range can be
 * used. The constructor fills the fields from the range it is given. On OK, accept() calls
 * Check(), which has Read() turn the fields into range text and parse it, then measures the
 * resulting face. A range that passes is stored in chosen_; otherwise the reason appears in
 * problem_ and the dialog stays open.
 */
#include "RangeEditor.h"

#include "FontDialog.h"
#include "Texts.h"

#include "bank/Preview.h"
#include "bank/Ranges.h"
#include "bank/Report.h"

#include "text/Text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The first item of a choice that may be left to the font: its data -1.
void AddFontsOwn(QComboBox* box) {
    // Call after the real choices are added: inserting above them moves the current index along
    // with its old item, so it is set back to 0. Read() takes the negative data as nothing chosen.
    box->insertItem(0, Texts::tr("As the font"), -1);
    box->setCurrentIndex(0);
}

} // namespace

// The font is copied, so the editor does not depend on the caller's. chosen_ starts as the range
// passed in and keeps that value until a check succeeds.
RangeEditor::RangeEditor(const TFont& font, const TFontRange& range, QWidget* parent)
    : QDialog(parent), font_(font), chosen_(range) {
    setWindowTitle(tr("Range"));
    span_ = new QLineEdit(this);
    span_->setPlaceholderText(QStringLiteral("U+0041-U+005A, A-Z, Basic Latin"));
    face_ = new QLineEdit(this);
    face_->setPlaceholderText(tr("Family name or file"));
    auto* file = new QPushButton(tr("File..."), this);
    connect(file, &QPushButton::clicked, this, [this] {
        // A cancelled file dialog gives an empty path, and the face already typed is kept.
        const QString path = QFileDialog::getOpenFileName(this, tr("Font file"));
        if (!path.isEmpty())
            face_->setText(path);
    });
    height_ = new QSpinBox(this);
    // 0 is the minimum because the special text is shown at the minimum; it stands for no height
    // given.
    height_->setRange(0, 256);
    height_->setSpecialValueText(tr("As the font"));
    height_->setSuffix(QStringLiteral(" px"));
    layout_ = new QComboBox(this);
    AddLayoutChoices(layout_);
    AddFontsOwn(layout_);
    hinting_ = new QComboBox(this);
    AddHintingChoices(hinting_);
    AddFontsOwn(hinting_);
    dx_ = new QSpinBox(this);
    dy_ = new QSpinBox(this);
    for (QSpinBox* box : {dx_, dy_})
        box->setRange(-16, 16);
    alignInk_ = new QCheckBox(tr("Centre by ink"), this);
    problem_ = new QLabel(this);
    problem_->setWordWrap(true);
    problem_->setObjectName(QStringLiteral("rangeProblem"));

    // The range edited, in the fields.
    if (!range.Name.empty()) {
        span_->setText(QString::fromStdString(RangeSpan(range)));
        face_->setText(QString::fromStdString(range.Name));
        // The em is stored as a negative Height: -12 shows as 12 px. Zero or a positive value
        // shows as "As the font".
        height_->setValue(range.Height < 0 ? -range.Height : 0);
        // Layout and Hinting are optional; when unset, the box stays on the item AddFontsOwn
        // selected.
        if (range.Layout)
            layout_->setCurrentIndex(layout_->findData(int(*range.Layout)));
        if (range.Hinting)
            hinting_->setCurrentIndex(hinting_->findData(int(*range.Hinting)));
        dx_->setValue(range.Place.Dx);
        dy_->setValue(range.Place.Dy);
        alignInk_->setChecked(range.Place.AlignInk);
    }

    auto* faceRow = new QHBoxLayout;
    faceRow->addWidget(face_, 1);
    faceRow->addWidget(file);
    auto* offsetRow = new QHBoxLayout;
    offsetRow->addWidget(new QLabel(tr("Right"), this));
    offsetRow->addWidget(dx_);
    offsetRow->addWidget(new QLabel(tr("Down"), this));
    offsetRow->addWidget(dy_);
    offsetRow->addWidget(alignInk_);
    offsetRow->addStretch();
    auto* form = new QFormLayout;
    form->addRow(tr("Characters:"), span_);
    form->addRow(tr("Font:"), faceRow);
    form->addRow(tr("Size (em):"), height_);
    form->addRow(tr("Layout:"), layout_);
    form->addRow(tr("Hinting:"), hinting_);
    form->addRow(tr("Offset:"), offsetRow);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Goes to this class's accept(), so OK runs the check before the dialog can close.
    connect(buttons, &QDialogButtonBox::accepted, this, &RangeEditor::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(problem_);
    layout->addWidget(buttons);
}

// Checks the wording only; whether the face opens is left to Check(). Fields left to the font add
// nothing to the text. For example, A-Z, a face Foo, 12 px and offsets 1 and -2 give
// "A-Z=Foo,height=12,offset=1:-2".
bool RangeEditor::Read(TFontRange& out, QString& why) const {
    // The fields as the range text the batch command and the settings read.
    QString text = span_->text().trimmed() + QStringLiteral("=") + face_->text().trimmed();
    if (height_->value() > 0)
        text += QStringLiteral(",height=") + QString::number(height_->value());
    if (layout_->currentData().toInt() >= 0)
        text += QStringLiteral(",layout=") +
                QString::fromUtf8(LayoutText(TLayout(layout_->currentData().toInt())));
    if (hinting_->currentData().toInt() >= 0)
        text += QStringLiteral(",hinting=") +
                QString::fromUtf8(HintingText(THinting(hinting_->currentData().toInt())));
    // Either offset being nonzero writes both, as in "offset=0:3".
    if (dx_->value() || dy_->value())
        text += QStringLiteral(",offset=%1:%2").arg(dx_->value()).arg(dy_->value());
    if (alignInk_->isChecked())
        text += QStringLiteral(",align=ink");
    // ParseRange is the one judge of the fields, empty ones included, and its reason is made
    // printable for the label.
    if (files::FileResult r = ParseRange(text.toStdString(), out); !r) {
        why = QString::fromStdString(Printable(r.Reason));
        return false;
    }
    return true;
}

// chosen_ changes only on success, so after a failed check Chosen() still gives the earlier range.
bool RangeEditor::Check() {
    TFontRange r;
    QString why;
    if (Read(r, why)) {
        // The face opens, and passes the size check the font does.
        TFont font = font_;
        // This range replaces any others in the copy, so index 0 below is sure to be the one
        // edited. RangeFont(0) gives the font to measure for it.
        font.Ranges = {r};
        // A scratch bitmap, there to lend MeasureFont a canvas; its picture is not used.
        TBitmap cell;
        cell.SetSize(16, 16);
        try {
            const PreviewFacts p = MeasureFont(cell.Canvas(), font.RangeFont(0));
            if (p.Accepted) {
                chosen_ = r;
                problem_->clear();
                return true;
            }
            // A refused size is either above kMaxTextHeight or, failing that, too small. The
            // measured height is added so the user can see how far off it is.
            why = QString::fromUtf8(p.TextHeight > kMaxTextHeight ? kTooLargeText
                                                                   : kTooSmallText) +
                  QStringLiteral(" (%1 px)").arg(p.TextHeight);
        } catch (const EFontError& e) {
            why = FontErrorText(e);
        }
    }
    // Reached by all three failures: text that does not parse, a size refused, and a face that
    // throws.
    problem_->setText(why);
    return false;
}

// On failure the base accept() is not called, so the dialog stays open with the fields as typed.
void RangeEditor::accept() {
    if (Check())
        QDialog::accept();
}
