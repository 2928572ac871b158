// Pairs of characters that readers confuse and a font designs apart (è é,
// 0 O, ー 一, カ 力, 土 士), and the ones a set of banks draws alike: a
// measure to compare fonts and sizes by.
//
// Failures: none; a pair one of whose characters is blank is apart.
#pragma once

#include "bank/Bank.h"

#include <string>
#include <vector>

struct ConfusablePair {
    char16_t A, B;
};

// The built-in list: accented letters, digits and letters, dashes and the
// long vowel mark, kana and the kanji they look like, kana told apart by
// their marks, and kanji a stroke apart.
const std::vector<ConfusablePair>& ConfusablePairs();

// Of the list, the pairs whose records in banks are the same, both inked.
std::vector<ConfusablePair> AlikeInBanks(const BankSet& banks);

// "è é, 0 O": pairs as text, at most max of them, then ", ...".
std::string PairsText(const std::vector<ConfusablePair>& pairs, std::size_t max = 16);
