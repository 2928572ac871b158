// Texts the window adds, in the language Qt's own dialogs speak: the
// system's, Japanese or English.
#pragma once

#include <QLocale>
#include <QString>

inline QString Tr(const char* japanese, const char* english) {
    return QString::fromUtf8(QLocale().language() == QLocale::Japanese ? japanese : english);
}
