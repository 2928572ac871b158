/*
 * Text of the form FIRST-LAST=FONT, with options after commas, is read into a TFontRange and
 * written out again. ParseRange splits the text, has Span read the characters and Option read the
 * settings, and wraps their failure reasons in one message quoting the range. It works on a local
 * range and assigns the caller's only when everything has parsed. RangeText writes a range back in
 * the syntax ParseRange reads, while RangeLabel makes a shorter description for people.
 */
#include "bank/Ranges.h"

#include "bank/Bank.h"
#include "bank/Messages.h"
#include "bank/Words.h"

#include "fontfind/Fonts.h"
#include "text/Text.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <optional>

namespace {

using files::FileResult;

constexpr char32_t kLastCodePoint = 0x10FFFF;
constexpr int kMaxOffset = 16;

// A block's name as compared: "Latin Extended-A", "latin_extended_a" and
// Unicode's own "Latin_Extended_A" are one.
std::string BlockKey(std::string_view s) {
    std::string t(s);
    // The parameter is unsigned because std::tolower is undefined for negative values, which bytes
    // of non-ASCII text can be where char is signed.
    std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) {
        return c == ' ' || c == '-' ? '_' : char(std::tolower(c));
    });
    return t;
}

// U+XXXX or a single character.
std::optional<char32_t> CodePoint(std::string_view s) {
    if (s.size() > 2 && (s[0] == 'U' || s[0] == 'u') && s[1] == '+') {
        const std::string_view hex = s.substr(2);
        // At most six hex digits reach std::stoul, so it can neither throw nor overflow; the range
        // check below then refuses values such as U+110000.
        if (hex.size() > 6 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string_view::npos)
            return std::nullopt;
        const unsigned long v = std::stoul(std::string(hex), nullptr, 16);
        if (v > kLastCodePoint)
            return std::nullopt;
        return char32_t(v);
    }
    const std::u32string cps = DecodeUtf8(s);
    // Encoding the character again must give the same bytes, so malformed UTF-8 that happens to
    // decode to one code point is refused.
    if (cps.size() == 1 && EncodeUtf8(cps[0]) == s)
        return cps[0];
    return std::nullopt;
}

