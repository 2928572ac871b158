// A file that is rewritten or cut short on disk while a run draws from it
// cannot pull the ground from under FreeType, as it could with the file mapped
// in memory: faces read from a private copy of the bytes.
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
    struct stat st {};
    if (stat(file.c_str(), &st) != 0)
        throw EFontError(file + ": " + std::strerror(errno));
    if (S_ISDIR(st.st_mode))
        throw EFontError(file + ": is a directory, not a font file");
    if (st.st_size > kMaxFontFile)
        throw EFontError(file + ": too large for a font file");
    // Keyed by what tells a changed file: a new version is read anew.
    static std::mutex m;
    static std::map<std::tuple<std::string, dev_t, ino_t, off_t, long, long>,
                    std::weak_ptr<const std::vector<std::uint8_t>>>
        cache;
    const auto key = std::make_tuple(file, st.st_dev, st.st_ino, st.st_size,
                                     long(st.st_mtim.tv_sec), long(st.st_mtim.tv_nsec));
    std::lock_guard<std::mutex> lock(m);
    if (auto it = cache.find(key); it != cache.end())
        if (FontData d = it->second.lock())
            return d;
    auto bytes = std::make_shared<std::vector<std::uint8_t>>();
    if (FileResult r = ReadFile(file, *bytes); !r)
        throw EFontError(file + ": " + r.Reason);
    std::erase_if(cache, [](const auto& kv) { return kv.second.expired(); });
    cache[key] = bytes;
    return bytes;
}

} // namespace platform
