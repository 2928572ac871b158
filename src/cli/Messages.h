// The batch command's texts through the message catalogue (bank/Messages.h).
#pragma once

#include "bank/Messages.h"

#include <string>

// The usual gettext mark: _("text") in the code, xgettext --keyword=_.
inline const char* _(const char* english) {
    return Said(english);
}

// A text marked for the catalogue where it is written, said where it is
// used: xgettext --keyword=N_.
constexpr const char* N_(const char* english) {
    return english;
}

// Binds the catalogue beside the program (the build tree's locale folder,
// else the installed share/locale) and takes the messages language from the
// environment (LC_ALL, LC_MESSAGES, LANG, and LANGUAGE). Numbers and the
// rest of the locale stay C's.
void InitMessages();

class EFontError;
// What a font that cannot be opened says, by its kind, in the messages
// language (its file, and what the system said, as they are).
std::string FontErrorText(const EFontError& e);
