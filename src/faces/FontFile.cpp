// A file that is rewritten or cut short on disk while a run draws from it
// cannot pull the ground from under FreeType, as it could with the file mapped
// in memory: faces read from a private copy of the bytes, made in pages of
// their own (PageBuffer) so that the copy is the only pass over them.
#include "faces/FontFile.h"

#include "files/FileIO.h"
#include "faces/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GZIP_H
#include FT_LZW_H
#include FT_SYSTEM_H

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <tuple>

namespace faces {

namespace {

constexpr off_t kMaxFontFile = off_t(256) << 20;

// The compressions the rasteriser reads a font file in (gzip and Unix
// compress, as X bitmap fonts are installed), by their first bytes.
enum class Compression { None, Gzip, Lzw };

Compression CompressionOf(const files::PageBuffer& b) {
    if (b.size() >= 2 && b.data()[0] == 0x1F && b.data()[1] == 0x8B)
        return Compression::Gzip;
    if (b.size() >= 2 && b.data()[0] == 0x1F && b.data()[1] == 0x9D)
        return Compression::Lzw;
    return Compression::None;
}

// FreeType's allocator hooks, for the streams below.
void* Alloc(FT_Memory, long size) {
    return std::malloc(std::size_t(size));
}
void Free(FT_Memory, void* block) {
    std::free(block);
}
void* Realloc(FT_Memory, long, long size, void* block) {
    return std::realloc(block, std::size_t(size));
}

// The bytes a compressed font file holds, inflated once by the rasteriser's
// own decoders and read from first to last: the rasteriser reading a
// compressed file itself inflates it again for every face and every backward
// seek. At most kMaxFontFile bytes: a file that inflates to more (a
// compression bomb) is refused without inflating the rest.
std::shared_ptr<files::PageBuffer> Inflated(const std::string& file, const files::PageBuffer& packed,
                                     Compression how, std::size_t limit = kMaxFontFile) {
    FT_MemoryRec_ memory{nullptr, Alloc, Free, Realloc};
    FT_StreamRec source{};
    source.base = const_cast<unsigned char*>(packed.data());
    source.size = static_cast<unsigned long>(packed.size());
    source.memory = &memory;
    FT_StreamRec stream{};
    const FT_Error opened = how == Compression::Gzip ? FT_Stream_OpenGzip(&stream, &source)
                                                     : FT_Stream_OpenLZW(&stream, &source);
    const char* what = how == Compression::Gzip ? "gzip" : "compress (.Z)";
    if (opened != 0)
        throw EFontError(EFontError::TKind::NotReadable, file, "cannot be inflated",
                         file + ": its " + what + " data cannot be read");
    struct Closer {
        FT_StreamRec& s;
        ~Closer() {
            if (s.close)
                s.close(&s);
        }
    } closer{stream};
    auto tooLarge = [&] {
        throw EFontError(EFontError::TKind::TooLarge, file, "inflates to over the limit",
                         file + ": its " + what + " data inflates to more than " +
                             std::to_string(limit) +
                             " bytes, too large for a font file; not read further");
    };
    auto out = std::make_shared<files::PageBuffer>();
    if (!stream.read) {
        // A small file the decoder inflated whole at once (its size is
        // checked there against the file's own trailer).
        if (stream.size > limit)
            tooLarge();
        out->resize(stream.size);
        std::memcpy(out->data(), stream.base, stream.size);
        out->Seal();
        return out;
    }
    constexpr std::size_t kChunk = std::size_t(1) << 20;
    std::size_t size = 0;
    for (;;) {
        if (size >= limit) {
            // One byte more than the limit is a file over it.
            unsigned char probe;
            if (stream.read(&stream, size, &probe, 1) == 0)
                break;
            tooLarge();
        }
        const std::size_t want = std::min(kChunk, limit - size);
        out->resize(size + want);
        const unsigned long got =
            stream.read(&stream, static_cast<unsigned long>(size), out->data() + size,
                        static_cast<unsigned long>(want));
        size += got;
        if (got < want)
            break;
    }
    out->resize(size);
    out->Seal();
    return out;
}

// The most a BDF font's glyph boxes may declare in all: the BDF reader
// gives each glyph the memory of its declared box before reading its rows,
// so a small file declaring huge boxes would take gigabytes. 64 MiB is a
// 64x64-dot font of every Unicode BMP code point.
constexpr std::size_t kMaxBdfBoxBytes = std::size_t(64) << 20;

// A BDF font (text beginning STARTFONT) whose BBX lines declare more than
// kMaxBdfBoxBytes of glyph boxes is refused before it is opened.
void CheckBdfBoxes(const std::string& file, const files::PageBuffer& bytes) {
    const char* p = reinterpret_cast<const char*>(bytes.data());
    const char* end = p + bytes.size();
    if (bytes.size() < 9 || std::memcmp(p, "STARTFONT", 9) != 0)
        return;
    std::size_t total = 0;
    for (const char* line = p; line < end;) {
        const char* next = static_cast<const char*>(std::memchr(line, '\n', std::size_t(end - line)));
        if (!next)
            next = end;
        if (next - line > 4 && std::memcmp(line, "BBX", 3) == 0 && (line[3] == ' ' || line[3] == '\t')) {
            char* after = nullptr;
            const long w = std::strtol(line + 4, &after, 10);
            const long h = after && after < next ? std::strtol(after, nullptr, 10) : 0;
            if (w > 0 && h > 0) {
                // Clamped, so that the sum cannot wrap: one glyph past the
                // bound is past it.
                const std::size_t box = std::min<std::size_t>(
                    std::size_t((w + 7) / 8) * std::size_t(std::min(h, 1L << 20)), kMaxBdfBoxBytes + 1);
                total += box;
                if (total > kMaxBdfBoxBytes)
                    throw EFontError(EFontError::TKind::TooLarge, file, "glyph boxes too large",
                                     file + ": its glyphs declare boxes of more than " +
                                         std::to_string(kMaxBdfBoxBytes) +
                                         " bytes in all, too large for a bitmap font; not read");
            }
        }
        line = next + 1;
    }
}

// file's bytes, read whole, inflated to inflateLimit at most when
// compressed, and a BDF's boxes checked.
std::shared_ptr<files::PageBuffer> ReadFontFile(const std::string& file, std::size_t inflateLimit) {
    auto bytes = std::make_shared<files::PageBuffer>();
    if (files::FileResult r = files::ReadFile(file, *bytes, std::size_t(kMaxFontFile)); !r)
        throw EFontError(EFontError::TKind::NotReadable, file, r.Reason, file + ": " + r.Reason);
    if (const Compression how = CompressionOf(*bytes); how != Compression::None)
        bytes = Inflated(file, *bytes, how, inflateLimit);
    CheckBdfBoxes(file, *bytes);
    return bytes;
}

} // namespace

FontData ScannedFontBytes(const std::string& file) {
    // Font folders hold bitmap fonts of a few megabytes: a compressed one
    // that inflates past kMaxScannedFont is not worth the time of every
    // listing, and is passed over.
    constexpr std::size_t kMaxScannedFont = std::size_t(32) << 20;
    return ReadFontFile(file, kMaxScannedFont);
}

FontData FontBytes(const std::string& file) {
    // Looked at without opening it: a FIFO or a device is refused here, and
    // ReadFile refuses it again on what it opens.
    struct stat st {};
    if (stat(file.c_str(), &st) != 0) {
        if (errno == ENOENT)
            throw EFontError(EFontError::TKind::NoSuchFile, file, {}, file + ": no such font file");
        const std::string why = std::strerror(errno);
        throw EFontError(EFontError::TKind::NotReadable, file, why, file + ": " + why);
    }
    if (S_ISDIR(st.st_mode))
        throw EFontError(EFontError::TKind::Directory, file, {},
                         file + ": is a directory, not a font file");
    if (!S_ISREG(st.st_mode)) {
        const std::string what = files::NotRegularFileText(st.st_mode);
        throw EFontError(EFontError::TKind::NotRegular, file, what,
                         file + ": " + what + "; not read as a font");
    }
    if (st.st_size > kMaxFontFile)
        throw EFontError(EFontError::TKind::TooLarge, file, std::to_string(st.st_size),
                         file + ": too large for a font file (" + std::to_string(st.st_size) +
                             " bytes; at most " + std::to_string(kMaxFontFile) + ")");
    // Keyed by the file itself, not its name: hard links, symbolic links and
    // other spellings of one file share its bytes; and by what tells a
    // changed file, so that a new version is read anew.
    static std::mutex m;
    static std::map<std::tuple<dev_t, ino_t, off_t, long, long>, std::weak_ptr<const files::PageBuffer>>
        cache;
    const auto key = std::make_tuple(st.st_dev, st.st_ino, st.st_size, long(st.st_mtim.tv_sec),
                                     long(st.st_mtim.tv_nsec));
    std::lock_guard<std::mutex> lock(m);
    if (auto it = cache.find(key); it != cache.end())
        if (FontData d = it->second.lock())
            return d;
    const FontData bytes = ReadFontFile(file, std::size_t(kMaxFontFile));
    std::erase_if(cache, [](const auto& kv) { return kv.second.expired(); });
    cache[key] = bytes;
    return bytes;
}

} // namespace faces
