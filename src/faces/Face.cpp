// Opening a face from a font file's bytes, choosing its size and reading
// its line metrics. The em box is FaceEmBox.cpp's, the character map
// FaceCharmap.cpp's, names FaceNames.cpp's, rendering FaceRender.cpp's.
#include "faces/Face.h"

#include FT_BDF_H
#include FT_BITMAP_H
#include FT_FONT_FORMATS_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H
#include FT_TRUETYPE_TABLES_H

#include "text/Text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace faces {

namespace {

// FreeType's own texts for its errors, from its error list (the library's
// FT_Error_String is empty unless FreeType was built with them).
struct FtErrorName {
    int code;
    const char* text;
};
#undef FTERRORS_H_
// The FreeType error header, included again below, expands through these macros into array rows:
// each error becomes a code and its text, and the list's end becomes a row with a null text that
// closes the initialiser.
#define FT_ERRORDEF(e, v, s) {v, s},
#define FT_ERROR_START_LIST {
#define FT_ERROR_END_LIST                                                                          \
    { 0, nullptr }                                                                                 \
    }                                                                                              \
    ;
constexpr FtErrorName kFtErrors[] =
#include FT_ERRORS_H

} // namespace

// FT_ERROR_BASE drops the module number FreeType may keep in an error's upper bits, so only the
// generic code is looked up. The null text test skips the closing row. An error not in the list is
// given by its full number.
std::string FtErrorText(FT_Error e) {
    for (const FtErrorName& n : kFtErrors)
        if (n.text && n.code == FT_ERROR_BASE(e))
            return n.text;
    return "FreeType error " + std::to_string(e);
}

// A failed start leaves lib null, which the destructor tests and FaceNamesOf checks before it
// opens anything.
Library::Library() {
    if (FT_Init_FreeType(&lib) != 0)
        lib = nullptr;
}
Library::~Library() {
    if (lib)
        FT_Done_FreeType(lib);
}

// The body runs before the members are destroyed, so the FreeType face goes while lib_ and data_
// still live. It needs both: FreeType reads a memory face from the caller's bytes and does not
// copy them.
Face::~Face() {
    if (face_)
        FT_Done_Face(face_);
}

namespace {

// Index -1 asks FreeType only to recognise the file and fill in num_faces. An empty result means
// the count could not be read, and the constructor then words its message without a number.
std::string FaceCountText(FT_Library lib, const FontData& data) {
    FT_Face probe = nullptr;
    if (FT_New_Memory_Face(lib, data->data(), FT_Long(data->size()), -1, &probe) != 0)
        return "";
    const long n = probe->num_faces;
    FT_Done_Face(probe);
    return std::to_string(n) + (n == 1 ? " face" : " faces");
}

} // namespace

