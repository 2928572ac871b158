// make: the five banks of a font into a folder, with its lines, warnings
// and report.
#include "Commands.h"
#include "Messages.h"

#include "Cli.h"
#include "Version.h"

#include "bank/Bank.h"
#include "bank/Digest.h"
#include "bank/Fixes.h"
#include "bank/Legibility.h"
#include "bank/Ranges.h"
#include "bank/Report.h"
#include "bank/RunRecord.h"
#include "files/FileIO.h"
#include "fontfind/Fonts.h"
#include "text/Text.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>

namespace cli {

namespace {

namespace fs = std::filesystem;

// make's arguments checked before anything is drawn: the settings file
// read (its folder taken unless -o names another), the folder there, the
// report kept off the user's files. False once the error is printed.
bool CheckMake(FontOptions& o, std::string& dir, bool dirGiven, const std::string& report) {
    if (!ReadSettingsOption(o))
        return false;
    // The folder the file keeps, unless -o names another.
    if (o.kept && !dirGiven && !o.kept->Folder.empty())
        dir = o.kept->Folder;
    // A folder that is not there yet is made once the font is accepted.
    std::error_code ec;
    if (fs::exists(dir, ec) && !fs::is_directory(dir, ec)) {
        std::fprintf(stderr, _("error: %s: %s\n"), Printable(dir).c_str(), _("not a directory"));
        return false;
    }
    if (!report.empty()) {
        std::vector<KeptFile> kept = KeptFiles(dir);
        if (!o.settings.empty())
            kept.push_back({o.settings, "the settings file"});
        if (OutputOverKept("--report", report, kept))
            return false;
    }
    return true;
}

// What a run met on the way, each named once: the font's own glyphs the
// line layout cut, fallback faces passed over, glyphs a face has that could
// not be rendered or draws with no ink.
void PrintWarnings(const TFont& font, const RunRecord& run, const BankSetRun& result) {
    // The font's own glyphs the line layout cut, when the em layout would
    // not.
    std::u32string clipped;
    for (std::size_t cu = 0; cu < kCodeUnits; ++cu) {
        const GlyphFacts& f = run.notes[cu];
        if (run.written[cu] && f.Clipped && f.Source == TGlyphSource::Font && f.Range < 0)
            clipped += char32_t(cu);
    }
    if (!clipped.empty()) {
        try {
            if (const std::string w = LayoutCutWarning(LineLayoutCuts(font, clipped)); !w.empty())
                std::fprintf(stderr, _("warning: %s\n"), w.c_str());
        } catch (const EFontError& e) {
            std::fprintf(stderr, _("warning: %s\n"), FontErrorText(e).c_str());
        }
    }
    for (const std::string& face : SkippedFallbackFaces())
        std::fprintf(stderr,
                     _("warning: a fallback face could not be opened and was passed over: %s\n"),
                     Printable(face).c_str());
    if (const std::vector<std::size_t> blank = NotRenderedOf(run); !blank.empty()) {
        std::string some;
        for (std::size_t k = 0; k < blank.size() && k < 8; ++k) {
            char cu[16];
            std::snprintf(cu, sizeof cu, "U+%04zX", blank[k]);
            some += (k ? ", " : "") + std::string(cu);
        }
        std::fprintf(
            stderr,
            _("warning: %zu glyphs the faces have could not be rendered and are blank: %s%s\n"),
            blank.size(), some.c_str(), blank.size() > 8 ? ", ..." : "");
    }
    // An outline font whose strike draws some of its glyphs and its
    // outlines the others: two weights in one line of text.
    int strike = 0, outline = 0;
    for (std::size_t cu = 0; cu < kCodeUnits; ++cu) {
        const GlyphFacts& f = run.notes[cu];
        if (run.written[cu] && f.Source == TGlyphSource::Font && f.Range < 0)
            ++(f.Bitmap ? strike : outline);
    }
    if (strike > 0 && outline > 0 && font.UseStrikes)
        std::fprintf(stderr,
                     _("warning: %d of the font's glyphs are drawn from its embedded strike and %d "
                       "from its outlines, whose weight may differ; --strikes ignore draws them "
                       "all from the outlines\n"),
                     strike, outline);
    // Characters designed apart that no rendering drew apart.
    std::string alike;
    std::size_t pairs = 0;
    for (const BankRun& r : result.Banks)
        for (const auto& [one, other] : r.Alike) {
            if (++pairs > 8)
                continue;
            char text[64];
            std::snprintf(text, sizeof text, "U+%04X %s = U+%04X %s", unsigned(one),
                          CharacterText(one).c_str(), unsigned(other), CharacterText(other).c_str());
            alike += (pairs > 1 ? ", " : "") + std::string(text);
        }
    if (pairs)
        std::fprintf(stderr,
                     _("warning: %zu characters are drawn alike though their designs differ, and "
                       "no rendering drew them apart: %s%s\n"),
                     pairs, alike.c_str(), pairs > 8 ? ", ..." : "");
    if (const int empty = CountsOf(run, 0, kCodeUnits).EmptyBlank)
        std::fprintf(stderr,
                     _("warning: %d characters the font maps but draws with no ink are left "
                       "blank: no fallback face drew them\n"),
                     empty);
}

// The report of a run that wrote its banks; false once the error is printed.
bool WriteReport(const std::string& report, const RunRecord& run, int failed) {
    if (failed == int(kBankTable.size())) {
        std::fprintf(stderr, _("error: %s: report not replaced: no bank was written\n"),
                     Printable(report).c_str());
        return true;
    }
    const std::string text = ReportText(run);
    if (auto r = files::ReplaceFile(report, text.data(), text.size()); !r) {
        std::fprintf(stderr, _("error: %s: report not written: %s\n"), Printable(report).c_str(),
                     r.Reason.c_str());
        return false;
    }
    return true;
}

} // namespace

int Make(FontOptions o, std::string dir, bool dirGiven, int jobs, const std::string& report,
         bool legibility) {
    if (!CheckMake(o, dir, dirGiven, report))
        return kExitBadInput;
    // The sets the coverage lines count are read through iconv (some 35,000
    // conversions) on a second thread while this one opens and measures the
    // font; a converter the system lacks is reported when the set is
    // counted, and anything thrown there (out of memory) is thrown here once
    // the thread is done.
    std::exception_ptr setsFailed;
    std::jthread sets;
    {
        files::StopSignalsHeld held; // a stop is this thread's to handle
        sets = std::jthread([&setsFailed] {
            try {
                for (const char* set : kCoverageSets)
                    CharsetProblem(set);
            } catch (...) {
                setsFailed = std::current_exception();
            }
        });
    }
    Measured m;
    std::printf("glyphsmith-cli %s, FreeType %s\n", kGlyphsmithVersion, FreeTypeVersion().c_str());
    const auto font = OpenAndMeasure(o, nullptr, m);
    if (!font)
        return kExitBadInput;
    if (!m.preview.Accepted) {
        std::fprintf(stderr, _("error: %s; no bank written\n"), Refusal(*font, m.preview).c_str());
        return kExitRefused;
    }
    for (std::size_t k = 0; k < m.ranges.size(); ++k)
        if (!m.ranges[k].Accepted) {
            std::fprintf(stderr, _("error: range %s: %s; no bank written\n"),
                         RangeSpan(font->Ranges[k]).c_str(),
                         Refusal(font->RangeFont(k), m.ranges[k], true).c_str());
            return kExitRefused;
        }

    std::error_code ec;
    if (!fs::is_directory(dir, ec) && !fs::create_directories(dir, ec) && ec) {
        std::fprintf(stderr, _("error: %s: the folder cannot be made: %s\n"),
                     Printable(dir).c_str(), ec.message().c_str());
        return kExitBadInput;
    }

    // A line as each bank is drawn (they are drawn in table order); the five
    // are put in place together at the end.
    auto run = std::make_unique<RunRecord>();
    RunRecorder recorder(*run, !report.empty());
    auto done = [&](std::size_t row, const BankRun& r) {
        recorder.Bank(row, r);
        if (r.Ok) {
            std::printf("%s\n", BankLine(*run, row, SaidLineWords()).c_str());
            std::fflush(stdout);
        }
    };
    const BankSetRun result = WriteFontBanks(dir, *font, jobs, !o.noFallback, done, run->notes.data());
    if (!result.Refused.empty()) {
        std::fprintf(stderr, _("error: %s; no bank written\n"), Printable(result.Refused).c_str());
        return kExitBadInput;
    }
    recorder.Finish(result);

    int failed = 0;
    for (std::size_t row = 0; row < kBankTable.size(); ++row)
        if (!result.Banks[row].Ok) {
            ++failed;
            // A set left half in place: each bank says whether it is new or old.
            std::fprintf(stderr,
                         result.NewInPlace > 0 ? _("error: %s: %s\n")
                                               : _("error: %s: not written: %s\n"),
                         Printable(BankPath(dir, row)).c_str(),
                         Printable(result.Banks[row].Reason).c_str());
        }
    sets.join();
    if (setsFailed)
        std::rethrow_exception(setsFailed);
    for (const SetCoverage& c : CoverageOf(*run, m.facts.EncodingSet))
        std::printf("%s\n", CoverageLine(c, SaidCoverageWords()).c_str());
    PrintWarnings(*font, *run, result);
    if (legibility && !failed) {
        // Read back as written, glyphs fixed by hand and all.
        BankSet banks;
        if (files::FileResult r = ReadBankFolder(dir, banks); !r) {
            std::fprintf(stderr, _("error: %s: %s\n"), Printable(dir).c_str(), r.Reason.c_str());
        } else {
            // A pair is told apart when a reader would: more than a stray
            // pixel apart, each glyph nearer its own design than the other's.
            try {
                const PairsJudged j = AlikeInBanks(banks, *font, !o.noFallback);
                std::printf(_("legibility: %zu of %zu pairs readers confuse that the font designs "
                              "apart are not told apart (each nearer its own design, more than a "
                              "pixel apart)%s%s\n"),
                            j.Alike.size(), j.Judged, j.Alike.empty() ? "" : ": ",
                            PairsText(j.Alike).c_str());
            } catch (const EFontError& e) {
                std::fprintf(stderr, _("error: %s\n"), FontErrorText(e).c_str());
            }
        }
    }
    int status = failed ? kExitBankFailed : kExitOk;
    if (!report.empty() && !WriteReport(report, *run, failed))
        status = kExitBankFailed;
    if (result.NewInPlace > 0)
        std::fprintf(stderr,
                     _("error: the set is not whole: %zu of the banks are new and %zu old; the "
                       "next run, save or read into %s puts the new ones in place\n"),
                     result.NewInPlace, kBankTable.size() - result.NewInPlace,
                     Printable(dir).c_str());
    else if (failed)
        std::fputs(_("error: no bank written: the five are replaced together, and the "
                             "old set is left as it was\n"), stderr);
    return status;
}

} // namespace cli
