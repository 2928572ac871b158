/*
 * Points gettext at the message catalogue and turns a caught EFontError into one line of text for
 * the user. Texts are looked up when they are used, so InitMessages has to run before the first of
 * them is to come out translated. FontErrorText relies on that same lookup: it picks a format by
 * the error's kind and falls back to the exception's own words when the catalogue has nothing for
 * it.
 */
#include "Messages.h"

#include "graphics/Graphics.h"
#include "text/Text.h"

#include <clocale>
#include <filesystem>
#include <system_error>

void InitMessages() {
    std::setlocale(LC_MESSAGES, "");
    namespace fs = std::filesystem;
    // The error_code overloads keep a failed lookup from throwing: a program without its
    // catalogues still runs, in English.
    std::error_code ec;
    const fs::path here = fs::read_symlink("/proc/self/exe", ec).parent_path();
    // The first folder that exists wins. A program in /opt/x/bin tries /opt/x/bin/locale, then
    // /opt/x/bin/../share/locale.
    for (const fs::path& dir : {here / "locale", here / ".." / "share" / "locale"})
        if (fs::is_directory(dir, ec)) {
            bindtextdomain(kMessageDomain, dir.c_str());
            break;
        }
    // Translations are UTF-8 whatever the character type locale is: ours,
    // and the system's error texts (strerror's), which would otherwise come
    // as question marks in the C character type.
    bind_textdomain_codeset(kMessageDomain, "UTF-8");
    bind_textdomain_codeset("libc", "UTF-8");
}

std::string FontErrorText(const EFontError& e) {
    using K = EFontError::TKind;
    const std::string subject = Printable(e.Subject), detail = Printable(e.Detail);
    // Each text said with its words, or, untranslated, the drawing layer's
    // own words as it wrote them (dgettext gives the text itself back).
    auto _ = [&](const char* format, auto... args) -> std::string {
        const char* said = Said(format);
        // Pointers are compared, not text: an untranslated lookup hands back the very pointer it
        // was given.
        return said == format ? Printable(e.what()) : Formatted(said, args...);
    };
    switch (e.Kind) {
    case K::NoSuchFile:
        return _("%s: no such font file", subject);
    case K::Directory:
        return _("%s: a folder, not a font file", subject);
    case K::NotRegular:
        return _("%s: not a regular file, so not read as a font (%s)", subject, detail);
    case K::TooLarge:
        return _("%s: too large for a font file (%s bytes)", subject, detail);
    case K::NotReadable:
        return _("%s: cannot be read (%s)", subject, detail);
    case K::NotAFont:
        return _("%s: not a font file", subject);
    case K::NoSuchFace:
        return _("%s: no face of that number (%s; faces are counted from 0)", subject, detail);
    case K::BadFaceNumber:
        return _("%s: \"%s\" is not a face number (the N of FILE:N is a whole number "
                 "counted from 0)",
                 subject, detail);
    case K::FaceTooLarge:
        return _("%s: face number %s is too large (a font file holds at most 65536 "
                 "faces, counted from 0)",
                 subject, detail);
    case K::CannotOpen:
        return _("%s: the font cannot be opened (%s)", subject, detail);
    case K::Encoding:
        return _("%s: the encoding \"%s\" cannot be read (what can: Unicode fonts, and "
                 "bitmap fonts in JIS X 0208, 0201, 0213 and 0212, GB 2312, GBK, GB "
                 "18030, Big5, KS X 1001, CNS 11643, ISO 8859, KOI8 and CP1250 to "
                 "CP1258)",
                 subject, detail);
    case K::NoCharacterMap:
        return _("%s: no character map, so no character can be found", subject);
    case K::NoFamily:
        return _("no font family named \"%s\" is installed (nearest: %s)", subject, detail);
    // No format of its own, so it leaves the switch for the exception's text.
    case K::Other:
        break;
    }
    return Printable(e.what());
}
