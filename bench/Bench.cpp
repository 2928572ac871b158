// glyphsmith-bench: where the time of a full run goes, side by side with
// FreeType doing the same rendering and nothing else.
//
//   glyphsmith-bench [--cli PATH] [--repeat N] [--misaki FILE] [--pairs N]
//
// For each font: the bare loop (reference: every code unit from the one
// face), FreeType rendering the very glyphs a run draws, fallbacks included
// (the floor for that output), the cell drawing alone, the encoding alone,
// one bank, the preview with the font already open, and the whole batch
// command as a process (one thread and all threads) with its peak memory, its
// start-up alone (open and measure the font, by file and by family name);
// where Pillow is installed, a per-glyph Pillow script. Then the start-up of
// the window's every font choice: `preview` as a process for Unifont,
// IPAGothic and Misaki Gothic (where given or installed), beside the bare
// loop over the same font, so that start-up work growing with a font's
// glyph count shows. With --pairs N, last: N pairs of the bare loop and the
// batch command (every core) taken in turn, and the median of their ratios,
// for Unifont and for IPAGothic without fallback faces: the ratio that holds
// when the machine's speed drifts between rounds.
#include "BareLoop.h"
#include "bank/Bank.h"
#include "bank/Run.h"
#include "bank/Preview.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>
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

// Starts the measured processes from a small process forked before the
// harness has loaded any font. A child's peak memory counts the memory of the
// process it was forked from, so forking from the grown harness would
// report the harness's size instead of the child's.
class Launcher {
public:
    Launcher() {
        int req[2], ans[2];
        if (pipe(req) || pipe(ans))
            throw std::runtime_error("pipe failed");
        pid_ = fork();
        if (pid_ == 0) {
            close(req[1]);
            close(ans[0]);
            Serve(req[0], ans[1]);
            _exit(0);
        }
        close(req[0]);
        close(ans[1]);
        to_ = req[1];
        from_ = ans[0];
    }
    ~Launcher() {
        close(to_);
        close(from_);
        waitpid(pid_, nullptr, 0);
    }
    ProcessCost Run(const std::vector<std::string>& argv) {
        std::string msg;
        for (const auto& a : argv)
            msg += a + '\0';
        const std::uint32_t n = msg.size();
        ProcessCost c;
        if (!WriteAll(to_, &n, sizeof n) || !WriteAll(to_, msg.data(), n) ||
            !ReadAll(from_, &c, sizeof c))
            c.status = -1;
        return c;
    }

private:
    static bool WriteAll(int fd, const void* p, std::size_t n) {
        for (auto* b = static_cast<const char*>(p); n;) {
            const ssize_t k = write(fd, b, n);
            if (k <= 0)
                return false;
            b += k;
            n -= static_cast<std::size_t>(k);
        }
        return true;
    }
    static bool ReadAll(int fd, void* p, std::size_t n) {
        for (auto* b = static_cast<char*>(p); n;) {
            const ssize_t k = read(fd, b, n);
            if (k <= 0)
                return false;
            b += k;
            n -= static_cast<std::size_t>(k);
        }
        return true;
    }
    static void Serve(int in, int out) {
        for (std::uint32_t n; ReadAll(in, &n, sizeof n);) {
            std::string msg(n, '\0');
            if (!ReadAll(in, msg.data(), n))
                break;
            std::vector<std::string> argv;
            for (std::size_t at = 0; at < msg.size();) {
                const std::size_t end = msg.find('\0', at);
                argv.push_back(msg.substr(at, end - at));
                at = end + 1;
            }
            const ProcessCost c = RunProcess(argv);
            if (!WriteAll(out, &c, sizeof c))
                break;
        }
    }

    pid_t pid_ = -1;
    int to_ = -1, from_ = -1;
};

