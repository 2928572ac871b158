/*
 * Gathers the outcome of a run over the banks into one record and words it for the user.
 * RunRecorder::Bank takes in one finished bank at a time, and Finish then settles which banks were
 * written and marks the record as known. The remaining functions only read the record. Its
 * per-glyph lists are indexed by code unit, so the glyphs of bank row start at row *
 * kGlyphsPerBank. Bank reads run_.notes for its row, so the notes have to be filled in before it
 * is called.
 */
#include "bank/RunRecord.h"

#include "bank/Digest.h"
#include "bank/Ranges.h"

#include "text/Text.h"

#include <algorithm>
#include <filesystem>

// The size of faces is taken before the push, so it is the very index the new name will get: the
// third distinct name gets 2. A name met before leaves both containers alone and returns its
// earlier index. seen_ and faces must grow together, or the indexes held in face point at the
// wrong names.
std::int32_t RunRecord::FaceIndex(const std::string& name) {
    auto [it, added] = seen_.try_emplace(name, std::int32_t(faces.size()));
    if (added)
        faces.push_back(name);
    return it->second;
}

// A bank that did not succeed changes nothing here; Finish gives its reason. The face names are
// asked of r.Canvas, so the canvas must still exist and hold the font the bank was drawn with.
void RunRecorder::Bank(std::size_t row, const BankRun& r) {
    if (!r.Ok)
        return;
    const std::size_t first = row * kGlyphsPerBank;
    for (std::size_t i = 0; i < kGlyphsPerBank; ++i)
        run_.ink[first + i] = std::uint16_t(RecordInk(&r.Bytes[i * kGlyphBytes]));
    // Cu counts from the start of all the banks, not of this one, so first is not added.
    for (const FixedCell& f : r.Fixed) {
        run_.fixed[f.Cu] = true;
        run_.drawnUnderFix[f.Cu] = f.Drawn;
    }
    if (digests_)
        run_.digest[row] = Sha256Hex(r.Bytes.data(), r.Bytes.size());
    // Each face is named once, when its first glyph is met; its glyphs take
    // the index of that name.
    TCanvas* canvas = r.Canvas;
    // font_ stays negative until the first bank that succeeded; later banks reuse the index. Only
    // the file's name goes into the text, without its directory.
    if (font_ < 0) {
        const TFontFacts& facts = canvas->Facts();
        font_ = run_.FaceIndex("font: " + Printable(facts.Family + " (" +
                                                    std::filesystem::path(facts.File).filename().string() +
                                                    ")"));
    }
    // Keeps, for each place k in one of the font's lists, the index of its name in faces, with -1
    // for not yet named. The name is built only on the first miss, not for every glyph. With an
    // empty list and k = 2 the list grows to three times -1, and then slot 2 is filled.
    auto indexOf = [](std::vector<std::int32_t>& known, std::size_t k, auto name) {
        if (known.size() <= k)
            known.resize(k + 1, -1);
        if (known[k] < 0)
            known[k] = name();
        return known[k];
    };
    for (std::size_t i = first; i < first + kGlyphsPerBank; ++i) {
        const GlyphFacts& g = run_.notes[i];
        // A glyph that neither the font nor a fallback gave keeps -1, which BankLine passes over.
        run_.face[i] = -1;
        // Glyphs of a range also have Font as their source, so this test must come before the
        // plain one.
        if (g.Source == TGlyphSource::Font && g.Range >= 0) {
            const std::size_t k = std::size_t(g.Range);
            run_.face[i] = indexOf(range_, k, [&] {
                return run_.FaceIndex("range " + RangeSpan(canvas->Font.Ranges.at(k)) + ": " +
                                      Printable(canvas->RangeFaceName(int(k))));
            });
        } else if (g.Source == TGlyphSource::Font) {
            run_.face[i] = font_;
        } else if (g.Source == TGlyphSource::Fallback && g.FallbackFace >= 0) {
            const std::size_t k = std::size_t(g.FallbackFace);
            run_.face[i] = indexOf(fallback_, k, [&] {
                return run_.FaceIndex("fallback: " + Printable(canvas->FallbackFaceName(int(k))));
            });
        }
    }
}

// Needs an entry in result.Banks for each row of kBankTable, failed banks included.
void RunRecorder::Finish(const BankSetRun& result) {
    for (std::size_t row = 0; row < kBankTable.size(); ++row) {
        const BankRun& r = result.Banks[row];
        const auto from = run_.written.begin() + std::ptrdiff_t(row * kGlyphsPerBank);
        std::fill(from, from + std::ptrdiff_t(kGlyphsPerBank), r.Ok);
        // The bank's own reason comes first, then the refusal of the whole run, then a bare
        // "failed". A failed bank thus has some text here, and an empty string means the bank
        // succeeded.
        run_.failed[row] = r.Ok                ? ""
                           : r.Reason.empty() ? (result.Refused.empty() ? "failed" : result.Refused)
                                              : r.Reason;
    }
    // Set last: until then SampleOfBanks withholds the notes from its rows.
    run_.Known = true;
}

