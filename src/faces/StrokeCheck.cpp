// Whether hinting lost a stroke of a glyph, from its outline before and
// after hinting and the two renderings.
#include "faces/StrokeCheck.h"

#include FT_OUTLINE_H

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <utility>

namespace faces {

namespace {

// The walk along an outline that sums the area it encloses.
struct AreaWalk {
    FT_Vector at{};
    double twice = 0; // twice the signed area, in 26.6 units squared
    void LineTo(double x, double y) {
        twice += double(at.x) * y - x * double(at.y);
        at.x = FT_Pos(x);
        at.y = FT_Pos(y);
    }
};

} // namespace

int Counters(const FT_Outline& outline) {
    const FT_Orientation way = FT_Outline_Get_Orientation(const_cast<FT_Outline*>(&outline));
    if (way == FT_ORIENTATION_NONE)
        return 0;
    // Outer contours turn clockwise in a TrueType outline (a negative area,
    // y up), counter-clockwise in a PostScript one; a counter the other way.
    const double outer = way == FT_ORIENTATION_TRUETYPE ? -1 : 1;
    int counters = 0, first = 0;
    for (int c = 0; c < outline.n_contours; ++c) {
        const int last = outline.contours[c];
        double area = 0;
        for (int p = first; p <= last; ++p) {
            const FT_Vector& a = outline.points[p];
            const FT_Vector& b = outline.points[p == last ? first : p + 1];
            area += double(a.x) * double(b.y) - double(b.x) * double(a.y);
        }
        counters += area * outer < 0;
        first = last + 1;
    }
    return counters;
}

int Holes(const GlyphImage& img) {
    // The paper around the image, a pixel wide, is outside; paper reached
    // from it through paper (across and down) is too; what is left is holes.
    const int w = img.Width + 2, h = img.Rows + 2;
    if (img.Width <= 0 || img.Rows <= 0 ||
        img.Ink.size() < std::size_t(img.Width) * std::size_t(img.Rows))
        return 0;
    std::vector<std::uint8_t> seen(std::size_t(w) * std::size_t(h), 0);
    auto paper = [&](int x, int y) {
        return x <= 0 || y <= 0 || x > img.Width || y > img.Rows ||
               !img.Ink[std::size_t(y - 1) * std::size_t(img.Width) + std::size_t(x - 1)];
    };
    std::vector<int> stack;
    auto fill = [&](int x0, int y0) {
        stack.assign(1, y0 * w + x0);
        seen[std::size_t(y0 * w + x0)] = 1;
        while (!stack.empty()) {
            const int at = stack.back();
            stack.pop_back();
            const int x = at % w, y = at / w;
            for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                const int nx = x + dx, ny = y + dy;
                if (nx < 0 || ny < 0 || nx >= w || ny >= h || seen[std::size_t(ny * w + nx)] ||
                    !paper(nx, ny))
                    continue;
                seen[std::size_t(ny * w + nx)] = 1;
                stack.push_back(ny * w + nx);
            }
        }
    };
    fill(0, 0);
    int holes = 0;
    for (int y = 1; y <= img.Rows; ++y)
        for (int x = 1; x <= img.Width; ++x)
            if (!seen[std::size_t(y * w + x)] && paper(x, y)) {
                ++holes;
                fill(x, y);
            }
    return holes;
}

double OutlineArea(FT_Outline& outline) {
    FT_Outline_Funcs funcs{};
    funcs.move_to = [](const FT_Vector* to, void* u) {
        static_cast<AreaWalk*>(u)->at = *to;
        return 0;
    };
    funcs.line_to = [](const FT_Vector* to, void* u) {
        static_cast<AreaWalk*>(u)->LineTo(double(to->x), double(to->y));
        return 0;
    };
    funcs.conic_to = [](const FT_Vector* c, const FT_Vector* to, void* u) {
        auto* w = static_cast<AreaWalk*>(u);
        const double mx = 0.25 * double(w->at.x) + 0.5 * double(c->x) + 0.25 * double(to->x);
        const double my = 0.25 * double(w->at.y) + 0.5 * double(c->y) + 0.25 * double(to->y);
        w->LineTo(mx, my);
        w->LineTo(double(to->x), double(to->y));
        return 0;
    };
    funcs.cubic_to = [](const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* u) {
        auto* w = static_cast<AreaWalk*>(u);
        const double mx = 0.125 * double(w->at.x) + 0.375 * double(c1->x) + 0.375 * double(c2->x) +
                          0.125 * double(to->x);
        const double my = 0.125 * double(w->at.y) + 0.375 * double(c1->y) + 0.375 * double(c2->y) +
                          0.125 * double(to->y);
        w->LineTo(mx, my);
        w->LineTo(double(to->x), double(to->y));
        return 0;
    };
    AreaWalk walk;
    if (FT_Outline_Decompose(&outline, &funcs, &walk) != 0)
        return 0;
    return std::abs(walk.twice) / 2 / (64.0 * 64.0);
}

