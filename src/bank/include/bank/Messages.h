// The batch command's own texts, in English in the code and translated
// through gettext's catalogue of kMessageDomain (po/*.po, compiled at build
// time): Japanese under a Japanese locale. Where the catalogue is not
// bound (the window, whose texts Qt translates), a text is said as written.
#pragma once

#include <libintl.h>

inline constexpr const char* kMessageDomain = "glyphsmith";

// english in the language of the user's messages locale.
inline const char* Said(const char* english) {
    return dgettext(kMessageDomain, english);
}
