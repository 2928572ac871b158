// A face's em box: where its ideographs' square sits on the line, from the
// font's tables, following its hinted ideographs, and a tall strike's glyph
// boxes; the line at an em under either layout.
#include "faces/Face.h"

#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <climits>
#include <cstring>

namespace faces {

void Face::MeasureStrikeBoxes() {
    // Only a strike whose line is taller than its em: elsewhere the line,
    // shared out over the em, is where its glyphs are drawn.
    const FT_Size_Metrics& m = face_->size->metrics;
    if (((m.ascender + 32) >> 6) + ((-m.descender + 32) >> 6) <= em_)
        return;
    int shared = 0, descent = 0;
    LineAt(em_, shared, descent);
    // How far each glyph of the Basic Multilingual Plane reaches above and below the
    // baseline; the baseline is then the one on which the most are whole,
    // nearest the shared-out one. A few outliers (a bracket reaching far
    // below) do not push the whole font up: each is placed on its own.
    struct Reach {
        char32_t cp;
        int above, below;
    };
    // Each glyph's box is read without its bitmap (the metrics alone): the
    // scan costs little more than the character map, however many glyphs
    // the strike has.
    std::vector<Reach> reach;
    for (char32_t cp = 0; cp < 0x10000; ++cp) {
        const unsigned gi = GlyphIndex(cp);
        if (!gi || FT_Load_Glyph(face_, gi, FT_LOAD_DEFAULT | FT_LOAD_BITMAP_METRICS_ONLY) != 0)
            continue;
        const FT_GlyphSlot g = face_->glyph;
        if (g->bitmap.rows == 0 || g->bitmap.width == 0)
            continue;
        reach.push_back({cp, g->bitmap_top, int(g->bitmap.rows) - g->bitmap_top});
    }
    auto whole = [&](const Reach& r, int ascent) {
        return r.above <= ascent && r.below <= em_ - ascent;
    };
    int best = shared, bestWhole = -1;
    for (int a = 0; a <= em_; ++a) {
        int n = 0;
        for (const Reach& r : reach)
            n += whole(r, a);
        if (n > bestWhole || (n == bestWhole && std::abs(a - shared) < std::abs(best - shared)))
            best = a, bestWhole = n;
    }
    strikeAscent_ = best;
    strikeSharedAscent_ = shared;
    strikeGlyphs_ = int(reach.size());
    for (const Reach& r : reach)
        if (!whole(r, best))
            strikeAlone_.push_back(r.cp);
}

TextClassFacts Face::StrikePlacement(int cellHeight) const {
    TextClassFacts t;
    t.Name = "bitmap strike";
    if (strikeAscent_ < 0)
        return t;
    t.Placed = true;
    t.Glyphs = strikeGlyphs_;
    t.Em = em_;
    const int top = (cellHeight - em_) / 2;
    t.Baseline = top + strikeAscent_;
    t.EmBoxBaseline = top + strikeSharedAscent_;
    t.Alone = strikeAlone_;
    return t;
}

void Face::FollowHintedIdeographs() {
    // Kana and kanji that fill the em box in most designs.
    static constexpr char32_t kSample[] = {0x3042, 0x30A2, 0x56D7, 0x56FD,
                                           0x8A9E, 0x9F8D, 0x6C38, 0x300C};
    int top = INT_MIN, bottom = INT_MAX;
    GlyphImage img;
    for (char32_t cp : kSample) {
        const unsigned gi = GlyphIndex(cp);
        if (!gi || !Render(gi, img) || img.Rows == 0)
            continue;
        top = std::max(top, img.Top);
        bottom = std::min(bottom, img.Top - img.Rows);
    }
    if (top == INT_MIN || top - bottom > em_)
        return;
    // The box moves by whole pixels, as little as takes the sample inside it.
    int ascent = 0, descent = 0;
    LineAt(em_, ascent, descent);
    if (top > ascent)
        emNudge_ = top - ascent;
    else if (-bottom > descent)
        emNudge_ = -(-bottom - descent);
}

void Face::LineAt(int em, int& ascent, int& descent) const {
    const bool scalable = FT_IS_SCALABLE(face_) && face_->units_per_EM > 0;
    if (layout_ == TLayout::Em) {
        long top = emTop_, bottom = emBottom_;
        if (!scalable) {
            // A bitmap strike: its pixel size is the em, its ascent and
            // descent share it out.
            const FT_Size_Metrics& m = face_->size->metrics;
            top = (m.ascender + 32) >> 6;
            bottom = (-m.descender + 32) >> 6;
        }
        if (top + bottom <= 0 || top < 0 || bottom < 0)
            top = 7, bottom = 1;
        ascent = int((2 * top * em + (top + bottom)) / (2 * (top + bottom)));
        // A strike whose line is taller than the em: on the baseline that
        // keeps the most of its glyphs whole.
        if (!scalable && em == em_ && strikeAscent_ >= 0)
            ascent = strikeAscent_;
        if (em == em_)
            ascent += emNudge_;
        descent = em - ascent;
        return;
    }
    if (scalable && em == em_ && strikeLineAscent_ >= 0) {
        ascent = strikeLineAscent_;
        descent = strikeLineDescent_;
        return;
    }
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
    const int upem = int(face_->units_per_EM);
    if (scalable && os2 && os2->version != 0xFFFF &&
        long(os2->usWinAscent) + os2->usWinDescent > 0) {
        ascent = MulDiv(os2->usWinAscent, em, upem);
        descent = MulDiv(os2->usWinDescent, em, upem);
    } else {
        // From the size the face is set to.
        const FT_Size_Metrics& m = face_->size->metrics;
        ascent = int((m.ascender + 32) >> 6);
        descent = int((-m.descender + 32) >> 6);
        if (ascent + descent <= 0) {
            ascent = em - em / 8;
            descent = em / 8;
        }
    }
    // Keep absurd tables from producing absurd boxes.
    ascent = std::clamp(ascent, -4 * em, 4 * em);
    descent = std::clamp(descent, -4 * em, 4 * em);
}

namespace {

// Big-endian reads inside a table, 0 past its end.
struct TableReader {
    const std::vector<FT_Byte>& t;
    unsigned U16(std::size_t at) const {
        return at + 2 <= t.size() ? unsigned(t[at]) << 8 | t[at + 1] : 0;
    }
    int S16(std::size_t at) const { return std::int16_t(U16(at)); }
    std::string Tag(std::size_t at) const {
        return at + 4 <= t.size() ? std::string(reinterpret_cast<const char*>(&t[at]), 4) : "";
    }
};

// The BASE table's ideographic em box of the horizontal axis: its bottom
// ('ideo') and top ('idtp', else the bottom plus the em) in font units, for
// the script of Han ideographs (else kana, else the default, else the first).
bool IdeographicEmBox(FT_Face face, long& top, long& bottom) {
    FT_ULong length = 0;
    const FT_ULong tag = FT_MAKE_TAG('B', 'A', 'S', 'E');
    if (FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length) != 0 || length < 8 ||
        length > (1u << 24))
        return false;
    std::vector<FT_Byte> bytes(length);
    if (FT_Load_Sfnt_Table(face, tag, 0, bytes.data(), &length) != 0)
        return false;
    const TableReader r{bytes};
    const std::size_t axis = r.U16(4);
    if (axis == 0)
        return false;
    const std::size_t tagList = axis + r.U16(axis), scriptList = axis + r.U16(axis + 2);
    if (tagList == axis || scriptList == axis)
        return false;
    const unsigned tags = r.U16(tagList);
    int ideo = -1, idtp = -1;
    for (unsigned i = 0; i < tags; ++i) {
        const std::string t = r.Tag(tagList + 2 + 4 * i);
        if (t == "ideo")
            ideo = int(i);
        if (t == "idtp")
            idtp = int(i);
    }
    if (ideo < 0)
        return false;
    const unsigned scripts = r.U16(scriptList);
    std::size_t script = 0;
    for (const char* want : {"hani", "kana", "DFLT"}) {
        for (unsigned i = 0; i < scripts && !script; ++i)
            if (r.Tag(scriptList + 2 + 6 * i) == want)
                script = scriptList + r.U16(scriptList + 2 + 6 * i + 4);
        if (script)
            break;
    }
    if (!script && scripts > 0)
        script = scriptList + r.U16(scriptList + 2 + 4);
    if (!script || r.U16(script) == 0)
        return false;
    const std::size_t values = script + r.U16(script);
    if (r.U16(values + 2) != tags)
        return false;
    auto coord = [&](int index) {
        return r.S16(values + r.U16(values + 4 + 2 * std::size_t(index)) + 2);
    };
    bottom = -long(coord(ideo));
    top = idtp >= 0 ? long(coord(idtp)) : long(face->units_per_EM) - bottom;
    return top + bottom > 0;
}

} // namespace

