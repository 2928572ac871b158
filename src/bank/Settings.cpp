/*
 * Keeps the choices for a run in a small text file of key=value lines. SettingsText and
 * ParseSettings are the two directions of the format, with Escape and Unescape guarding the
 * free-text values, so a key added to one needs its match in the other. ReadSettings and
 * WriteSettings put files around them and report errors with the path in front. Parsing works on a
 * copy, and a file that cannot be understood is set aside before a new one takes its place.
 */
#include "bank/Settings.h"

#include "bank/Ranges.h"

#include "bank/Words.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

// Begins with #, so ParseSettings skips it like any other comment line.
constexpr const char* kHeader = "# Glyphsmith for Corvane: the choices a set of banks is made with";
// The limit given to ReadFile, 1 MiB.
constexpr std::size_t kMaxSettingsBytes = std::size_t(1) << 20;

// A value is one line of printable text: a backslash, a line feed and a
// carriage return are written as \\, \n and \r, any other control
// character as \xHH. A NUL cannot be written: no name holds one.
std::string Escape(const std::string& v) {
    // The test for control characters goes through unsigned char because a plain char may be
    // signed: bytes of UTF-8 from 0x80 up would be negative and pass for control characters. A tab
    // comes out as \x09, while é stays as it is.
    std::string out;
    for (char c : v) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if ((unsigned char)c < 0x20 || c == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", unsigned((unsigned char)c));
            out += hex;
        } else
            out += c;
    }
    return out;
}

int HexDigit(char c) {
    return c >= '0' && c <= '9' ? c - '0'
           : c >= 'a' && c <= 'f' ? c - 'a' + 10
           : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                  : -1;
}

// Undoes Escape. On false, out holds whatever was decoded up to the bad sequence and must not be
// used.
bool Unescape(const std::string& v, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (v[i] != '\\') {
            out += v[i];
            continue;
        }
        // A backslash as the last character has nothing to escape.
        if (++i == v.size())
            return false;
        switch (v[i]) {
        case '\\': out += '\\'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 'x': {
            // Both digits must lie within the value: for \x4 alone, i is 1 and the size 3, so i +
            // 2 is already past the end.
            if (i + 2 >= v.size())
                return false;
            const int hi = HexDigit(v[i + 1]), lo = HexDigit(v[i + 2]);
            // HexDigit gives -1 for a character that is no digit. Two zeros would make a NUL,
            // which is refused too.
            if (hi < 0 || lo < 0 || (hi == 0 && lo == 0))
                return false;
            // For \x1F this is 1 * 16 + 15 = 31. The step of 2 lands on the second digit, and the
            // loop's own step moves past it.
            out += char(hi * 16 + lo);
            i += 2;
            break;
        }
        default: return false;
        }
    }
    return true;
}

// The effects, each a line of 0 or 1.
constexpr std::pair<const char*, TFontStyle> kStyleKeys[] = {
    {"bold", TFontStyle::fsBold},
    {"italic", TFontStyle::fsItalic},
    {"underline", TFontStyle::fsUnderline},
    {"strikeout", TFontStyle::fsStrikeOut}};

// The whole string has to be a decimal number: 10x stops strtol at the x and is refused. Leading
// blanks and a plus sign pass, as strtol takes them. out may be overwritten even when the result
// is false.
bool Whole(const std::string& v, long lo, long hi, long& out) {
    if (v.empty() || v.size() > 12)
        return false;
    char* end = nullptr;
    out = std::strtol(v.c_str(), &end, 10);
    return *end == '\0' && out >= lo && out <= hi;
}

} // namespace

// A variable that is unset or not an absolute path is passed over, so a relative XDG_CONFIG_HOME
// falls through to HOME. If neither will do the path is empty, which WriteSettings turns into an
// error.
std::string SettingsPath() {
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && x[0] == '/')
        return std::string(x) + "/glyphsmith/settings.conf";
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return std::string(home) + "/.config/glyphsmith/settings.conf";
    return {};
}

