#include "FontDialog.h"

#include <QColor>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

struct NamedColour {
    const char* name;
    TColor color; // 0x00BBGGRR
};

// The sixteen colours a font dialog offers.
constexpr NamedColour kColours[] = {
    {"Black", 0x000000},  {"Maroon", 0x000080},  {"Green", 0x008000}, {"Olive", 0x008080},
    {"Navy", 0x800000},   {"Purple", 0x800080},  {"Teal", 0x808000},  {"Gray", 0x808080},
    {"Silver", 0xC0C0C0}, {"Red", 0x0000FF},     {"Lime", 0x00FF00},  {"Yellow", 0x00FFFF},
    {"Blue", 0xFF0000},   {"Fuchsia", 0xFF00FF}, {"Aqua", 0xFFFF00},  {"White", 0xFFFFFF},
};

QColor ToQColor(TColor c) {
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

} // namespace

QFont ToQFont(const TFont& f) {
    QFont q(QString::fromStdString(f.Name));
    q.setPointSize(std::max(1, f.Size()));
    q.setBold(f.Style.Contains(TFontStyle::fsBold));
    q.setItalic(f.Style.Contains(TFontStyle::fsItalic));
    q.setUnderline(f.Style.Contains(TFontStyle::fsUnderline));
    q.setStrikeOut(f.Style.Contains(TFontStyle::fsStrikeOut));
    return q;
}

FontDialogWindow::FontDialogWindow(const TFont& initial, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("フォント"));
    chooser_ = new QFontDialog(this);
    chooser_->setWindowFlags(Qt::Widget);
    chooser_->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    chooser_->setCurrentFont(ToQFont(initial));

    colour_ = new QComboBox(this);
    for (const NamedColour& c : kColours) {
        QPixmap swatch(12, 12);
        swatch.fill(ToQColor(c.color));
        colour_->addItem(QIcon(swatch), QString::fromLatin1(c.name), c.color);
    }
    SelectColor(initial.Color);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* colourRow = new QHBoxLayout;
    colourRow->addWidget(new QLabel(QStringLiteral("色:"), this));
    colourRow->addWidget(colour_);
    colourRow->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(chooser_);
    layout->addLayout(colourRow);
    layout->addWidget(buttons);
}

void FontDialogWindow::SelectFont(const QFont& f) {
    chooser_->setCurrentFont(f);
}

void FontDialogWindow::SelectColor(TColor c) {
    const int i = colour_->findData(c);
    colour_->setCurrentIndex(i >= 0 ? i : 0);
}

TFont FontDialogWindow::Chosen(const TFont& base) const {
    const QFont q = chooser_->currentFont();
    TFont f = base;
    f.Name = q.family().toStdString();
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
    return f;
}


bool TFontDialog::Execute(QWidget* parent) {
    FontDialogWindow dlg(Font, parent);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    Font = dlg.Chosen(Font);
    return true;
}
