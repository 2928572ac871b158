#include "glyph/FontCache.h"

#include "glyph/OpenFont.h"

#include <map>
#include <tuple>

namespace glyph {

namespace {

struct ThreadFonts {
    std::shared_ptr<faces::Library> lib = std::make_shared<faces::Library>();
    // Faces by file, index, requested height and simulated styles. Weak: a face
    // lives as long as some open font uses it.
    std::map<std::tuple<std::string, int, int, unsigned, THinting, TLayout, bool, TRaster, bool>,
             std::weak_ptr<faces::Face>>
        faces;
    std::map<TFont::FaceIdentity, std::shared_ptr<OpenFont>> fonts;
};

ThreadFonts& Fonts() {
    thread_local ThreadFonts t;
    return t;
}

// A window may try many fonts: keep the few last ones, not all of them
// (canvases still holding a font keep it open).
constexpr std::size_t kKeptFonts = 8;

} // namespace

std::shared_ptr<faces::Face> CachedFace(const std::string& file, int index, const TFont& request) {
    ThreadFonts& t = Fonts();
    if (!t.lib->lib)
        throw EFontError("cannot start the font rasteriser");
    // Looked up by the requested height: the em is known once the face is open.
    const auto key = std::make_tuple(file, index, request.Height, request.Style.bits & kFaceStyles,
                                     request.Hinting, request.Layout, request.KeepHinting,
                                     request.Raster, request.UseStrikes);
    if (auto it = t.faces.find(key); it != t.faces.end())
        if (auto f = it->second.lock())
            return f;
    auto f = std::make_shared<faces::Face>(t.lib, file, index, request);
    t.faces[key] = f;
    return f;
}

std::shared_ptr<OpenFont> CachedFont(const TFont& font) {
    ThreadFonts& t = Fonts();
    const auto it = t.fonts.find(font.Identity());
    return it == t.fonts.end() ? nullptr : it->second;
}

void RememberFont(const TFont& font, std::shared_ptr<OpenFont> open) {
    ThreadFonts& t = Fonts();
    if (t.fonts.size() >= kKeptFonts) {
        t.fonts.clear();
        std::erase_if(t.faces, [](const auto& kv) { return kv.second.expired(); });
    }
    t.fonts[font.Identity()] = std::move(open);
}

void ForgetThreadFonts() {
    ThreadFonts& t = Fonts();
    t.fonts.clear();
    t.faces.clear();
}

} // namespace glyph

void ForgetFonts() {
    glyph::ForgetThreadFonts();
}