// A whole number from lo to hi.
std::optional<int> Whole(std::string_view s, int lo, int hi) {
    const bool minus = !s.empty() && s[0] == '-';
    const std::string_view digits = minus ? s.substr(1) : s;
    // Four digits at most keep std::stoi from overflowing. A plus sign is refused, and so is
    // "00016", for its length, though "0016" reads as 16.
    if (digits.empty() || digits.size() > 4 ||
        digits.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    const int v = std::stoi(std::string(digits)) * (minus ? -1 : 1);
    if (v < lo || v > hi)
        return std::nullopt;
    return v;
}

// The longest span text there is: a block's name ("Unified Canadian
// Aboriginal Syllabics Extended") or two code points, with room to spare.
constexpr std::size_t kMaxSpanText = 96;

FileResult Span(std::string_view s, TFontRange& r) {
    // Each dash of a longer text would be tried in turn, each try reading
    // the text again: refused before any.
    if (s.size() > kMaxSpanText)
        return FileResult::Fail(Formatted(
            Said("\"%s...\" is not U+XXXX, a character, FIRST-LAST or a Unicode block's name"),
            Printable(std::string(s.substr(0, 32)))));
    // Block names are tried before dashes because some contain one: "Latin Extended-A" would
    // otherwise be taken for a FIRST-LAST pair.
    const std::string name = BlockKey(s);
    for (const UnicodeBlock& b : BlocksBelow(0x10000))
        if (BlockKey(b.Name) == name) {
            r.First = b.First;
            r.Last = b.Last;
            return {};
        }
    if (auto cp = CodePoint(s)) {
        r.First = r.Last = *cp;
        return {};
    }
    // The search starts at the second byte so that a dash can itself be the first character: "--/"
    // runs from U+002D to U+002F. A dash without a readable code point on both sides is skipped,
    // but a reversed pair fails at once.
    for (std::size_t dash = s.find('-', 1); dash != std::string_view::npos;
         dash = s.find('-', dash + 1)) {
        const auto first = CodePoint(s.substr(0, dash)), last = CodePoint(s.substr(dash + 1));
        if (!first || !last)
            continue;
        if (*first > *last)
            return FileResult::Fail(Said("its first code point is after its last"));
        r.First = *first;
        r.Last = *last;
        return {};
    }
    return FileResult::Fail(
        Formatted(Said("\"%s\" is not U+XXXX, a character, FIRST-LAST or a Unicode block's name"),
                  Printable(std::string(s))));
}

constexpr const char* kKeys[] = {"height", "size", "layout", "hinting", "offset", "align"};

// The key must be one of kKeys, as ParseRange ensures: whatever is not matched earlier is handled
// as align. Some fields are assigned before the value is known to be good, so r must be thrown
// away on failure.
FileResult Option(std::string_view key, std::string_view value, TFontRange& r) {
    if (key == "height" || key == "size") {
        const auto v = key == "height" ? Whole(value, 1, 256) : Whole(value, 1, 192);
        if (!v)
            return FileResult::Fail(key == "height"
                                        ? Said("height must be a whole number from 1 to 256")
                                        : Said("size must be a whole number from 1 to 192"));
        // Both keys end up in r.Height. A height of 16 is stored as -16, an em in pixels; a size
        // in points is converted by TFont.
        if (key == "height") {
            r.Height = -*v;
        } else {
            TFont f;
            f.SetSize(*v);
            r.Height = f.Height;
        }
        return {};
    }
    if (key == "layout") {
        if (!(r.Layout = LayoutNamed(value)))
            return FileResult::Fail(Said("layout must be line or em"));
        return {};
    }
    if (key == "hinting") {
        if (!(r.Hinting = HintingNamed(value)))
            return FileResult::Fail(Said("hinting must be native, auto or none"));
        return {};
    }
    if (key == "offset")
        return ParseOffset(value, r.Place);
    if (value != "ink")
        return FileResult::Fail(Said("align takes ink"));
    r.Place.AlignInk = true;
    return {};
}

} // namespace

// "2:-1" gives Dx 2 and Dy -1. Both halves are needed: "2:" and "1:2:3" fail, and then out is left
// as it was. AlignInk is not touched, so offset and align can be combined in either order.
FileResult ParseOffset(std::string_view text, TPlacement& out) {
    const std::size_t colon = text.find(':');
    const auto dx = colon == std::string_view::npos
                        ? std::nullopt
                        : Whole(text.substr(0, colon), -kMaxOffset, kMaxOffset);
    const auto dy = colon == std::string_view::npos
                        ? std::nullopt
                        : Whole(text.substr(colon + 1), -kMaxOffset, kMaxOffset);
    if (!dx || !dy)
        return FileResult::Fail(
            Said("an offset is DX:DY, whole numbers from -16 to 16 (columns right, rows down)"));
    out.Dx = *dx;
    out.Dy = *dy;
    return {};
}

