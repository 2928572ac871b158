#include "FontDialog.h"

#include <QColor>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/Fonts.h"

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
    // The chooser lists installed families: show the one the name stands for
    // (a Windows family is not installed here), so that confirming the dialog
    // unchanged keeps the face the name stood for.
    const std::string family = IsFontPath(f.Name) ? std::string() : SubstitutedFamily(f);
    QFont q(QString::fromStdString(family.empty() ? f.Name : family));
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

    // For fonts whose own hinting drops strokes at small sizes.
    hinting_ = new QComboBox(this);
    hinting_->addItem(QStringLiteral("フォント自身"), int(THinting::Native));
    hinting_->addItem(QStringLiteral("自動 (FreeType)"), int(THinting::Auto));
    hinting_->addItem(QStringLiteral("なし"), int(THinting::None));
    SelectHinting(initial.Hinting);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // A font file in place of a family.
    fileButton_ = new QPushButton(QStringLiteral("ファイル..."), this);
    fileLabel_ = new QLabel(this);
    connect(fileButton_, &QPushButton::clicked, this, [this] {
        const QString name = AskForFontFile();
        if (!name.isEmpty())
            SelectFile(name);
    });
    connect(chooser_, &QFontDialog::currentFontChanged, this, [this](const QFont& f) {
        if (!file_.isEmpty() && f.family() != familyAtFile_)
            SelectFile(QString());
    });

    // The fallback faces, in order.
    fallbacks_ = new QListWidget(this);
    fallbacks_->setMaximumHeight(80);
    addFamily_ = new QPushButton(QStringLiteral("ファミリーを追加"), this);
    addFile_ = new QPushButton(QStringLiteral("ファイルを追加..."), this);
    remove_ = new QPushButton(QStringLiteral("削除"), this);
    connect(addFamily_, &QPushButton::clicked, this,
            [this] { AddFallback(chooser_->currentFont().family()); });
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

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(fileButton_);
    fileRow->addWidget(fileLabel_, 1);
    auto* colourRow = new QHBoxLayout;
    colourRow->addWidget(new QLabel(QStringLiteral("色:"), this));
    colourRow->addWidget(colour_);
    colourRow->addSpacing(16);
    colourRow->addWidget(new QLabel(QStringLiteral("ヒンティング:"), this));
    colourRow->addWidget(hinting_);
    colourRow->addStretch();
    auto* fallbackButtons = new QVBoxLayout;
    fallbackButtons->addWidget(addFamily_);
    fallbackButtons->addWidget(addFile_);
    fallbackButtons->addWidget(remove_);
    fallbackButtons->addStretch();
    auto* fallbackRow = new QHBoxLayout;
    fallbackRow->addWidget(fallbacks_, 1);
    fallbackRow->addLayout(fallbackButtons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(chooser_);
    layout->addLayout(fileRow);
    layout->addLayout(colourRow);
    layout->addWidget(new QLabel(QStringLiteral("代替フォント (フォントにない文字に使う順):"), this));
    layout->addLayout(fallbackRow);
    layout->addWidget(buttons);
}

void FontDialogWindow::SelectHinting(THinting h) {
    hinting_->setCurrentIndex(std::max(0, hinting_->findData(int(h))));
}

void FontDialogWindow::SelectFile(const QString& name) {
    file_ = name;
    familyAtFile_ = chooser_->currentFont().family();
    fileLabel_->setText(name.isEmpty() ? QString() : QFileInfo(name).fileName());
    fileLabel_->setToolTip(name);
}

QString FontDialogWindow::AskForFontFile() {
    QFileDialog files(this, QStringLiteral("フォントファイル"));
    files.setOption(QFileDialog::DontUseNativeDialog);
    files.setFileMode(QFileDialog::ExistingFile);
    files.setNameFilters({QStringLiteral("フォント (*.ttf *.otf *.ttc *.otc *.pcf *.pcf.gz *.bdf "
                                         "*.bdf.gz *.pfa *.pfb *.woff *.woff2)"),
                          QStringLiteral("すべてのファイル (*)")});
    if (files.exec() != QDialog::Accepted || files.selectedFiles().isEmpty())
        return {};
    const QString path = files.selectedFiles().first();
    const std::vector<std::string> faces = FaceNames(path.toStdString());
    if (faces.size() <= 1)
        return path;
    // A collection: which face.
    QStringList items;
    for (std::size_t i = 0; i < faces.size(); ++i)
        items << QString::number(i) + QStringLiteral(": ") + QString::fromStdString(faces[i]);
    bool ok = false;
    const QString item =
        QInputDialog::getItem(this, QStringLiteral("フォントファイル"),
                              QStringLiteral("このファイルには複数のフォントがあります:"), items, 0,
                              false, &ok);
    if (!ok)
        return {};
    const int face = int(items.indexOf(item));
    return face <= 0 ? path : path + QStringLiteral(":") + QString::number(face);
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
    chooser_->setCurrentFont(f);
}

void FontDialogWindow::SelectColor(TColor c) {
    const int i = colour_->findData(c);
    colour_->setCurrentIndex(i >= 0 ? i : 0);
}

TFont FontDialogWindow::Chosen(const TFont& base) const {
    const QFont q = chooser_->currentFont();
    TFont f = base;
    f.Name = file_.isEmpty() ? q.family().toStdString() : file_.toStdString();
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
    return f;
}


bool TFontDialog::Execute(QWidget* parent) {
    FontDialogWindow dlg(Font, parent);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    Font = dlg.Chosen(Font);
    return true;
}
