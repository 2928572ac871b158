#include "faces/Encodings.h"

#include FT_BDF_H

#include <iconv.h>
#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <utility>

namespace faces {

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
    LegacyCharset set{name, {}, {}, {}, {}, {}};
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

// A code of a set and the bytes a converter reads it as.
struct CodeBytes {
    std::uint16_t code;
    unsigned char bytes[4];
    std::size_t n;
};

// A converter and the codes it is asked for (nullptr: every code).
struct Reader {
    const char* from;
    bool (*reads)(std::uint16_t code) = nullptr;
};

// Fills set.Canonical: for each character at several codes, the code whose
// bytes the converter `to` writes the character as (none where it writes
// bytes of no such code).
void CanonicalCodes(LegacyCharset& set, const char* to, const std::vector<CodeBytes>& codes) {
    std::map<char32_t, int> seen;
    for (char32_t cp : set.Unicode)
        ++seen[cp];
    iconv_t cd = reinterpret_cast<iconv_t>(-1);
    for (const auto& [cp, n] : seen) {
        if (n < 2)
            continue;
        if (cd == reinterpret_cast<iconv_t>(-1) &&
            (cd = iconv_open(to, "UTF-32LE")) == reinterpret_cast<iconv_t>(-1))
            return;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char32_t in[1] = {cp};
        char out[8];
        char* ip = reinterpret_cast<char*>(in);
        char* op = out;
        std::size_t il = sizeof in, ol = sizeof out;
        if (iconv(cd, &ip, &il, &op, &ol) == static_cast<std::size_t>(-1) ||
            iconv(cd, nullptr, nullptr, &op, &ol) == static_cast<std::size_t>(-1))
            continue;
        const std::size_t len = std::size_t(op - out);
        for (const CodeBytes& c : codes)
            if (c.n == len && std::memcmp(c.bytes, out, len) == 0) {
                if (Decode(set, c.code) == cp)
                    set.Canonical[cp] = c.code;
                break;
            }
    }
    if (cd != reinterpret_cast<iconv_t>(-1))
        iconv_close(cd);
}

// A set read through readers in turn: each code gets the characters of the
// first reader that gives any.
LegacyCharset MakeFrom(std::string name, std::initializer_list<Reader> readers,
                       const std::vector<CodeBytes>& codes) {
    LegacyCharset set{std::move(name), {}, {}, {}, {}, {}};
    std::vector<std::unique_ptr<Decoder>> decoders;
    for (const Reader& r : readers)
        decoders.push_back(std::make_unique<Decoder>(r.from));
    for (const CodeBytes& c : codes) {
        std::u32string cps;
        std::size_t k = 0;
        for (const Reader& r : readers) {
            if (!r.reads || r.reads(c.code))
                cps = (*decoders[k])(c.bytes, c.n);
            ++k;
            if (!cps.empty())
                break;
        }
        Add(set, c.code, cps);
    }
    for (const auto& d : decoders)
        Check(set, {d.get()});
    // Written back by the reader of every code.
    const char* to = readers.begin()->from;
    for (const Reader& r : readers)
        if (!r.reads) {
            to = r.from;
            break;
        }
    CanonicalCodes(set, to, codes);
    return set;
}

// Two-byte codes: lead bytes first..last, each with the trail bytes of the
// ranges given.
std::vector<CodeBytes> TwoByteCodes(unsigned first, unsigned last,
                                    std::initializer_list<std::pair<unsigned, unsigned>> trails) {
    std::vector<CodeBytes> codes;
    for (unsigned lead = first; lead <= last; ++lead)
        for (const auto& [lo, hi] : trails)
            for (unsigned trail = lo; trail <= hi; ++trail)
                codes.push_back({static_cast<std::uint16_t>(lead << 8 | trail),
                                 {static_cast<unsigned char>(lead),
                                  static_cast<unsigned char>(trail)},
                                 2});
    return codes;
}

// A 94x94 set's row and cell (0x2121..0x7E7E) as EUC bytes, two or, with a
// single shift and a plane byte, four.
std::vector<CodeBytes> EucCodes(unsigned char plane = 0) {
    std::vector<CodeBytes> codes;
    for (unsigned row = 0x21; row <= 0x7E; ++row)
        for (unsigned cell = 0x21; cell <= 0x7E; ++cell) {
            CodeBytes c{static_cast<std::uint16_t>(row << 8 | cell), {}, 0};
            if (plane) {
                c.bytes[c.n++] = 0x8E;
                c.bytes[c.n++] = plane;
            }
            c.bytes[c.n++] = static_cast<unsigned char>(row | 0x80);
            c.bytes[c.n++] = static_cast<unsigned char>(cell | 0x80);
            codes.push_back(c);
        }
    return codes;
}

std::vector<CodeBytes> SingleByteCodes() {
    std::vector<CodeBytes> codes;
    for (unsigned b = 0; b <= 0xFF; ++b)
        codes.push_back({static_cast<std::uint16_t>(b), {static_cast<unsigned char>(b)}, 1});
    return codes;
}

// ETen's extension of Big5 (kana, circled numbers, Cyrillic and more in
// C6A1..C8FE), which iconv's BIG5 maps to private-use code points and its
// BIG5-HKSCS to the characters.
bool InEtenExtension(std::uint16_t code) {
    return code >= 0xC6A1 && code <= 0xC8FE;
}

LegacyCharset MakeJisX0208() {
    return MakeSet("JIS X 0208", "EUC-JP", Euc2);
}

LegacyCharset MakeJisX0201() {
    LegacyCharset set{"JIS X 0201", {}, {}, {}, {}, {}};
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

// Chinese and Korean sets. Big5's codes are its bytes (0xA140..0xF9FE),
// GBK's and GB 18030's their two-byte codes, the 94x94 sets' row and cell.
const LegacyCharset& Gb2312() {
    static const LegacyCharset set = MakeFrom("GB 2312", {{"EUC-CN"}}, EucCodes());
    return set;
}

const LegacyCharset& Gbk() {
    static const LegacyCharset set =
        MakeFrom("GBK", {{"GBK"}}, TwoByteCodes(0x81, 0xFE, {{0x40, 0x7E}, {0x80, 0xFE}}));
    return set;
}

const LegacyCharset& Gb18030() {
    static const LegacyCharset set = MakeFrom("GB 18030 (two-byte codes)", {{"GB18030"}},
                                              TwoByteCodes(0x81, 0xFE, {{0x40, 0x7E}, {0x80, 0xFE}}));
    return set;
}

namespace {
std::vector<CodeBytes> Big5Codes() {
    return TwoByteCodes(0x81, 0xFE, {{0x40, 0x7E}, {0xA1, 0xFE}});
}
} // namespace

const LegacyCharset& Big5() {
    static const LegacyCharset set = MakeFrom("Big5", {{"BIG5"}}, Big5Codes());
    return set;
}

const LegacyCharset& Big5Eten() {
    static const LegacyCharset set =
        MakeFrom("Big5 (ETen)", {{"BIG5-HKSCS", InEtenExtension}, {"BIG5"}}, Big5Codes());
    return set;
}

const LegacyCharset& Big5Hkscs() {
    static const LegacyCharset set = MakeFrom("Big5-HKSCS", {{"BIG5-HKSCS"}}, Big5Codes());
    return set;
}

const LegacyCharset& KsX1001() {
    static const LegacyCharset set = MakeFrom("KS X 1001", {{"EUC-KR"}}, EucCodes());
    return set;
}

template <int Plane>
const LegacyCharset& Cns11643() {
    static const LegacyCharset set = MakeFrom("CNS 11643 plane " + std::to_string(Plane),
                                              {{"EUC-TW"}}, EucCodes(0xA0 + Plane));
    return set;
}

namespace {

// A single-byte set by iconv's name for it.
template <const char* Name>
const LegacyCharset& SingleByte() {
    static const LegacyCharset set = MakeFrom(Name, {{Name}}, SingleByteCodes());
    return set;
}

constexpr char kIso8859_2[] = "ISO-8859-2", kIso8859_3[] = "ISO-8859-3",
               kIso8859_4[] = "ISO-8859-4", kIso8859_5[] = "ISO-8859-5",
               kIso8859_6[] = "ISO-8859-6", kIso8859_7[] = "ISO-8859-7",
               kIso8859_8[] = "ISO-8859-8", kIso8859_9[] = "ISO-8859-9",
               kIso8859_10[] = "ISO-8859-10", kIso8859_11[] = "ISO-8859-11",
               kIso8859_13[] = "ISO-8859-13", kIso8859_14[] = "ISO-8859-14",
               kIso8859_15[] = "ISO-8859-15", kIso8859_16[] = "ISO-8859-16",
               kKoi8R[] = "KOI8-R", kKoi8U[] = "KOI8-U", kCp1250[] = "CP1250",
               kCp1251[] = "CP1251", kCp1252[] = "CP1252", kCp1253[] = "CP1253",
               kCp1254[] = "CP1254", kCp1255[] = "CP1255", kCp1256[] = "CP1256",
               kCp1257[] = "CP1257", kCp1258[] = "CP1258";

// A set from a table by its name, case aside.
template <std::size_t N>
LegacySet Lookup(const std::pair<const char*, LegacySet> (&table)[N], const std::string& name) {
    for (const auto& [n, set] : table)
        if (strcasecmp(name.c_str(), n) == 0)
            return set;
    return nullptr;
}

// ISO8859-N's part N (the first is Unicode's own first 256 code points,
// which the rasteriser reads as Unicode).
LegacySet Iso8859(const std::string& part) {
    static const std::pair<const char*, LegacySet> parts[] = {
        {"2", SingleByte<kIso8859_2>},   {"3", SingleByte<kIso8859_3>},
        {"4", SingleByte<kIso8859_4>},   {"5", SingleByte<kIso8859_5>},
        {"6", SingleByte<kIso8859_6>},   {"7", SingleByte<kIso8859_7>},
        {"8", SingleByte<kIso8859_8>},   {"9", SingleByte<kIso8859_9>},
        {"10", SingleByte<kIso8859_10>}, {"11", SingleByte<kIso8859_11>},
        {"13", SingleByte<kIso8859_13>}, {"14", SingleByte<kIso8859_14>},
        {"15", SingleByte<kIso8859_15>}, {"16", SingleByte<kIso8859_16>}};
    return Lookup(parts, part);
}

// CP1250 to CP1258 by their name ("CP1251", "cp1251").
LegacySet WindowsCodePage(const std::string& name) {
    static const std::pair<const char*, LegacySet> pages[] = {
        {"CP1250", SingleByte<kCp1250>}, {"CP1251", SingleByte<kCp1251>},
        {"CP1252", SingleByte<kCp1252>}, {"CP1253", SingleByte<kCp1253>},
        {"CP1254", SingleByte<kCp1254>}, {"CP1255", SingleByte<kCp1255>},
        {"CP1256", SingleByte<kCp1256>}, {"CP1257", SingleByte<kCp1257>},
        {"CP1258", SingleByte<kCp1258>}};
    return Lookup(pages, name);
}

LegacySet CnsPlane(const std::string& plane) {
    static const std::pair<const char*, LegacySet> planes[] = {
        {"1", Cns11643<1>}, {"2", Cns11643<2>}, {"3", Cns11643<3>}, {"4", Cns11643<4>},
        {"5", Cns11643<5>}, {"6", Cns11643<6>}, {"7", Cns11643<7>}};
    return Lookup(planes, plane);
}

} // namespace

char32_t Decode(const LegacyCharset& set, std::uint16_t code) {
    const auto it = std::lower_bound(set.All.begin(), set.All.end(), code);
    return it != set.All.end() && *it == code ? set.Unicode[std::size_t(it - set.All.begin())] : 0;
}

bool BitmapCharsetId(FT_Face face, std::string& registry, std::string& encoding) {
    if (FT_IS_SCALABLE(face))
        return false;
    const char* enc = nullptr;
    const char* reg = nullptr;
    if (FT_Get_BDF_Charset_ID(face, &enc, &reg) == 0 && reg && *reg) {
        registry = reg;
        encoding = enc ? enc : "";
        return true;
    }
    // "-ETen-Fixed-Medium-R-Normal--16-150-75-75-C-160-Big5.ETen-0": an XLFD
    // name has 14 fields, the last two the registry and the encoding.
    BDF_PropertyRec name{};
    if (FT_Get_BDF_Property(face, "FONT", &name) != 0 || name.type != BDF_PROPERTY_TYPE_ATOM ||
        !name.u.atom)
        return false;
    const std::string xlfd = name.u.atom;
    if (xlfd.empty() || xlfd[0] != '-' || std::count(xlfd.begin(), xlfd.end(), '-') != 14)
        return false;
    const std::size_t last = xlfd.rfind('-');
    const std::size_t before = xlfd.rfind('-', last - 1);
    registry = xlfd.substr(before + 1, last - before - 1);
    encoding = xlfd.substr(last + 1);
    return !registry.empty();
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
    // GB2312.1980, GB2312.80&GB8565.88 (whose additions iconv does not
    // know: they are counted as codes mapping to no character).
    if (StartsWithNoCase(registry, "GB2312"))
        return Gb2312;
    if (StartsWithNoCase(registry, "GBK"))
        return Gbk;
    if (StartsWithNoCase(registry, "GB18030"))
        return Gb18030;
    if (StartsWithNoCase(registry, "BIG5.HKSCS") || StartsWithNoCase(registry, "BIG5HKSCS") ||
        StartsWithNoCase(registry, "BIG5-HKSCS"))
        return Big5Hkscs;
    if (StartsWithNoCase(registry, "BIG5.ETEN"))
        return Big5Eten;
    if (StartsWithNoCase(registry, "BIG5"))
        return Big5;
    // KSC5601.1987 and KSX1001.1997 in row and cell; KSC5601.1992-3 is
    // Johab, another layout of the codes, and is not read.
    if ((StartsWithNoCase(registry, "KSC5601") || StartsWithNoCase(registry, "KSX1001")) &&
        (encoding == "0" || encoding == "1"))
        return KsX1001;
    if (StartsWithNoCase(registry, "CNS11643"))
        return CnsPlane(encoding);
    if (strcasecmp(registry.c_str(), "ISO8859") == 0)
        return Iso8859(encoding);
    if (strcasecmp(registry.c_str(), "KOI8") == 0)
        return strcasecmp(encoding.c_str(), "R") == 0   ? SingleByte<kKoi8R>
               : strcasecmp(encoding.c_str(), "U") == 0 ? SingleByte<kKoi8U>
                                                        : nullptr;
    // "microsoft-cp1251" as X names it, or "CP1251-0".
    if (strcasecmp(registry.c_str(), "MICROSOFT") == 0)
        return WindowsCodePage(encoding);
    return WindowsCodePage(registry);
}

LegacySet LegacySetNamed(const std::string& name) {
    static const std::pair<const char*, LegacySet> sets[] = {
        {"JIS X 0208", JisX0208},
        {"JIS X 0201", JisX0201},
        {"JIS X 0213 plane 1", JisX0213Plane1},
        {"JIS X 0213 plane 2", JisX0213Plane2},
        {"JIS X 0212", JisX0212},
        {"GB 2312", Gb2312},
        {"GBK", Gbk},
        {"GB 18030 (two-byte codes)", Gb18030},
        {"Big5", Big5},
        {"Big5 (ETen)", Big5Eten},
        {"Big5-HKSCS", Big5Hkscs},
        {"KS X 1001", KsX1001},
        {"CNS 11643 plane 1", Cns11643<1>},
        {"CNS 11643 plane 2", Cns11643<2>},
        {"CNS 11643 plane 3", Cns11643<3>},
        {"CNS 11643 plane 4", Cns11643<4>},
        {"CNS 11643 plane 5", Cns11643<5>},
        {"CNS 11643 plane 6", Cns11643<6>},
        {"CNS 11643 plane 7", Cns11643<7>}};
    return Lookup(sets, name);
}

const LegacyCharset* CharsetForRegistry(const std::string& registry, const std::string& encoding) {
    const LegacySet set = LegacySetFor(registry, encoding);
    return set ? &set() : nullptr;
}

} // namespace faces
