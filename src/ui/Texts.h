// Texts the window adds: English in the code, translated the Qt way (the
// Japanese translation is translations/glyphsmith_ja.ts, compiled to a .qm
// file at build time and loaded with the locale).
#pragma once

#include <cstdint>

#include "graphics/Graphics.h"

#include <QCoreApplication>
#include <QLocale>
#include <QString>

// The translation context of texts said outside the window's classes.
struct Texts {
    Q_DECLARE_TR_FUNCTIONS(Glyphsmith)
};

// Installs the program's translation for locale (and Qt's own, for its
// dialogs) into app: found beside the program in the build tree, else in
// the installed share folder. False when there is none for that language
// (English: the texts as they are).
bool LoadTranslations(QCoreApplication& app, const QLocale& locale);

// A drawing-layer failure as the user's language says it: translated where
// a translation is loaded (file names and what the system said kept as they
// are), else the layer's own English text. Control codes are escaped.
QString FontErrorText(const EFontError& e);

// "U+4E00": a code unit as the window writes it.
QString CodeUnitText(std::uint16_t cu);
