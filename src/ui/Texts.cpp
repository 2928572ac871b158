/*
 * Installs the translation files that fit a locale and words font failures and code units for
 * display. A failure is matched by kind against one table, translated through whatever translators
 * are installed, then filled with its escaped subject and detail. A kind without a row, or a text
 * that comes back unchanged, ends in the exception's own words, so translators have to be
 * installed before a failure is worded.
 */
#include "Texts.h"

#include "text/Text.h"

#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(Printable(s));
}

// What each kind of drawing-layer failure says, with the file (%1) and,
// for some, what the system said (%2).
struct FontErrorWords {
    EFontError::TKind Kind;
    const char* Text;
    // 2 fills %1 and %2, any other value %1 alone; a %2 in a row marked 1 would stay in the
    // message as written.
    int Args;
};
using K = EFontError::TKind;
// QT_TRANSLATE_NOOP leaves each literal as it is and marks it for extraction; its context must
// match the one Texts declares, or the lookup finds nothing.
constexpr FontErrorWords kFontErrors[] = {
    {K::NoSuchFile, QT_TRANSLATE_NOOP("Glyphsmith", "%1: no such font file"), 1},
    {K::Directory, QT_TRANSLATE_NOOP("Glyphsmith", "%1: a folder, not a font file"), 1},
    {K::NotRegular, QT_TRANSLATE_NOOP("Glyphsmith", "%1: not a regular file, so not read as a font (%2)"), 2},
    {K::TooLarge, QT_TRANSLATE_NOOP("Glyphsmith", "%1: too large for a font file (%2 bytes)"), 2},
    {K::NotReadable, QT_TRANSLATE_NOOP("Glyphsmith", "%1: cannot be read (%2)"), 2},
    {K::NotAFont, QT_TRANSLATE_NOOP("Glyphsmith", "%1: not a font file"), 1},
    {K::NoSuchFace, QT_TRANSLATE_NOOP("Glyphsmith", "%1: no face of that number (%2; faces are counted from 0)"), 2},
    {K::BadFaceNumber, QT_TRANSLATE_NOOP("Glyphsmith", "%1: \"%2\" is not a face number (the N of FILE:N is a whole number counted from 0)"), 2},
    {K::FaceTooLarge, QT_TRANSLATE_NOOP("Glyphsmith", "%1: face number %2 is too large (a font file holds at most 65536 faces, counted from 0)"), 2},
    {K::CannotOpen, QT_TRANSLATE_NOOP("Glyphsmith", "%1: the font cannot be opened (%2)"), 2},
    {K::Encoding, QT_TRANSLATE_NOOP("Glyphsmith", "%1: the encoding \"%2\" cannot be read (what can: Unicode fonts, and bitmap fonts in JIS X 0208, 0201, 0213 and 0212, GB 2312, GBK, GB 18030, Big5, KS X 1001, CNS 11643, ISO 8859, KOI8 and CP1250 to CP1258)"), 2},
    {K::NoCharacterMap, QT_TRANSLATE_NOOP("Glyphsmith", "%1: no character map, so no character can be found"), 1},
    {K::NoFamily, QT_TRANSLATE_NOOP("Glyphsmith", "no font family named \"%1\" is installed (nearest: %2)"), 2},
};

} // namespace

bool LoadTranslations(QCoreApplication& app, const QLocale& locale) {
    // Qt's own dialogs in the same language as the texts we add to them.
    auto* qt = new QTranslator(&app);
    // Whether Qt's own file loads has no effect on the result returned.
    if (qt->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(qt);
    else
        delete qt;
    const QString here = QCoreApplication::applicationDirPath();
    for (const QString& dir : {here + QStringLiteral("/translations"),
                               here + QStringLiteral("/../translations"),
                               here + QStringLiteral("/../share/glyphsmith/translations")}) {
        auto* own = new QTranslator(&app);
        if (own->load(locale, QStringLiteral("glyphsmith"), QStringLiteral("_"), dir)) {
            // Qt asks the translator installed last first, so this one goes before Qt's.
            app.installTranslator(own);
            return true;
        }
        delete own;
    }
    return false;
}

QString FontErrorText(const EFontError& e) {
    const QString subject = Q(e.Subject), detail = Q(e.Detail);
    for (const FontErrorWords& w : kFontErrors) {
        if (w.Kind != e.Kind)
            continue;
        const QString said = Texts::tr(w.Text);
        // No translation loaded: the layer's own words, as it wrote them.
        if (said == QString::fromUtf8(w.Text))
            break;
        // The two-argument arg fills both markers in one pass, so a "%2" within a file name is not
        // taken for a marker.
        return w.Args == 2 ? said.arg(subject, detail) : said.arg(subject);
    }
    return Q(e.what());
}

QString CodeUnitText(std::uint16_t cu) {
    // Padded to four hex digits: 0x41 gives "U+0041".
    return QStringLiteral("U+%1").arg(cu, 4, 16, QLatin1Char('0')).toUpper();
}
