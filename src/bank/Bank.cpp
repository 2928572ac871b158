/*
 * Draws characters into a 16x16 cell, packs each cell into a 32-byte record and unpacks records
 * again, and loads finished bank files under a folder lock. For a bank, RenderGlyphs clears the
 * cell, draws, keeps the drawing's facts and encodes, one code unit after another. BankPainter
 * spreads that loop over several threads: each has its own cell and format object, and all write
 * to separate slices of one buffer. The helpers sleep between banks and are woken by a generation
 * number kept under a mutex. The row functions at the end turn records into 16-bit rows, a form in
 * which a glyph can be edited, and back.
 */
#include "bank/Bank.h"

#include "files/FileIO.h"
#include "text/Text.h"

#include <algorithm>
#include <filesystem>
#include <cctype>
#include <atomic>
#include <optional>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <thread>

// The match is exact, case included, on a bare name, so a path with a folder in it finds nothing.
// The pointer leads into the constant table and stays valid for the whole run.
const BankSpec* FindBank(const std::string& fileName) {
    for (const BankSpec& b : kBankTable)
        if (fileName == b.FileName)
            return &b;
    return nullptr;
}

// The row is not checked and must be below the table's size. "out" and "out/" give the same path,
// while an empty dir or "." gives the bare file name.
std::string BankPath(const std::string& dir, std::size_t row) {
    const std::string name = kBankTable[row].FileName;
    return dir.empty() || dir == "." ? name : dir + (dir.back() == '/' ? "" : "/") + name;
}

// A prefix is taken off when something follows it. "U+" or "0x" alone keeps its letters and is
// then refused, as U and x are not hex digits.
std::optional<std::uint16_t> ParseCodeUnit(std::string s) {
    if (s.size() > 2 && (s[0] == 'U' || s[0] == 'u') && s[1] == '+')
        s = s.substr(2);
    else if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X'))
        s = s.substr(2);
    // Four digits at most keep the value within 16 bits, so the cast at the end loses nothing. The
    // limit counts leading zeros: "0041" is read, "00041" is not.
    if (s.empty() || s.size() > 4)
        return std::nullopt;
    unsigned v = 0;
    for (char c : s) {
        // isdigit is undefined for negative values, which a plain char can hold for bytes above
        // 0x7F, hence the cast.
        const int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                      : (c >= 'a' && c <= 'f')                    ? c - 'a' + 10
                      : (c >= 'A' && c <= 'F')                    ? c - 'A' + 10
                                                                  : -1;
        if (d < 0)
            return std::nullopt;
        // "1F" goes 1, then 1 * 16 + 15 = 31.
        v = v * 16 + unsigned(d);
    }
    return static_cast<std::uint16_t>(v);
}

std::optional<char32_t> CharacterOrCodeUnit(const std::string& text) {
    // The character reading comes first, so text that SingleCodePoint accepts is not tried as hex.
    if (const long one = SingleCodePoint(text); one >= 0)
        return char32_t(one);
    return ParseCodeUnit(text);
}

std::vector<std::string> BankFileNames() {
    std::vector<std::string> names;
    for (const auto& bank : kBankTable)
        names.push_back(bank.FileName);
    return names;
}

files::FileResult LockBankFolder(const std::string& dir, files::FolderLock& lock) {
    return lock.Take(dir, kFolderWaitMs, BankFileNames());
}

std::vector<std::string> BankPaths(const std::string& dir) {
    std::vector<std::string> paths;
    for (std::size_t row = 0; row < kBankTable.size(); ++row)
        paths.push_back(BankPath(dir, row));
    return paths;
}

files::FileResult ReadBank(const std::string& path, std::vector<std::uint8_t>& out) {
    std::size_t size = 0;
    files::FileResult r = files::ReadFile(path, out, kBankSize, &size);
    if (r && out.size() == kBankSize)
        return r;
    out.clear();
    // A file that was read but has the wrong length, even 0 bytes, gets the size message. A failed
    // read with no size known falls through and keeps ReadFile's own reason.
    if (r || size != 0)
        return files::FileResult::Fail("not a font bank (" + std::to_string(size) +
                                          " bytes; a bank has " + std::to_string(kBankSize) +
                                          ")");
    return r;
}