namespace {

// The convex hull of up to six points, counter-clockwise (Andrew's monotone
// chain), and whether a point lies in it; a hull of one or two points (no
// area) holds the points on that segment.
class Hull {
public:
    Hull(const FT_Vector* const* at, int n) {
        FT_Vector p[6];
        for (int k = 0; k < n; ++k)
            p[k] = *at[k];
        for (int k = 1; k < n; ++k) // by x, then y
            for (int j = k;
                 j > 0 && (p[j].x < p[j - 1].x || (p[j].x == p[j - 1].x && p[j].y < p[j - 1].y));
                 --j)
                std::swap(p[j], p[j - 1]);
        for (int k = 0; k < n; ++k) {
            while (h_ >= 2 && Cross(hull_[h_ - 2], hull_[h_ - 1], p[k].x, p[k].y) <= 0)
                --h_;
            hull_[h_++] = p[k];
        }
        for (int k = n - 2, lower = h_ + 1; k >= 0; --k) {
            while (h_ >= lower && Cross(hull_[h_ - 2], hull_[h_ - 1], p[k].x, p[k].y) <= 0)
                --h_;
            hull_[h_++] = p[k];
        }
        h_ = std::max(1, h_ - 1); // the first point closes the chain
    }

    bool Contains(long cx, long cy) const {
        if (h_ <= 2)
            return Cross(hull_[0], hull_[h_ - 1], cx, cy) == 0;
        for (int k = 0; k < h_; ++k)
            if (Cross(hull_[k], hull_[(k + 1) % h_], cx, cy) < 0)
                return false;
        return true;
    }

private:
    static long long Cross(const FT_Vector& o, const FT_Vector& a, long bx, long by) {
        return (long long)(a.x - o.x) * (by - o.y) - (long long)(a.y - o.y) * (bx - o.x);
    }
    FT_Vector hull_[12];
    int h_ = 0;
};

} // namespace

void StrokeCheck::KeepHinted(const FT_Outline& hinted) {
    hintedPoints_.assign(hinted.points, hinted.points + hinted.n_points);
    hintedOutlineFlags_ = hinted.flags;
}

