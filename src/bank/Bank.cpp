#include "bank/Bank.h"

#include "platform/FileIO.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

const BankSpec* FindBank(const std::string& fileName) {
    for (const BankSpec& b : kBankTable)
        if (fileName == b.FileName) return &b;
    return nullptr;
}

void DrawCharCell(TCanvas* canvas, int x, int y, std::uint16_t codeUnit) {
    const char16_t text[2] = {codeUnit, 0};
    TRect rect{x, y, x + kCellSize, y + kCellSize};
    HDC dc = canvas->Handle();
    DrawTextW(dc, text, -1, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

namespace {

// The four 8x8 quarters in record order.
constexpr int kQuarters[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};

} // namespace

GlyphCounts RenderFontBank(std::uint16_t first, const TFont& font, TBitmap* cell,
                           CFormat* format, std::uint8_t* buffer) {
    TCanvas* canvas = cell->Canvas();
    const TRect rect{0, 0, cell->Width(), cell->Height()};
    canvas->Brush.Style = TBrushStyle::bsSolid;
    canvas->Brush.Color = PaletteIndex(0);
    canvas->Font.Assign(font);
    canvas->Font.Color = PaletteIndex(255);

    GlyphCounts counts;
    BlockRef ref;
    ref.Data = buffer;
    ref.Offset = 0;
    for (std::size_t i = 0; i < kGlyphsPerBank; ++i) {
        canvas->FillRect(rect);
        DrawCharCell(canvas, 0, 0, static_cast<std::uint16_t>(first + i));
        const TDrawInfo& d = canvas->LastDraw();
        switch (d.Source) {
        case TGlyphSource::Font: ++counts.FromFont; break;
        case TGlyphSource::Fallback: ++counts.FromFallback; break;
        case TGlyphSource::None: ++counts.Blank; break;
        }
        if (d.Clipped) ++counts.Clipped;
        for (const auto& q : kQuarters) {
            ref.BlockX = q[0];
            ref.BlockY = q[1];
            format->EncodeBlock(cell, &ref);
            ref.Offset += 8;
        }
    }
    return counts;
}

void EncodeGlyph(TBitmap* cell, CFormat* format, std::uint8_t* record) {
    BlockRef ref;
    ref.Data = record;
    for (const auto& q : kQuarters) {
        ref.BlockX = q[0];
        ref.BlockY = q[1];
        format->EncodeBlock(cell, &ref);
        ref.Offset += 8;
    }
}

bool WriteFontBank(const std::string& path, std::uint16_t first, const TFont& font,
                   TBitmap* cell, CFormat* format, std::uint8_t* buffer, BankOutcome* outcome) {
    BankOutcome local;
    BankOutcome& out = outcome ? *outcome : local;
    out = {};
    try {
        out.Counts = RenderFontBank(first, font, cell, format, buffer);
    } catch (const EFontError& e) {
        out.Reason = e.what();
        return false;
    }
    const platform::FileResult r = platform::ReplaceFile(path, buffer, kBankSize);
    if (!r) out.Reason = r.Reason;
    return r.Ok;
}

int BankThreads() {
    const unsigned n = std::thread::hardware_concurrency();
    return static_cast<int>(std::clamp<unsigned>(n, 1, kBankTable.size()));
}

std::vector<BankRun> WriteFontBanks(const std::string& dir, const TFont& font,
                                    const std::vector<BankWorkspace>& workspaces,
                                    const BankDone& done) {
    std::vector<BankRun> runs(kBankTable.size());
    auto pathOf = [&](std::size_t row) {
        return dir.empty() || dir == "." ? std::string(kBankTable[row].FileName)
                                         : dir + "/" + kBankTable[row].FileName;
    };
    auto writeOne = [&](std::size_t row, const BankWorkspace& ws) {
        BankRun& r = runs[row];
        r.Ok = WriteFontBank(pathOf(row), kBankTable[row].FirstCodeUnit, font, ws.Cell, ws.Format,
                             ws.Buffer, &r.Outcome);
    };
    if (workspaces.size() <= 1) {
        for (std::size_t row = 0; row < runs.size(); ++row) {
            writeOne(row, workspaces.at(0));
            if (done) done(row, runs[row]);
        }
        return runs;
    }

    // Workers take banks in table order; the caller's thread reports them.
    std::atomic<std::size_t> next{0};
    std::mutex m;
    std::condition_variable cv;
    std::deque<std::size_t> finished;
    std::vector<std::thread> workers;
    for (const BankWorkspace& ws : workspaces)
        workers.emplace_back([&, ws] {
            for (std::size_t row; (row = next.fetch_add(1)) < runs.size();) {
                try {
                    writeOne(row, ws);
                } catch (const std::exception& e) {
                    runs[row].Ok = false;
                    runs[row].Outcome.Reason = e.what();
                }
                std::lock_guard<std::mutex> lock(m);
                finished.push_back(row);
                cv.notify_one();
            }
            // The fonts this thread opened close with it; the canvas must not keep them.
            ws.Cell->Canvas()->ReleaseFont();
        });
    std::exception_ptr failure;
    for (std::size_t reported = 0; reported < runs.size(); ++reported) {
        std::size_t row;
        {
            std::unique_lock<std::mutex> lock(m);
            cv.wait(lock, [&] { return !finished.empty(); });
            row = finished.front();
            finished.pop_front();
        }
        if (done && !failure) {
            try {
                done(row, runs[row]);
            } catch (...) {
                failure = std::current_exception(); // rethrown once the workers are done
            }
        }
    }
    for (auto& t : workers) t.join();
    if (failure) std::rethrow_exception(failure);
    return runs;
}

void DecodeGlyph(const std::uint8_t* record, TBitmap* cell, CFormat* format) {
    BlockRef ref;
    ref.Data = const_cast<std::uint8_t*>(record);
    for (int k = 0; k < 4; ++k) {
        ref.BlockX = kQuarters[k][0];
        ref.BlockY = kQuarters[k][1];
        ref.Offset = 8 * k;
        format->DecodeBlock(cell, &ref);
    }
    // Decoded pixels are 0 or 1; show ink as palette entry 255.
    for (int y = 0; y < kCellSize; ++y)
        for (int x = 0; x < kCellSize; ++x) cell->ScanLine(y)[x] = cell->ScanLine(y)[x] ? 255 : 0;
}

std::string CellArt(const TBitmap& bmp, int x, int y) {
    std::string s;
    s.reserve(kCellSize * (kCellSize + 1));
    for (int r = 0; r < kCellSize; ++r) {
        for (int c = 0; c < kCellSize; ++c) s += (bmp.ScanLine(y + r)[x + c] & 1) ? '#' : '.';
        s += '\n';
    }
    return s;
}
