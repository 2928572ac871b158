// glyphsmith-bench: where the time of a full run goes, side by side with a
// bare FreeType loop doing the same rendering and nothing else.
//
//   glyphsmith-bench [--cli PATH] [--repeat N]
//
// For each font: the bare loop (reference), the cell drawing alone, the
// encoding alone, one bank, the preview with the font already open, and the
// whole batch command as a process (one thread and all threads) with its
// peak memory; where Pillow is installed, a per-glyph Pillow script.
#include "BareLoop.h"
#include "bank/Bank.h"
#include "bank/Preview.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr long kGlyphs = 0xA000; // U+0000..U+9FFF

double Best(int repeat, const std::function<void()>& f) {
    double best = 1e9;
    for (int i = 0; i < repeat; ++i) {
        const auto t0 = Clock::now();
        f();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
    }
    return best;
}

struct ProcessCost {
    double seconds = 0;
    long peakKiB = 0;
    int status = -1;
};

ProcessCost RunProcess(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::fflush(stdout); // the child must not write our buffered lines again
    const auto t0 = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr))
            _exit(126);
        execvp(args[0], args.data());
        _exit(127);
    }
    int st = 0;
    rusage ru{};
    wait4(pid, &st, 0, &ru);
    ProcessCost c;
    c.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    c.peakKiB = ru.ru_maxrss;
    c.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return c;
}

ProcessCost BestProcess(int repeat, const std::vector<std::string>& argv) {
    ProcessCost best;
    best.seconds = 1e9;
    for (int i = 0; i < repeat; ++i) {
        ProcessCost c = RunProcess(argv);
        if (c.status != 0)
            return c;
        if (c.seconds < best.seconds)
            best.seconds = c.seconds;
        best.peakKiB = std::max(best.peakKiB, c.peakKiB);
        best.status = 0;
    }
    return best;
}

void Row(const char* what, double seconds, long glyphs, double bare, long peakKiB = -1) {
    std::printf("  %-40s %9.3f s %9.2f us/glyph %7.2fx bare", what, seconds, seconds / glyphs * 1e6,
                seconds / bare);
    if (peakKiB >= 0)
        std::printf("   peak %6.1f MiB", peakKiB / 1024.0);
    std::printf("\n");
}

struct FontCase {
    const char* label;
    std::string file;
    std::string family;
    int em;
};

} // namespace

