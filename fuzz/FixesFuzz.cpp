// libFuzzer target: a fixes file's bytes from anywhere. Whatever reads is
// applied to a set of banks, written back and read again: the second read
// must hold every fix of the first, with the same records, and put the same
// bytes in the banks; nothing may crash.
#include "bank/Fixes.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// A folder of its own for the files the target writes (in $TMPDIR, else
// /tmp), removed with them at exit. Its name outlives every destructor.
char gFolder[4096];

void RemoveFolder() {
    std::error_code ec;
    std::filesystem::remove_all(gFolder, ec);
}

const std::string& Folder() {
    static const std::string dir = [] {
        const char* tmp = std::getenv("TMPDIR");
        const std::string base = tmp && *tmp == '/' ? tmp : "/tmp";
        std::snprintf(gFolder, sizeof gFolder, "%s/fixes-fuzz-XXXXXX", base.c_str());
        if (!mkdtemp(gFolder))
            std::abort();
        std::atexit(RemoveFolder);
        return std::string(gFolder);
    }();
    return dir;
}

void Put(const std::string& path, const std::uint8_t* data, std::size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || (size && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string in = Folder() + "/in.bdf", out = Folder() + "/out.bdf";
    Put(in, data, size);
    FixSet first;
    if (const platform::FileResult r = ReadFixes(in, first); !r) {
        if (r.Reason.empty() || !first.empty())
            std::abort(); // a refusal names what is wrong and keeps nothing
        return 0;
    }
    std::vector<std::uint8_t> banks(kBankSize * kBankTable.size(), 0);
    int applied = 0;
    for (std::size_t row = 0; row < kBankTable.size(); ++row)
        applied += int(ApplyFixes(first, kBankTable[row].FirstCodeUnit,
                                  std::span<std::uint8_t>(banks.data() + row * kBankSize, kBankSize))
                           .size());
    if (std::size_t(applied) != first.size())
        std::abort();
    if (!WriteFixes(out, first))
        std::abort();
    FixSet second;
    if (!ReadFixes(out, second) || second != first)
        std::abort();
    for (const auto& [cu, record] : first)
        if (std::memcmp(banks.data() + std::size_t(cu) * kGlyphBytes, record.data(), kGlyphBytes))
            std::abort();
    // Written over itself, keeping its own text, it still reads as the same
    // fixes.
    FixSet third;
    if (!WriteFixes(in, first) || !ReadFixes(in, third) || third != first)
        std::abort();
    return 0;
}
