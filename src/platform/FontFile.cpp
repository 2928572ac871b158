// A file that is rewritten or cut short on disk while a run draws from it
// cannot pull the ground from under FreeType, as it could with the file mapped
// in memory: faces read from a private copy of the bytes, made in pages of
// their own (PageBuffer) so that the copy is the only pass over them.
#include "FontFile.h"

#include "platform/FileIO.h"
#include "platform/Graphics.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <tuple>

namespace platform {

namespace {

constexpr off_t kMaxFontFile = off_t(256) << 20;

} // namespace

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
        const std::string what = NotRegularFileText(st.st_mode);
        throw EFontError(EFontError::TKind::NotRegular, file, what,
                         file + ": " + what + "; not read as a font");
    }
    if (st.st_size > kMaxFontFile)
        throw EFontError(EFontError::TKind::TooLarge, file, std::to_string(st.st_size),
                         file + ": too large for a font file (" + std::to_string(st.st_size) +
                             " bytes; at most " + std::to_string(kMaxFontFile) + ")");
    // Keyed by what tells a changed file: a new version is read anew.
    static std::mutex m;
    static std::map<std::tuple<std::string, dev_t, ino_t, off_t, long, long>,
                    std::weak_ptr<const PageBuffer>>
        cache;
    const auto key = std::make_tuple(file, st.st_dev, st.st_ino, st.st_size,
                                     long(st.st_mtim.tv_sec), long(st.st_mtim.tv_nsec));
    std::lock_guard<std::mutex> lock(m);
    if (auto it = cache.find(key); it != cache.end())
        if (FontData d = it->second.lock())
            return d;
    auto bytes = std::make_shared<PageBuffer>();
    if (FileResult r = ReadFile(file, *bytes, std::size_t(kMaxFontFile)); !r)
        throw EFontError(EFontError::TKind::NotReadable, file, r.Reason, file + ": " + r.Reason);
    std::erase_if(cache, [](const auto& kv) { return kv.second.expired(); });
    cache[key] = bytes;
    return bytes;
}

} // namespace platform
