// The batch command's texts through the message catalogue (bank/Messages.h).
#pragma once

#include "bank/Messages.h"

// The usual gettext mark: _("text") in the code, xgettext --keyword=_.
inline const char* _(const char* english) {
    return Said(english);
}

// Binds the catalogue beside the program (the build tree's locale folder,
// else the installed share/locale) and takes the messages language from the
// environment (LC_ALL, LC_MESSAGES, LANG, and LANGUAGE). Numbers and the
// rest of the locale stay C's.
void InitMessages();
