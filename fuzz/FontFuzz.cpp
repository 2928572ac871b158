// libFuzzer target: font bytes from anywhere, opened through the drawing layer
// and drawn into cells, as the font, as face N of a collection, and as a
// fallback face behind another font. Ink must stay inside its cell; nothing
// may crash. The bytes live in anonymous memory files: nothing is left on disk.
#include "bank/Bank.h"
#include "fontfind/Fonts.h"
#include "glyph/FontCache.h"
#include "graphics/Graphics.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// An anonymous file holding bytes, named by its /proc path.
class MemoryFile {
public:
    explicit MemoryFile(const char* name) : fd_(memfd_create(name, MFD_CLOEXEC)) {
        if (fd_ < 0)
            abort();
        path_ = "/proc/self/fd/" + std::to_string(fd_);
    }
    void Put(const std::uint8_t* data, std::size_t size) {
        if (ftruncate(fd_, 0) != 0 || lseek(fd_, 0, SEEK_SET) != 0)
            abort();
        while (size > 0) {
            const ssize_t w = write(fd_, data, size);
            if (w <= 0)
                abort();
            data += w, size -= std::size_t(w);
        }
    }
    const std::string& Path() const { return path_; }

private:
    int fd_;
    std::string path_;
};

// A small Unicode bitmap font to stand in front of or behind the input.
const char kStandIn[] =
    "STARTFONT 2.1\nFONT -fuzz-stand-medium-r-normal--16-160-75-75-c-80-ISO10646-1\n"
    "SIZE 16 75 75\nFONTBOUNDINGBOX 8 16 0 -2\nSTARTPROPERTIES 6\nFAMILY_NAME \"Fuzz Stand In\"\n"
    "PIXEL_SIZE 16\nFONT_ASCENT 14\nFONT_DESCENT 2\nCHARSET_REGISTRY \"ISO10646\"\n"
    "CHARSET_ENCODING \"1\"\nENDPROPERTIES\nCHARS 2\n"
    "STARTCHAR A\nENCODING 65\nSWIDTH 500 0\nDWIDTH 8 0\nBBX 8 16 0 -2\nBITMAP\n"
    "00\n00\n18\n24\n42\n42\n7E\n42\n42\n42\n00\n00\n00\n00\n00\n00\nENDCHAR\n"
    "STARTCHAR one\nENCODING 1\nSWIDTH 500 0\nDWIDTH 8 0\nBBX 8 16 0 -2\nBITMAP\n"
    "FF\n81\n81\n81\n81\n81\n81\n81\n81\n81\n81\n81\n81\n81\n81\nFF\nENDCHAR\nENDFONT\n";

MemoryFile& Input() {
    static MemoryFile f("glyphsmith-fuzz-input");
    return f;
}

const std::string& StandIn() {
    static const std::string path = [] {
        static MemoryFile f("glyphsmith-fuzz-stand-in");
        f.Put(reinterpret_cast<const std::uint8_t*>(kStandIn), sizeof kStandIn - 1);
        return f.Path();
    }();
    return path;
}

// A spread of code units: controls, Latin, symbols, kana, kanji, the end.
constexpr std::uint16_t kSpread[] = {0x0000, 0x0001, 0x0009, 0x000A, 0x0020, 0x0026, 0x0041,
                                     0x0067, 0x00A5, 0x00E9, 0x0301, 0x0378, 0x2460, 0x2500,
                                     0x2660, 0x3042, 0x30A2, 0x4E00, 0x534A, 0x6728, 0x9FFF,
                                     0xF041, 0x0410, 0xFF61};

void Draw(const TFont& font, bool systemFallback) {
    TBitmap bmp;
    bmp.SetSize(48, 48);
    TCanvas* c = bmp.Canvas();
    c->SetFallback(systemFallback);
    try {
        c->Font.Assign(font);
        c->Brush.Color = PaletteIndex(2);
        c->FillRect(TRect{0, 0, 48, 48});
        c->Brush.Color = PaletteIndex(0);
        c->Font.Color = PaletteIndex(255);
        (void)c->TextHeight("護");
        for (std::uint16_t cu : kSpread) {
            DrawCharCell(c, 16, 16, cu);
            const GlyphFacts& d = c->LastDraw();
            if (d.Source == TGlyphSource::Fallback)
                (void)c->FallbackFaceName(d.FallbackFace);
            for (int y = 0; y < 48; ++y)
                for (int x = 0; x < 48; ++x) {
                    const bool inside = x >= 16 && x < 32 && y >= 16 && y < 32;
                    if (!inside && bmp.ScanLine(y)[x] != 2) {
                        std::fprintf(stderr, "ink outside the cell at %d,%d for U+%04X\n", x, y,
                                     cu);
                        abort();
                    }
                }
        }
        c->Brush.Style = TBrushStyle::bsClear;
        c->TextOut(-3, 5, "護Ag&\t\xE3\x81\x82\xFF");
        (void)c->TextWidth("Wide text");
        (void)c->Facts();
    } catch (const EFontError&) {
        // A font that cannot be opened is a clean error, not a crash.
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input().Put(data, size);
    ForgetFonts();
    // Which face, size, style and role vary with the input's length, so every
    // corpus entry reaches a different mix.
    const std::string face = (size % 3) ? Input().Path() + ":" + std::to_string(size % 3)
                                        : Input().Path();
    TFont font;
    font.Charset = SHIFTJIS_CHARSET;
    font.Height = (size & 1) ? -int(8 + size % 13) : int(10 + size % 9);
    font.Style.bits = unsigned(size >> 1) & 15u;
    font.Hinting = static_cast<THinting>((size >> 3) % 3);
    font.Layout = ((size >> 5) & 1) ? TLayout::Em : TLayout::Line;
    font.KeepHinting = ((size >> 6) & 1) != 0;

    (void)FaceNames(Input().Path());
    // The input as the font, with a stand-in behind it.
    font.Name = face;
    font.Fallbacks = {StandIn()};
    Draw(font, false);
    // The input as a fallback face, fitted behind a font that lacks most code
    // units; now and then with fontconfig's faces after it.
    font.Name = StandIn();
    font.Fallbacks = {face};
    Draw(font, (size % 8) == 5);
    return 0;
}