FileResult ParseRange(std::string_view text, TFontRange& out) {
    // A range names a font file at most a path long, and a few options.
    constexpr std::size_t kMaxRangeText = 4096 + 256;
    auto fail = [&](const std::string& why) {
        const std::string shown = text.size() > 80 ? std::string(text.substr(0, 64)) + "..."
                                                   : std::string(text);
        return FileResult::Fail(Formatted(Said("range \"%s\": %s"), Printable(shown), why));
    };
    if (text.size() > kMaxRangeText)
        return fail(Formatted(Said("longer than %s bytes"), std::to_string(kMaxRangeText)));
    // Starting at the second byte lets an equals sign be the first character of a range, as in
    // "==FONT".
    const std::size_t eq = text.find('=', 1);
    if (eq == std::string_view::npos)
        return fail(Said("needs FIRST-LAST=FONT"));
    TFontRange r;
    if (FileResult s = Span(text.substr(0, eq), r); !s)
        return fail(s.Reason);
    // Only the start is checked against the banks; the range may end beyond them.
    if (r.First > kBankTable.back().FirstCodeUnit + kGlyphsPerBank - 1)
        return fail(Said("it starts past the banks (U+9FFF)"));
    // The options, peeled off the end; what is left is the font.
    std::string_view rest = text.substr(eq + 1);
    std::vector<std::pair<std::string_view, std::string_view>> options;
    // Peeling stops at the first piece from the end that is not a known key with a value, so a
    // font name may contain commas: "Foo, Bar,height=16" leaves "Foo, Bar". A misspelt key
    // likewise stays in the name.
    for (std::size_t comma; (comma = rest.rfind(',')) != std::string_view::npos;) {
        const std::string_view option = rest.substr(comma + 1);
        const std::size_t is = option.find('=');
        const std::string_view key = option.substr(0, is);
        if (is == std::string_view::npos ||
            std::find(std::begin(kKeys), std::end(kKeys), key) == std::end(kKeys))
            break;
        options.emplace_back(key, option.substr(is + 1));
        rest = rest.substr(0, comma);
    }
    if (rest.empty())
        return fail(Said("needs a font: a family name, FILE or FILE:N"));
    r.Name = std::string(rest);
    bool sized = false;
    // The options were collected from the end, so going backwards restores the written order: the
    // first bad one is reported, and a repeated layout or hinting takes its last value.
    for (auto it = options.rbegin(); it != options.rend(); ++it) {
        // Height and size write the same field, so a second one of either kind would silently
        // replace the first.
        if (it->first == "height" || it->first == "size") {
            if (sized)
                return fail(Said("give height or size, once"));
            sized = true;
        }
        if (FileResult o = Option(it->first, it->second, r); !o)
            return fail(o.Reason);
    }
    out = std::move(r);
    return {};
}

// Code points are padded to four digits and grow as needed: U+0041, U+1F600. A single one is
// written without a dash.
std::string RangeSpan(const TFontRange& r) {
    char span[32];
    if (r.First == r.Last)
        std::snprintf(span, sizeof span, "U+%04X", unsigned(r.First));
    else
        std::snprintf(span, sizeof span, "U+%04X-U+%04X", unsigned(r.First), unsigned(r.Last));
    return span;
}

std::string RangeLabel(const TFontRange& r) {
    std::string what;
    // A block's name is used only when the range covers that block exactly.
    for (const UnicodeBlock& b : BlocksBelow(0x110000))
        if (b.First == r.First && b.Last == r.Last)
            what = b.Name;
    if (what.empty()) {
        what = RangeSpan(r);
        const std::string first = CharacterText(r.First), last = CharacterText(r.Last);
        // The characters are added only if both ends have a text, as in "U+0041-U+005A (A-Z)"; a
        // single code point shows its character once.
        if (!first.empty() && (r.First == r.Last || !last.empty()))
            what += " (" + first + (r.First == r.Last ? "" : "-" + last) + ")";
    }
    const auto file = ParseFontFileName(r.Name);
    std::string face = r.Name;
    // A font given as a file is shown without its directory, and its face number only when not
    // zero: face 2 of a Foo.ttc reads "Foo.ttc:2".
    if (file)
        face = std::filesystem::path(file->Path).filename().string() +
               (file->Face ? ":" + std::to_string(file->Face) : "");
    std::string label = what + ": " + face;
    if (r.Height < 0)
        label += ", " + std::to_string(-r.Height) + " px";
    if (r.Layout)
        label += std::string(", ") + LayoutText(*r.Layout) + " layout";
    return label;
}

// The name is kept whole, path included. Blocks come back as code points and a size in points as a
// pixel height, so the result can differ from the text first parsed. Options that are unset are
// left out, as is an offset of 0:0.
std::string RangeText(const TFontRange& r) {
    std::string t = RangeSpan(r) + "=" + r.Name;
    if (r.Height < 0)
        t += ",height=" + std::to_string(-r.Height);
    if (r.Layout)
        t += std::string(",layout=") + LayoutText(*r.Layout);
    if (r.Hinting)
        t += std::string(",hinting=") + HintingText(*r.Hinting);
    if (r.Place.Dx || r.Place.Dy)
        t += ",offset=" + std::to_string(r.Place.Dx) + ":" + std::to_string(r.Place.Dy);
    if (r.Place.AlignInk)
        t += ",align=ink";
    return t;
}