// All or nothing: on failure banks is left empty, and failedPath, if given, names the folder when
// the lock failed or the bank file that could not be read.
files::FileResult ReadBankFolder(const std::string& dir, BankSet& banks,
                                    std::string* failedPath) {
    banks.clear();
    // The five are read under the folder's lock, shared with other readers:
    // a run putting a new set in place waits, and so does this for it, so
    // what is read is one set. A folder that cannot be opened is read as
    // it is, and its banks say why they cannot be.
    files::FolderLock lock;
    if (files::FileResult r = lock.Take(dir, kFolderWaitMs, BankFileNames(), /*shared=*/true);
        !r && files::FolderOpens(dir)) {
        if (failedPath)
            *failedPath = dir;
        return r;
    }
    // The index in banks is the table row, which RecordOf relies on.
    banks.assign(kBankTable.size(), {});
    for (std::size_t row = 0; row < kBankTable.size(); ++row) {
        const std::string path = BankPath(dir, row);
        if (files::FileResult r = ReadBank(path, banks[row]); !r) {
            banks.clear();
            if (failedPath)
                *failedPath = path;
            return r;
        }
    }
    return {};
}

files::FileResult ReadBankAt(const std::string& path, std::vector<std::uint8_t>& out) {
    const std::filesystem::path p(path);
    // A file that is not named as a bank of the table is read without the folder's lock.
    if (!FindBank(p.filename().string()))
        return ReadBank(path, out);
    const std::string dir = p.has_parent_path() ? p.parent_path().string() : ".";
    files::FolderLock lock;
    if (files::FileResult r = lock.Take(dir, kFolderWaitMs, BankFileNames(), /*shared=*/true);
        !r && files::FolderOpens(dir))
        return files::FileResult::Fail(dir + ": " + r.Reason);
    return ReadBank(path, out);
}

// Needs all banks loaded and cu below 5 * 8192 = 40,960. For 0x2041 (8,257) it takes bank 1, glyph
// 65, byte 2,080. The pointer is into banks and dies with its contents.
const std::uint8_t* RecordOf(const BankSet& banks, std::size_t cu) {
    return &banks[cu / kGlyphsPerBank][(cu % kGlyphsPerBank) * kGlyphBytes];
}

void DrawCharCell(TCanvas* canvas, int x, int y, std::uint16_t codeUnit) {
    // The closing zero is needed because the length passed is -1; code unit 0 is therefore an
    // empty string.
    const char16_t text[2] = {codeUnit, 0};
    TRect rect{x, y, x + kCellSize, y + kCellSize};
    HDC dc = canvas->Handle();
    // DT_NOPREFIX makes '&' draw as itself instead of underlining the next character.
    DrawTextW(dc, text, -1, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_CELL);
}

// Only a font error becomes false; other exceptions pass through. The drawing stays on the canvas
// and its facts in LastDraw, where DrawnAlone picks both up. The canvas also keeps this font, so a
// caller that needs another must assign it again.
bool DrawAlone(TCanvas* canvas, const TFont& font, std::uint16_t codeUnit) {
    canvas->Brush.Style = TBrushStyle::bsSolid;
    canvas->Brush.Color = PaletteIndex(0);
    canvas->Font.Assign(font);
    canvas->Font.Color = PaletteIndex(255);
    canvas->FillRect(TRect{0, 0, kCellSize, kCellSize});
    try {
        DrawCharCell(canvas, 0, 0, codeUnit);
    } catch (const EFontError&) {
        return false;
    }
    return true;
}

namespace {

// The four 8x8 quarters in record order.
constexpr int kQuarters[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};

} // namespace

GlyphCounts RenderGlyphs(std::uint16_t first, std::size_t count, const TFont& font, TBitmap* cell,
                         CFormat* format, std::uint8_t* out, GlyphFacts* notes) {
    TCanvas* canvas = cell->Canvas();
    const TRect rect{0, 0, cell->Width(), cell->Height()};
    canvas->Brush.Style = TBrushStyle::bsSolid;
    canvas->Brush.Color = PaletteIndex(0);
    canvas->Font.Assign(font);
    canvas->Font.Color = PaletteIndex(255);

    GlyphCounts counts;
    for (std::size_t i = 0; i < count; ++i) {
        // DrawCharCell does not clear the cell; without this the last glyph's ink would be encoded
        // into this one too.
        canvas->FillRect(rect);
        DrawCharCell(canvas, 0, 0, static_cast<std::uint16_t>(first + i));
        const GlyphFacts& d = canvas->LastDraw();
        counts.Add(d);
        if (notes)
            notes[i] = d;
        EncodeGlyph(cell, format, out + i * kGlyphBytes);
    }
    return counts;
}

