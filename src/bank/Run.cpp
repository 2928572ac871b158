/*
 * Draws the font into the glyph banks and puts their files in place as one set. RunBanks holds the
 * order: it locks the folder, reads the fixes, checks that the files can be replaced, has a step
 * draw and stage each bank, and commits the group only if all went well. WriteFontBanks supplies a
 * step built on WriteFontBank, which draws with DrawBank and lays the fixes over the result, while
 * DrawBankSet draws into memory alone. One LookAlikes object goes through all the banks of a set.
 */
#include "bank/Run.h"

#include "bank/Fixes.h"
#include "bank/LookAlikes.h"
#include "bank/Messages.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

void DrawBank(std::uint16_t first, const TFont& font, BankPainter& painter, BankBytes buffer,
              GlyphFacts* notes, LookAlikes* apart, std::vector<AlikePair>* alike) {
    std::vector<GlyphFacts> own;
    // Settle works from the notes as well as the pixels, so a caller who wants none still gets a
    // temporary set for it.
    if (apart && !notes) {
        own.resize(kGlyphsPerBank);
        notes = own.data();
    }
    painter.Render(first, font, buffer, notes);
    if (apart) {
        // This comes after Render because it works on the bank already drawn in buffer. Without
        // apart, alike is left as it was.
        std::vector<AlikePair> still = apart->Settle(first, buffer, notes, painter);
        if (alike)
            *alike = std::move(still);
    }
}

namespace {

// A cell and its format for each drawing thread.
struct OwnedWorkspaces {
    struct Workspace {
        TBitmap Cell;
        CFormat_1bpp Format;
    };
    // Spaces points into these objects. They are held by unique_ptr so that their addresses stay
    // the same while the vector grows.
    std::vector<std::unique_ptr<Workspace>> Owned;
    std::vector<BankWorkspace> Spaces;

    OwnedWorkspaces(int threads, bool fallback) {
        // At least one workspace is made, even for a thread count of zero or less.
        for (int i = 0; i < std::max(1, threads); ++i) {
            Workspace& w = *Owned.emplace_back(std::make_unique<Workspace>());
            w.Cell.SetPixelFormat(TPixelFormat::pf8bit);
            w.Cell.SetSize(kCellSize, kCellSize);
            w.Cell.Canvas()->SetFallback(fallback);
            Spaces.push_back({&w.Cell, &w.Format});
        }
    }
};

} // namespace

// Leaves an EFontError to the caller, unlike WriteFontBank. notes, if given, must have room for
// kGlyphsPerBank entries a bank, laid out in table order.
void DrawBankSet(const TFont& font, int threads, bool fallback, BankSet& banks,
                 GlyphFacts* notes) {
    OwnedWorkspaces ws(threads, fallback);
    BankPainter painter(ws.Spaces);
    LookAlikes apart(font);
    banks.assign(kBankTable.size(), std::vector<std::uint8_t>(kBankSize));
    for (std::size_t row = 0; row < kBankTable.size(); ++row)
        DrawBank(kBankTable[row].FirstCodeUnit, font, painter, BankBytes(banks[row].data(), kBankSize),
                 notes ? notes + row * kGlyphsPerBank : nullptr, &apart, nullptr);
}

// With a group the bank is only staged, and its file changes when the group is committed; without
// one the file is replaced at once. An EFontError becomes a failed result before anything is
// staged or written.
files::FileResult WriteFontBank(const std::string& path, std::uint16_t first,
                                   const TFont& font, BankPainter& painter, BankBytes buffer,
                                   GlyphFacts* notes, const FixSet* fixes,
                                   files::FileGroup* group, std::vector<FixedCell>* fixed,
                                   LookAlikes* apart, std::vector<AlikePair>* alike) {
    try {
        DrawBank(first, font, painter, buffer, notes, apart, alike);
    } catch (const EFontError& e) {
        return files::FileResult::Fail(e.what());
    }
    if (fixes) {
        // Fixes go on after drawing and settling, so a cell fixed by hand wins over what the font
        // gave.
        std::vector<FixedCell> put = ApplyFixes(*fixes, first, buffer);
        if (fixed)
            *fixed = std::move(put);
    }
    // The group takes a bare file name: "a/b" is staged as "b". For a path without a slash, npos +
    // 1 wraps to 0 and the whole path is used.
    return group ? group->Stage(path.substr(path.rfind('/') + 1), buffer.data(), buffer.size())
                 : files::ReplaceFile(path, buffer.data(), buffer.size());
}

// Draws one bank with the caller's single cell and format. buffer must have room for kBankSize
// bytes.
files::FileResult WriteFontBank(const std::string& path, std::uint16_t first,
                                   const TFont& font, TBitmap* cell, CFormat* format,
                                   std::uint8_t* buffer) {
    BankPainter painter({{cell, format}});
    return WriteFontBank(path, first, font, painter, BankBytes(buffer, kBankSize));
}

bool BankSetRun::Written() const {
    return Refused.empty() &&
           std::all_of(Banks.begin(), Banks.end(), [](const BankRun& b) { return b.Ok; });
}

namespace {

// A run whose banks before failed are in place and the rest not: each bank
// says which it is, and how the set is finished.
BankSetRun& HalfInPlace(BankSetRun& run, std::size_t failed, const std::string& why) {
    // With failed at 2, banks 0 and 1 are new, bank 2 carries the reason, and banks 3 and 4 are
    // still old. None is Ok, since the set as a whole is not.
    run.NewInPlace = failed;
    const std::string later =
        "the next run, save or read into the folder puts the new one in place";
    for (std::size_t row = 0; row < kBankTable.size(); ++row) {
        BankRun& r = run.Banks[row];
        r.Ok = false;
        r.Reason = row < failed    ? "new, in place; the set is not whole until the others are"
                   : row == failed ? why + "; the old one stays until " + later
                                   : "old until " + later;
    }
    return run;
}

} // namespace

