// libFuzzer target: a fixes file's bytes from anywhere. Whatever reads is
// applied to a set of banks, written back and read again: the second read
// must hold every fix of the first, with the same records, and put the same
// bytes in the banks; a changed set (a fix added, one changed, one removed)
// written over the file reads back as that set, and taking the added one
// out again gives back the file's bytes; nothing may crash.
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
    if (const files::FileResult r = ReadFixes(in, first); !r) {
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
    // A changed set: a code unit the file does not fix added (chosen by the
    // input's size), its first fix changed, its last removed.
    const std::vector<std::uint8_t> kept = [&] {
        std::vector<std::uint8_t> b;
        FILE* f = std::fopen(in.c_str(), "rb");
        for (int c; f && (c = std::fgetc(f)) != EOF;)
            b.push_back(std::uint8_t(c));
        if (f)
            std::fclose(f);
        return b;
    }();
    FixSet changed = first;
    auto added = std::uint16_t(size % (kGlyphsPerBank * kBankTable.size()));
    while (changed.count(added))
        added = std::uint16_t((added + 1) % (kGlyphsPerBank * kBankTable.size()));
    GlyphRecord record{};
    record[0] = 0x80;
    changed[added] = record;
    FixSet fourth;
    if (!WriteFixes(in, changed) || !ReadFixes(in, fourth) || fourth != changed)
        std::abort();
    changed.erase(added);
    FixSet fifth;
    if (!WriteFixes(in, changed) || !ReadFixes(in, fifth) || fifth != changed)
        std::abort();
    // Only the count lines and the glyph changed: the same text again.
    FILE* f = std::fopen(in.c_str(), "rb");
    std::vector<std::uint8_t> back;
    for (int c; f && (c = std::fgetc(f)) != EOF;)
        back.push_back(std::uint8_t(c));
    if (f)
        std::fclose(f);
    if (back != kept)
        std::abort();
    if (!first.empty()) {
        for (std::uint8_t& b : changed.begin()->second)
            b = std::uint8_t(~b);
        changed.erase(std::prev(changed.end()));
        FixSet sixth;
        if (!WriteFixes(in, changed) || !ReadFixes(in, sixth) || sixth != changed)
            std::abort();
    }
    return 0;
}