// Some keys are written only when they say something: strikes when ignored, offset when not 0:0,
// align when it is by ink. For those left out, ParseSettings keeps what a fresh RunSettings holds,
// so a change of those defaults changes what existing files mean.
std::string SettingsText(const RunSettings& s) {
    const TFont& f = s.Font;
    std::string t = std::string(kHeader) + "\n";
    // With no font chosen not one font key may be written, since a single one would make
    // ParseSettings set HasFont.
    if (!s.HasFont)
        return s.Folder.empty() ? t : t + "folder=" + Escape(s.Folder) + "\n";
    t += "font=" + Escape(f.Name) + "\n";
    t += "height=" + std::to_string(f.Height) + "\n";
    for (const auto& [key, style] : kStyleKeys)
        t += std::string(key) + "=" + (f.Style.Contains(style) ? "1" : "0") + "\n";
    t += "color=" + std::to_string(f.Color) + "\n";
    // One line for each face, in list order; ParseSettings appends them in the order it meets
    // them.
    for (const std::string& fb : f.Fallbacks)
        t += "fallback=" + Escape(fb) + "\n";
    t += std::string("hinting=") + HintingText(f.Hinting) + "\n";
    t += std::string("layout=") + LayoutText(f.Layout) + "\n";
    t += std::string("keep-hinting=") + (f.KeepHinting ? "1" : "0") + "\n";
    if (!f.UseStrikes)
        t += "strikes=ignore\n";
    for (const TFontRange& r : f.Ranges)
        t += "range=" + Escape(RangeText(r)) + "\n";
    if (f.Place.Dx || f.Place.Dy)
        t += "offset=" + std::to_string(f.Place.Dx) + ":" + std::to_string(f.Place.Dy) + "\n";
    if (f.Place.AlignInk)
        t += "align=ink\n";
    if (!s.Folder.empty())
        t += "folder=" + Escape(s.Folder) + "\n";
    return t;
}

// The parameter is unsigned so that bytes from 0x80 up, as in UTF-8 names, are not mistaken for
// control characters.
bool KeepableFolder(const std::string& dir) {
    return std::none_of(dir.begin(), dir.end(),
                        [](unsigned char c) { return c < 0x20 || c == 0x7F; });
}

// All or nothing: the first bad line ends the parse with its number, and s is assigned only after
// the last line has passed. When a key is repeated the later line wins, except for fallback and
// range, which add up.
files::FileResult ParseSettings(const std::string& text, RunSettings& s) {
    RunSettings out;
    out.HasFont = false;
    // A byte order mark, as some editors save UTF-8, is no part of the first key.
    std::size_t at = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    for (int line = 1; at < text.size(); ++line) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string l = text.substr(at, end - at);
        // Steps over the line feed. If the last line has none, at ends up past the size and the
        // loop stops.
        at = end + 1;
        // Files with CR LF line ends are accepted; a carriage return elsewhere in the line is
        // caught by the check below.
        if (!l.empty() && l.back() == '\r')
            l.pop_back();
        auto fail = [&](const std::string& why) {
            return files::FileResult::Fail("line " + std::to_string(line) + ": " + why);
        };
        // Control characters (a NUL that would cut a name short among them)
        // are written escaped, never as they are.
        for (unsigned char c : l)
            if (c < 0x20 || c == 0x7F) {
                // Tabs are refused here as well, being below 0x20.
                char code[8];
                std::snprintf(code, sizeof code, "0x%02X", unsigned(c));
                return fail(std::string("a control character (") + code +
                            ") in the line; write it as a backslash, x and two hex digits");
            }
        if (l.empty() || l[0] == '#')
            continue;
        // Only the first = divides the line, so a value may contain more of them. Blanks are not
        // trimmed: "font = X" has the key "font " with a blank, which is unknown.
        const std::size_t eq = l.find('=');
        if (eq == std::string::npos)
            return fail("expected key=value");
        const std::string key = l.substr(0, eq);
        std::string value;
        if (!Unescape(l.substr(eq + 1), value))
            return fail("a backslash in the value of \"" + key +
                        "\" must be followed by \\, n, r or xHH (not x00)");
        TFont& f = out.Font;
        long n = 0;
        const auto style = std::find_if(std::begin(kStyleKeys), std::end(kStyleKeys),
                                        [&](const auto& k) { return key == k.first; });
        if (style != std::end(kStyleKeys)) {
            if (!Whole(value, 0, 1, n))
                return fail(key + " takes 0 or 1, not \"" + value + "\"");
            // 0 takes the style away rather than leaving it be, so bold=0 undoes an earlier
            // bold=1.
            n ? f.Style.Include(style->second) : f.Style.Exclude(style->second);
        } else if (key == "font") {
            if (value.empty())
                return fail("font needs a family name, FILE or FILE:N");
            f.Name = value;
        } else if (key == "height") {
            if (!Whole(value, -256, 256, n) || n == 0)
                return fail("height takes a whole number from -256 to 256 other than 0, not \"" +
                            value + "\"");
            f.Height = static_cast<int>(n);
        } else if (key == "color") {
            // Read as decimal only, as color is written by SettingsText; 0xFF is refused because
            // strtol stops at the x.
            if (!Whole(value, 0, 0xFFFFFF, n))
                return fail("color takes a number from 0 to 16777215, not \"" + value + "\"");
            f.Color = static_cast<TColor>(n);
        } else if (key == "fallback") {
            if (value.empty())
                return fail("fallback needs a family name, FILE or FILE:N");
            // Checked before adding, so the list can reach kMaxFallbacks but not pass it.
            if (f.Fallbacks.size() == kMaxFallbacks)
                return fail("more than " + std::to_string(kMaxFallbacks) + " fallback faces");
            f.Fallbacks.push_back(value);
        } else if (key == "hinting") {
            const auto h = HintingNamed(value);
            if (!h)
                return fail("hinting takes native, auto or none, not \"" + value + "\"");
            f.Hinting = *h;
        } else if (key == "layout") {
            const auto l = LayoutNamed(value);
            if (!l)
                return fail("layout takes line or em, not \"" + value + "\"");
            f.Layout = *l;
        } else if (key == "keep-hinting") {
            if (!Whole(value, 0, 1, n))
                return fail("keep-hinting takes 0 or 1, not \"" + value + "\"");
            f.KeepHinting = n != 0;
        } else if (key == "strikes") {
            if (value != "use" && value != "ignore")
                return fail("strikes takes use or ignore, not \"" + value + "\"");
            f.UseStrikes = value == "use";
        } else if (key == "range") {
            if (f.Ranges.size() == kMaxRanges)
                return fail("more than " + std::to_string(kMaxRanges) + " ranges");
            TFontRange r;
            if (files::FileResult p = ParseRange(value, r); !p)
                return fail(p.Reason);
            f.Ranges.push_back(std::move(r));
        } else if (key == "offset") {
            if (files::FileResult p = ParseOffset(value, f.Place); !p)
                return fail(p.Reason);
        } else if (key == "align") {
            if (value != "ink" && value != "advance")
                return fail("align takes ink or advance, not \"" + value + "\"");
            f.Place.AlignInk = value == "ink";
        } else if (key == "folder") {
            // The check of the raw line cannot see escaped characters: a\x09b passes it and
            // becomes a tab only in Unescape, so the decoded name is tested again.
            if (!KeepableFolder(value))
                return fail("the folder's name holds a control character");
            out.Folder = value;
            // Skips the line that sets HasFont, so a file with nothing but a folder does not count
            // as a choice of font.
            continue;
        } else {
            return fail("unknown setting \"" + key + "\"");
        }
        out.HasFont = true; // any choice of the font's
    }
    s = std::move(out);
    return {};
}

