#include "bank/Legibility.h"

#include "text/Text.h"

#include <algorithm>
#include <cstring>

const std::vector<ConfusablePair>& ConfusablePairs() {
    static const std::vector<ConfusablePair> pairs = [] {
        std::vector<ConfusablePair> all;
        const char16_t* const lists[] = {
            // Accents that differ by their slant, or by their mark.
            u"èéàáìíòóùúÈÉÀÁÌÍÒÓÙÚêëâäôöûüãâñn",
            // Digits and letters.
            u"0O1l1IlIo0",
            // The long vowel mark, the kanji one and the dashes.
            u"ー一ー—一——―",
            // Katakana and the kanji they look like.
            u"カ力エ工ロ口ニ二ハ八タ夕ト卜",
            // Kana told apart by a mark, or by their form alone.
            u"へヘぺべパバピビプブペベポボぱばぴびぷぶぽぼシツソンクケ",
            // Kanji a stroke apart.
            u"土士未末日曰己已人入千干大犬大太刀力天夫午牛王玉",
        };
        for (const char16_t* list : lists)
            for (std::size_t i = 0; list[i] && list[i + 1]; i += 2)
                all.push_back({list[i], list[i + 1]});
        return all;
    }();
    return pairs;
}

std::vector<ConfusablePair> AlikeInBanks(const BankSet& banks) {
    std::vector<ConfusablePair> alike;
    if (banks.size() != kBankTable.size())
        return alike;
    for (const ConfusablePair& p : ConfusablePairs()) {
        if (std::max(p.A, p.B) >= kGlyphsPerBank * kBankTable.size())
            continue;
        const std::uint8_t* a = RecordOf(banks, p.A);
        const std::uint8_t* b = RecordOf(banks, p.B);
        if (RecordInk(a) > 0 && std::memcmp(a, b, kGlyphBytes) == 0)
            alike.push_back(p);
    }
    return alike;
}

std::string PairsText(const std::vector<ConfusablePair>& pairs, std::size_t max) {
    std::string text;
    for (std::size_t k = 0; k < pairs.size() && k < max; ++k)
        text += (k ? ", " : "") + EncodeUtf8(pairs[k].A) + " " + EncodeUtf8(pairs[k].B);
    return text + (pairs.size() > max ? ", ..." : "");
}
