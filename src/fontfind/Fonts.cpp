/*
 * Answers questions about font names, characters and legacy sets, mostly by handing them to
 * fontconfig, ICU, FreeType and the legacy set tables. A name is tried as a file first, and goes
 * to the family matcher only when that yields nothing. The matcher reports failure by throwing
 * EFontError, which the functions here turn into an empty result. The one state kept here is a
 * mutex-guarded list of skipped faces, which any thread may add to or copy.
 */
#include "fontfind/Fonts.h"

#include "faces/Encodings.h"
#include "faces/Face.h"
#include "fontfind/FontLookup.h"

#include <sys/stat.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <mutex>

namespace {

// Endings of the font files FreeType reads.
constexpr std::array<const char*, 14> kFontExtensions = {
    ".ttf", ".otf", ".ttc", ".otc", ".pcf", ".pcf.gz", ".bdf",
    ".bdf.gz", ".pfa", ".pfb", ".t1", ".woff", ".woff2", ".dfont"};

bool EndsWithNoCase(const std::string& s, const std::string& end) {
    // The size test must come first: the comparison reads end.size() characters back from the end
    // of s. For "A.TTF" and ".ttf" it compares F, T, T and the dot.
    return s.size() >= end.size() &&
           std::equal(end.rbegin(), end.rend(), s.rbegin(), [](char a, char b) {
               // tolower is undefined for a negative char, which a UTF-8 byte can be, hence the
               // casts.
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

bool LooksLikeFile(const std::string& name) {
    if (name.find('/') != std::string::npos)
        return true;
    // An ending is enough, so "gone.ttf" counts as a file even when it does not exist; only names
    // without a slash or known ending reach the disk.
    for (const char* ext : kFontExtensions)
        if (EndsWithNoCase(name, ext))
            return true;
    struct stat st {};
    return !name.empty() && stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

std::optional<FontFileName> ParseFontFileName(const std::string& name) {
    // "FILE:N", unless a file of the whole name exists.
    const auto colon = name.rfind(':');
    struct stat st {};
    // Needs text on both sides of the last colon. A slash after it means the colon belongs to a
    // folder's name, as in "a:b/c.ttf".
    if (colon != std::string::npos && colon > 0 && colon + 1 < name.size() &&
        name.find('/', colon) == std::string::npos && stat(name.c_str(), &st) != 0) {
        const std::string path = name.substr(0, colon), face = name.substr(colon + 1);
        const bool digits = face.find_first_not_of("0123456789") == std::string::npos;
        if (digits && LooksLikeFile(path)) {
            // The length test runs first, so stoi sees at most five digits and cannot overflow:
            // "70000" is parsed and exceeds 65535, while "123456" is refused by length alone.
            if (face.size() > 5 || std::stoi(face) > kMaxFaceNumber)
                return FontFileName{path, 0, {}, face};
            return FontFileName{path, std::stoi(face), {}, {}};
        }
        // "font.ttc:-1", "font.ttc:abc": a face asked for in a form that
        // names none, of a file that is there.
        if (!digits && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            return FontFileName{path, 0, face, {}};
    }
    if (LooksLikeFile(name))
        return FontFileName{name, 0, {}, {}};
    return std::nullopt;
}

std::string SubstitutedFamily(const TFont& font) {
    try {
        return fontfind::MatchFamily(font, font.Name).Family;
    } catch (const EFontError&) {
        return {};
    }
}

std::optional<NamedFace> FaceOfName(const TFont& font, const std::string& name) {
    if (const auto file = ParseFontFileName(name))
        return NamedFace{file->Path, file->Face};
    try {
        const fontfind::MatchedFace m = fontfind::MatchFamily(font, name);
        return NamedFace{m.File, m.Index};
    } catch (const EFontError&) {
        return std::nullopt;
    }
}

void InitFonts() {
    fontfind::StartFontconfig();
}

std::set<std::string> FixedWidthFamilies() {
    return fontfind::FixedWidthFamilyNames();
}

bool IsFixedWidthFace(const NamedFace& face) {
    return fontfind::FixedWidthFace(face.File, face.Index);
}

bool IsAssignedCharacter(char32_t cp) {
    const std::int8_t type = u_charType(static_cast<UChar32>(cp));
    return type != U_UNASSIGNED && type != U_CONTROL_CHAR;
}

namespace {

const faces::LegacyCharset* NamedSet(const std::string& name) {
    const faces::LegacySet set = faces::LegacySetNamed(name);
    return set ? &set() : nullptr;
}

} // namespace

std::vector<char32_t> CharsetCodePoints(const std::string& set) {
    const faces::LegacyCharset* s = NamedSet(set);
    return s ? s->Unicode : std::vector<char32_t>{};
}

std::string CharsetProblem(const std::string& set) {
    const faces::LegacyCharset* s = NamedSet(set);
    return s ? s->Error : "no such set";
}

std::vector<UnicodeBlock> BlocksBelow(char32_t end) {
    std::vector<UnicodeBlock> blocks;
    int current = -1;
    for (char32_t cp = 0; cp < end; ++cp) {
        const int code = ublock_getCode(static_cast<UChar32>(cp));
        // A new entry starts where the block code changes, so an end of 0x100 gives 0 to 0x7F and
        // 0x80 to 0xFF. The empty test guarantees an entry for back() below.
        if (code != current || blocks.empty()) {
            const char* name = u_getPropertyValueName(UCHAR_BLOCK, code, U_LONG_PROPERTY_NAME);
            blocks.push_back({name ? name : "No_Block", cp, cp});
            current = code;
        }
        blocks.back().Last = cp;
    }
    return blocks;
}

std::string FreeTypeVersion() {
    faces::Library lib;
    if (!lib.lib)
        return "unknown";
    FT_Int major = 0, minor = 0, patch = 0;
    FT_Library_Version(lib.lib, &major, &minor, &patch);
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

namespace {

std::mutex skippedLock;
std::vector<std::string> skipped;

} // namespace

void fontfind::NoteSkippedFace(const std::string& label, const std::string& reason) {
    // The text is built before locking, to keep the lock short. The whole line is the key, so one
    // face with two different reasons is kept twice.
    std::string line = label + ": " + reason;
    std::lock_guard<std::mutex> lock(skippedLock);
    if (std::find(skipped.begin(), skipped.end(), line) == skipped.end())
        skipped.push_back(std::move(line));
}

std::vector<std::string> SkippedFallbackFaces() {
    std::lock_guard<std::mutex> lock(skippedLock);
    // The copy is made while the lock is held, so callers can read it while other threads add.
    return skipped;
}