// exists is filled in before anything can fail, which lets WriteSettings tell a missing file from
// one it cannot read. A relative folder is resolved by text alone: ../banks in
// /etc/g/settings.conf becomes /etc/banks.
files::FileResult ReadSettings(const std::string& path, RunSettings& s, bool* exists) {
    std::error_code ec;
    // The link itself is looked at, not its target, so a dangling link counts as there. So does a
    // path whose status cannot be found out, since only not_found means absent.
    const bool there =
        std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found;
    if (exists)
        *exists = there;
    if (!there)
        return files::FileResult::Fail(path + ": no such file");
    std::vector<std::uint8_t> bytes;
    if (files::FileResult r = files::ReadFile(path, bytes, kMaxSettingsBytes); !r)
        return files::FileResult::Fail(path + ": " + r.Reason);
    if (files::FileResult r = ParseSettings(std::string(bytes.begin(), bytes.end()), s); !r)
        return files::FileResult::Fail(path + ": " + r.Reason);
    // A folder given relative is the settings file's neighbour, wherever the
    // file is read from.
    if (!s.Folder.empty() && s.Folder[0] != '/')
        s.Folder =
            (std::filesystem::path(path).parent_path() / s.Folder).lexically_normal().string();
    return {};
}

// The steps run from least to most final: make the directory, save an unreadable old file, then
// replace. A failure at any step returns before the replacement is tried.
files::FileResult WriteSettings(const std::string& path, const RunSettings& s,
                                   std::string* aside) {
    if (path.empty())
        return files::FileResult::Fail("no place for the settings file (neither "
                                          "XDG_CONFIG_HOME nor HOME is set)");
    const std::filesystem::path dir = std::filesystem::path(path).parent_path();
    std::error_code ec;
    // A bare file name has no parent, and then there is no directory to make.
    if (!dir.empty() && !std::filesystem::is_directory(dir, ec)) {
        std::filesystem::create_directories(dir, ec);
        if (ec)
            return files::FileResult::Fail(dir.string() + ": " + ec.message());
    }
    // A file there that cannot be read (a newer version's, one edited by
    // hand) is kept aside before it is replaced.
    RunSettings old;
    bool exists = false;
    // old is only a place to parse into; what matters is whether the file reads. A missing file
    // also fails, hence the test of exists.
    if (!ReadSettings(path, old, &exists) && exists) {
        std::string kept;
        // If the old file cannot be set aside, the write is given up rather than lose its
        // contents.
        if (files::FileResult r = files::KeepAside(path, kept); !r)
            return files::FileResult::Fail(r.Reason + "; " + path +
                                              " cannot be read, and is not written over");
        // Touched only when a file was kept, so the caller should pass an empty string to tell the
        // cases apart.
        if (aside)
            *aside = kept;
    }
    const std::string text = SettingsText(s);
    return files::ReplaceFile(path, text.data(), text.size());
}
