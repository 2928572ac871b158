#include "Encodings.h"

#include <iconv.h>
#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <initializer_list>

namespace platform {

namespace {

// The one code point iconv gives for bytes in charset `from`, or 0 when it
// gives none or more than one.
class Decoder {
public:
    explicit Decoder(const char* from) : cd_(iconv_open("UTF-32LE", from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            error_ = std::string("the system's iconv cannot convert from ") + from + " (" +
                     std::strerror(errno) + ")";
    }
    // Why the converter could not be opened, or empty.
    const std::string& Error() const { return error_; }
    ~Decoder() {
        if (cd_ != reinterpret_cast<iconv_t>(-1))
            iconv_close(cd_);
    }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    // The characters iconv gives for bytes (empty for none).
    std::u32string operator()(const unsigned char* bytes, std::size_t n) {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            return {};
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char in[4];
        std::memcpy(in, bytes, n);
        char out[16];
        char* ip = in;
        char* op = out;
        std::size_t il = n, ol = sizeof out;
        if (iconv(cd_, &ip, &il, &op, &ol) == static_cast<std::size_t>(-1) || il != 0)
            return {};
        // A converter may hold a character back for a mark that could follow
        // (EUC-JISX0213's kana): the end of the input lets it go.
        if (iconv(cd_, nullptr, nullptr, &op, &ol) == static_cast<std::size_t>(-1))
            return {};
        std::u32string cps((op - out) / 4, U'\0');
        std::memcpy(cps.data(), out, cps.size() * 4);
        return cps;
    }

private:
    iconv_t cd_;
    std::string error_;
};

void Add(LegacyCharset& set, std::uint16_t code, const std::u32string& cps) {
    if (cps.size() > 1) {
        set.Sequences[code] = cps;
        return;
    }
    const char32_t cp = cps.empty() ? 0 : cps[0];
    if (cp == 0)
        return;
    set.All.push_back(code);
    set.Unicode.push_back(cp);
}

// A set some of whose converters are missing maps nothing, with the reason:
// half a set would draw a font with glyphs silently missing.
void Check(LegacyCharset& set, std::initializer_list<const Decoder*> used) {
    for (const Decoder* d : used)
        if (!d->Error().empty()) {
            set.Error = d->Error();
            set.All.clear();
            set.Unicode.clear();
            set.Sequences.clear();
            return;
        }
}

std::size_t Euc2(unsigned row, unsigned cell, unsigned char* b) {
    b[0] = static_cast<unsigned char>(row | 0x80);
    b[1] = static_cast<unsigned char>(cell | 0x80);
    return 2;
}

std::size_t Euc3(unsigned row, unsigned cell, unsigned char* b) {
    b[0] = 0x8F;
    b[1] = static_cast<unsigned char>(row | 0x80);
    b[2] = static_cast<unsigned char>(cell | 0x80);
    return 3;
}

// JIS row and cell as Shift_JIS bytes.
std::size_t ShiftJis(unsigned row, unsigned cell, unsigned char* b) {
    b[0] = static_cast<unsigned char>(((row + 1) >> 1) + (row <= 0x5E ? 0x70 : 0xB0));
    b[1] = static_cast<unsigned char>(cell + ((row & 1) ? (cell >= 0x60 ? 0x20 : 0x1F) : 0x7E));
    return 2;
}

// A 94x94 set: every row and cell 0x21..0x7E through the converter from
// `from`, as the bytes bytes(row, cell, out) makes (returning how many).
LegacyCharset MakeSet(const char* name, const char* from,
                      std::size_t (*bytes)(unsigned, unsigned, unsigned char*)) {
    LegacyCharset set{name, {}, {}, {}, {}};
    Decoder decoder(from);
    unsigned char b[4];
    for (unsigned row = 0x21; row <= 0x7E; ++row)
        for (unsigned cell = 0x21; cell <= 0x7E; ++cell) {
            const std::size_t n = bytes(row, cell, b);
            Add(set, static_cast<std::uint16_t>(row << 8 | cell), decoder(b, n));
        }
    Check(set, {&decoder});
    return set;
}

LegacyCharset MakeJisX0208() {
    return MakeSet("JIS X 0208", "EUC-JP", Euc2);
}

LegacyCharset MakeJisX0201() {
    LegacyCharset set{"JIS X 0201", {}, {}, {}, {}};
    Decoder roman("ISO646-JP"), eucJp("EUC-JP");
    for (unsigned b = 0x20; b <= 0x7E; ++b) {
        const unsigned char one = static_cast<unsigned char>(b);
        Add(set, static_cast<std::uint16_t>(b), roman(&one, 1));
    }
    for (unsigned b = 0xA1; b <= 0xDF; ++b) {
        const unsigned char kana[2] = {0x8E, static_cast<unsigned char>(b)};
        Add(set, static_cast<std::uint16_t>(b), eucJp(kana, 2));
    }
    Check(set, {&roman, &eucJp});
    return set;
}

bool StartsWithNoCase(const std::string& s, const char* prefix) {
    return strncasecmp(s.c_str(), prefix, std::strlen(prefix)) == 0;
}

} // namespace

const LegacyCharset& JisX0208() {
    static const LegacyCharset set = MakeJisX0208();
    return set;
}

const LegacyCharset& JisX0201() {
    static const LegacyCharset set = MakeJisX0201();
    return set;
}

const LegacyCharset& JisX0213Plane1() {
    static const LegacyCharset set = MakeSet("JIS X 0213 plane 1", "EUC-JISX0213", Euc2);
    return set;
}

const LegacyCharset& JisX0213Plane2() {
    static const LegacyCharset set = MakeSet("JIS X 0213 plane 2", "EUC-JISX0213", Euc3);
    return set;
}

const LegacyCharset& JisX0212() {
    static const LegacyCharset set = MakeSet("JIS X 0212", "EUC-JP", Euc3);
    return set;
}

const LegacyCharset& Cp932ByJisCode() {
    static const LegacyCharset set = MakeSet("CP932", "CP932", ShiftJis);
    return set;
}

char32_t Decode(const LegacyCharset& set, std::uint16_t code) {
    const auto it = std::lower_bound(set.All.begin(), set.All.end(), code);
    return it != set.All.end() && *it == code ? set.Unicode[std::size_t(it - set.All.begin())] : 0;
}

bool Is1978Registry(const std::string& registry) {
    return StartsWithNoCase(registry, "JISX0208.1978") || StartsWithNoCase(registry, "JISC6226");
}

LegacySet LegacySetFor(const std::string& registry, const std::string& encoding) {
    // JISX0208.1978, .1983, .1990 and JISX0201.1976, whatever the encoding
    // field says (0 or 1: the same codes).
    if (StartsWithNoCase(registry, "JISX0208") || StartsWithNoCase(registry, "JISC6226"))
        return JisX0208;
    if (StartsWithNoCase(registry, "JISX0201"))
        return JisX0201;
    if (StartsWithNoCase(registry, "JISX0213"))
        return encoding == "2" ? JisX0213Plane2 : JisX0213Plane1;
    if (StartsWithNoCase(registry, "JISX0212"))
        return JisX0212;
    return nullptr;
}

const LegacyCharset* CharsetForRegistry(const std::string& registry, const std::string& encoding) {
    const LegacySet set = LegacySetFor(registry, encoding);
    return set ? &set() : nullptr;
}

} // namespace platform