void Face::FindStrikeLine() {
    if (layout_ != TLayout::Line || !useStrikes_ || !FT_IS_SCALABLE(face_) ||
        face_->units_per_EM == 0 || face_->num_fixed_sizes <= 0)
        return;
    // Only where the outlines' line does not fit: most faces stop here.
    int lineAscent = 0, lineDescent = 0;
    LineAt(em_, lineAscent, lineDescent);
    if (lineAscent + lineDescent <= kCellSide)
        return;
    // The table's header, then a 48-byte record a strike: its horizontal
    // line metrics from byte 16 (ascender, descender: signed bytes), its
    // ppemY at 45 and its bit depth at 46. Only these are read, not the
    // glyphs' index that follows them (hundreds of kilobytes in a CJK font).
    const FT_ULong tag = FT_MAKE_TAG('E', 'B', 'L', 'C');
    std::vector<FT_Byte> header(8);
    FT_ULong length = header.size();
    if (FT_Load_Sfnt_Table(face_, tag, 0, header.data(), &length) != 0)
        return;
    const std::size_t strikes =
        std::min<std::size_t>(std::size_t(TableReader{header}.U16(4)) << 16 |
                                  TableReader{header}.U16(6),
                              std::size_t(face_->num_fixed_sizes));
    std::vector<FT_Byte> records(48 * strikes);
    length = records.size();
    if (strikes == 0 || FT_Load_Sfnt_Table(face_, tag, 8, records.data(), &length) != 0)
        return;
    for (std::size_t at = 0; at + 48 <= records.size(); at += 48) {
        const int ascent = std::int8_t(records[at + 16]), descent = -std::int8_t(records[at + 17]);
        if (records[at + 45] != em_ || records[at + 46] != 1 || ascent < 0 || descent < 0 ||
            ascent + descent <= 0)
            continue;
        if (ascent + descent <= kCellSide) {
            strikeLineAscent_ = ascent;
            strikeLineDescent_ = descent;
        }
        return;
    }
}

void Face::FindEmBox() {
    if (!FT_IS_SCALABLE(face_) || face_->units_per_EM == 0)
        return;
    if (IdeographicEmBox(face_, emTop_, emBottom_))
        return;
    const long upem = face_->units_per_EM;
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
    if (os2 && os2->version != 0xFFFF && os2->sTypoAscender - os2->sTypoDescender == upem &&
        os2->sTypoAscender >= 0 && os2->sTypoDescender <= 0) {
        emTop_ = os2->sTypoAscender;
        emBottom_ = -os2->sTypoDescender;
        return;
    }
    // The line's ascent and descent, shared out over the em.
    long ascent = 0, descent = 0;
    LineUnits(ascent, descent);
    if (ascent + descent <= 0 || ascent < 0 || descent < 0)
        ascent = 7, descent = 1;
    emTop_ = (2 * ascent * upem + (ascent + descent)) / (2 * (ascent + descent));
    emBottom_ = upem - emTop_;
}

} // namespace faces