// Refused is set when the run as a whole is turned down, and a bank's Reason when that bank or one
// beside it failed. done hears of each bank right after its step, before anything is committed.
BankSetRun RunBanks(const std::string& dir, const BankStep& step, const BankDone& done,
                    const LastWord& lastWord, void (*beforeRename)(std::size_t)) {
    BankSetRun run;
    // Held until the function returns, so the fixes read below and the commit fall under one lock.
    files::FolderLock lock;
    if (files::FileResult r = LockBankFolder(dir, lock); !r) {
        run.Refused = r.Reason;
        return run;
    }
    FixSet fixes;
    if (files::FileResult r = ReadFixes(FixesPath(dir), fixes); !r) {
        run.Refused = r.Reason;
        return run;
    }
    // Every bank that cannot be replaced is named before anything is drawn.
    std::string blocker;
    // The loop doesn't stop at the first bad bank, so each gets its own reason. blocker keeps the
    // first name, and once it is set nothing more is drawn or committed.
    for (std::size_t row = 0; row < kBankTable.size(); ++row)
        if (files::FileResult r = files::CanReplace(BankPath(dir, row)); !r) {
            run.Banks[row].Reason = r.Reason;
            if (blocker.empty())
                blocker = kBankTable[row].FileName;
        }
    files::FileGroup group(dir, BankFileNames());
    bool inked = false;
    for (std::size_t row = 0; row < kBankTable.size() && blocker.empty(); ++row) {
        BankRun& r = run.Banks[row];
        const BankJob job{row, BankPath(dir, row), kBankTable[row].FirstCodeUnit, &fixes,
                          &group};
        r.Ok = step(job, r);
        // A step that succeeds without handing over its bytes counts as inked, because there is
        // nothing to look through.
        inked = inked || (r.Ok && (r.Bytes.empty() ||
                                   std::any_of(r.Bytes.begin(), r.Bytes.end(),
                                               [](std::uint8_t b) { return b != 0; })));
        if (done)
            done(row, r);
        // The bytes and canvas are lent to done only. The next step may draw over the same buffer,
        // so they aren't kept in the result.
        r.Bytes = {};
        r.Canvas = nullptr;
        if (!r.Ok)
            blocker = kBankTable[row].FileName;
    }
    // Five blank banks are never a set anyone made on purpose: the font drew
    // nothing (every glyph it maps failed to render, or it maps none of
    // these code units), and the old set is worth more.
    if (blocker.empty() && !inked) {
        run.Refused = Said("the font draws nothing from U+0000 to U+9FFF: every glyph is blank or "
                           "could not be rendered");
        for (BankRun& r : run.Banks)
            r.Ok = false;
        return run;
    }
    // The last chance to stop: every bank is drawn and staged, but no file has been replaced. An
    // empty answer lets the commit go ahead.
    if (blocker.empty() && lastWord)
        if (const std::string why = lastWord(); !why.empty()) {
            for (BankRun& r : run.Banks) {
                r.Ok = false;
                r.Reason = why;
            }
            return run;
        }
    if (blocker.empty()) {
        std::size_t failed = 0;
        if (files::FileResult r = group.Commit(beforeRename, &failed); !r) {
            // Commit's index is read as a row of the table. At 0 nothing is in place yet, so the
            // set failed as a whole; from the table's size up, the failure belongs to no single
            // bank.
            if (failed > 0 && failed < kBankTable.size())
                return HalfInPlace(run, failed, r.Reason);
            blocker = failed < kBankTable.size() ? kBankTable[failed].FileName : "the set";
            if (failed < kBankTable.size())
                run.Banks[failed].Reason = r.Reason;
        }
    }
    if (blocker.empty())
        return run;
    for (BankRun& r : run.Banks) {
        r.Ok = false;
        // A bank with a reason of its own keeps it, and the others name the one that held them
        // back.
        if (r.Reason.empty())
            r.Reason = "not written with the others: " + blocker +
                               " could not be, and the five are replaced together";
    }
    return run;
}

// Runs the whole set with the caller's workspaces, of which there must be at least one. All banks
// are drawn in turn into the one buffer.
BankSetRun WriteFontBanks(const std::string& dir, const TFont& font,
                          const std::vector<BankWorkspace>& workspaces, BankBytes buffer,
                          const BankDone& done, GlyphFacts* notes,
                          void (*beforeRename)(std::size_t)) {
    std::unique_ptr<BankPainter> painter;
    LookAlikes apart(font);
    auto step = [&](const BankJob& job, BankRun& r) {
        // The painter is made at the first bank, so a run refused before drawing never builds one,
        // and later banks use it again.
        if (!painter)
            painter = std::make_unique<BankPainter>(workspaces);
        const files::FileResult written =
            WriteFontBank(job.Path, job.First, font, *painter, buffer,
                          notes ? notes + job.Row * kGlyphsPerBank : nullptr, job.Fixes,
                          job.Group, &r.Fixed, &apart, &r.Alike);
        r.Reason = written.Reason;
        r.Bytes = buffer;
        r.Canvas = workspaces.front().Cell->Canvas();
        return written.Ok;
    };
    return RunBanks(dir, step, done, {}, beforeRename);
}

BankSetRun WriteFontBanks(const std::string& dir, const TFont& font, int threads, bool fallback,
                          const BankDone& done, GlyphFacts* notes) {
    // The cells and the buffer live in this frame and outlast the run that borrows them.
    OwnedWorkspaces ws(threads, fallback);
    std::vector<std::uint8_t> buffer(kBankSize);
    return WriteFontBanks(dir, font, ws.Spaces, BankBytes(buffer), done, notes);
}