bool StrokeCheck::KeptByHinting(const FT_Outline& unhinted, const GlyphImage& hinted) {
    // The hinted outline ignores dropouts: a stroke thinner than a pixel
    // can vanish wherever it lies, however little the points moved.
    if (hintedOutlineFlags_ & FT_OUTLINE_IGNORE_DROPOUTS)
        return false;
    const std::vector<FT_Vector>& moved = hintedPoints_;
    if (std::size_t(unhinted.n_points) != moved.size() || unhinted.n_points == 0)
        return false;
    // A pixel is ink when its centre is inside the outline. Moving the
    // points from where the unhinted outline has them to where hinting put
    // them, each piece of the outline stays inside the convex hull of its
    // control points at both places; a centre outside every such hull is
    // inside both outlines or neither, and so inked by both renderings or by
    // neither. Only centres inside a hull can be ink unhinted and paper
    // hinted.
    //
    // Every rule of the stroke check needs three such pixels in one row
    // without hinted ink in their columns within a row of them, or three in
    // one column without hinted ink in their rows within a column of them;
    // a glyph without them cannot have lost a stroke. (Unhinted ink that
    // only dropout control adds is not looked for: with dropout control on
    // in the hinted glyph, no loss was missed in 638,180 checks of DejaVu,
    // IPA and Noto faces at 10 to 16 px, upright, bold and italic.)
    // Pixels looked at, by their place in the box of all the points.
    long x0 = LONG_MAX, x1 = LONG_MIN, y0 = LONG_MAX, y1 = LONG_MIN;
    for (int i = 0; i < unhinted.n_points; ++i)
        for (const FT_Vector& p : {unhinted.points[i], moved[std::size_t(i)]}) {
            x0 = std::min(x0, long(p.x)), x1 = std::max(x1, long(p.x));
            y0 = std::min(y0, long(p.y)), y1 = std::max(y1, long(p.y));
        }
    // Points this far out (a hostile font's) are not worth the arithmetic.
    constexpr long kFar = long(kMaxImageSide) * 64 * 64;
    if (x0 < -kFar || y0 < -kFar || x1 > kFar || y1 > kFar)
        return false;
    // The centre of pixel (x, y) is at (64x + 32, 64y + 32), 26.6 units:
    // the first and last pixels whose centres are at or past v.
    auto first = [](long v) { return (v - 32 + 63 + 2 * kFar) / 64 - 2 * kFar / 64; };
    auto last = [](long v) { return (v - 32 + 2 * kFar) / 64 - 2 * kFar / 64; };
    const long px0 = first(x0), py0 = first(y0);
    const long cols = last(x1) - px0 + 1, rows = last(y1) - py0 + 1;
    if (cols <= 0 || rows <= 0)
        return true; // no centre inside any box
    if (cols > 4 * kMaxImageSide || rows > 4 * kMaxImageSide)
        return false;
    // The hinted ink over those pixels, with a border of one.
    const long pitch = cols + 2;
    std::vector<std::uint8_t>& hin = changedInk_;
    hin.assign(std::size_t(pitch * (rows + 2)), 0);
    for (int r = 0; r < hinted.Rows; ++r) {
        const long y = hinted.Top - 1 - r - py0 + 1;
        if (y < 0 || y >= rows + 2)
            continue;
        for (int c = 0; c < hinted.Width; ++c) {
            const long x = hinted.Left + c - px0 + 1;
            if (x >= 0 && x < pitch &&
                hinted.Ink[std::size_t(r) * std::size_t(hinted.Width) + std::size_t(c)])
                hin[std::size_t(y * pitch + x)] = 1;
        }
    }
    // Per pixel: 0 not yet known; 1 counted; 2 inked hinted, or with hinted
    // ink in line both ways, and so of no rule's concern.
    std::vector<std::uint8_t>& seen = changedSeen_;
    seen.assign(std::size_t(cols * rows), 0);
    std::vector<int>& counts = changedCounts_; // per row, then per column
    counts.assign(std::size_t(rows + cols), 0);
    // Looks at the centres in the convex hull of the n points (n <= 6).
    auto look = [&](const FT_Vector* const* at, int n) {
        long bx0 = LONG_MAX, bx1 = LONG_MIN, by0 = LONG_MAX, by1 = LONG_MIN;
        for (int k = 0; k < n; ++k) {
            bx0 = std::min(bx0, long(at[k]->x)), bx1 = std::max(bx1, long(at[k]->x));
            by0 = std::min(by0, long(at[k]->y)), by1 = std::max(by1, long(at[k]->y));
        }
        const long fx = first(bx0) - px0, lx = last(bx1) - px0;
        const long fy = first(by0) - py0, ly = last(by1) - py0;
        if (fx > lx || fy > ly)
            return false; // no centre in the box: the usual edge, moved less than a pixel
        // The hull, made when a centre in the box needs it.
        std::optional<Hull> hull;
        auto inside = [&](long cx, long cy) {
            if (!hull)
                hull.emplace(at, n);
            return hull->Contains(cx, cy);
        };
        for (long y = fy; y <= ly; ++y)
            for (long x = fx; x <= lx; ++x) {
                std::uint8_t& s = seen[std::size_t(y * cols + x)];
                if (s)
                    continue;
                const std::uint8_t* c = &hin[std::size_t((y + 1) * pitch + x + 1)];
                const bool noneAcross = !c[-pitch] && !c[pitch]; // in its column
                const bool noneDown = !c[-1] && !c[1];           // in its row
                if (c[0] || (!noneAcross && !noneDown)) {
                    s = 2;
                    continue;
                }
                if (!inside(64 * (x + px0) + 32, 64 * (y + py0) + 32))
                    continue;
                s = 1;
                if (noneAcross && ++counts[std::size_t(y)] >= 3)
                    return true;
                if (noneDown && ++counts[std::size_t(rows + x)] >= 3)
                    return true;
            }
        return false;
    };
    int start = 0;
    for (int k = 0; k < unhinted.n_contours; ++k) {
        const int end = std::min<int>(unhinted.contours[k], unhinted.n_points - 1);
        const int n = end - start + 1;
        for (int i = 0; n > 0 && i < n; ++i) {
            const int prev = start + (i + n - 1) % n, at = start + i, next = start + (i + 1) % n;
            const bool on = FT_CURVE_TAG(unhinted.tags[at]) == FT_CURVE_TAG_ON;
            // A curve's control point: the curves through it lie in the box
            // of it and its neighbours. A line: the box of its two ends.
            if (!on) {
                const FT_Vector* box[] = {&unhinted.points[prev],  &unhinted.points[at],
                                          &unhinted.points[next],  &moved[std::size_t(prev)],
                                          &moved[std::size_t(at)], &moved[std::size_t(next)]};
                if (look(box, 6))
                    return false;
            } else if (FT_CURVE_TAG(unhinted.tags[next]) == FT_CURVE_TAG_ON) {
                const FT_Vector* box[] = {&unhinted.points[at], &unhinted.points[next],
                                          &moved[std::size_t(at)], &moved[std::size_t(next)]};
                if (look(box, 4))
                    return false;
            }
        }
        start = end + 1;
    }
    return true;
}

