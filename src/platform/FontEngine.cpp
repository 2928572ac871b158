// Font lookup through fontconfig and 1-bit rendering through FreeType.
//
// Contents
//   Per-thread state ........ FreeType library, face and font caches
//   Face .................... one FT_Face at one pixel size, its metrics
//   Glyph rendering ......... load, slant, render mono, any pixel mode to ink
//   Lookup .................. TFont -> fontconfig pattern -> file and index
//   Fallback ................ the sorted list of faces for missing code units
//   OpenFont ................ what the canvas holds
#include "platform/FontEngine.h"

#include "platform/FileIO.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <tuple>

namespace platform {

namespace {

// Glyph images larger than this on either side are cut: no cell or preview
// can show more, and absurd boxes in a hostile font must not cost memory.
constexpr int kMaxImageSide = 512;

// FT_Error_String returns null unless FreeType was built with its error strings, so the number
// stands in for the text.
std::string FtErrorText(FT_Error e) {
    const char* s = FT_Error_String(e);
    return s ? std::string(s) : "FreeType error " + std::to_string(e);
}

// Rounds v * num / den for den > 0, halves away from zero.
int ScaleRound(long v, long num, long den) {
    // Adding den before dividing by 2 * den gives the rounding, and the negative branch works on
    // the mirrored value because C++ division truncates toward zero. With v * num = -3 and den =
    // 2, that is -((6 + 2) / 4) = -2, the mirror of 3 / 2 giving 2.
    long p = v * num;
    return static_cast<int>(p >= 0 ? (2 * p + den) / (2 * den) : -((-2 * p + den) / (2 * den)));
}

// Reached from any thread that opens a font. call_once makes late arrivals wait until FcInit has
// finished.
void EnsureFontconfig() {
    static std::once_flag once;
    std::call_once(once, [] { FcInit(); });
}

} // namespace

// ---------------------------------------------------------------- Face

// A FreeType library instance; faces keep theirs alive.
struct Library {
    // Stays null when FreeType fails to start. The constructor does not throw, so FaceFor tests
    // this before it opens a face.
    FT_Library lib = nullptr;
    Library() {
        if (FT_Init_FreeType(&lib) != 0)
            lib = nullptr;
    }
    ~Library() {
        if (lib)
            FT_Done_FreeType(lib);
    }
};

class Face {
public:
    Face(std::shared_ptr<Library> lib, const std::string& file, int index, const TFont& request);
    // The body runs before the members are destroyed, so the library and the file bytes that
    // FreeType still refers to exist while the face is closed.
    ~Face() {
        if (face_)
            FT_Done_Face(face_);
    }
    // The destructor frees face_, so a copy would free it twice.
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;

    FT_Face ft() const { return face_; }
    int Em() const { return em_; }
    int Ascent() const { return ascent_; }
    int Descent() const { return descent_; }
    std::string Family() const { return face_->family_name ? face_->family_name : ""; }
    Decoration Underline() const { return underline_; }
    Decoration StrikeOut() const { return strike_; }

    unsigned GlyphIndex(char32_t cp) const;
    // Renders glyph index gi into img (Source untouched). False if it failed.
    bool Render(unsigned gi, GlyphImage& img) const;

private:
    void ChooseSize(const TFont& request);
    void Metrics();

