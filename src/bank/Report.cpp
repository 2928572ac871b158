#include "bank/Report.h"

#include "platform/Text.h"

#include <cstdio>
#include <filesystem>

std::string CharacterText(char32_t cp) {
    if (!IsAssignedCharacter(cp) || (cp >= 0xD800 && cp <= 0xDFFF))
        return "";
    const std::string s = EncodeUtf8(cp);
    // Tabs and line breaks would break the row.
    return s == "\t" || s == "\n" || s == "\r" ? "" : s;
}

std::string EdgesText(std::uint8_t edges) {
    std::string s;
    for (auto [bit, name] : {std::pair{kClipLeft, "left"}, std::pair{kClipTop, "top"},
                             std::pair{kClipRight, "right"}, std::pair{kClipBottom, "bottom"}})
        if (edges & bit)
            s += (s.empty() ? "" : ",") + std::string(name);
    return s;
}

RunFaceNames::RunFaceNames(const TFont& font, const TFontFacts& facts, bool fallback) {
    names_.SetSize(kCellSize, kCellSize);
    names_.Canvas()->SetFallback(fallback);
    names_.Canvas()->Font.Assign(font);
    font_ = Printable(facts.Family + " (" + std::filesystem::path(facts.File).filename().string() +
                      ")");
}

const std::string& RunFaceNames::Fallback(int k) {
    const std::size_t i = std::size_t(k);
    if (fallback_.size() <= i)
        fallback_.resize(i + 1);
    if (fallback_[i].empty())
        fallback_[i] = Printable(names_.Canvas()->FallbackFaceName(k));
    return fallback_[i];
}

std::string ReportText(const RunRecord& run, RunFaceNames& names) {
    auto hinting = [](THinting h) {
        return h == THinting::Auto ? "auto" : h == THinting::None ? "none" : "native";
    };
    std::string text = "code unit\tcharacter\tsource\thinting\tclipped\tink\tlost stroke\n";
    char cu[16];
    for (std::size_t i = 0; i < kCodeUnits; ++i) {
        std::snprintf(cu, sizeof cu, "U+%04zX", i);
        const std::string character = CharacterText(char32_t(i));
        if (!run.written[i]) {
            text += std::string(cu) + "\t" + character +
                    "\tnot written: " + Printable(run.failed[i / kGlyphsPerBank]) + "\t\t\t\t\n";
            continue;
        }
        const GlyphFacts& n = run.notes[i];
        std::string source;
        if (n.Source == TGlyphSource::Font)
            source = "font: " + names.Font();
        else if (n.Source == TGlyphSource::Fallback && n.FallbackFace >= 0)
            source = "fallback: " + names.Fallback(n.FallbackFace);
        if (n.NotRendered)
            source += "; not rendered";
        text += std::string(cu) + "\t" + character + "\t" + source + "\t" +
                (n.Source == TGlyphSource::None ? ""
                 : n.Bitmap                     ? "bitmap"
                                                : hinting(n.DrawnWith)) +
                "\t" + EdgesText(n.ClipEdges) + "\t" + std::to_string(run.ink[i]) + "\t" +
                (n.LostStroke ? "yes"
                 : n.Repaired ? "repaired"
                              : "") +
                "\n";
    }
    text += "\nblock\tfirst\tlast\tfrom font\tfrom fallback\tblank\n";
    for (const UnicodeBlock& b : BlocksBelow(char32_t(kCodeUnits))) {
        GlyphCounts counts;
        for (char32_t cp = b.First; cp <= b.Last; ++cp)
            if (run.written[cp])
                counts.Add(run.notes[cp]);
        char range[40];
        std::snprintf(range, sizeof range, "U+%04X\tU+%04X", unsigned(b.First), unsigned(b.Last));
        text += b.Name + "\t" + range + "\t" + std::to_string(counts.FromFont) + "\t" +
                std::to_string(counts.FromFallback) + "\t" + std::to_string(counts.Blank) + "\n";
    }
    return text;
}

