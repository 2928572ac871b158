#include "bank/Fixes.h"

#include "bank/Sheet.h"
#include "platform/FileIO.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

std::string FixesPath(const std::string& dir) {
    return dir.empty() || dir == "." ? kFixesFileName
                                     : dir + (dir.back() == '/' ? "" : "/") + kFixesFileName;
}

bool ReadFixes(const std::string& path, FixSet& fixes, std::string& error) {
    fixes.clear();
    std::error_code ec;
    if (std::filesystem::symlink_status(path, ec).type() == std::filesystem::file_type::not_found)
        return true; // no fixes yet
    std::vector<std::uint8_t> bytes;
    if (platform::FileResult r = platform::ReadFile(path, bytes, std::size_t(64) << 20); !r) {
        error = path + ": " + r.Reason;
        return false;
    }
    const std::string text(bytes.begin(), bytes.end());
    std::size_t at = 0, line = 0;
    auto next = [&](std::string& out) {
        if (at >= text.size())
            return false;
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        out = text.substr(at, end - at);
        if (!out.empty() && out.back() == '\r')
            out.pop_back();
        at = end + 1;
        ++line;
        return true;
    };
    auto fail = [&](const std::string& why) {
        error = path + ": line " + std::to_string(line) + ": " + why;
        fixes.clear();
        return false;
    };
    std::string l;
    if (!next(l) || l.rfind("STARTFONT", 0) != 0)
        return fail("not a BDF font");
    long encoding = -1;
    while (next(l)) {
        if (l.rfind("ENCODING ", 0) == 0) {
            char* end = nullptr;
            encoding = std::strtol(l.c_str() + 9, &end, 10);
            if (end == l.c_str() + 9)
                return fail("ENCODING without a number");
        } else if (l.rfind("BBX ", 0) == 0) {
            if (l.rfind("BBX 16 16 0 0", 0) != 0)
                return fail("a glyph that is not a 16x16 cell (" + l + ")");
        } else if (l == "BITMAP") {
            if (encoding < 0 || encoding >= long(kGlyphsPerBank * kBankTable.size()))
                return fail("a glyph outside U+0000..U+9FFF (ENCODING " + std::to_string(encoding) +
                            ")");
            std::array<std::uint16_t, kCellSize> rows{};
            for (int y = 0; y < kCellSize; ++y) {
                if (!next(l) || l.size() != 4 ||
                    l.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
                    return fail("expected a row of four hex digits");
                rows[std::size_t(y)] = std::uint16_t(std::strtoul(l.c_str(), nullptr, 16));
            }
            fixes[std::uint16_t(encoding)] = RecordOfRows(rows);
            encoding = -1;
        }
    }
    return true;
}

platform::FileResult WriteFixes(const std::string& path, const FixSet& fixes) {
    std::string glyphs;
    for (const auto& [cu, record] : fixes)
        glyphs += BdfGlyph(cu, record.data());
    const std::string text =
        "STARTFONT 2.1\n"
        "FONT -glyphsmith-fixes-medium-r-normal--16-160-75-75-c-160-ISO10646-1\n"
        "SIZE 16 75 75\nFONTBOUNDINGBOX 16 16 0 0\n"
        "STARTPROPERTIES 3\nFAMILY_NAME \"Glyphsmith Fixes\"\nCHARSET_REGISTRY \"ISO10646\"\n"
        "CHARSET_ENCODING \"1\"\nENDPROPERTIES\nCHARS " +
        std::to_string(fixes.size()) + "\n" + glyphs + "ENDFONT\n";
    return platform::ReplaceFile(path, text.data(), text.size());
}

int ApplyFixes(const FixSet& fixes, std::uint16_t first, std::span<std::uint8_t> bank,
               GlyphFacts* notes) {
    int n = 0;
    for (auto it = fixes.lower_bound(first);
         it != fixes.end() && it->first < std::size_t(first) + kGlyphsPerBank; ++it) {
        const std::size_t i = it->first - first;
        std::memcpy(bank.data() + i * kGlyphBytes, it->second.data(), kGlyphBytes);
        if (notes)
            notes[i].Fixed = true;
        ++n;
    }
    return n;
}

platform::FileResult SaveFix(const std::string& dir, std::uint16_t cu, const GlyphRecord& record) {
    const std::size_t row = cu / kGlyphsPerBank;
    if (row >= kBankTable.size()) {
        char text[48];
        std::snprintf(text, sizeof text, "U+%04X is past the banks (U+9FFF)", unsigned(cu));
        return platform::FileResult::Fail(text);
    }
    FixSet fixes;
    std::string error;
    if (!ReadFixes(FixesPath(dir), fixes, error))
        return platform::FileResult::Fail(error);
    const std::string path = BankPath(dir, row);
    std::vector<std::uint8_t> bank;
    if (platform::FileResult r = ReadBank(path, bank); !r)
        return platform::FileResult::Fail(path + ": " + r.Reason);
    // The fixes file first: a fix that is in it but not yet in the bank is
    // put there by the next run; the other way round it would be lost.
    fixes[cu] = record;
    if (platform::FileResult r = WriteFixes(FixesPath(dir), fixes); !r)
        return platform::FileResult::Fail(FixesPath(dir) + ": " + r.Reason);
    std::memcpy(bank.data() + (cu % kGlyphsPerBank) * kGlyphBytes, record.data(), kGlyphBytes);
    if (platform::FileResult r = platform::ReplaceFile(path, bank.data(), bank.size()); !r)
        return platform::FileResult::Fail(path + ": " + r.Reason + " (the fix is kept in " +
                                          kFixesFileName + "; the next run puts it in the bank)");
    return {};
}