    // Every face shares ownership of its library, so a font still held after the caches are
    // cleared keeps FreeType running.
    std::shared_ptr<Library> lib_;
    // FT_New_Memory_Face does not copy the buffer it is given, so these bytes must outlive face_.
    std::shared_ptr<const std::vector<std::uint8_t>>
        data_; // the file's bytes, alive as long as the face
    FT_Face face_ = nullptr;
    int em_ = 0;
    int ascent_ = 0, descent_ = 0;
    // Set when the face has no Unicode map but does have a Microsoft symbol one; GlyphIndex then
    // tries a second code.
    bool symbolMap_ = false;
    // True when the style was requested and the face's own flags lack it, so Render has to imitate
    // it.
    bool boldSynth_ = false, italicSynth_ = false;
    // Offsets count pixel rows down from the baseline: positive is below it, negative above.
    Decoration underline_, strike_;
    // Mutable because Render is const yet swaps this buffer with the image's. That rules out two
    // threads rendering one face at once; faces come from a per-thread cache.
    mutable std::vector<std::uint8_t> scratch_; // reused by every bold glyph
};

namespace {

// Font files are read whole, once, and shared by every thread's faces: a file
// that is rewritten or cut short on disk while a run draws from it cannot pull
// the ground from under FreeType, as it could with the file mapped in memory.
using FontData = std::shared_ptr<const std::vector<std::uint8_t>>;
// The cast comes first so that the shift is done in off_t. The limit is 256 MiB, and a file of
// exactly that size still passes.
constexpr off_t kMaxFontFile = off_t(256) << 20;

// Returns the shared bytes of a font file, reading it when no living copy matches. Throws
// EFontError if the file cannot be examined or read, is a directory or exceeds the size limit.
FontData FontBytes(const std::string& file) {
    struct stat st {};
    if (stat(file.c_str(), &st) != 0)
        throw EFontError(file + ": " + std::strerror(errno));
    if (S_ISDIR(st.st_mode))
        throw EFontError(file + ": is a directory, not a font file");
    if (st.st_size > kMaxFontFile)
        throw EFontError(file + ": too large for a font file");
    static std::mutex m;
    // The entries are weak, so the bytes go away with the last face using them; the cache by
    // itself keeps no file in memory.
    static std::map<std::tuple<std::string, dev_t, ino_t, off_t, long, long>,
                    std::weak_ptr<const std::vector<std::uint8_t>>>
        cache;
    // Device, inode, size and modification time join the path in the key, so a file replaced under
    // the same name is read afresh while older faces keep their old bytes.
    const auto key = std::make_tuple(file, st.st_dev, st.st_ino, st.st_size,
                                     long(st.st_mtim.tv_sec), long(st.st_mtim.tv_nsec));
    // Held through the read as well, so two threads asking for the same file do not both load it:
    // the second waits and then finds the entry.
    std::lock_guard<std::mutex> lock(m);
    if (auto it = cache.find(key); it != cache.end())
        if (FontData d = it->second.lock())
            return d;
    auto bytes = std::make_shared<std::vector<std::uint8_t>>();
    if (FileResult r = ReadFile(file, *bytes); !r)
        throw EFontError(file + ": " + r.Reason);
    // Dead entries are swept when a new file is added, which keeps the map from growing with each
    // version of a file.
    std::erase_if(cache, [](const auto& kv) { return kv.second.expired(); });
    cache[key] = bytes;
    return bytes;
}

} // namespace

// Opens the face, picks a character map, then sets the size before the metrics, since Metrics
// scales by em_ and may read the metrics of the selected size. The style flags decide last what
// must be synthesised.
Face::Face(std::shared_ptr<Library> lib, const std::string& file, int index, const TFont& request)
    : lib_(std::move(lib)), data_(FontBytes(file)) {
    // An empty file does not reach FreeType; it is given the unknown-format error and so gets the
    // same message as any other file that is no font.
    FT_Error e = data_->empty() ? FT_Err_Unknown_File_Format
                                : FT_New_Memory_Face(lib_->lib, data_->data(),
                                                     FT_Long(data_->size()), index, &face_);
    if (e) {
        face_ = nullptr;
        // Too short or of no format FreeType knows: not a font at all.
        if (e == FT_Err_Unknown_File_Format || e == FT_Err_Invalid_File_Format ||
            e == FT_Err_Invalid_Stream_Operation || e == FT_Err_Invalid_Stream_Read)
            throw EFontError(file + ": not a font file");
        throw EFontError(file + ": cannot open font (" + FtErrorText(e) + ")");
    }
    // Prefer the Unicode map; a symbol font maps its glyphs at U+F000 and up.
    if (FT_Select_Charmap(face_, FT_ENCODING_UNICODE) != 0) {
        // If neither map can be selected, symbolMap_ stays false and GlyphIndex works with
        // whatever map FreeType left active, or reports no glyph when there is none.
        if (FT_Select_Charmap(face_, FT_ENCODING_MS_SYMBOL) == 0)
            symbolMap_ = true;
    }
    ChooseSize(request);
    Metrics();
    boldSynth_ =
        request.Style.Contains(TFontStyle::fsBold) && !(face_->style_flags & FT_STYLE_FLAG_BOLD);
    // Slanting transforms an outline, so a bitmap-only face stays upright. Bold has no such
    // condition because it is made from the finished pixels.
    italicSynth_ = request.Style.Contains(TFontStyle::fsItalic) &&
                   !(face_->style_flags & FT_STYLE_FLAG_ITALIC) && FT_IS_SCALABLE(face_);
}

// Turns the requested height into a pixel size and stores it in em_. Negative heights give the em
// directly (-16 is 16 pixels), positive ones give the line height, and 0 counts as -12.
void Face::ChooseSize(const TFont& request) {
    const bool scalable = FT_IS_SCALABLE(face_) && face_->units_per_EM > 0;
    const int height = request.Height == 0 ? -12 : request.Height;
    if (scalable) {
        int em = -height;
        if (height > 0) {
            // A positive height is the line height; the em follows from the
            // face's own line.
            auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
            long line = 0;
            // FreeType marks an absent OS/2 table with version 0xFFFF. The line height then comes
            // from the face's ascender and descender, and failing that from the em itself, so the
            // divisor below is positive.
            if (os2 && os2->version != 0xFFFF)
                line = long(os2->usWinAscent) + os2->usWinDescent;
            if (line <= 0)
                line = long(face_->ascender) - face_->descender;
            if (line <= 0)
                line = face_->units_per_EM;
            // For a height of 20, 2048 units per em and a line of 2400 units, 20 * 2048 / 2400 is
            // 17.07, so the em is 17.
            em = std::max(1, ScaleRound(height, face_->units_per_EM, line));
        }
        em = std::clamp(em, 1, 1000);
        FT_Error e = FT_Set_Pixel_Sizes(face_, 0, em);
        if (e)
            throw EFontError(std::string("cannot size font (") + FtErrorText(e) + ")");
        em_ = em;
        return;
    }
    if (face_->num_fixed_sizes <= 0 || !face_->available_sizes)
        throw EFontError("font has neither outlines nor bitmap sizes");
    // A bitmap-only face: the strike nearest the requested em.
    const int want = std::abs(height);
    int best = 0;
    // Minus one means no strike has been looked at yet, so the first is always taken.
    long bestDiff = -1;
    for (int i = 0; i < face_->num_fixed_sizes; ++i) {
        const FT_Bitmap_Size& s = face_->available_sizes[i];
        // y_ppem is in 1/64 pixel: 800 is 12.5 pixels, and (800 + 32) >> 6 rounds it to 13.
        // Strikes that leave it zero are judged by their height.
        long ppem = s.y_ppem > 0 ? (s.y_ppem + 32) >> 6 : s.height;
        long diff = std::labs(ppem - want);
        // The strict comparison lets the earlier strike win a tie: for 14 pixels, strikes of 12
        // and 16 in that order give 12.
        if (bestDiff < 0 || diff < bestDiff)
            bestDiff = diff, best = i;
    }
    FT_Error e = FT_Select_Size(face_, best);
    if (e)
        throw EFontError(std::string("cannot select bitmap size (") + FtErrorText(e) + ")");
    const FT_Bitmap_Size& s = face_->available_sizes[best];
    // The em becomes that of the strike chosen, which may differ from the request; all metrics
    // that follow use the real one.
    em_ = s.y_ppem > 0 ? int((s.y_ppem + 32) >> 6) : s.height;
    if (em_ <= 0)
        em_ = std::max<int>(1, s.height);
}

// Derives the line box and the decorations in whole pixels. Needs em_ set and a size selected, so
// it must follow ChooseSize.
void Face::Metrics() {
    const bool scalable = FT_IS_SCALABLE(face_) && face_->units_per_EM > 0;
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
    const long upem = face_->units_per_EM;
    if (scalable && os2 && os2->version != 0xFFFF &&
        long(os2->usWinAscent) + os2->usWinDescent > 0) {
        // With usWinAscent 1854, em 16 and 2048 units, 14.48 rounds to an ascent of 14.
        ascent_ = ScaleRound(os2->usWinAscent, em_, upem);
        descent_ = ScaleRound(os2->usWinDescent, em_, upem);
    } else {
        const FT_Size_Metrics& m = face_->size->metrics;
        ascent_ = int((m.ascender + 32) >> 6);
        // FreeType gives the descender as negative below the baseline, while descent_ counts
        // downward as positive.
        descent_ = int((-m.descender + 32) >> 6);
        // With no usable line from the size metrics, the em is split so that both parts add up to
        // it again: 16 becomes 14 above and 2 below.
        if (ascent_ + descent_ <= 0) {
            ascent_ = em_ - em_ / 8;
            descent_ = em_ / 8;
        }
    }
    // Keep absurd tables from producing absurd boxes.
    ascent_ = std::clamp(ascent_, -4 * em_, 4 * em_);
    // Either value may be negative, but neither can go beyond four ems.
    descent_ = std::clamp(descent_, -4 * em_, 4 * em_);

    const int line = ascent_ + descent_;
    if (scalable) {
        // Font units run upward and offsets downward, hence the minus: a position of -217 at em 16
        // and 2048 units gives 1.70, so row 2 below the baseline.
        underline_.Offset = ScaleRound(-face_->underline_position, em_, upem);
        underline_.Thickness = std::max(1, ScaleRound(face_->underline_thickness, em_, upem));
        // Without a thickness the font's position is dropped too, and the line goes halfway down
        // the descent.
        if (face_->underline_thickness <= 0)
            underline_ = {std::max(1, descent_ / 2), 1};
        if (os2 && os2->version != 0xFFFF && os2->yStrikeoutSize > 0) {
            strike_.Thickness = std::max(1, ScaleRound(os2->yStrikeoutSize, em_, upem));
            strike_.Offset = -ScaleRound(os2->yStrikeoutPosition, em_, upem);
        } else {
            strike_ = {-std::max(1, ascent_ / 3), underline_.Thickness};
        }
    } else {
        // One row below the baseline when the descent has room for it, otherwise on row 0: a
        // descent of 3 gives 1, a descent of 1 gives 0.
        underline_ = {std::min(1, std::max(0, descent_ - 1)), 1};
        strike_ = {-std::max(1, ascent_ / 3), 1};
    }
    // Decorations stay on the font's own line box.
    underline_.Thickness = std::clamp(underline_.Thickness, 1, std::max(1, line));
    strike_.Thickness = std::clamp(strike_.Thickness, 1, std::max(1, line));
    // Ascent 14 and descent 3 allow offsets from -14 to 2. The inner max keeps the upper bound
    // from falling below the lower one, which std::clamp requires.
    underline_.Offset = std::clamp(underline_.Offset, -ascent_, std::max(-ascent_, descent_ - 1));
    strike_.Offset = std::clamp(strike_.Offset, -ascent_, std::max(-ascent_, descent_ - 1));
}

// Returns 0 when the face has no glyph for cp; callers take that as the signal to look elsewhere.
unsigned Face::GlyphIndex(char32_t cp) const {
    if (!face_->charmap)
        return 0;
    if (symbolMap_) {
        if (unsigned gi = FT_Get_Char_Index(face_, cp))
            return gi;
        // Symbol fonts are also reachable by plain byte codes: 'A', 0x41, is tried as 0xF041.
        return cp <= 0xFF ? FT_Get_Char_Index(face_, 0xF000 | cp) : 0;
    }
    return FT_Get_Char_Index(face_, cp);
}

// ---------------------------------------------------------------- Glyph rendering

namespace {

// A byte of a 1-bit row (leftmost pixel in the top bit) as eight ink bytes.
constexpr auto kEightPixels = [] {
    std::array<std::array<std::uint8_t, 8>, 256> t{};
    for (unsigned bits = 0; bits < 256; ++bits)
        for (unsigned x = 0; x < 8; ++x)
            t[bits][x] = (bits >> (7 - x)) & 1;
    return t;
}();

// Copies a FreeType bitmap of any pixel mode into ink, one byte a pixel.
bool BitmapToInk(FT_Library lib, const FT_Bitmap& src, GlyphImage& img) {
    const int w = std::min<int>(src.width, kMaxImageSide);
    const int rows = std::min<int>(src.rows, kMaxImageSide);
    img.Width = w;
    img.Rows = rows;
    img.Ink.assign(static_cast<std::size_t>(w) * rows, 0);
    if (w == 0 || rows == 0 || !src.buffer)
        return true;

    const unsigned apitch = static_cast<unsigned>(std::abs(src.pitch));
    // Rows are addressed from the top whatever the storage order. A negative pitch means the
    // bottom row is stored first, so in a bitmap of 10 rows, row 0 is the tenth in memory.
    auto row = [&](const FT_Bitmap& b, int y) -> const unsigned char* {
        const unsigned ap = static_cast<unsigned>(std::abs(b.pitch));
        return b.pitch >= 0 ? b.buffer + std::size_t(y) * ap
                            : b.buffer + std::size_t(b.rows - 1 - y) * ap;
    };
    if (src.pixel_mode == FT_PIXEL_MODE_MONO) {
        // A row must hold a byte for every eight pixels begun, so 10 pixels need 2 bytes; a
        // shorter pitch would make the loop read into other rows or past the buffer.
        if (apitch < (src.width + 7) / 8)
            return false;
        for (int y = 0; y < rows; ++y) {
            const unsigned char* r = row(src, y);
            std::uint8_t* out = &img.Ink[std::size_t(y) * w];
            for (int x0 = 0; x0 < w; x0 += 8) {
                const unsigned bits = r[x0 >> 3];
                if (!bits)
                    continue; // eight pixels of paper, already zero
                // The last group may be partial: at width 10 the second copy takes 2 pixels, so it
                // does not spill into the next row or past the end of Ink.
                std::memcpy(out + x0, kEightPixels[bits].data(), std::min(8, w - x0));
            }
        }
        return true;
    }
    if (src.pixel_mode == FT_PIXEL_MODE_GRAY && src.num_grays >= 2) {
        if (apitch < src.width)
            return false;
        // The threshold is half the number of levels: 128 for 256 greys, 1 for 2.
        const unsigned half = (src.num_grays - 1 + 1) / 2;
        for (int y = 0; y < rows; ++y) {
            const unsigned char* r = row(src, y);
            for (int x = 0; x < w; ++x)
                img.Ink[std::size_t(y) * w + x] = r[x] >= half;
        }
        return true;
    }
    if (src.pixel_mode == FT_PIXEL_MODE_BGRA) {
        if (apitch < src.width * 4)
            return false;
        for (int y = 0; y < rows; ++y) {
            const unsigned char* r = row(src, y);
            // The fourth byte of a BGRA pixel is its alpha, so ink follows coverage and the colour
            // plays no part.
            for (int x = 0; x < w; ++x)
                img.Ink[std::size_t(y) * w + x] = r[4 * x + 3] >= 128;
        }
        return true;
    }
    // Everything else (2- and 4-bit grey, LCD) through FreeType's converter.
    FT_Bitmap conv;
    FT_Bitmap_Init(&conv);
    // The 1 asks for rows without padding. The converter allocates conv, so every way out from
    // here must release it.
    if (FT_Bitmap_Convert(lib, &src, &conv, 1) != 0 || conv.pixel_mode != FT_PIXEL_MODE_GRAY) {
        FT_Bitmap_Done(lib, &conv);
        return false;
    }
    const int cw = std::min<int>(conv.width, w);
    // The converted bitmap keeps the source's level count, so the threshold adapts: 4 levels ink
    // from 2 up, 16 levels from 8 up. The extra test on r[x] keeps zero as paper even if only one
    // level is reported.
    const unsigned grays = conv.num_grays ? conv.num_grays : 256;
    for (int y = 0; y < std::min<int>(conv.rows, rows); ++y) {
        const unsigned char* r = row(conv, y);
        for (int x = 0; x < cw; ++x)
            img.Ink[std::size_t(y) * w + x] = 2u * r[x] >= grays - 1 && r[x];
    }
    FT_Bitmap_Done(lib, &conv);
    return true;
}

} // namespace

// Loads, slants if needed, renders to one bit and converts to ink. On false the image is empty
// with zero advance, since the advance is stored only after the last failure exit.
bool Face::Render(unsigned gi, GlyphImage& img) const {
    img.Left = img.Top = img.Width = img.Rows = img.Advance = 0;
    img.Ink.clear();
    FT_Int32 flags = FT_LOAD_TARGET_MONO;
    // An embedded bitmap could not be slanted, so the outline is demanded.
    if (italicSynth_)
        flags |= FT_LOAD_NO_BITMAP;
    if (FT_Load_Glyph(face_, gi, flags) != 0) {
        // An outline that cannot be hinted may still load unhinted.
        if (FT_Load_Glyph(face_, gi, flags | FT_LOAD_NO_HINTING) != 0)
            return false;
    }
    FT_GlyphSlot slot = face_->glyph;
    const long adv = slot->advance.x;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        if (italicSynth_)
            FT_GlyphSlot_Oblique(slot);
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0)
            return false;
    }
    if (slot->format != FT_GLYPH_FORMAT_BITMAP)
        return false;
    // The advance is in 1/64 pixel: 608 is 9.5 pixels and becomes 10. Zero, negative or enormous
    // values leave it at 0.
    if (adv > 0 && adv < (1L << 24))
        img.Advance = int((adv + 32) >> 6);
    img.Left = std::clamp(slot->bitmap_left, -kMaxImageSide, kMaxImageSide);
    img.Top = std::clamp(slot->bitmap_top, -kMaxImageSide, kMaxImageSide);
    // Pixels that cannot be converted give a blank glyph that still keeps its advance, so the text
    // after it does not move.
    if (!BitmapToInk(slot->library, slot->bitmap, img)) {
        img.Width = img.Rows = 0;
        img.Ink.clear();
    }
    img.Advance = std::min(img.Advance, kMaxImageSide);
    if (boldSynth_) {
        // One pixel bolder: each row ORed with itself shifted right by one.
        const int w = img.Width + 1;
        std::vector<std::uint8_t>& wide = scratch_;
        wide.assign(static_cast<std::size_t>(w) * img.Rows, 0);
        for (int y = 0; y < img.Rows; ++y)
            for (int x = 0; x < w; ++x) {
                const std::uint8_t a = x < img.Width ? img.Ink[std::size_t(y) * img.Width + x] : 0;
                const std::uint8_t b = x > 0 ? img.Ink[std::size_t(y) * img.Width + x - 1] : 0;
                wide[std::size_t(y) * w + x] = a | b;
            }
        // Swapping hands the old pixel buffer to scratch_, so both allocations are reused for
        // later glyphs.
        img.Ink.swap(wide);
        img.Width = w;
        img.Advance += 1;
    }
    return true;
}