void GlyphCounts::Add(const GlyphFacts& f) {
    switch (f.Source) {
    case TGlyphSource::Font:
        ++FromFont;
        break;
    case TGlyphSource::Fallback:
        ++FromFallback;
        break;
    case TGlyphSource::None:
        ++Blank;
        break;
    }
    // Unlike the sources above, these flags can overlap, so one glyph may raise several of these
    // counts.
    Clipped += f.Clipped;
    LostStrokes += f.LostStroke;
    NotRendered += f.NotRendered;
    Repaired += f.Repaired;
    Moved += f.Moved;
    Smaller += f.Smaller;
    KeptApart += f.KeptApart;
    Composed += f.Composed;
    Alike += f.AlikeWith != 0;
    // A glyph the font has but leaves empty is counted by what came of it: blank when no source
    // drew it, otherwise as replaced.
    if (f.EmptyInFont)
        ++(f.Source == TGlyphSource::None ? EmptyBlank : EmptyFallback);
}

void EncodeGlyph(TBitmap* cell, CFormat* format, std::uint8_t* record) {
    BlockRef ref;
    ref.Data = record;
    for (const auto& q : kQuarters) {
        ref.BlockX = q[0];
        ref.BlockY = q[1];
        format->EncodeBlock(cell, &ref);
        // Quarters land at offsets 0, 8, 16 and 24, the same places DecodeGlyph reads as 8 * k.
        ref.Offset += 8;
    }
}

GlyphCounts RenderFontBank(std::uint16_t first, const TFont& font, TBitmap* cell, CFormat* format,
                           std::uint8_t* buffer) {
    return RenderGlyphs(first, kGlyphsPerBank, font, cell, format, buffer);
}

int BankThreads() {
    // hardware_concurrency may return 0 when the number is unknown, which becomes 1 here; 16
    // becomes 5, the size of the table.
    const unsigned n = std::thread::hardware_concurrency();
    return static_cast<int>(std::clamp<unsigned>(n, 1, kBankTable.size()));
}

// ---------------------------------------------------------------- BankPainter

namespace {

// Glyphs a thread takes at a time: small enough that the threads finish a
// bank together, large enough that taking one costs nothing.
constexpr std::size_t kChunk = 64;
// Render draws a full chunk each time, so an uneven division would run the last one past the end
// of the buffer. Now it is 8192 / 64 = 128 chunks.
static_assert(kGlyphsPerBank % kChunk == 0);

} // namespace

// The helper threads of a painter and the bank they are drawing.
class BankPainter::Threads {
public:
    explicit Threads(const std::vector<BankWorkspace>& ws) {
        // The helpers are born with the stop signals held: a stop is handled
        // by the thread that runs the program.
        files::StopSignalsHeld hold;
        // Workspace 0 is left for the calling thread. Threads start here in the body, once the
        // mutex and conditions declared after helpers_ exist.
        for (std::size_t i = 1; i < ws.size(); ++i)
            helpers_.emplace_back([this, w = ws[i]] { Serve(w); });
    }

    ~Threads() {
        {
            // Set under the mutex so that a helper cannot test stop_, find it false and then fall
            // asleep after the notice has gone out.
            std::lock_guard<std::mutex> lock(m_);
            stop_ = true;
        }
        start_.notify_all();
        for (auto& t : helpers_)
            t.join();
    }

