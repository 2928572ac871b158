// The chooser's names: the entry of a font's face and the font name of an
// entry, each family marked by its spacing, and a typed name preferred.
#include "ChooserNames.h"

#include "FontDialog.h"
#include "fontfind/Fonts.h"

#include <QAbstractItemModel>
#include <QFontDatabase>
#include <QFontDialog>
#include <QLabel>
#include <QListView>
#include <QStyledItemDelegate>

#include <map>
#include <set>

namespace {

// The chooser's family list with each family's spacing after its name.
class SpacingDelegate : public QStyledItemDelegate {
public:
    SpacingDelegate(std::function<bool(const QString&)> fixed, QObject* parent)
        : QStyledItemDelegate(parent), fixed_(std::move(fixed)) {
        // Bitmap families and their strikes, by family name without case,
        // and which family each bitmap file is of.
        for (const InstalledBitmapFace& f : InstalledBitmapFaces()) {
            const QString family = QString::fromStdString(f.Family).toLower();
            strikes_[family].insert(f.Pixels);
            bitmapFile_[f.File] = family;
        }
    }
    QString displayText(const QVariant& value, const QLocale& locale) const override {
        const QString family = QStyledItemDelegate::displayText(value, locale);
        auto known = marks_.find(family);
        if (known == marks_.end())
            known = marks_.emplace(family, Mark(family)).first;
        return family + QStringLiteral("  ") + known->second;
    }

private:
    // A family's mark: "(bitmap: 12, 16 px)", "(fixed-width)" or
    // "(proportional)". Qt writes a family several foundries make as
    // "Family [Foundry]": such an entry is marked by the face it names, so
    // that a bitmap family's entry and an outline one's of the same name
    // differ.
    QString Mark(const QString& family) const {
        const qsizetype open = family.lastIndexOf(QStringLiteral(" ["));
        const QString bare = open > 0 ? family.left(open) : family;
        auto strikes = strikes_.end();
        if (open > 0) {
            if (const auto face = FaceOfName(TFont(), family.toStdString())) {
                const auto file = bitmapFile_.find(face->File);
                if (file != bitmapFile_.end())
                    strikes = strikes_.find(file->second);
            }
        } else {
            strikes = strikes_.find(bare.toLower());
        }
        if (strikes != strikes_.end()) {
            QStringList px;
            for (int p : strikes->second)
                px << QString::number(p);
            return FontDialogWindow::tr("(bitmap: %1 px)").arg(px.join(QStringLiteral(", ")));
        }
        return fixed_(family) ? FontDialogWindow::tr("(fixed-width)")
                              : FontDialogWindow::tr("(proportional)");
    }

    std::function<bool(const QString&)> fixed_;
    std::map<QString, std::set<int>> strikes_;
    std::map<std::string, QString> bitmapFile_;
    mutable std::map<QString, QString> marks_;
};

} // namespace

QStyledItemDelegate* NewSpacingDelegate(std::function<bool(const QString&)> fixed, QObject* parent) {
    return new SpacingDelegate(std::move(fixed), parent);
}

bool FontDialogWindow::IsFixedWidth(const QString& family) const {
    if (fixed_.count(family.toStdString()))
        return true;
    // A "Family [Foundry]" entry, an alias ("Monospace") or a family whose
    // faces differ (a char-cell bitmap beside a proportional outline): the
    // spacing of the face the name draws.
    auto known = faceFixed_.find(family);
    if (known == faceFixed_.end()) {
        const auto face = FaceOfName(TFont(), family.toStdString());
        known = faceFixed_.emplace(family, face && IsFixedWidthFace(*face)).first;
    }
    return known->second;
}

void FontDialogWindow::ShowSpacing() {
    if (!file_.isEmpty()) {
        spacing_->clear();
        return;
    }
    const QString family = chooser_->currentFont().family();
    spacing_->setText(IsFixedWidth(family)
                          ? tr("%1 is fixed-width.").arg(family)
                          : tr("%1 is proportional: each glyph is centred in the cell by its own "
                               "width.").arg(family));
}

void FontDialogWindow::PreferFamily(const QString& typed) {
    if (typed.isEmpty() || !familyList_)
        return;
    // Of the families the typed text begins: the one of that very name, else
    // the first fixed-width one, else the chooser's own choice.
    QAbstractItemModel* model = familyList_->model();
    int exact = -1, fixed = -1;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QString name = model->index(row, 0).data().toString();
        if (!name.startsWith(typed, Qt::CaseInsensitive))
            continue;
        // "Unifont" typed is the family "Unifont", also where the chooser
        // lists it by its foundries ("Unifont [GNU]"), before "Unifont Upper".
        const qsizetype open = name.lastIndexOf(QStringLiteral(" ["));
        const QString bare = open > 0 && name.endsWith(QLatin1Char(']')) ? name.left(open) : name;
        if (exact < 0 && bare.compare(typed, Qt::CaseInsensitive) == 0)
            exact = row;
        if (name.compare(typed, Qt::CaseInsensitive) == 0)
            exact = row;
        else if (fixed < 0 && IsFixedWidth(name))
            fixed = row;
    }
    const int row = exact >= 0 ? exact : fixed;
    if (row < 0)
        return;
    // Chosen as a click on the list chooses it.
    familyList_->setCurrentIndex(model->index(row, 0));
}

namespace {

// "Family" of "Family [Foundry]".
QString Bare(const QString& entry) {
    const qsizetype open = entry.lastIndexOf(QStringLiteral(" ["));
    return open > 0 && entry.endsWith(QLatin1Char(']')) ? entry.left(open) : entry;
}

} // namespace

QString FontDialogWindow::ChooserEntry(const TFont& font, const std::string& name,
                                       const QStringList& entries) {
    const std::optional<NamedFace> target = FaceOfName(font, name);
    if (!target)
        return {};
    // The entries of the name's family, or of the family it stands for.
    const QString asked = Bare(QString::fromStdString(name));
    TFont named = font;
    named.Name = name;
    const QString family = QString::fromStdString(SubstitutedFamily(named));
    for (const QString& entry : entries) {
        const QString bare = Bare(entry);
        if (bare.compare(asked, Qt::CaseInsensitive) != 0 &&
            bare.compare(family, Qt::CaseInsensitive) != 0)
            continue;
        if (FaceOfName(font, entry.toStdString()) == target)
            return entry;
    }
    return {};
}

std::string FontDialogWindow::FontNameOf(const TFont& font, const QString& entry) {
    const std::optional<NamedFace> face = FaceOfName(font, entry.toStdString());
    if (!face)
        return {};
    const QString bare = Bare(entry);
    if (bare != entry && FaceOfName(font, bare.toStdString()) == face)
        return bare.toStdString();
    return entry.toStdString();
}