// ---------------------------------------------------------------- Per-thread state

namespace {

// Belongs to one thread, so neither the maps nor the FreeType objects need a lock. fonts owns its
// entries, while faces merely finds those still owned by an OpenFont or its fallback list.
struct ThreadFonts {
    std::shared_ptr<Library> lib = std::make_shared<Library>();
    // Faces by file, index and em and synthesis request.
    std::map<std::tuple<std::string, int, int, unsigned>, std::weak_ptr<Face>> faces;
    std::map<std::tuple<std::string, int, unsigned, std::uint8_t>, std::shared_ptr<OpenFont>> fonts;

    std::shared_ptr<Face> FaceFor(const std::string& file, int index, const TFont& request) {
        if (!lib->lib)
            throw EFontError("cannot start the font rasteriser");
        // Only the two low style bits enter the key, so requests differing in other styles share a
        // face.
        const unsigned synth = request.Style.bits & 3u;
        // Look up by the requested height first; the em is known once open.
        auto key = std::make_tuple(file, index, request.Height, synth);
        if (auto it = faces.find(key); it != faces.end())
            if (auto f = it->second.lock())
                return f;
        // The constructor may throw, and nothing has been stored by then, so a failed open is
        // tried again next time.
        auto f = std::make_shared<Face>(lib, file, index, request);
        // The map keeps a weak reference; the face lives as long as the caller holds the returned
        // pointer.
        faces[key] = f;
        return f;
    }
};

ThreadFonts& Fonts() {
    thread_local ThreadFonts t;
    return t;
}

bool LooksLikePath(const std::string& name) {
    return name.find('/') != std::string::npos;
}

// A fontconfig pattern for a TFont, substituted as the desktop would.
FcPattern* PatternFor(const TFont& font, const std::string& family, int em) {
    FcPattern* p = FcPatternCreate();
    FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddDouble(p, FC_PIXEL_SIZE, em);
    FcPatternAddInteger(
        p, FC_WEIGHT, font.Style.Contains(TFontStyle::fsBold) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(
        p, FC_SLANT, font.Style.Contains(TFontStyle::fsItalic) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    if (font.Charset == SHIFTJIS_CHARSET)
        FcPatternAddString(p, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    // The configuration's rules run first, then the defaults fill in what is still unset;
    // FcFontMatch and FcFontSort expect both steps.
    FcConfigSubstitute(nullptr, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    return p;
}

// A font may list several family names, such as translated ones, and any of them counts, whatever
// its case.
bool SameFamily(FcPattern* match, const std::string& asked) {
    FcChar8* fam = nullptr;
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &fam) == FcResultMatch; ++i)
        if (strcasecmp(reinterpret_cast<const char*>(fam), asked.c_str()) == 0)
            return true;
    return false;
}

} // namespace

// ---------------------------------------------------------------- Fallback

struct FallbackList {
    struct Entry {
        std::string file;
        int index = 0;
        // Released by the list's destructor, not by Entry, so entries can be moved as the vector
        // grows without freeing the set.
        FcCharSet* chars = nullptr;
        std::vector<std::uint32_t> bmp; // the BMP part of chars, a bit a code point
        std::shared_ptr<Face> face;     // opened when first needed
        bool broken = false;

        bool Maps(char32_t cp) const {
            // Each word covers 32 code points: 0x41 is bit 1 of word 2. Code points past the BMP
            // ask fontconfig's set.
            return cp < 0x10000 ? (bmp[cp >> 5] >> (cp & 31)) & 1 : FcCharSetHasChar(chars, cp);
        }
    };
    FcPattern* pattern = nullptr; // for the sort, made lazily
    bool sorted = false;
    std::vector<Entry> entries;

    // fontconfig hands out a set 256 code points (a page) at a time.
    static std::vector<std::uint32_t> BmpBits(const FcCharSet* cs) {
        // 2048 words, or 8 KB for each entry, in exchange for a lookup with no search.
        std::vector<std::uint32_t> bits(0x10000 / 32, 0);
        FcChar32 map[FC_CHARSET_MAP_SIZE];
        FcChar32 next = 0;
        for (FcChar32 page = FcCharSetFirstPage(cs, map, &next);
             page != FC_CHARSET_DONE && page < 0x10000; page = FcCharSetNextPage(cs, map, &next))
            std::copy(map, map + FC_CHARSET_MAP_SIZE, bits.begin() + page / 32);
        return bits;
    }

    ~FallbackList() {
        for (auto& e : entries)
            if (e.chars)
                FcCharSetDestroy(e.chars);
        if (pattern)
            FcPatternDestroy(pattern);
    }

    void Sort(const std::string& skipFile, int skipIndex) {
        // Set before anything can fail, so a missing pattern or an empty result is not sorted
        // again for every missing character.
        sorted = true;
        if (!pattern)
            return;
        FcResult r;
        // FcTrue trims fonts that add no characters beyond those of the fonts before them, which
        // keeps the list short.
        FcFontSet* set = FcFontSort(nullptr, pattern, FcTrue, nullptr, &r);
        if (!set)
            return;
        for (int i = 0; i < set->nfont; ++i) {
            FcChar8* file = nullptr;
            int index = 0;
            FcCharSet* cs = nullptr;
            if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch)
                continue;
            FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
            if (FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &cs) != FcResultMatch)
                continue;
            std::string f = reinterpret_cast<const char*>(file);
            // This is the main face, which has already been searched by the time a fallback is
            // wanted.
            if (f == skipFile && index == skipIndex)
                continue;
            Entry& e = entries.emplace_back();
            e.file = f;
            e.index = index;
            // The set belongs to the font set destroyed below, so the entry takes its own
            // reference; the file name is copied for the same reason.
            e.chars = FcCharSetCopy(cs);
            e.bmp = BmpBits(cs);
        }
        FcFontSetDestroy(set);
    }
};

