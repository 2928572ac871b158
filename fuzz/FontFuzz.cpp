// libFuzzer target: font bytes from anywhere, opened through the drawing layer
// and drawn into cells. Ink must stay inside its cell; nothing may crash.
#include "bank/Bank.h"
#include "platform/Fonts.h"
#include "platform/Graphics.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const std::string& FontPath() {
    static const std::string path = "/dev/shm/glyphsmith-fuzz-" + std::to_string(getpid()) + ".ttf";
    return path;
}

void Put(const std::uint8_t* data, std::size_t size) {
    const int fd = open(FontPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        abort();
    while (size > 0) {
        const ssize_t w = write(fd, data, size);
        if (w <= 0)
            abort();
        data += w, size -= std::size_t(w);
    }
    close(fd);
}

// A spread of code units: controls, Latin, symbols, kana, kanji, the end.
constexpr std::uint16_t kSpread[] = {0x0000, 0x0001, 0x0009, 0x000A, 0x0020, 0x0026, 0x0041,
                                     0x0067, 0x00E9, 0x0301, 0x2500, 0x2660, 0x3042, 0x30A2,
                                     0x4E00, 0x534A, 0x6728, 0x9FFF, 0xF041, 0x0410};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Put(data, size);
    ForgetFonts();
    TFont font;
    font.Name = FontPath();
    font.Charset = SHIFTJIS_CHARSET;
    // Sizes and styles vary with the input's length, so every corpus entry
    // reaches a different mix.
    font.Height = (size & 1) ? -int(8 + size % 13) : int(10 + size % 9);
    font.Style.bits = unsigned(size >> 1) & 15u;

    TBitmap bmp;
    bmp.SetSize(48, 48);
    TCanvas* c = bmp.Canvas();
    c->SetFallback(false);
    try {
        c->Font.Assign(font);
        c->Brush.Color = PaletteIndex(2);
        c->FillRect(TRect{0, 0, 48, 48});
        c->Brush.Color = PaletteIndex(0);
        c->Font.Color = PaletteIndex(255);
        const int h = c->TextHeight("護");
        (void)h;
        for (std::uint16_t cu : kSpread) {
            DrawCharCell(c, 16, 16, cu);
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
    } catch (const EFontError&) {
        // A font that cannot be opened is a clean error, not a crash.
    }
    return 0;
}
