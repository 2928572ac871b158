// What a run drew, code unit by code unit: one record, filled as the run
// goes (RunRecorder) or read back from its report (bank/Report.h), that the
// batch command's lines, the report, the window's summary and the bank
// browser all read.
#pragma once

#include "bank/Run.h"
#include "graphics/Graphics.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct RunRecord {
    bool Known = false; // false: nothing is known of the banks but their bits
    std::vector<GlyphFacts> notes = std::vector<GlyphFacts>(kCodeUnits);
    std::vector<std::uint16_t> ink = std::vector<std::uint16_t>(kCodeUnits, 0);
    // A glyph fixed by hand (the folder's fixes file) replaced the drawn one.
    std::vector<bool> fixed = std::vector<bool>(kCodeUnits, false);
    // The glyph each fix covers, as the run drew it (where known).
    std::map<std::uint16_t, GlyphRecord> drawnUnderFix;
    std::vector<bool> written = std::vector<bool>(kCodeUnits, false);
    // Why each bank of the table was not written; empty for a bank written.
    std::vector<std::string> failed = std::vector<std::string>(kBankTable.size());
    // Each bank's SHA-256 (bank/Digest.h) as written, by which the report
    // names the banks it describes; empty where not known.
    std::vector<std::string> digest = std::vector<std::string>(kBankTable.size());
    // What drew each code unit, as the report's source column names it
    // ("font: Family (file)", "fallback: ..."): an index into faces, -1 for
    // a blank or a code unit not written.
    std::vector<std::int32_t> face = std::vector<std::int32_t>(kCodeUnits, -1);
    std::vector<std::string> faces;

    // The index of a face's name in faces, added when new.
    std::int32_t FaceIndex(const std::string& name);

private:
    std::map<std::string, std::int32_t> seen_;
};

// Fills a record as a run goes: Bank() from the run's BankDone for each bank
// (the canvas that drew it, which has the run's font open, names the faces),
// then Finish() with what the run came to.
class RunRecorder {
public:
    // digests: keep each bank's SHA-256, as a report needs.
    RunRecorder(RunRecord& run, bool digests) : run_(run), digests_(digests) {}
    // A bank drawn and staged: its ink, the glyphs fixed by hand, the faces
    // that drew it and, with digests, its SHA-256.
    void Bank(std::size_t row, const BankRun& r);
    // Which banks were written, and why the others were not; the record is
    // then known.
    void Finish(const BankSetRun& result);

private:
    RunRecord& run_;
    bool digests_;
    // The index in run_.faces of the font's name ("font: Family (file)"),
    // of each fallback face's ("fallback: ..."), by face, and of each
    // range's ("range U+0041-U+005A: ..."), by range; -1 until named.
    std::int32_t font_ = -1;
    std::vector<std::int32_t> fallback_;
    std::vector<std::int32_t> range_;
};

// How the code units [first, first + count) of a record were drawn.
GlyphCounts CountsOf(const RunRecord& run, std::size_t first, std::size_t count);

// A bank's line after a run: "090unicode_font(all_skip).bin: 506 from font,
// 6784 from fallback, 902 blank, 18 clipped, 0 lost strokes, 0 repaired",
// then what was not rendered or fixed by hand, the ranges and the fallback
// faces with their counts, where there are any.
// Its words are English unless a caller gives its own language's.
struct BankLineWords {
    std::string FromFont = "from font", FromFallback = "from fallback", Blank = "blank",
                Clipped = "clipped", LostStrokes = "lost strokes", Repaired = "repaired",
                Moved = "moved to be whole", Smaller = "drawn smaller to be whole",
                EmptyFallback = "empty in the font, drawn from fallback",
                EmptyBlank = "empty in the font, left blank", NotRendered = "not rendered",
                KeptApart = "kept apart from a look-alike",
                Composed = "accented letters composed from their letter and marks",
                Alike = "alike with a look-alike no rendering tells apart",
                Fixed = "fixed by hand", FallbackFaces = "fallback faces: ", Range = "range ";
    // Between the counts: ", " in English, "、" in Japanese.
    std::string Comma = ", ";
};
std::string BankLine(const RunRecord& run, std::size_t row, const BankLineWords& words = {});

// The code units a run wrote blank because a face that has them could not
// render them, ascending.
std::vector<std::size_t> NotRenderedOf(const RunRecord& run);