// ---------------------------------------------------------------- OpenFont

OpenFont::~OpenFont() = default;

// Returns this thread's cached font, or resolves the name to a file, opens it and records the
// facts. Throws EFontError for an empty name, no match or a file that will not open, and caches
// nothing then.
std::shared_ptr<OpenFont> OpenFont::For(const TFont& font) {
    ThreadFonts& t = Fonts();
    auto key = std::make_tuple(font.Name, font.Height, font.Style.bits & 3u, font.Charset);
    if (auto it = t.fonts.find(key); it != t.fonts.end())
        return it->second;

    EnsureFontconfig();
    std::shared_ptr<OpenFont> f(new OpenFont());
    f->request_ = font;
    std::string file;
    int index = 0;
    // Just a size hint for fontconfig, with a positive height used as it is; the true em comes
    // from the opened face.
    const int em = font.Height < 0 ? -font.Height : (font.Height > 0 ? font.Height : 12);
    bool substituted = false;
    // A name with a slash bypasses fontconfig: it opens face 0 of that file and does not count as
    // substituted.
    if (LooksLikePath(font.Name)) {
        file = font.Name;
    } else {
        if (font.Name.empty())
            throw EFontError("no font name given");
        FcPattern* p = PatternFor(font, font.Name, em);
        FcResult r;
        FcPattern* m = FcFontMatch(nullptr, p, &r);
        FcPatternDestroy(p);
        FcChar8* fcfile = nullptr;
        if (!m || FcPatternGetString(m, FC_FILE, 0, &fcfile) != FcResultMatch) {
            if (m)
                FcPatternDestroy(m);
            throw EFontError("no installed font matches \"" + font.Name + "\"");
        }
        // The string belongs to m, so it is copied before m is destroyed.
        file = reinterpret_cast<const char*>(fcfile);
        FcPatternGetInteger(m, FC_INDEX, 0, &index);
        // fontconfig nearly always answers with some font, so comparing family names is what
        // reveals that another one was given.
        substituted = !SameFamily(m, font.Name);
        FcPatternDestroy(m);
    }
    f->face_ = t.FaceFor(file, index, font);
    f->facts_.File = file;
    f->facts_.FaceIndex = index;
    f->facts_.Family = f->face_->Family();
    f->facts_.Em = f->face_->Em();
    f->facts_.Ascent = f->face_->Ascent();
    f->facts_.Descent = f->face_->Descent();
    f->facts_.Substituted = substituted;
    f->fallbacks_ = std::make_unique<FallbackList>();
    // Fallbacks follow the face's own family, so a file given by path gets the
    // same stand-ins its family would.
    const std::string family = LooksLikePath(font.Name) ? f->facts_.Family : font.Name;
    // A face given by path may have no family name; the pattern then stays null and the font has
    // no fallbacks.
    if (!family.empty())
        f->fallbacks_->pattern = PatternFor(font, family, f->facts_.Em);
    // One slot for each BMP code point: -2 is not looked up yet, -1 is no fallback, and 0 or more
    // is an index into the fallback entries.
    f->fallbackOf_.assign(0x10000, -2);
    // A window may try many fonts: keep the few last ones, not all of them
    // (canvases still holding a font keep it open).
    if (t.fonts.size() >= 8) {
        // The fonts must go first, as dropping them is what makes their faces expire. The new font
        // is held by f and survives the sweep.
        t.fonts.clear();
        std::erase_if(t.faces, [](const auto& kv) { return kv.second.expired(); });
    }
    t.fonts[key] = f;
    return f;
}