int main(int argc, char** argv) {
    std::string cli = (fs::path(argv[0]).parent_path().parent_path() / "glyphsmith-cli").string();
    int repeat = 3;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--cli") && i + 1 < argc)
            cli = argv[++i];
        else if (!std::strcmp(argv[i], "--repeat") && i + 1 < argc)
            repeat = std::max(1, std::atoi(argv[++i]));
        else {
            std::fprintf(stderr, "usage: glyphsmith-bench [--cli PATH] [--repeat N]\n");
            return 2;
        }
    }
    const std::vector<FontCase> fonts = {
        {"Unifont, 16 px em", "/usr/share/fonts/opentype/unifont/unifont.otf", "Unifont", 16},
        {"IPAGothic, 15 px em", "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf", "IPAGothic",
         15},
    };
    const bool pillow = std::system("/usr/bin/python3 -c 'import PIL' >/dev/null 2>&1") == 0;
    const std::string tmp =
        fs::temp_directory_path() / ("glyphsmith-bench-" + std::to_string(getpid()));
    fs::create_directories(tmp);
    std::printf("best of %d runs; %ld code units a full run; %u cores\n", repeat, kGlyphs,
                std::thread::hardware_concurrency());

    for (const FontCase& fc : fonts) {
        std::printf("\n%s (%s)\n", fc.label, fc.file.c_str());
        BareLoopResult bareRun;
        const double bare = Best(repeat, [&] { bareRun = RunBareLoop(fc.file, fc.em); });
        Row("bare FreeType loop (reference)", bare, kGlyphs, bare);

        TFont font;
        font.Name = fc.family;
        font.Height = -fc.em;
        font.Charset = SHIFTJIS_CHARSET;
        TBitmap cell;
        cell.SetSize(kCellSize, kCellSize);
        TCanvas* c = cell.Canvas();
        c->Font.Assign(font);
        c->Font.Color = PaletteIndex(255);
        c->Brush.Color = PaletteIndex(0);
        c->TextHeight("x"); // open the font outside the timing
        const double draw = Best(repeat, [&] {
            for (long cu = 0; cu < kGlyphs; ++cu) {
                c->FillRect(TRect{0, 0, 16, 16});
                DrawCharCell(c, 0, 0, static_cast<std::uint16_t>(cu));
            }
        });
        Row("cell drawing alone", draw, kGlyphs, bare);

        CFormat_1bpp format;
        std::vector<std::uint8_t> buffer(kBankSize);
        const double encode = Best(repeat, [&] {
            for (long i = 0; i < kGlyphs; ++i)
                EncodeGlyph(&cell, &format, &buffer[(i % kGlyphsPerBank) * kGlyphBytes]);
        });
        Row("encoding alone", encode, kGlyphs, bare);

        const double oneBank = Best(repeat, [&] {
            WriteFontBank(tmp + "/" + kBankTable[2].FileName, kBankTable[2].FirstCodeUnit, font,
                          &cell, &format, buffer.data());
        });
        Row("one bank (U+4000..U+5FFF) x 5", oneBank * 5, kGlyphs, bare);
        std::printf("  %-40s %9.3f s for 1 bank\n", "", oneBank);

        TBitmap preview;
        preview.SetSize(kPreviewWidth, kPreviewHeight);
        PaintPreview(&preview, font);
        const double pv = Best(repeat * 5, [&] { PaintPreview(&preview, font); });
        std::printf("  %-40s %9.2f ms (font already open)\n", "preview, 80 glyphs", pv * 1e3);

        const std::vector<std::string> make1 = {
            cli,  "make", "--font", fc.family, "--height", std::to_string(fc.em),
            "-o", tmp,    "-j",     "1"};
        std::vector<std::string> makeAll = make1;
        makeAll.back() = std::to_string(BankThreads());
        const ProcessCost p1 = BestProcess(repeat, make1);
        const ProcessCost pa = BestProcess(repeat, makeAll);
        if (p1.status != 0 || pa.status != 0) {
            std::fprintf(stderr, "%s failed (status %d)\n", cli.c_str(),
                         p1.status != 0 ? p1.status : pa.status);
            return 1;
        }
        Row("batch command, 1 thread", p1.seconds, kGlyphs, bare, p1.peakKiB);
        const std::string label = "batch command, " + std::to_string(BankThreads()) + " threads";
        Row(label.c_str(), pa.seconds, kGlyphs, bare, pa.peakKiB);
        // Like for like: the bare loop draws nothing from fallback faces.
        std::vector<std::string> makeOwn = makeAll;
        makeOwn.push_back("--no-fallback");
        const ProcessCost po = BestProcess(repeat, makeOwn);
        Row((label + ", no fallback").c_str(), po.seconds, kGlyphs, bare, po.peakKiB);

        if (pillow) {
            const std::string script =
                "import sys\nfrom PIL import Image, ImageDraw, ImageFont\n"
                "f = ImageFont.truetype(sys.argv[1], int(sys.argv[2]))\n"
                "out = bytearray()\n"
                "for cu in range(1, 0xA000):\n"
                "    im = Image.new('1', (16, 16), 0)\n"
                "    ImageDraw.Draw(im).text((8, 8), chr(cu), font=f, fill=1, anchor='mm')\n"
                "    out += im.tobytes()\n";
            const std::string py = tmp + "/pillow.py";
            FILE* s = std::fopen(py.c_str(), "w");
            std::fputs(script.c_str(), s);
            std::fclose(s);
            const ProcessCost pp =
                BestProcess(1, {"/usr/bin/python3", py, fc.file, std::to_string(fc.em)});
            Row("Pillow script, per glyph", pp.seconds, kGlyphs, bare, pp.peakKiB);
            std::printf("  %-40s %9.1fx faster than Pillow\n", "batch command is",
                        pp.seconds / pa.seconds);
        } else {
            std::printf("  (Pillow not installed: python3-pil gives the second reference)\n");
        }
    }
    fs::remove_all(tmp);
    return 0;
}