void Row(const char* what, double seconds, long glyphs, double bare, long peakKiB = -1,
         double floor = 0) {
    std::printf("  %-40s %9.3f s %9.2f us/glyph %7.2fx bare", what, seconds, seconds / glyphs * 1e6,
                seconds / bare);
    if (floor > 0)
        std::printf(" %6.2fx floor", seconds / floor);
    else if (peakKiB >= 0)
        std::printf(" %13s", "");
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
    Launcher launch; // first, while this process is small
    std::string cli = (fs::path(argv[0]).parent_path().parent_path() / "glyphsmith-cli").string();
    int repeat = 3;
    std::string misaki = "/usr/share/fonts/truetype/misaki/misaki_gothic.ttf";
    int pairs = 0;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--cli") && i + 1 < argc)
            cli = argv[++i];
        else if (!std::strcmp(argv[i], "--repeat") && i + 1 < argc)
            repeat = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--misaki") && i + 1 < argc)
            misaki = argv[++i];
        else if (!std::strcmp(argv[i], "--pairs") && i + 1 < argc)
            pairs = std::max(1, std::atoi(argv[++i]));
        else {
            std::fprintf(stderr,
                         "usage: glyphsmith-bench [--cli PATH] [--repeat N] [--misaki FILE] "
                         "[--pairs N]\n");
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

    // A per-glyph Pillow script doing the whole job the way one usually would.
    const std::string py = tmp + "/pillow.py";
    if (pillow) {
        FILE* s = std::fopen(py.c_str(), "w");
        std::fputs("import sys\nfrom PIL import Image, ImageDraw, ImageFont\n"
                   "f = ImageFont.truetype(sys.argv[1], int(sys.argv[2]))\n"
                   "out = bytearray()\n"
                   "for cu in range(1, 0xA000):\n"
                   "    im = Image.new('1', (16, 16), 0)\n"
                   "    ImageDraw.Draw(im).text((8, 8), chr(cu), font=f, fill=1, anchor='mm')\n"
                   "    out += im.tobytes()\n",
                   s);
        std::fclose(s);
    }

    for (const FontCase& fc : fonts) {
        std::printf("\n%s (%s)\n", fc.label, fc.file.c_str());
        const std::vector<std::string> make1 = {
            cli,  "make", "--font", fc.family, "--height", std::to_string(fc.em),
            "-o", tmp,    "-j",     "1"};
        std::vector<std::string> makeAll = make1;
        makeAll.back() = std::to_string(BankThreads());
        std::vector<std::string> makeOwn = makeAll;
        makeOwn.push_back("--no-fallback");

        // The references and the batch runs take turns, round after round, so
        // that a machine slowing down for a while does not skew their ratios.
        BareLoopResult bare, same;
        bare.seconds = same.seconds = 1e9;
        ProcessCost p1, pa, po;
        p1.seconds = pa.seconds = po.seconds = 1e9;
        auto keep = [](ProcessCost& best, const ProcessCost& c) {
            best.status = c.status;
            best.peakKiB = std::max(best.peakKiB, c.peakKiB);
            best.seconds = std::min(best.seconds, c.seconds);
        };
        // Start-up alone: make with a size the cell refuses opens and measures
        // the font, then stops (status 3) before drawing anything.
        const std::vector<std::string> startFile = {
            cli, "make", "--font", fc.file, "--height", "40", "-o", tmp};
        const std::vector<std::string> startFamily = {
            cli, "make", "--font", fc.family, "--height", "40", "-o", tmp};
        ProcessCost sf, sn;
        sf.seconds = sn.seconds = 1e9;
        ProcessCost pp;
        pp.seconds = 1e9;
        for (int round = 0; round < repeat; ++round) {
            const BareLoopResult b = RunBareLoop(fc.file, fc.em);
            if (b.seconds < bare.seconds)
                bare = b;
            const BareLoopResult s = RunSameGlyphsLoop(fc.family, fc.em);
            if (s.seconds < same.seconds)
                same = s;
            for (auto [best, argv] : {std::pair{&p1, &make1}, {&pa, &makeAll}, {&po, &makeOwn}}) {
                const ProcessCost c = launch.Run(*argv);
                if (c.status != 0) {
                    std::fprintf(stderr, "%s failed (status %d)\n", cli.c_str(), c.status);
                    return 1;
                }
                keep(*best, c);
            }
            for (auto [best, argv] : {std::pair{&sf, &startFile}, {&sn, &startFamily}})
                for (int k = 0; k < 5; ++k)
                    keep(*best, launch.Run(*argv));
            if (pillow)
                keep(pp, launch.Run({"/usr/bin/python3", py, fc.file, std::to_string(fc.em)}));
        }
        Row("bare FreeType loop (reference)", bare.seconds, kGlyphs, bare.seconds);
        Row("FreeType, same glyphs as a run (floor)", same.seconds, kGlyphs, bare.seconds);
        std::printf("  %-40s %ld from the face, %ld from %d fallback faces\n", "", same.fromFont,
                    same.glyphs - same.fromFont, same.fallbackFaces);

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
        Row("cell drawing alone", draw, kGlyphs, bare.seconds);

        CFormat_1bpp format;
        std::vector<std::uint8_t> buffer(kBankSize);
        const double encode = Best(repeat, [&] {
            for (long i = 0; i < kGlyphs; ++i)
                EncodeGlyph(&cell, &format, &buffer[(i % kGlyphsPerBank) * kGlyphBytes]);
        });
        Row("encoding alone", encode, kGlyphs, bare.seconds);

        const double oneBank = Best(repeat, [&] {
            if (auto r = WriteFontBank(tmp + "/" + kBankTable[2].FileName,
                                       kBankTable[2].FirstCodeUnit, font, &cell, &format,
                                       buffer.data());
                !r) {
                std::fprintf(stderr, "error: %s\n", r.Reason.c_str());
                std::exit(1);
            }
        });
        Row("one bank (U+4000..U+5FFF) x 5", oneBank * 5, kGlyphs, bare.seconds);
        std::printf("  %-40s %9.3f s for 1 bank\n", "", oneBank);

        TBitmap preview;
        preview.SetSize(kPreviewWidth, kPreviewHeight);
        PaintPreview(&preview, font);
        const double pv = Best(repeat * 5, [&] { PaintPreview(&preview, font); });
        std::printf("  %-40s %9.2f ms (font already open)\n", "preview, 80 glyphs", pv * 1e3);

        const std::string label = "batch command, " + std::to_string(BankThreads()) + " threads";
        Row("batch command, 1 thread", p1.seconds, kGlyphs, bare.seconds, p1.peakKiB, same.seconds);
        Row(label.c_str(), pa.seconds, kGlyphs, bare.seconds, pa.peakKiB, same.seconds);
        // Like for like with the bare loop: nothing drawn from fallback faces.
        Row((label + ", no fallback").c_str(), po.seconds, kGlyphs, bare.seconds, po.peakKiB);

        std::printf("  %-40s %9.2f ms (font file)  %6.2f ms (family name)\n",
                    "start-up alone: open and measure", sf.seconds * 1e3, sn.seconds * 1e3);
        if (sf.status != 3 || sn.status != 3)
            std::fprintf(stderr, "start-up run ended with status %d / %d, not 3\n", sf.status,
                         sn.status);

        if (pillow) {
            Row("Pillow script, per glyph", pp.seconds, kGlyphs, bare.seconds, pp.peakKiB);
            std::printf("  %-40s %9.1fx faster than Pillow\n", "batch command is",
                        pp.seconds / pa.seconds);
        } else {
            std::printf("  (Pillow not installed: python3-pil gives the second reference)\n");
        }
    }
    // Start-up: what every font choice in the window pays, the preview of 80
    // glyphs as a whole process (open, measure, check, draw), beside the bare
    // loop over all 40,960 code units of the same font.
    std::vector<FontCase> starts = {fonts[0], fonts[1]};
    if (fs::exists(misaki))
        starts.push_back({"Misaki Gothic, 16 px em", misaki, "Misaki Gothic", 16});
    std::printf("\nstart-up: preview as a process, best of %d, beside the bare loop\n",
                repeat * 5);
    for (const FontCase& fc : starts) {
        double bare = 1e9;
        for (int round = 0; round < repeat; ++round)
            bare = std::min(bare, RunBareLoop(fc.file, fc.em).seconds);
        ProcessCost best;
        best.seconds = 1e9;
        for (int k = 0; k < repeat * 5; ++k) {
            const ProcessCost c = launch.Run({cli, "preview", "--font", fc.file, "--height",
                                              std::to_string(fc.em), "-o", tmp + "/preview.png"});
            if (c.status != 0) {
                std::fprintf(stderr, "%s preview failed (status %d)\n", cli.c_str(), c.status);
                return 1;
            }
            best.seconds = std::min(best.seconds, c.seconds);
            best.peakKiB = std::max(best.peakKiB, c.peakKiB);
        }
        std::printf("  %-28s preview %7.1f ms   bare loop %7.1f ms   %5.3fx bare   peak %5.1f MiB\n",
                    fc.label, best.seconds * 1e3, bare * 1e3, best.seconds / bare,
                    best.peakKiB / 1024.0);
    }
    if (!fs::exists(misaki))
        std::printf("  (Misaki Gothic not found: --misaki FILE, or bench/run.sh unpacks it)\n");

    // Pairs in turn: each batch run against the bare loop just before it.
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    };
    if (pairs > 0) {
        std::printf("\n%d pairs taken in turn: the batch command (%d threads) / the bare loop\n",
                    pairs, BankThreads());
        for (const auto& [fc, extra] : {std::pair{fonts[0], std::string()},
                                        std::pair{fonts[1], std::string("--no-fallback")}}) {
            std::vector<std::string> argv = {cli,  "make", "--font", fc.family, "--height",
                                             std::to_string(fc.em), "-o", tmp};
            if (!extra.empty())
                argv.push_back(extra);
            std::vector<double> ratios;
            for (int i = 0; i < pairs; ++i) {
                const double bare = RunBareLoop(fc.file, fc.em).seconds;
                const ProcessCost c = launch.Run(argv);
                if (c.status != 0) {
                    std::fprintf(stderr, "%s failed (status %d)\n", cli.c_str(), c.status);
                    return 1;
                }
                ratios.push_back(c.seconds / bare);
            }
            std::sort(ratios.begin(), ratios.end());
            std::printf("  %-40s median %5.3fx bare (from %5.3fx to %5.3fx)\n",
                        (std::string(fc.label) + (extra.empty() ? "" : ", " + extra)).c_str(),
                        median(ratios), ratios.front(), ratios.back());
        }
    }

    // A bitmap font as Debian installs it (gzipped) against the same file
    // unpacked: pairs taken in turn, the median of each.
    const std::string packed = "/usr/share/fonts/X11/misc/shnmk16.pcf.gz";
    const std::string plain = tmp + "/shnmk16.pcf";
    if (fs::exists(packed) &&
        std::system(("gzip -dc '" + packed + "' > '" + plain + "'").c_str()) == 0) {
        const int pairs = std::max(10, repeat);
        std::vector<double> gz, pcf;
        for (int i = 0; i < pairs; ++i)
            for (auto [times, file] : {std::pair{&gz, &packed}, std::pair{&pcf, &plain}}) {
                const ProcessCost c = launch.Run({cli, "make", "--font", *file, "--height", "16",
                                                  "--no-fallback", "-o", tmp});
                if (c.status != 0) {
                    std::fprintf(stderr, "%s failed (status %d)\n", cli.c_str(), c.status);
                    return 1;
                }
                times->push_back(c.seconds);
            }
        std::printf("\nshinonome 16 kanji, --no-fallback, median of %d pairs taken in turn\n",
                    pairs);
        std::printf("  %-40s %9.3f s\n", "shnmk16.pcf.gz (as installed)", median(gz));
        std::printf("  %-40s %9.3f s\n", "shnmk16.pcf (unpacked)", median(pcf));
        std::printf("  %-40s %9.2fx\n", "gzipped / unpacked", median(gz) / median(pcf));
    }
    fs::remove_all(tmp);
    return 0;
}