    void Render(std::uint16_t first, const TFont& font, BankBytes buffer, GlyphFacts* notes,
                const BankWorkspace& own) {
        // A local is enough, as Each returns or throws only after the helpers are done with it.
        std::atomic<std::size_t> next{0};
        // Chunks of the bank until none is left; a failure stops every thread.
        Each(own, [&](const BankWorkspace& w) {
            try {
                // fetch_add hands out 0, 64, 128 and so on, each to one thread, so the slices of
                // buffer and notes never overlap and need no lock.
                for (std::size_t at; (at = next.fetch_add(kChunk)) < kGlyphsPerBank;)
                    RenderGlyphs(static_cast<std::uint16_t>(first + at), kChunk, font, w.Cell,
                                 w.Format, buffer.data() + at * kGlyphBytes,
                                 notes ? notes + at : nullptr);
            } catch (...) {
                // The other threads finish the chunk they hold and then find none left.
                next.store(kGlyphsPerBank);
                throw;
            }
        });
    }

    // Runs work once on every thread, this one with own, and waits for all.
    // A failure other than a font's (out of memory) is thrown again here,
    // else the first font error.
    void Each(const BankWorkspace& own, const std::function<void(const BankWorkspace&)>& work) {
        {
            std::lock_guard<std::mutex> lock(m_);
            task_ = &work;
            fontError_.reset();
            failure_ = nullptr;
            // Counts the helpers alone; the caller's share is finished when Work returns below.
            busy_ = helpers_.size();
            ++generation_;
        }
        start_.notify_all();
        Work(own);
        std::unique_lock<std::mutex> lock(m_);
        // Work keeps the task's exceptions instead of throwing them, so this wait is reached even
        // after a failure. Leaving earlier would destroy work while helpers still call it.
        finished_.wait(lock, [&] { return busy_ == 0; });
        task_ = nullptr;
        if (failure_)
            std::rethrow_exception(failure_);
        if (fontError_)
            throw *fontError_;
    }

private:
    void Serve(const BankWorkspace& w) {
        for (std::uint64_t seen = 0;;) {
            {
                std::unique_lock<std::mutex> lock(m_);
                // Comparing generations makes a helper run each task once, and lets one that was
                // not yet waiting at the notice still find the task.
                start_.wait(lock, [&] { return generation_ != seen || stop_; });
                if (stop_)
                    break;
                seen = generation_;
            }
            Work(w);
            std::lock_guard<std::mutex> lock(m_);
            // Lowered after Work has stored its failure, so the caller that sees 0 also sees the
            // errors.
            if (--busy_ == 0)
                finished_.notify_all();
        }
        // The fonts this thread opened close with it; the canvas must not keep them.
        w.Cell->Canvas()->ReleaseFont();
    }

    // The task on this thread; its failure is kept for the caller.
    void Work(const BankWorkspace& w) {
        // Failures are caught into locals so that the mutex is taken after the task and the
        // threads draw in parallel. The first of each kind is kept.
        std::optional<EFontError> fontError;
        std::exception_ptr failure;
        try {
            (*task_)(w);
        } catch (const EFontError& e) {
            fontError = e;
        } catch (...) {
            failure = std::current_exception();
        }
        std::lock_guard<std::mutex> lock(m_);
        if (failure && !failure_)
            failure_ = failure;
        if (fontError && !fontError_)
            fontError_ = fontError;
    }

    std::vector<std::thread> helpers_;
    std::mutex m_;
    std::condition_variable start_, finished_;
    std::uint64_t generation_ = 0;
    bool stop_ = false;
    std::size_t busy_ = 0;
    const std::function<void(const BankWorkspace&)>* task_ = nullptr;
    std::optional<EFontError> fontError_;
    std::exception_ptr failure_;
};

BankPainter::BankPainter(std::vector<BankWorkspace> workspaces)
    : workspaces_(std::move(workspaces)) {
    // Render and Each both take the front workspace without a check.
    if (workspaces_.empty())
        throw std::invalid_argument("BankPainter needs a workspace");
    if (workspaces_.size() > 1)
        threads_ = std::make_unique<Threads>(workspaces_);
}

// Defined here because destroying the unique_ptr needs the full definition of Threads.
BankPainter::~BankPainter() = default;

void BankPainter::Render(std::uint16_t first, const TFont& font, BankBytes buffer,
                         GlyphFacts* notes) {
    const BankWorkspace& own = workspaces_.front();
    // The caller's canvas holds the run's font even where the helpers took
    // every glyph.
    own.Cell->Canvas()->Font.Assign(font);
    if (!threads_)
        RenderGlyphs(first, kGlyphsPerBank, font, own.Cell, own.Format, buffer.data(), notes);
    else
        threads_->Render(first, font, buffer, notes, own);
}

