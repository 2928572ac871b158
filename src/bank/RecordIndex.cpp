/*
 * Keeps, for a glyph record, the code units drawn with it, in the order they were added. slots_ is
 * an open-addressed hash table keyed by the record, and a used slot heads a linked list whose
 * links are indexes into members_, with -1 for the end. Find probes for readers and writers alike
 * but needs a non-empty table, so the readers test slots_ first and Add grows it.
 */
#include "bank/RecordIndex.h"

#include <algorithm>
#include <cstring>

namespace {

std::size_t HashOf(const GlyphRecord& r) {
    // Four words, each mixed in by multiplication.
    std::uint64_t h = 0;
    for (std::size_t k = 0; k < r.size(); k += 8) {
        std::uint64_t w;
        std::memcpy(&w, r.data() + k, sizeof w);
        h = (h ^ w) * 0x9E3779B97F4A7C15u;
        h ^= h >> 29;
    }
    return std::size_t(h);
}

} // namespace

RecordIndex::RecordIndex() = default;

std::size_t RecordIndex::Find(const GlyphRecord& record) const {
    // The mask stands in for a remainder only because Grow keeps the size a power of two. The
    // probe ends because Add leaves a third of the slots unused.
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = HashOf(record) & mask;; at = (at + 1) & mask)
        if (!slots_[at].Used || slots_[at].Record == record)
            return at;
}

void RecordIndex::Grow() {
    // Kept under two-thirds full, taken when the first record comes.
    std::vector<Slot> old(std::max<std::size_t>(slots_.size() * 2, std::size_t(1) << 12));
    old.swap(slots_);
    for (const Slot& s : old)
        if (s.Used)
            slots_[Find(s.Record)] = s;
}

void RecordIndex::Add(const GlyphRecord& record, char16_t cu) {
    // With 4096 slots the table grows once used_ is 2730, since 3 * 2731 is 8193 against 8192.
    if (3 * (used_ + 1) > 2 * slots_.size())
        Grow();
    Slot& s = slots_[Find(record)];
    if (!s.Used) {
        s.Used = true;
        s.Record = record;
        ++used_;
    }
    const auto at = std::int32_t(members_.size());
    members_.push_back({cu, -1});
    if (s.Tail < 0)
        s.Head = at;
    else
        members_[std::size_t(s.Tail)].Next = at;
    s.Tail = at;
}

void RecordIndex::Move(char16_t cu, const GlyphRecord& from, const GlyphRecord& to) {
    if (!slots_.empty()) {
        Slot& s = slots_[Find(from)];
        for (std::int32_t at = s.Used ? s.Head : -1, before = -1; at >= 0;
             before = at, at = members_[std::size_t(at)].Next) {
            if (members_[std::size_t(at)].Cu != cu)
                continue;
            const std::int32_t next = members_[std::size_t(at)].Next;
            (before < 0 ? s.Head : members_[std::size_t(before)].Next) = next;
            // Tail falls back to the member before, or to -1 when the list is now empty, which
            // makes the next Add set Head again.
            if (s.Tail == at)
                s.Tail = before;
            break;
        }
    }
    Add(to, cu);
}

std::vector<char16_t> RecordIndex::On(const GlyphRecord& record) const {
    std::vector<char16_t> on;
    if (slots_.empty())
        return on;
    const Slot& s = slots_[Find(record)];
    if (s.Used)
        for (std::int32_t at = s.Head; at >= 0; at = members_[std::size_t(at)].Next)
            on.push_back(members_[std::size_t(at)].Cu);
    return on;
}

bool RecordIndex::Taken(const GlyphRecord& record) const {
    if (slots_.empty())
        return false;
    const Slot& s = slots_[Find(record)];
    // A slot whose code units have all moved away stays Used, so Head decides.
    return s.Used && s.Head >= 0;
}

bool RecordIndex::Shared(const GlyphRecord& record) const {
    if (slots_.empty())
        return false;
    const Slot& s = slots_[Find(record)];
    return s.Used && s.Head >= 0 && members_[std::size_t(s.Head)].Next >= 0;
}