// Opens the face, then chooses its character map, em box and size in that order, and only then
// measures. The measuring steps look glyphs up through the map and need em_ and a size already
// set. On failure it throws EFontError, whose kind tells a file that is no font from a missing
// face number.
Face::Face(std::shared_ptr<Library> lib, const std::string& file, int index, const TFont& request)
    : lib_(std::move(lib)), data_(FontBytes(file)) {
    // A face past the file's last is told apart before FreeType reads the
    // number's upper bits as a variation instance.
    FT_Error e = data_->empty() ? FT_Err_Unknown_File_Format : 0;
    // FreeType takes the low 16 bits of the index as the face and the bits above as a named
    // instance. Index 65536 would thus mean instance 1 of face 0; the count check turns it down
    // instead. Index 0 needs no such probe.
    if (!e && index > 0) {
        FT_Face probe = nullptr;
        e = FT_New_Memory_Face(lib_->lib, data_->data(), FT_Long(data_->size()), -1, &probe);
        if (!e) {
            const long count = probe->num_faces;
            FT_Done_Face(probe);
            if (index >= count)
                e = FT_Err_Invalid_Argument;
        }
    }
    if (!e)
        e = FT_New_Memory_Face(lib_->lib, data_->data(), FT_Long(data_->size()), index, &face_);
    if (e) {
        face_ = nullptr;
        // Too short or of no format FreeType knows: not a font at all.
        if (e == FT_Err_Unknown_File_Format || e == FT_Err_Invalid_File_Format ||
            e == FT_Err_Invalid_Stream_Operation || e == FT_Err_Invalid_Stream_Read)
            throw EFontError(EFontError::TKind::NotAFont, file, {}, file + ": not a font file");
        // Index 0 is left out here: with it, an invalid argument cannot mean a face number that is
        // too high, so it is reported as a plain failure to open.
        if (e == FT_Err_Invalid_Argument && index > 0) {
            const std::string count = FaceCountText(lib_->lib, data_);
            throw EFontError(EFontError::TKind::NoSuchFace, file, count,
                             file + ": has " + (count.empty() ? "fewer faces" : count) +
                                 "; there is no face " + std::to_string(index) +
                                 " (faces are numbered from 0)");
        }
        throw EFontError(EFontError::TKind::CannotOpen, file, FtErrorText(e),
                         file + ": cannot open font (" + FtErrorText(e) + ")");
    }
    layout_ = request.Layout;
    try {
        ChooseCharmap(file);
        if (layout_ == TLayout::Em)
            FindEmBox();
        ChooseSize(request, file);
    } catch (...) {
        FT_Done_Face(face_); // the destructor does not run for a constructor that throws
        throw;
    }
    hinting_ = request.Hinting;
    keepHinting_ = request.KeepHinting;
    raster_ = request.Raster;
    useStrikes_ = request.UseStrikes;
    // Coverage is the outline's own, never fitted to the grid.
    if (raster_ == TRaster::Coverage)
        hinting_ = THinting::None;
    const char* format = FT_Get_Font_Format(face_);
    truetype_ = format && std::strcmp(format, "TrueType") == 0;
    // A style is synthesised only where it is asked for and the face does not already carry it, so
    // a bold face is not emboldened twice. The slant further needs outlines.
    boldSynth_ =
        request.Style.Contains(TFontStyle::fsBold) && !(face_->style_flags & FT_STYLE_FLAG_BOLD);
    italicSynth_ = request.Style.Contains(TFontStyle::fsItalic) &&
                   !(face_->style_flags & FT_STYLE_FLAG_ITALIC) && FT_IS_SCALABLE(face_);
    if (layout_ == TLayout::Em && FT_IS_SCALABLE(face_))
        FollowHintedIdeographs();
    if (layout_ == TLayout::Em && !FT_IS_SCALABLE(face_))
        MeasureStrikeBoxes();
    // Each measuring step leaves at once where it does not apply. All must come before Metrics,
    // which stores the line that LineAt gives with their results taken in.
    FindStrikeLine();
    Metrics();
}

// Both values are in font units and count away from the baseline, so the face's own descender,
// negative below the baseline, is negated. An OS/2 version of 0xFFFF is FreeType's mark for a
// missing table.
void Face::LineUnits(long& ascent, long& descent) const {
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
    if (os2 && os2->version != 0xFFFF && long(os2->usWinAscent) + os2->usWinDescent > 0)
        ascent = os2->usWinAscent, descent = os2->usWinDescent;
    else
        ascent = face_->ascender, descent = -face_->descender;
}