// With helpers, work runs on several threads at once, so whatever it shares must allow that, as
// ComposeAccented's atomic counters do.
void BankPainter::Each(const std::function<void(TCanvas*)>& work) {
    const BankWorkspace& own = workspaces_.front();
    if (!threads_) {
        work(own.Cell->Canvas());
        return;
    }
    threads_->Each(own, [&](const BankWorkspace& w) { work(w.Cell->Canvas()); });
}

void DecodeGlyph(const std::uint8_t* record, TBitmap* cell, CFormat* format) {
    BlockRef ref;
    // BlockRef serves encoding too and so holds a writable pointer; decoding must not write
    // through it.
    ref.Data = const_cast<std::uint8_t*>(record);
    for (int k = 0; k < 4; ++k) {
        ref.BlockX = kQuarters[k][0];
        ref.BlockY = kQuarters[k][1];
        ref.Offset = 8 * k;
        format->DecodeBlock(cell, &ref);
    }
    // Decoded pixels are 0 or 1; show ink as palette entry 255.
    for (int y = 0; y < kCellSize; ++y)
        for (int x = 0; x < kCellSize; ++x)
            cell->ScanLine(y)[x] = cell->ScanLine(y)[x] ? 255 : 0;
}

// Bit 15 is the leftmost column: x = 0 gives 0x8000, x = 15 gives 0x0001.
std::array<std::uint16_t, kCellSize> RowsOf(const std::uint8_t* record) {
    CFormat_1bpp format;
    TBitmap cell;
    cell.SetSize(kCellSize, kCellSize);
    DecodeGlyph(record, &cell, &format);
    std::array<std::uint16_t, kCellSize> rows{};
    for (int y = 0; y < kCellSize; ++y)
        for (int x = 0; x < kCellSize; ++x)
            if (cell.ScanLine(y)[x] & 1)
                rows[std::size_t(y)] |= std::uint16_t(0x8000u >> x);
    return rows;
}

// The inverse of RowsOf: a row of 0x8001 puts ink in columns 0 and 15.
GlyphRecord RecordOfRows(const std::array<std::uint16_t, kCellSize>& rows) {
    CFormat_1bpp format;
    TBitmap cell;
    cell.SetPixelFormat(TPixelFormat::pf8bit);
    cell.SetSize(kCellSize, kCellSize);
    for (int y = 0; y < kCellSize; ++y)
        for (int x = 0; x < kCellSize; ++x)
            cell.ScanLine(y)[x] = (rows[std::size_t(y)] & (0x8000u >> x)) ? 255 : 0;
    GlyphRecord record{};
    EncodeGlyph(&cell, &format, record.data());
    return record;
}

int RecordInk(const std::uint8_t* record) {
    // Bits counted a word at a time in the word itself: no call, whatever
    // instructions the processor has.
    int ink = 0;
    for (std::size_t k = 0; k < kGlyphBytes; k += 8) {
        std::uint64_t w;
        // Copied because record need not be aligned for a 64-bit read; byte order does not change
        // the count.
        std::memcpy(&w, record + k, sizeof w);
        // Each pair of bits becomes its own count: 11 is 3 - 1 = 2. The next steps add pairs into
        // nibbles and nibbles into bytes, so a byte of 0xFF goes 0xAA, 0x44, 0x08.
        w -= (w >> 1) & 0x5555555555555555u;
        w = (w & 0x3333333333333333u) + ((w >> 2) & 0x3333333333333333u);
        w = (w + (w >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
        // The multiplication sums all eight bytes into the top one; the largest sum, 64, fits
        // there.
        ink += int((w * 0x0101010101010101u) >> 56);
    }
    return ink;
}

std::string CellArt(const TBitmap& bmp, int x, int y) {
    std::string s;
    // 16 rows of 16 characters and a line end, 272 in all.
    s.reserve(kCellSize * (kCellSize + 1));
    for (int r = 0; r < kCellSize; ++r) {
        for (int c = 0; c < kCellSize; ++c)
            s += (bmp.ScanLine(y + r)[x + c] & 1) ? '#' : '.';
        s += '\n';
    }
    return s;
}