Decoration OpenFont::Underline() const {
    return face_->Underline();
}
Decoration OpenFont::StrikeOut() const {
    return face_->StrikeOut();
}

// Returns the index of the first fallback with a glyph for cp, or -1. Answers for the BMP are
// remembered, including -1; higher code points are searched each time.
int OpenFont::FallbackFor(char32_t cp) {
    std::int16_t* memo = cp < 0x10000 ? &fallbackOf_[cp] : nullptr;
    if (memo && *memo != -2)
        return *memo;
    FallbackList& fl = *fallbacks_;
    if (!fl.sorted)
        fl.Sort(facts_.File, facts_.FaceIndex);
    int found = -1;
    // The bound keeps every index within the 16-bit memo.
    for (std::size_t i = 0; i < fl.entries.size() && i < 0x7FFF; ++i) {
        auto& e = fl.entries[i];
        if (e.broken || !e.Maps(cp))
            continue;
        if (!e.face) {
            try {
                TFont req = request_;
                req.Height = -facts_.Em;
                e.face = Fonts().FaceFor(e.file, e.index, req);
            } catch (const EFontError&) {
                // A file that cannot be opened is skipped from now on instead of being tried for
                // every character.
                e.broken = true;
                continue;
            }
        }
        // The character set said yes, but the map selected in the opened face may still lack cp;
        // the search then goes on.
        if (e.face->GlyphIndex(cp) != 0) {
            found = static_cast<int>(i);
            break;
        }
    }
    if (memo)
        *memo = static_cast<std::int16_t>(found);
    return found;
}

