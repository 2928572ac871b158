// The characters on each glyph record of a run: which records more than one
// character shares. A flat table, so that indexing a run's forty thousand
// glyphs costs a few milliseconds.
#pragma once

#include "bank/Bank.h"

#include <cstdint>
#include <vector>

class RecordIndex {
public:
    RecordIndex();

    // cu is drawn with record, after the characters already on it.
    void Add(const GlyphRecord& record, char16_t cu);
    // cu is no longer drawn with from but with to.
    void Move(char16_t cu, const GlyphRecord& from, const GlyphRecord& to);
    // The characters on record, in the order they came.
    std::vector<char16_t> On(const GlyphRecord& record) const;
    // Whether any character is on record; more than one.
    bool Taken(const GlyphRecord& record) const;
    bool Shared(const GlyphRecord& record) const;

private:
    struct Slot {
        GlyphRecord Record{};
        std::int32_t Head = -1, Tail = -1; // the first and last of its members
        bool Used = false;
    };
    struct Member {
        char16_t Cu;
        std::int32_t Next;
    };
    std::size_t Find(const GlyphRecord& record) const; // its slot, or the free one it would take
    void Grow();

    std::vector<Slot> slots_;
    std::vector<Member> members_;
    std::size_t used_ = 0;
};
