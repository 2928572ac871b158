// The run: a font drawn into the five banks of a folder and put in place
// together, with the glyphs fixed by hand over the drawn ones and the
// characters drawn alike though their designs differ drawn apart. The one
// run for the batch command, the window and the bank browser alike.
//
// Failures: DrawBank and DrawBankSet throw EFontError as the drawing layer
// does. WriteFontBank and WriteFontBanks are the boundary: a font that
// cannot be opened or a bank that cannot be written comes back as a value.
#pragma once

#include "bank/Bank.h"
#include "bank/Fixes.h"
#include "files/FileGroup.h"
#include "files/FileIO.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

// A bank drawn as a run draws it: the bank from first with painter into
// buffer, notes (when given) getting its glyphs' facts; with apart, the
// characters drawn alike though their designs differ drawn apart
// (LookAlikes::Settle), the pairs still alike going into alike. Throws
// EFontError when the font cannot be opened.
void DrawBank(std::uint16_t first, const TFont& font, BankPainter& painter, BankBytes buffer,
              GlyphFacts* notes = nullptr, LookAlikes* apart = nullptr,
              std::vector<AlikePair>* alike = nullptr);

// The five banks of font drawn into banks, in memory, as a run draws them
// with threads drawing threads and fontconfig's faces unless fallback is
// off; notes, when given, gets the run's 40,960 notes. Throws EFontError as
// DrawBank.
void DrawBankSet(const TFont& font, int threads, bool fallback, BankSet& banks,
                 GlyphFacts* notes = nullptr);

// The one step from a font to a bank file: renders the bank from first with
// painter into buffer and replaces the file path with it, or, with a group,
// stages it there to be put in place with the rest of the set. Glyphs fixed
// by hand (fixes, when given) are put over the drawn ones first, and their
// cells (with the glyphs drawn under them) go into fixed. With apart, characters drawn alike though their
// designs differ are drawn apart before that (LookAlikes::Settle), and the
// pairs still alike go into alike. A font that cannot be opened or a file
// that cannot be written fails with the reason, and the old file as it was;
// nothing else is caught.
files::FileResult WriteFontBank(const std::string& path, std::uint16_t first,
                                   const TFont& font, BankPainter& painter, BankBytes buffer,
                                   GlyphFacts* notes = nullptr, const FixSet* fixes = nullptr,
                                   files::FileGroup* group = nullptr,
                                   std::vector<FixedCell>* fixed = nullptr,
                                   LookAlikes* apart = nullptr,
                                   std::vector<AlikePair>* alike = nullptr);

// The same with one workspace on the calling thread.
files::FileResult WriteFontBank(const std::string& path, std::uint16_t first,
                                   const TFont& font, TBitmap* cell, CFormat* format,
                                   std::uint8_t* buffer);

// What drawing and staging one bank of a run came to.
struct BankRun {
    bool Ok = false;    // in place (while BankDone runs: drawn and staged)
    std::string Reason; // why the bank was not written
    // The glyphs fixed by hand put over the drawn ones.
    std::vector<FixedCell> Fixed;
    // Characters still drawn alike though their designs differ.
    std::vector<AlikePair> Alike;
    // Only while BankDone runs (the buffer and the canvas are the next
    // bank's after it): the bank's bytes as drawn, and a canvas that drew it,
    // which has the run's font and its fallback faces open.
    std::span<const std::uint8_t> Bytes;
    TCanvas* Canvas = nullptr;
};

// Called on the caller's thread as each bank is drawn and staged, in table
// order: its row.
using BankDone = std::function<void(std::size_t row, const BankRun& run)>;

// What a run of the five banks into a folder came to.
struct BankSetRun {
    // Why nothing was drawn or put in place: the folder is held by another
    // run or save past kFolderWaitMs, a set left half in place cannot be
    // completed, its fixes file cannot be read, or the five banks came out
    // blank. The old set is as it was.
    std::string Refused;
    // Each bank in table order. The five are put in place together, so
    // either every bank is Ok or none is, each with its reason.
    std::vector<BankRun> Banks = std::vector<BankRun>(kBankTable.size());
    // When putting them in place failed part way: how many banks, in table
    // order, are new; the others are old until the next run, save or read
    // into the folder puts their new versions in place. 0 otherwise.
    std::size_t NewInPlace = 0;
    bool Written() const;
};

// One bank of a run, as RunBanks hands it to the step that draws it.
struct BankJob {
    std::size_t Row;
    std::string Path;           // the bank's file in the run's folder
    std::uint16_t First;        // its first code unit
    const FixSet* Fixes;        // the folder's glyphs fixed by hand
    files::FileGroup* Group; // where the bank is staged
};
// Draws job's bank and stages it (WriteFontBank with the job's fixes and
// group): false with the reason in run.Reason; run.Bytes the bank's bytes as
// drawn and run.Canvas a canvas that drew them.
using BankStep = std::function<bool(const BankJob& job, BankRun& run)>;

// The one run of the five banks into dir, for the batch command, the window
// and the bank browser alike: RunBanks with a step that draws each bank with
// WriteFontBank. It holds dir's lock from start to end (another
// run or save waits for it, up to kFolderWaitMs), reads dir's fixes file
// (bank/Fixes.h) under it and puts those glyphs over the drawn ones, draws
// each bank with every workspace into its temporary file, and puts the five
// in place together at the end: a run that fails, is refused or is killed
// leaves the old set whole. notes, when given, gets the facts of each code
// unit U+0000..U+9FFF (kGlyphsPerBank * 5). lastWord, when given, is asked
// once the five are drawn and staged, before they are put in place: a
// reason it gives (the run cancelled while it waited) keeps the old set,
// every bank saying that reason. beforeRename is for tests
// (FileGroup::Commit). Throws only what WriteFontBank lets through.
using LastWord = std::function<std::string()>;
BankSetRun RunBanks(const std::string& dir, const BankStep& step, const BankDone& done = {},
                    const LastWord& lastWord = {}, void (*beforeRename)(std::size_t) = nullptr);
BankSetRun WriteFontBanks(const std::string& dir, const TFont& font,
                          const std::vector<BankWorkspace>& workspaces, BankBytes buffer,
                          const BankDone& done = {}, GlyphFacts* notes = nullptr,
                          void (*beforeRename)(std::size_t) = nullptr);

// The same with working objects of its own: a cell and a format for each of
// threads threads (fallback faces used or not) and one bank buffer.
BankSetRun WriteFontBanks(const std::string& dir, const TFont& font, int threads, bool fallback,
                          const BankDone& done = {}, GlyphFacts* notes = nullptr);
