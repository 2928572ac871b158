#include "bank/Topology.h"

// Each row is cut into runs of ink and paper, and runs touching the row
// above are joined: a run's cost, not a pixel's, so a design square is
// quick.
std::pair<int, int> Topology(const std::vector<std::uint8_t>& ink, int side) {
    struct Run {
        int from, to; // columns, inclusive
        bool inked;
        int label;
    };
    std::vector<int> parent;
    std::vector<std::uint8_t> edge;  // paper reaching the image's edge
    std::vector<std::uint8_t> inkedOf; // a label's run is ink
    auto root = [&](int a) {
        while (parent[std::size_t(a)] != a)
            a = parent[std::size_t(a)] = parent[std::size_t(parent[std::size_t(a)])];
        return a;
    };
    auto join = [&](int a, int b) {
        a = root(a);
        b = root(b);
        if (a == b)
            return;
        parent[std::size_t(b)] = a;
        edge[std::size_t(a)] |= edge[std::size_t(b)];
    };
    std::vector<Run> above, row;
    for (int y = 0; y < side; ++y) {
        row.clear();
        const std::uint8_t* line = ink.data() + std::size_t(y) * std::size_t(side);
        for (int x = 0; x < side;) {
            const bool inked = line[x] != 0;
            int end = x;
            while (end + 1 < side && (line[end + 1] != 0) == inked)
                ++end;
            const int label = int(parent.size());
            parent.push_back(label);
            edge.push_back(!inked && (y == 0 || y == side - 1 || x == 0 || end == side - 1));
            inkedOf.push_back(inked);
            row.push_back({x, end, inked, label});
            x = end + 1;
        }
        // Ink touches at corners too; paper only side by side.
        for (const Run& r : row)
            for (const Run& a : above) {
                const int reach = r.inked ? 1 : 0;
                if (a.inked == r.inked && a.from <= r.to + reach && a.to >= r.from - reach)
                    join(a.label, r.label);
            }
        std::swap(above, row);
    }
    int pieces = 0, holes = 0;
    for (int label = 0; label < int(parent.size()); ++label)
        if (root(label) == label) {
            if (inkedOf[std::size_t(label)])
                ++pieces;
            else
                holes += !edge[std::size_t(label)];
        }
    return {pieces, holes};
}

