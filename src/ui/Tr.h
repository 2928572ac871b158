// Texts the window adds, in the language Qt's own dialogs speak: the
// system's, Japanese or English.
#pragma once

#include "platform/Graphics.h"

#include <QLocale>
#include <QString>

inline QString Tr(const char* japanese, const char* english) {
    return QString::fromUtf8(QLocale().language() == QLocale::Japanese ? japanese : english);
}

// A drawing-layer failure as the user's language says it: Japanese under a
// Japanese locale (file names and what the system said kept as they are),
// else the layer's own English text. Control codes are escaped.
QString FontErrorText(const EFontError& e);