// The caller keeps first + count within the notes. Each fixed cell adds 1 to c.Fixed on top of
// what Add counts.
GlyphCounts CountsOf(const RunRecord& run, std::size_t first, std::size_t count) {
    GlyphCounts c;
    for (std::size_t i = first; i < first + count; ++i) {
        c.Add(run.notes[i]);
        c.Fixed += run.fixed[i];
    }
    return c;
}

// The first six counts are given even when they are 0, the later ones only when they are not.
// Ranges and fallback faces follow, each set off by a semicolon.
std::string BankLine(const RunRecord& run, std::size_t row, const BankLineWords& w) {
    const std::size_t first = row * kGlyphsPerBank;
    const GlyphCounts c = CountsOf(run, first, kGlyphsPerBank);
    std::string line = std::string(kBankTable[row].FileName) + ": " +
                       std::to_string(c.FromFont) + " " + w.FromFont + w.Comma +
                       std::to_string(c.FromFallback) + " " + w.FromFallback + w.Comma +
                       std::to_string(c.Blank) + " " + w.Blank + w.Comma + std::to_string(c.Clipped) +
                       " " + w.Clipped + w.Comma + std::to_string(c.LostStrokes) + " " +
                       w.LostStrokes + w.Comma + std::to_string(c.Repaired) + " " + w.Repaired;
    // The counts a bank has only at times, said where it has them.
    for (const auto& [n, what] : {std::pair{c.Moved, &w.Moved}, std::pair{c.Smaller, &w.Smaller},
                                  std::pair{c.EmptyFallback, &w.EmptyFallback},
                                  std::pair{c.EmptyBlank, &w.EmptyBlank},
                                  std::pair{c.NotRendered, &w.NotRendered},
                                  std::pair{c.KeptApart, &w.KeptApart},
                                  std::pair{c.Composed, &w.Composed},
                                  std::pair{c.Alike, &w.Alike},
                                  std::pair{c.Fixed, &w.Fixed}})
        if (n)
            line += w.Comma + std::to_string(n) + " " + *what;
    // How many glyphs each fallback face and each range gave, in the order
    // of the font's lists: by the index indexOf gives a glyph (-1: none).
    auto countBy = [&](auto indexOf) {
        std::vector<std::pair<int, std::int32_t>> by; // count, face name
        for (std::size_t i = first; i < first + kGlyphsPerBank; ++i) {
            const int k = indexOf(run.notes[i]);
            if (k < 0 || run.face[i] < 0)
                continue;
            // Places skipped while growing hold {0, -1}. If the only glyph has k = 3, entries 0 to
            // 2 are such fillers, and the loops below must test the count before they use the face
            // as an index.
            if (by.size() <= std::size_t(k))
                by.resize(std::size_t(k) + 1, {0, -1});
            ++by[std::size_t(k)].first;
            by[std::size_t(k)].second = run.face[i];
        }
        return by;
    };
    const auto byFace = countBy([](const GlyphFacts& g) {
        return g.Source == TGlyphSource::Fallback ? int(g.FallbackFace) : -1;
    });
    const auto byRange = countBy([](const GlyphFacts& g) {
        return g.Source == TGlyphSource::Font ? int(g.Range) : -1;
    });
    for (const auto& [n, face] : byRange)
        if (n) {
            std::string name = run.faces[std::size_t(face)];
            // Bank stores these names with the fixed prefix "range ", six characters long, which
            // gives way to the caller's word.
            if (name.rfind("range ", 0) == 0)
                name = w.Range + name.substr(6);
            line += "; " + name + " " + std::to_string(n);
        }
    // Gathered apart from line so that the heading is written once, before the first face that
    // gave a glyph, and not at all if none did.
    std::string faces;
    for (const auto& [n, face] : byFace)
        if (n)
            faces += (faces.empty() ? "; " + w.FallbackFaces : w.Comma) +
                     run.faces[std::size_t(face)].substr(std::string("fallback: ").size()) + " " +
                     std::to_string(n);
    return line + faces;
}

// Returns code units in ascending order. A bank that was not written adds none, even where its
// notes carry the flag.
std::vector<std::size_t> NotRenderedOf(const RunRecord& run) {
    std::vector<std::size_t> blank;
    for (std::size_t i = 0; i < kCodeUnits; ++i)
        if (run.written[i] && run.notes[i].NotRendered)
            blank.push_back(i);
    return blank;
}
