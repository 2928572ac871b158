// The batch command's own texts, in English in the code and translated
// through gettext's catalogue of kMessageDomain (po/*.po, compiled at build
// time): Japanese under a Japanese locale. Where the catalogue is not
// bound (the window, whose texts Qt translates), a text is said as written.
#pragma once

#include <libintl.h>

#include <initializer_list>
#include <string>

inline constexpr const char* kMessageDomain = "glyphsmith";

// english in the language of the user's messages locale.
inline const char* Said(const char* english) {
    return dgettext(kMessageDomain, english);
}

// format with each "%s" taking the next of args, in order (a said text
// whose words a translation may put in another order keeps them in this one).
inline std::string Formatted(const char* format, std::initializer_list<std::string> args) {
    std::string out;
    auto next = args.begin();
    for (const char* p = format; *p; ++p) {
        if (p[0] == '%' && p[1] == 's' && next != args.end()) {
            out += *next++;
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}
template <class... Args>
std::string Formatted(const char* format, const Args&... args) {
    return Formatted(format, {std::string(args)...});
}