bool StrokeCheck::StrokeMissing(const GlyphImage& hinted, const GlyphImage& plain) {
    // The hinted ink over the unhinted image's box (the same pen position for
    // both), with a border of one pixel: hinted ink just outside the box is
    // still next to the unhinted ink at its edge.
    const int w = plain.Width, h = plain.Rows;
    const int pw = w + 2;
    std::vector<std::uint8_t>& at = hintedInBox_;
    at.assign(std::size_t(pw) * std::size_t(h + 2), 0);
    for (int r = 0; r < hinted.Rows; ++r) {
        const int y = r + plain.Top - hinted.Top + 1;
        if (y < 0 || y >= h + 2)
            continue;
        for (int c = 0; c < hinted.Width; ++c) {
            const int x = c + hinted.Left - plain.Left + 1;
            if (x >= 0 && x < pw && hinted.Ink[std::size_t(r) * hinted.Width + c])
                at[std::size_t(y) * pw + x] = 1;
        }
    }
    auto H = [&](int x, int y) { return at[std::size_t(y + 1) * pw + std::size_t(x + 1)]; };

    // A stroke is lost where kLostRun pixels in a line, across or down, are
    // ink unhinted and have no hinted ink at or next to them.
    constexpr int kLostRun = 3;
    // A stroke that crosses others (the bar through 卌's four stems) has
    // hinted ink next to it wherever it crosses: it is lost where a stroke of
    // kCrossingRun pixels, across or down, has kLostRun pixels with no hinted
    // ink in line with it (above or below a pixel across, beside it down).
    constexpr int kCrossingRun = 5;
    auto crossingLost = [](int run, int missing) {
        return run >= kCrossingRun && missing >= kLostRun;
    };
    // Per column: unhinted pixels lost in a row down it, and the stroke down
    // it with its pixels that have no hinted ink beside them.
    std::vector<int>& runs = columnRuns_;
    runs.assign(std::size_t(3) * std::size_t(w), 0);
    int* lostDown = runs.data();
    int* strokeDown = lostDown + w;
    int* missingDown = strokeDown + w;
    std::vector<std::uint8_t>& col = columnInk_;
    col.assign(std::size_t(pw), 0);
    for (int y = 0; y < h; ++y) {
        // Hinted ink in each column within a row of y (columns -1 to w).
        for (int x = -1; x <= w; ++x)
            col[std::size_t(x + 1)] = H(x, y - 1) | H(x, y) | H(x, y + 1);
        const std::uint8_t* ink = plain.Ink.data() + std::size_t(y) * w;
        int lostAcross = 0, strokeAcross = 0, missingAcross = 0;
        for (int x = 0; x < w; ++x) {
            const bool inLineAbove = col[std::size_t(x + 1)];
            const bool inLineBeside = H(x - 1, y) | H(x, y) | H(x + 1, y);
            const bool near = col[std::size_t(x)] | inLineAbove | col[std::size_t(x + 2)];
            if (!ink[x]) {
                if (crossingLost(strokeAcross, missingAcross) ||
                    crossingLost(strokeDown[x], missingDown[x]))
                    return true;
                lostAcross = strokeAcross = missingAcross = 0;
                lostDown[x] = strokeDown[x] = missingDown[x] = 0;
                continue;
            }
            lostAcross = near ? 0 : lostAcross + 1;
            lostDown[x] = near ? 0 : lostDown[x] + 1;
            if (lostAcross >= kLostRun || lostDown[x] >= kLostRun)
                return true;
            ++strokeAcross, missingAcross += !inLineAbove;
            ++strokeDown[x], missingDown[x] += !inLineBeside;
        }
        if (crossingLost(strokeAcross, missingAcross))
            return true;
    }
    for (int x = 0; x < w; ++x)
        if (crossingLost(strokeDown[x], missingDown[x]))
            return true;
    return false;
}

} // namespace faces
