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

    char32_t operator()(const unsigned char* bytes, std::size_t n) {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            return 0;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char in[4];
        std::memcpy(in, bytes, n);
        char out[16];
        char* ip = in;
        char* op = out;
        std::size_t il = n, ol = sizeof out;
        if (iconv(cd_, &ip, &il, &op, &ol) == static_cast<std::size_t>(-1) || il != 0 ||
            op - out != 4)
            return 0;
        char32_t cp;
        std::memcpy(&cp, out, 4);
        return cp;
    }

private:
    iconv_t cd_;
    std::string error_;
};

void Add(LegacyCharset& set, std::uint16_t code, char32_t cp) {
    if (cp == 0 || cp >= 0x10000 || set.Code[cp] != 0)
        return;
    set.Code[cp] = code;
    set.All.push_back(code);
    set.Unicode.push_back(cp);
}

// A set some of whose converters are missing maps nothing, with the reason:
// half a set would draw a font with glyphs silently missing.
void Check(LegacyCharset& set, std::initializer_list<const Decoder*> used) {
    for (const Decoder* d : used)
        if (!d->Error().empty()) {
            set.Error = d->Error();
            std::fill(set.Code.begin(), set.Code.end(), 0);
            set.All.clear();
            set.Unicode.clear();
            return;
        }
}

LegacyCharset MakeJisX0208() {
    LegacyCharset set{"JIS X 0208", std::vector<std::uint16_t>(0x10000, 0), {}, {}, {}};
    Decoder eucJp("EUC-JP");
    for (unsigned row = 0x21; row <= 0x7E; ++row)
        for (unsigned cell = 0x21; cell <= 0x7E; ++cell) {
            const unsigned char euc[2] = {static_cast<unsigned char>(row | 0x80),
                                          static_cast<unsigned char>(cell | 0x80)};
            Add(set, static_cast<std::uint16_t>(row << 8 | cell), eucJp(euc, 2));
        }
    Check(set, {&eucJp});
    return set;
}

LegacyCharset MakeJisX0201() {
    LegacyCharset set{"JIS X 0201", std::vector<std::uint16_t>(0x10000, 0), {}, {}, {}};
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

const LegacyCharset* CharsetForRegistry(const std::string& registry, const std::string&) {
    // JISX0208.1978, .1983, .1990 and JISX0201.1976, whatever the encoding
    // field says (0 or 1: the same codes).
    if (StartsWithNoCase(registry, "JISX0208"))
        return &JisX0208();
    if (StartsWithNoCase(registry, "JISX0201"))
        return &JisX0201();
    return nullptr;
}

} // namespace platform