// Sets FreeType's size and em_ together, since later measuring relies on the two agreeing. For a
// bitmap-only face it also sets strikeIndex_.
void Face::ChooseSize(const TFont& request, const std::string& file) {
    const bool scalable = FT_IS_SCALABLE(face_) && face_->units_per_EM > 0;
    const int height = request.Height;
    if (scalable) {
        int em = request.EmPixels();
        if (height > 0 && layout_ == TLayout::Line) {
            // A positive height is the line height; the em follows from the
            // face's own line.
            long ascent = 0, descent = 0;
            LineUnits(ascent, descent);
            long line = ascent + descent;
            // Without a usable line the em stands in for it, which makes the em equal the height
            // and avoids dividing by zero.
            if (line <= 0)
                line = face_->units_per_EM;
            // With 1000 units to the em and a line of 1250, a height of 20 gives 20 * 1000 / 1250
            // = 16 pixels.
            em = std::max(1, MulDiv(height, int(face_->units_per_EM), int(line)));
        }
        em = std::clamp(em, 1, 1000);
        FT_Error e = FT_Set_Pixel_Sizes(face_, 0, em);
        if (e)
            throw EFontError(EFontError::TKind::CannotOpen, file,
                             "cannot size it (" + FtErrorText(e) + ")",
                             file + ": cannot size font (" + FtErrorText(e) + ")");
        em_ = em;
        return;
    }
    if (face_->num_fixed_sizes <= 0 || !face_->available_sizes)
        throw EFontError(EFontError::TKind::CannotOpen, file, "it has neither outlines nor bitmaps",
                         file + ": has neither outlines nor bitmap sizes");
    // A bitmap-only face: the strike nearest the requested em.
    const int want = request.EmPixels();
    int best = 0;
    long bestDiff = -1;
    // The strict comparison keeps the first of two equally near strikes: for 13 wanted with
    // strikes of 12 and then 14, the 12 is taken. A bestDiff of -1 means none has been seen yet.
    for (int i = 0; i < face_->num_fixed_sizes; ++i) {
        const FT_Bitmap_Size& s = face_->available_sizes[i];
        long ppem = StrikePixels(s);
        long diff = std::labs(ppem - want);
        if (bestDiff < 0 || diff < bestDiff)
            bestDiff = diff, best = i;
    }
    // FittingEm selects this strike again after trying the others.
    strikeIndex_ = best;
    FT_Error e = FT_Select_Size(face_, best);
    if (e)
        throw EFontError(EFontError::TKind::CannotOpen, file,
                         "cannot select its bitmap size (" + FtErrorText(e) + ")",
                         file + ": cannot select bitmap size (" + FtErrorText(e) + ")");
    const FT_Bitmap_Size& s = face_->available_sizes[best];
    em_ = StrikePixels(s);
    // Keeps em_ at 1 or more even where the strike states no usable pixel size.
    if (em_ <= 0)
        em_ = std::max<int>(1, s.height);
}

// Takes the result of the call that puts the size back. No file path is at hand here, so the error
// carries the family name, or an empty string where the face has none.
void Face::RestoreSize(FT_Error e) const {
    // The face sized once already: failing now leaves it at another size.
    if (e != 0)
        throw EFontError(EFontError::TKind::CannotOpen, face_->family_name ? face_->family_name : "",
                         "cannot size it again (" + FtErrorText(e) + ")",
                         "cannot size the font again after measuring it (" + FtErrorText(e) + ")");
}

// Finds the largest em up to maxEm whose line is at most maxLine pixels. It resizes the face for
// the trial and puts it back before returning; em_ itself does not change. For outlines the answer
// is 1 when nothing fits.
int Face::FittingEm(int maxEm, int maxLine) {
    int a = 0, d = 0;
    if (FT_IS_SCALABLE(face_) && face_->units_per_EM > 0) {
        int found = 1;
        // Counting down makes the first fit the largest, with no need for line heights to grow
        // evenly with the em. The cap of 1000 is the one ChooseSize uses.
        for (int e = std::min(maxEm, 1000); e >= 1; --e) {
            if (FT_Set_Pixel_Sizes(face_, 0, e) != 0)
                continue; // a size the face refuses does not fit
            // LineAt may read the metrics of the size the face is set to, so each candidate is set
            // before it is measured.
            LineAt(e, a, d);
            if (a + d <= maxLine) {
                found = e;
                break;
            }
        }
        // Without this the face would stay at the last trial size while em_ named another.
        RestoreSize(FT_Set_Pixel_Sizes(face_, 0, em_));
        return found;
    }
    // A bitmap-only face: the largest strike that fits, else the smallest.
    int best = -1, bestEm = 0, smallest = -1, smallestLine = 0;
    for (int i = 0; i < face_->num_fixed_sizes; ++i) {
        if (FT_Select_Size(face_, i) != 0)
            continue;
        const FT_Bitmap_Size& s = face_->available_sizes[i];
        const int e = StrikePixels(s);
        LineAt(e, a, d);
        // bestEm starts at 0, so a strike must have a positive pixel size to be chosen, and the
        // first of equal sizes stays.
        if (e <= maxEm && a + d <= maxLine && e > bestEm)
            best = i, bestEm = e;
        if (smallest < 0 || a + d < smallestLine)
            smallest = i, smallestLine = a + d;
    }
    RestoreSize(FT_Select_Size(face_, strikeIndex_));
    if (best >= 0)
        return bestEm;
    // No strike could even be selected, so the current em is the answer.
    if (smallest < 0)
        return em_;
    const FT_Bitmap_Size& s = face_->available_sizes[smallest];
    return StrikePixels(s);
}

