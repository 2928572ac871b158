#include "OpenFont.h"

#include "FontCache.h"
#include "FontLookup.h"
#include "platform/Fonts.h"

#include <algorithm>

namespace platform {

// The faces that stand in for code units the font lacks: fontconfig's sorted
// list for the font's pattern, each face opened when it is first needed.
struct FallbackList {
    struct Entry {
        FaceCoverage coverage;
        std::shared_ptr<Face> face;
        bool broken = false; // could not be opened: skipped from then on
    };
    std::vector<Entry> entries;

    FallbackList(const TFont& font, const TFontFacts& facts) {
        // Fallbacks follow the face's own family, so a file given by path gets
        // the same stand-ins its family would.
        const std::string family = IsFontPath(font.Name) ? facts.Family : font.Name;
        if (family.empty())
            return;
        PatternPtr pattern = PatternFor(font, family, facts.Em);
        for (FaceCoverage& c : SortedFaces(pattern.get())) {
            // The font's own face has already been asked by the time the list is used.
            if (c.File == facts.File && c.Index == facts.FaceIndex)
                continue;
            entries.push_back({std::move(c), nullptr, false});
        }
    }
};

OpenFont::~OpenFont() = default;

std::shared_ptr<OpenFont> OpenFont::For(const TFont& font) {
    if (auto cached = CachedFont(font))
        return cached;
    // The constructor is private, so make_shared could not call it.
    std::shared_ptr<OpenFont> f(new OpenFont());
    f->request_ = font;
    if (IsFontPath(font.Name)) {
        f->facts_.File = font.Name;
    } else {
        const MatchedFace m = MatchFamily(font);
        f->facts_.File = m.File;
        f->facts_.FaceIndex = m.Index;
        f->facts_.Substituted = m.Substituted;
    }
    // File and FaceIndex must be settled before this; the remaining facts are read from the opened
    // face, not from the request.
    f->face_ = CachedFace(f->facts_.File, f->facts_.FaceIndex, font);
    f->facts_.Family = f->face_->Family();
    f->facts_.Em = f->face_->Em();
    f->facts_.Ascent = f->face_->Ascent();
    f->facts_.Descent = f->face_->Descent();
    f->fallbackOf_.assign(0x10000, -2);
    RememberFont(font, f);
    return f;
}

int OpenFont::FallbackFor(char32_t cp) {
    // Code points past U+FFFF have no memo and are searched for on each call.
    std::int16_t* memo = cp < 0x10000 ? &fallbackOf_[cp] : nullptr;
    if (memo && *memo != -2)
        return *memo;
    if (!fallbacks_)
        fallbacks_ = std::make_unique<FallbackList>(request_, facts_);
    int found = -1;
    auto& entries = fallbacks_->entries;
    // The bound keeps each index within the memo's 16 bits.
    for (std::size_t i = 0; i < entries.size() && i < 0x7FFF; ++i) {
        auto& e = entries[i];
        if (e.broken || !e.coverage.Maps(cp))
            continue;
        if (!e.face) {
            try {
                TFont req = request_;
                req.Height = -facts_.Em;
                e.face = CachedFace(e.coverage.File, e.coverage.Index, req);
            } catch (const EFontError&) {
                e.broken = true;
                continue;
            }
        }
        // The coverage is fontconfig's word; the opened face has the last say, and glyph index 0
        // means it lacks the character, so the search goes on.
        if (e.face->GlyphIndex(cp) != 0) {
            found = static_cast<int>(i);
            break;
        }
    }
    if (memo)
        *memo = static_cast<std::int16_t>(found);
    return found;
}

const GlyphImage& OpenFont::Render(char32_t cp, bool allowFallback) {
    image_.Clear();
    if (unsigned gi = face_->GlyphIndex(cp)) {
        face_->Render(gi, image_);
        image_.Source = TGlyphSource::Font;
        return image_;
    }
    if (!allowFallback)
        return image_;
    const int k = FallbackFor(cp);
    if (k < 0)
        return image_;
    // An index from FallbackFor always has its face open: it is returned only after that face was
    // asked for the glyph.
    Face& fb = *fallbacks_->entries[std::size_t(k)].face;
    fb.Render(fb.GlyphIndex(cp), image_);
    image_.Source = TGlyphSource::Fallback;
    return image_;
}

} // namespace platform
