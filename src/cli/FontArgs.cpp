// The font options every drawing command takes, and how the font they name
// is opened, measured and told.
#include "Commands.h"
#include "Messages.h"
#include "Version.h"

#include "bank/Bank.h"
#include "bank/Ranges.h"
#include "bank/Report.h"
#include "fontfind/Fonts.h"
#include "text/Text.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>

namespace cli {

namespace {

namespace fs = std::filesystem;


// A font name must name something: an empty one is an error, not the default.
const CLI::Validator kSomeFont(
    [](std::string& text) -> std::string {
        // A CLI11 validator accepts with an empty string and refuses with a message. Without this
        // check, --font "" would leave the name empty, which MakeFont takes as not given.
        return text.empty() ? "needs a font: a family name, FILE or FILE:N" : "";
    },
    "FONT");

// A font name as the drawing layer reads it: a file must exist, and a file
// in the current folder is named "./file", so that it is never taken for a
// family. Empty with error set when the file does not exist.
std::string FontName(const std::string& name, std::string& error) {
    // A name that does not parse as a file is a family and passes unchanged; whether it is
    // installed is not asked here.
    const auto file = ParseFontFileName(name);
    if (!file)
        return name;
    // With an error code, exists does not throw: a path that cannot be examined is told as
    // missing.
    std::error_code ec;
    if (!fs::exists(file->Path, ec)) {
        error = Formatted(_("%s: no such font file"), Printable(file->Path));
        return {};
    }
    // The slash is looked for in the path alone, but the prefix goes before the whole name, so a
    // face number stays: "a.ttc:1" becomes "./a.ttc:1", while "fonts/a.ttc" is left as it is.
    return file->Path.find('/') == std::string::npos ? "./" + name : name;
}

// Opens the font, reports what was opened and its text height, and paints
// the preview when one is wanted. Throws EFontError.
Measured Measure(const TFont& font, bool fallback, TBitmap* preview) {
    // Stands in when no preview is wanted, so that the steps below have a canvas either way. bmp
    // may refer to it, so it has to last as long as bmp does.
    TBitmap cell;
    TBitmap& bmp = preview ? *preview : cell;
    if (preview)
        bmp.SetSize(kPreviewWidth, kPreviewHeight);
    else
        bmp.SetSize(kCellSize, kCellSize);
    // Fallback and font are set before Facts, the measuring and the face names below, which all
    // ask this canvas.
    bmp.Canvas()->SetFallback(fallback);
    bmp.Canvas()->Font.Assign(font);
    Measured m;
    m.facts = bmp.Canvas()->Facts();
    // Both calls yield the same kind of facts; PaintPreview also draws.
    m.preview = preview ? PaintPreview(preview, font) : MeasureFont(bmp.Canvas(), font);
    // Face 0 is not mentioned, so a file with a single face prints without a number.
    const std::string face =
        m.facts.FaceIndex ? ", face " + std::to_string(m.facts.FaceIndex) : std::string();
    std::printf(_("font: %s%s (family \"%s\", style \"%s\"), em %d px, %s\n"),
                Printable(m.facts.File).c_str(), face.c_str(), Printable(m.facts.Family).c_str(),
                Printable(m.facts.Style).c_str(), m.facts.Em,
                SizeLabel(m.preview.Points, m.preview.TextHeight).c_str());
    // Em is the size really drawn, EmPixels the size asked for. With strikes of 12 and 16, 14
    // asked and Em 12, the warning lists "12, 16", says none is of 14 px and names the 12 px
    // strike.
    if (!m.facts.Strikes.empty() && m.facts.Em != font.EmPixels()) {
        std::string sizes;
        for (int s : m.facts.Strikes)
            sizes += (sizes.empty() ? "" : ", ") + std::to_string(s);
        std::fprintf(stderr,
                     _("warning: %s is a bitmap font with strikes of %s px and none of %d px; "
                     "drawing its %d px strike\n"),
                     Printable(m.facts.File).c_str(), sizes.c_str(), font.EmPixels(), m.facts.Em);
    }
    // An outline font carrying strikes: which draws what.
    if (!m.facts.EmbeddedStrikes.empty()) {
        std::string sizes;
        // Set only when a strike equals the em exactly; a near size does not count, and the
        // outlines then draw every glyph.
        bool atEm = false;
        for (int s : m.facts.EmbeddedStrikes) {
            sizes += (sizes.empty() ? "" : ", ") + std::to_string(s);
            atEm = atEm || s == m.facts.Em;
        }
        // Asked first, because with strikes ignored it makes no difference whether one fits the
        // em.
        if (!font.UseStrikes)
            std::printf(_("strikes: embedded bitmaps of %s px, left out (--strikes ignore): every "
                          "glyph is drawn from the outlines\n"),
                        sizes.c_str());
        else if (atEm)
            std::printf(_("strikes: embedded bitmaps of %s px; the %d px strike draws the glyphs it "
                          "has and the outlines the rest (--strikes ignore: all from the outlines)\n"),
                        sizes.c_str(), m.facts.Em);
        else
            std::printf(_("strikes: embedded bitmaps of %s px, none of the em's %d px: every glyph "
                          "is drawn from the outlines\n"),
                        sizes.c_str(), m.facts.Em);
    }
    // Only for an accepted size: a refused one gets its advice from Refusal instead. An empty text
    // means there is nothing to warn of.
    if (m.preview.Accepted)
        if (const std::string w = GridWarning(AdviseGrid(font, m.facts.Em), m.facts.Em, font.Layout); !w.empty())
            std::fprintf(stderr, _("warning: %s\n"), w.c_str());
    // Text classes are told only under the em layout and for an accepted size, and those not
    // placed are passed over.
    if (font.Layout == TLayout::Em && m.preview.Accepted)
        for (const TextClassFacts& t : bmp.Canvas()->TextClasses(kCellSize, kCellSize))
            if (t.Placed)
                std::printf("%s\n", TextClassLine(t, SaidClassWords()).c_str());
    if (!m.facts.Encoding.empty())
        std::printf(_("encoding: %s, read through iconv: %d of the set's %d codes are in the font\n"),
                    Printable(m.facts.Encoding).c_str(), m.facts.EncodingCodes,
                    m.facts.EncodingSize);
    if (!m.facts.EncodingNote.empty())
        std::printf(_("encoding: %s\n"), m.facts.EncodingNote.c_str());
    if (!m.facts.UnmappedCodes.empty()) {
        // Each named, up to a screenful; a code Unicode writes as a sequence
        // (a kana with a mark) with its characters.
        constexpr std::size_t kNamed = 64;
        const auto& codes = m.facts.UnmappedCodes;
        std::string named;
        for (std::size_t k = 0; k < codes.size() && k < kNamed; ++k) {
            // Room for the longest text written here: a space, "U+", eight hex digits and the
            // closing zero make 12 bytes.
            char code[16];
            std::snprintf(code, sizeof code, "0x%04X", codes[k]);
            // A code with a sequence is followed by its characters in brackets, as in "0x2477
            // (U+304B U+309A)"; one without stands alone. Entries are parted by commas, the
            // characters within one by spaces.
            named += (k ? ", " : "") + std::string(code);
            if (auto seq = m.facts.UnmappedSequences.find(codes[k]);
                seq != m.facts.UnmappedSequences.end()) {
                named += " (";
                for (std::size_t i = 0; i < seq->second.size(); ++i) {
                    std::snprintf(code, sizeof code, "%sU+%04X", i ? " " : "",
                                  unsigned(seq->second[i]));
                    named += code;
                }
                named += ")";
            }
        }
        // The number is that of all unmapped codes, even when the list stops at 64 and ends in ",
        // ...". The remark in brackets appears only when every code has a sequence, which the
        // equal sizes show.
        std::printf(_("encoding: %zu of the font's glyphs map to no character%s: %s%s\n"),
                    codes.size(),
                    m.facts.UnmappedSequences.size() == codes.size()
                        ? " (each is one Unicode writes as two, which no code unit draws)"
                        : "",
                    named.c_str(), codes.size() > kNamed ? ", ..." : "");
    }
    if (m.facts.Encoding1978)
        std::fprintf(stderr,
                     _("warning: %s is a JIS C 6226-1978 font, read through JIS X 0208: the "
                     "characters that moved or changed form in 1983 keep the codes the font has "
                     "for them, so they may land on the 1983 set's other character (the list: "
                     "\"Bitmap fonts in JIS\" in %s)\n"),
                     Printable(m.facts.File).c_str(), kGuidePath);
    // A bitmap family: the faces of its strike after the first, in order.
    for (std::size_t k = 0; k < m.facts.Stack.size(); ++k)
        std::printf(_("with: %s\n"), Printable(m.facts.Stack[k]).c_str());
    if (!m.facts.FamilyNote.empty())
        std::fprintf(stderr, _("warning: %s\n"), Printable(m.facts.FamilyNote).c_str());
    // The canvas numbers the stacked faces before the fallbacks the user named. With two stacked,
    // the first named fallback is face 2 there but is printed as "fallback 1".
    const std::size_t stacked = m.facts.Stack.size();
    for (std::size_t k = 0; k < font.Fallbacks.size(); ++k)
        std::printf(_("fallback %zu: %s\n"), k + 1,
                    Printable(bmp.Canvas()->FallbackFaceName(static_cast<int>(stacked + k)))
                        .c_str());
    // Each range's face is sized as the font is, and passes the same check.
    for (std::size_t k = 0; k < font.Ranges.size(); ++k) {
        // A canvas of its own, so that measuring the range does not change the font set on bmp or
        // touch a painted preview.
        TBitmap own;
        own.SetSize(kCellSize, kCellSize);
        const PreviewFacts p = MeasureFont(own.Canvas(), font.RangeFont(k));
        // Pushed in the order of font.Ranges, so that m.ranges[k] belongs to font.Ranges[k].
        m.ranges.push_back(p);
        std::printf(_("range %s: %s, em %d px, %s\n"), RangeSpan(font.Ranges[k]).c_str(),
                    Printable(bmp.Canvas()->RangeFaceName(int(k))).c_str(),
                    bmp.Canvas()->RangeEm(int(k)), SizeLabel(p.Points, p.TextHeight).c_str());
    }
    // Without a recorded reason the choice is put down to fontconfig.
    if (m.facts.Substituted)
        std::fprintf(stderr, _("warning: no font named \"%s\"; using \"%s\" instead (%s)\n"),
                     Printable(font.Name).c_str(), Printable(m.facts.Family).c_str(),
                     m.facts.Substitution.empty() ? _("fontconfig's choice")
                                                  : Printable(m.facts.Substitution).c_str());
    return m;
}

// The refusal in the messages language: the window's own text in Japanese,
// the locale's language elsewhere.
const char* RefusalText(const PreviewFacts& p) {
    // Meant for a refused font only: whatever is not above the maximum is called too small, an
    // accepted height included.
    return p.TextHeight > kMaxTextHeight ? _("the font is too large") : _("the font is too small");
}

} // namespace

// A whole number from lo to hi, with a message that says what is wrong.
CLI::Validator WholeNumber(int lo, int hi, const char* unit) {
    // The lambda runs during the parse, long after this function has returned, so it copies lo, hi
    // and the pointer unit. The text unit points to must live that long, as the string literals
    // passed in do.
    return CLI::Validator(
        [=](std::string& text) -> std::string {
            // Digits only: a sign, a space or a decimal point fails this test.
            const bool digits =
                !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
            // strtod is used just to choose the message: "9.5" and "-3" are read to their end and
            // told to be whole numbers, while "9pt" and the empty text are not numbers.
            if (!digits) {
                char* end = nullptr;
                std::strtod(text.c_str(), &end);
                const bool number = !text.empty() && end && *end == '\0';
                return number ? Formatted(_("takes a whole number of %s, not %s"), _(unit), text)
                              : Formatted(_("%s is not a number"), text);
            }
            // More than six digits are not converted but count as hi + 1, so they are refused as
            // out of range and stol cannot throw on a huge value: with hi 192, "1234567" becomes
            // 193. Leading zeros count as digits too. This holds only while hi stays below
            // 1,000,000.
            const long v = text.size() > 6 ? long(hi) + 1 : std::stol(text);
            if (v < lo || v > hi)
                return Formatted(_("%s is out of range: from %s to %s %s"), text,
                                 std::to_string(lo), std::to_string(hi), _(unit));
            return "";
        },
        "INT in [" + std::to_string(lo) + " - " + std::to_string(hi) + "]");
}

std::string ParseErrorText(const CLI::ParseError& e) {
    const std::string what = e.what();
    // "The following argument(s) was/were not expected: A B"
    if (dynamic_cast<const CLI::ExtrasError*>(&e)) {
        // Only what follows the first ": " is kept, so "... not expected: --foo" gives "--foo".
        // Without a colon the parser's own sentence is returned below.
        const std::size_t colon = what.find(": ");
        if (colon != std::string::npos)
            return Formatted(_("not an option or argument of this command: %s"),
                             what.substr(colon + 2));
    }
    // Any other error keeps the parser's wording; the refusals from WholeNumber are already
    // translated inside it.
    return what;
}


// The options are bound to the fields of o by reference, so o must stay in place until the parse
// is over. The optional fields stay empty when an option is not given, which lets MakeFont keep
// the settings file's value instead of overwriting it with a default.
void AddFontOptions(CLI::App* cmd, FontOptions& o) {
    cmd->add_option(
           "--font", o.name,
           _("FONT: family name, FILE or FILE:N (default: \"MS UI Gothic\", which stands for an "
           "installed Japanese family)"))
        ->check(kSomeFont);
    // Kept so that --height can exclude it: both set the font's one size, and giving the two
    // together is a parse error.
    auto* size = cmd->add_option("--size", o.points, _("size in points at 96 dpi (default 9)"))
                     ->transform(WholeNumber(1, 192, N_("points")));
    cmd->add_option("--height", o.pixels, _("em height in pixels"))
        ->transform(WholeNumber(1, 256, N_("pixels")))
        ->excludes(size);
    cmd->add_flag("--bold", o.bold, _("bold (simulated when the face has no bold)"));
    cmd->add_flag("--italic", o.italic, _("italic (simulated when the face has no italic)"));
    cmd->add_flag("--underline", o.underline, _("underline every glyph"));
    cmd->add_flag("--strikeout", o.strikeout, _("strike out every glyph"));
    // Repeats gather in order, "--fallback A --fallback B" giving A, B. Each takes one value only,
    // so a word after it is not swallowed as another face.
    cmd->add_option("--fallback", o.fallbacks,
                    _("FONT that stands in for code units the font lacks, before fontconfig's "
                    "list (repeat for more, in order)"))
        ->check(kSomeFont)
        ->take_all()
        ->allow_extra_args(false);
    cmd->add_flag("--no-fallback", o.noFallback,
                  _("nothing after the --fallback faces: code units none of them has stay blank"));
    cmd->add_option("--hinting", o.hinting,
                    _("how outlines meet the pixel grid: native (the font's own, default), auto "
                    "(FreeType's auto-hinter) or none; bitmap strikes are drawn as they are"))
        ->check(CLI::IsMember({"native", "auto", "none"}));
    cmd->add_option("--layout", o.layout,
                    _("how glyphs sit in the cell and what the size check measures: line (the "
                    "font's ascent + descent, default) or em (the font's em box, centred down "
                    "the cell: a 16-pixel em fills it)"))
        ->check(CLI::IsMember({"line", "em"}));
    cmd->add_flag("--keep-hinting", o.keepHinting,
                  _("draw every glyph with --hinting; without it, a glyph whose hinting loses a "
                  "stroke is drawn again with the auto-hinter, else without hinting"));
    cmd->add_option("--strikes", o.strikes,
                    _("an outline font's embedded bitmap strikes: use (default: the strike of the "
                    "em draws the glyphs it has, the outlines the rest) or ignore (every glyph "
                    "from the outlines)"))
        ->check(CLI::IsMember({"use", "ignore"}));
    // The texts are only collected here. MakeFont reads them through ParseRange, so a malformed
    // range is refused after the parse, in OpenAndMeasure's message.
    cmd->add_option("--range", o.ranges,
                    _("FIRST-LAST=FONT[,height=PX|size=PT][,layout=line|em][,hinting=...]"
                    "[,offset=DX:DY][,align=ink]: code points drawn from a face of their own "
                    "(FIRST, LAST: U+XXXX or a character; or a Unicode block's name, such as "
                    "\"Basic Latin\"); size, layout and hinting are the font's where not given. "
                    "A code point the face lacks is the font's again; where ranges share code "
                    "points the later one draws them (repeat for more)"))
        ->allow_extra_args(false);
    // Like a range, this is kept as text and read in MakeFont.
    cmd->add_option("--offset", o.offset,
                    _("DX:DY: the font's own glyphs moved DX columns right and DY rows down in "
                    "the cell (-16 to 16 each)"));
    cmd->add_option("--align", o.align,
                    _("how the font's own glyphs are centred across the cell: advance (default) "
                    "or ink"))
        ->check(CLI::IsMember({"advance", "ink"}));
    // How font names are read.
    cmd->footer(_(
    "FONT names: a name with a '/' or a font file's ending (.ttf .otf .ttc .pcf .pcf.gz .bdf ...) "
        "is a font file, FILE:N face N (from 0) of a collection; any other name is a family, which "
        "must be installed (any of its names, e.g. IPAゴシック), a generic family (sans-serif, serif, "
        "monospace, Sans, ...), or a Windows Japanese family (MS UI Gothic, MS Gothic, MS PGothic, "
        "MS Mincho, MS PMincho, Meiryo, Yu Gothic), which stands for an installed Japanese family."));
}

// The TFont the options name (over the settings file's, when one was read),
// or an error text.
std::optional<TFont> MakeFont(const FontOptions& o, std::string& error) {
    // Without settings, a new TFont: the font dialog's initial font.
    TFont f = o.kept ? o.kept->Font : TFont();
    // Empty means --font was not given, and the name from the settings or the new TFont stays.
    if (!o.name.empty())
        f.Name = o.name;
    // As many fallback faces and ranges as a settings file holds, counted
    // before any is looked up or read.
    auto tooMany = [&](std::size_t given, std::size_t most, const char* format) {
        // Returns true, with error filled, when the count is over the limit. The format must take
        // two %zu, the limit first and the number given second; a message over 95 bytes is cut.
        if (given <= most)
            return false;
        char text[96];
        std::snprintf(text, sizeof text, format, most, given);
        error = text;
        return true;
    };
    if (tooMany(o.fallbacks.size(), kMaxFallbacks, _("--fallback: at most %zu faces, not %zu")) ||
        tooMany(o.ranges.size(), kMaxRanges, _("--range: at most %zu ranges, not %zu")))
        return std::nullopt;
    // The faces given replace the settings file's list as a whole; they are not added to it.
    if (!o.fallbacks.empty())
        f.Fallbacks = o.fallbacks;
    // A file named in the settings is checked as one named on the command line.
    if ((f.Name = FontName(f.Name, error)).empty())
        return std::nullopt;
    // The names are rewritten in place, a file in the current folder gaining its "./"; the first
    // missing file ends the whole call.
    for (std::string& name : f.Fallbacks)
        if ((name = FontName(name, error)).empty())
            return std::nullopt;
    // As with the fallbacks, one --range is enough to drop all ranges of the settings file.
    if (!o.ranges.empty()) {
        f.Ranges.clear();
        for (const std::string& text : o.ranges) {
            TFontRange r;
            // ParseRange fills r, and on failure its result carries the reason shown to the user.
            if (files::FileResult p = ParseRange(text, r); !p) {
                error = p.Reason;
                return std::nullopt;
            }
            f.Ranges.push_back(std::move(r));
        }
    }
    // Done after the replacement, so that names from the settings and from the command line get
    // the same check.
    for (TFontRange& r : f.Ranges)
        if ((r.Name = FontName(r.Name, error)).empty())
            return std::nullopt;
    // The offset and the alignment go into the font's own Place; the ranges in f.Ranges are not
    // touched by them.
    if (o.offset) {
        if (files::FileResult p = ParseOffset(*o.offset, f.Place); !p) {
            error = "--offset: " + p.Reason;
            return std::nullopt;
        }
    }
    if (o.align)
        f.Place.AlignInk = *o.align == "ink";
    // Both were checked against these names when the options were read.
    if (o.hinting)
        f.Hinting = HintingNamed(*o.hinting).value_or(THinting::Native);
    if (o.layout)
        f.Layout = LayoutNamed(*o.layout).value_or(TLayout::Line);
    // The flag can only switch this on: leaving it out does not undo a settings file that keeps
    // the hinting.
    f.KeepHinting = f.KeepHinting || o.keepHinting;
    if (o.strikes)
        f.UseStrikes = *o.strikes == "use";
    // At most one of the two sizes is present, as the options exclude each other, and either
    // replaces the size from the settings.
    if (o.points)
        f.SetSize(*o.points);
    // A negative Height is an em height in pixels, the Windows convention for fonts: --height 16
    // stores -16.
    if (o.pixels)
        f.Height = -*o.pixels;
    // Styles are added to those already set. A bold font in the settings stays bold, as no option
    // here removes a style.
    if (o.bold)
        f.Style.Include(TFontStyle::fsBold);
    if (o.italic)
        f.Style.Include(TFontStyle::fsItalic);
    if (o.underline)
        f.Style.Include(TFontStyle::fsUnderline);
    if (o.strikeout)
        f.Style.Include(TFontStyle::fsStrikeOut);
    return f;
}

// "the font is too large (text height 19 px; the cell takes 10 to 16 px;
// largest accepted: --height 12, or --height 16 --layout em)"; a range's
// advice in its own options ("height=12, or height=16,layout=em").
std::string Refusal(const TFont& font, const PreviewFacts& p, bool range) {
    // The same comparison as in RefusalText, so that the advice looks for sizes in the direction
    // the message names.
    const bool tooLarge = p.TextHeight > kMaxTextHeight;
    char measured[256];
    // Under the em layout TextHeight is worded as the em, otherwise as the text height; the limits
    // are the same for both.
    std::snprintf(measured, sizeof measured,
                  font.Layout == TLayout::Em ? _("em %d px; the cell takes %d to %d px")
                                             : _("text height %d px; the cell takes %d to %d px"),
                  p.TextHeight, kMinTextHeight, kMaxTextHeight);
    std::string text = std::string(RefusalText(p)) + " (" + measured;
    // Finding sizes that fit means measuring the font again, which can throw. The refusal is still
    // returned then, with that failure in place of the advice.
    try {
        std::string advice = SizeAdviceText(AdviseSize(font, tooLarge), tooLarge);
        if (range) {
            // Static, so the patterns are compiled once, at the first refusal of a range.
            static const std::regex withLayout("--height ([0-9]+) --layout ([a-z]+)"),
                alone("--height ([0-9]+)");
            // The longer pattern has to go first. "--height 12, or --height 16 --layout em"
            // becomes "--height 12, or height=16,layout=em", and the second pass turns the rest
            // into "height=12". In the other order "--layout em" would be left behind.
            advice = std::regex_replace(advice, withLayout, "height=$1,layout=$2");
            advice = std::regex_replace(advice, alone, "height=$1");
        }
        if (!advice.empty())
            text += "; " + Printable(advice);
    } catch (const EFontError& e) {
        text += std::string("; ") + _("other sizes could not be measured: ") + FontErrorText(e);
    }
    return text + ")";
}

// The font the options name, opened and measured, its preview painted when
// preview is given; or nullopt with the reason printed.
std::optional<TFont> OpenAndMeasure(const FontOptions& o, TBitmap* preview, Measured& m) {
    // MakeFont only fills in the reason; it is printed here, so callers have just a status to
    // return.
    std::string error;
    auto font = MakeFont(o, error);
    if (!font) {
        std::fprintf(stderr, _("error: %s\n"), error.c_str());
        return std::nullopt;
    }
    try {
        // A size the cell does not take is not a failure here: the font is returned all the same,
        // and the caller has to look at Accepted in m. If Measure throws, m keeps what it held
        // before.
        m = Measure(*font, !o.noFallback, preview);
    } catch (const EFontError& e) {
        std::fprintf(stderr, _("error: %s\n"), FontErrorText(e).c_str());
        return std::nullopt;
    }
    return font;
}

// An output that would land on a bank or another file the user keeps: an
// error naming it.
void AddSettingsOption(CLI::App* cmd, FontOptions& o, const char* use) {
    // This stores just the file's name. ReadSettingsOption has to run after the parse and before
    // MakeFont, or the file's choices are not used.
    cmd->add_option("--settings", o.settings,
                    Formatted(_("FILE the window saved its choices in (font, size, effects, "
                                "fallback faces, hinting, layout, folder; "
                                "~/.config/glyphsmith/settings.conf): %s with them, and the "
                                "options given go over them"),
                              {std::string(use)}));
}

bool ReadSettingsOption(FontOptions& o) {
    // A second call returns at once, keeping what the first one read. With no file named, kept
    // stays empty and MakeFont starts from a new TFont.
    if (o.settings.empty() || o.kept)
        return true;
    // emplace creates the settings inside o.kept, and ReadSettings fills them there.
    if (files::FileResult r = ReadSettings(o.settings, o.kept.emplace()); !r) {
        // Emptied again after a failure: settings left there would be taken by MakeFont as read,
        // and would make the next call here report success.
        o.kept.reset();
        std::fprintf(stderr, _("error: %s\n"), Printable(r.Reason).c_str());
        return false;
    }
    return true;
}

bool OutputOverKept(const std::string& what, const std::string& out,
                    const std::vector<KeptFile>& kept) {
    // Stops at the first match, so one kept file is named even if several would be hit. Export
    // calls this before it reads or writes anything, so a refusal leaves the folder as it was.
    for (const KeptFile& k : kept)
        if (files::SameFile(out, k.Path)) {
            std::fprintf(stderr, _("error: %s %s is %s %s; choose another file\n"), what.c_str(),
                         Printable(out).c_str(), k.What.c_str(), Printable(k.Path).c_str());
            return true;
        }
    return false;
}

} // namespace cli