// Pixel sizes of a bitmap-only face, in the font's order. The test is the exact opposite of the
// one in EmbeddedStrikes, so for a given face at least one of the two lists is empty.
std::vector<int> Face::StrikeSizes() const {
    std::vector<int> sizes;
    if (FT_IS_SCALABLE(face_) && face_->units_per_EM > 0)
        return sizes;
    for (int i = 0; i < face_->num_fixed_sizes; ++i) {
        const FT_Bitmap_Size& s = face_->available_sizes[i];
        sizes.push_back(StrikePixels(s));
    }
    return sizes;
}

// The bitmap sizes an outline font carries beside its outlines; empty for a bitmap-only face.
std::vector<int> Face::EmbeddedStrikes() const {
    std::vector<int> sizes;
    if (!FT_IS_SCALABLE(face_) || face_->units_per_EM <= 0)
        return sizes;
    for (int i = 0; i < face_->num_fixed_sizes; ++i)
        sizes.push_back(StrikePixels(face_->available_sizes[i]));
    return sizes;
}

// Offsets are in pixels and grow downwards from the baseline, while the font's tables count
// upwards; hence the changed signs below.
void Face::Metrics() {
    const bool scalable = FT_IS_SCALABLE(face_) && face_->units_per_EM > 0;
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
    const int upem = int(face_->units_per_EM);
    LineAt(em_, ascent_, descent_);

    const int line = ascent_ + descent_;
    if (scalable) {
        // A position of -100 in an em of 1000 units gives 2 pixels below the baseline at em 20.
        underline_.Offset = MulDiv(-face_->underline_position, em_, upem);
        underline_.Thickness = std::max(1, MulDiv(face_->underline_thickness, em_, upem));
        // A face without an underline thickness gets neither of its values used: the line goes
        // halfway down the descent, one pixel thick.
        if (face_->underline_thickness <= 0)
            underline_ = {std::max(1, descent_ / 2), 1};
        if (os2 && os2->version != 0xFFFF && os2->yStrikeoutSize > 0) {
            strike_.Thickness = std::max(1, MulDiv(os2->yStrikeoutSize, em_, upem));
            strike_.Offset = -MulDiv(os2->yStrikeoutPosition, em_, upem);
        } else {
            // A third of the ascent above the baseline: an ascent of 15 puts it at -5.
            strike_ = {-std::max(1, ascent_ / 3), underline_.Thickness};
        }
    } else {
        // One pixel below the baseline where the descent is 2 or more, else on the baseline
        // itself.
        underline_ = {std::min(1, std::max(0, descent_ - 1)), 1};
        strike_ = {-std::max(1, ascent_ / 3), 1};
    }
    // Decorations stay on the font's own line box.
    underline_.Thickness = std::clamp(underline_.Thickness, 1, std::max(1, line));
    strike_.Thickness = std::clamp(strike_.Thickness, 1, std::max(1, line));
    // The lowest offset allowed is the line's last row, descent_ - 1. The inner max keeps the
    // upper bound from falling below the lower one, for which std::clamp is undefined.
    underline_.Offset = std::clamp(underline_.Offset, -ascent_, std::max(-ascent_, descent_ - 1));
    strike_.Offset = std::clamp(strike_.Offset, -ascent_, std::max(-ascent_, descent_ - 1));
}

} // namespace faces