// Returns a reference to image_, which the next call overwrites, so a caller that needs two glyphs
// at once must copy the first. With no glyph found, the image is empty and its Source is None.
const GlyphImage& OpenFont::Render(char32_t cp, bool allowFallback) {
    image_.Source = TGlyphSource::None;
    image_.Left = image_.Top = image_.Width = image_.Rows = image_.Advance = 0;
    image_.Ink.clear();
    if (unsigned gi = face_->GlyphIndex(cp)) {
        // The result is not checked: a glyph that fails to render leaves an empty image, still
        // marked as Font, and no fallback is tried.
        face_->Render(gi, image_);
        image_.Source = TGlyphSource::Font;
        return image_;
    }
    if (!allowFallback)
        return image_;
    const int k = FallbackFor(cp);
    if (k < 0)
        return image_;
    // FallbackFor gives an index only after opening that entry's face, so the pointer is set here.
    Face& fb = *fallbacks_->entries[std::size_t(k)].face;
    fb.Render(fb.GlyphIndex(cp), image_);
    image_.Source = TGlyphSource::Fallback;
    return image_;
}

} // namespace platform

// Clears the calling thread's caches alone. Fonts still held elsewhere stay usable, but the next
// request opens its font anew and so sees changed files.
void ForgetFonts() {
    platform::ThreadFonts& t = platform::Fonts();
    t.fonts.clear();
    t.faces.clear();
}

// Asks fontconfig which family it would choose for the name, without opening the file. Returns the
// first family name of the match, or an empty string if there is none.
std::string SubstitutedFamily(const TFont& font) {
    platform::EnsureFontconfig();
    FcPattern* p = platform::PatternFor(font, font.Name, font.Height < 0 ? -font.Height : 12);
    FcResult r;
    FcPattern* m = FcFontMatch(nullptr, p, &r);
    FcPatternDestroy(p);
    std::string family;
    FcChar8* fam = nullptr;
    if (m && FcPatternGetString(m, FC_FAMILY, 0, &fam) == FcResultMatch)
        family = reinterpret_cast<const char*>(fam);
    if (m)
        FcPatternDestroy(m);
    return family;
}
