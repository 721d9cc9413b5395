/*
 * Holds a set of pixels as horizontal bands, each with a sorted list of spans, and builds such
 * sets from rectangles, polygons and other regions. Tops and lefts are inside, bottoms and rights
 * outside. Bands run from the top down without overlap, none is empty, and touching bands with
 * equal spans are joined; FromPolyPolygon and Combine keep this by adding their bands through
 * AppendBand. The row search, the bounds and the comparison all depend on that form.
 */
#include "platform/gui/Region.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vq {

namespace {

// Decides for one piece of a row whether the result holds it, given whether each operand does. An
// unknown mode keeps the first operand.
bool Keep(int mode, bool inA, bool inB) {
    switch (mode) {
    case RGN_AND:
        return inA && inB;
    case RGN_OR:
        return inA || inB;
    case RGN_XOR:
        return inA != inB;
    case RGN_DIFF:
        return inA && !inB;
    default:
        return inA;
    }
}

// Combines two sorted span lists by sweeping their edges.
std::vector<Region::Span> CombineSpans(const std::vector<Region::Span>& a, const std::vector<Region::Span>& b,
                                       int mode) {
    std::vector<std::int32_t> edges;
    edges.reserve(2 * (a.size() + b.size()));
    for (const auto& s : a) {
        edges.push_back(s.x0);
        edges.push_back(s.x1);
    }
    for (const auto& s : b) {
        edges.push_back(s.x0);
        edges.push_back(s.x1);
    }
    // The sorted edges, each kept once, cut the row into pieces inside which neither list begins
    // or ends a span.
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());

    std::vector<Region::Span> out;
    std::size_t ia = 0;
    std::size_t ib = 0;
    for (std::size_t i = 0; i + 1 < edges.size(); ++i) {
        const std::int32_t x0 = edges[i];
        const std::int32_t x1 = edges[i + 1];
        // The pieces and both lists run left to right, so the indices only move forward and the
        // sweep never searches a list again.
        while (ia < a.size() && a[ia].x1 <= x0)
            ++ia;
        while (ib < b.size() && b[ib].x1 <= x0)
            ++ib;
        // Testing the left end is enough: a span covering x0 can't end before x1, as its end would
        // be an edge between them.
        const bool inA = ia < a.size() && a[ia].x0 <= x0;
        const bool inB = ib < b.size() && b[ib].x0 <= x0;
        if (!Keep(mode, inA, inB)) continue;
        // Joins pieces that touch. Spans 0 to 10 and 5 to 15 give pieces cut at 0, 5, 10 and 15:
        // RGN_OR joins them into 0 to 15, and RGN_XOR leaves 0 to 5 and 10 to 15.
        if (!out.empty() && out.back().x1 == x0)
            out.back().x1 = x1;
        else
            out.push_back({x0, x1});
    }
    return out;
}

// A polygon side stored with its upper end first, so y0 is less than y1. The direction remembers
// which way the side ran, 1 for down and -1 for up, which the winding rule needs.
struct Edge {
    double x0, y0, x1, y1;
    int direction;
};

} // namespace

// An empty rectangle gives an empty region, not a band without pixels.
Region::Region(const RECT& rect) {
    if (!rect.IsEmpty()) bands_.push_back({rect.top, rect.bottom, {{rect.left, rect.right}}});
}

Region Region::FromPolygon(std::span<const POINT> points, int fillMode) {
    const int count = int(points.size());
    return FromPolyPolygon(points, std::span<const int>(&count, 1), fillMode);
}

Region Region::FromPolyPolygon(std::span<const POINT> points, std::span<const int> counts, int fillMode) {
    std::vector<Edge> edges;
    std::int32_t top = std::numeric_limits<std::int32_t>::max();
    std::int32_t bottom = std::numeric_limits<std::int32_t>::min();
    std::size_t start = 0;
    for (int count : counts) {
        // A count that is negative or runs past the points ends the reading; the polygons before
        // it still count.
        if (count < 0 || start + std::size_t(count) > points.size()) break;
        for (int i = 0; i < count; ++i) {
            const POINT& p = points[start + i];
            // The remainder closes the polygon by joining its last point to its first.
            const POINT& q = points[start + (i + 1) % count];
            top = std::min(top, p.y);
            bottom = std::max(bottom, p.y);
            // A horizontal side has no single crossing with a scan line and would divide by zero
            // below; the sides that meet it bound the fill.
            if (p.y == q.y) continue;
            if (p.y < q.y)
                edges.push_back({double(p.x), double(p.y), double(q.x), double(q.y), 1});
            else
                edges.push_back({double(q.x), double(q.y), double(p.x), double(p.y), -1});
        }
        start += std::size_t(count);
    }
    Region region;
    if (edges.empty()) return region;

    struct Crossing {
        double x;
        int direction;
    };
    std::vector<Crossing> crossings;
    for (std::int32_t y = top, next = top; y < bottom; y = next) {
        // Vertices name pixels, as a pen's line ends do, so the fill and the outline drawn over
        // it line up: a pixel belongs to the polygon when the point it names lies inside, the
        // right and bottom edges left out. Sampling half a pixel off moved every slanted edge of
        // the fill half a pixel away from its outline (lopsided small triangles, holes inside
        // small circles).
        const double cy = y;
        crossings.clear();
        // While only vertical edges cross the scan lines, every line up to the next vertex has the
        // same spans: one band covers them, so a tall rectangle costs its vertices, not its height.
        bool slanted = false;
        next = bottom;
        for (const Edge& e : edges) {
            // A side that starts further down changes the crossings there, so the band must end at
            // its first line.
            if (e.y0 > y) next = std::min(next, std::int32_t(e.y0));
            // The upper end counts and the lower doesn't, so where one side ends and the next goes
            // on downward, the shared vertex gives one crossing, not two.
            if (cy < e.y0 || cy >= e.y1) continue;
            next = std::min(next, std::int32_t(e.y1));
            slanted = slanted || e.x0 != e.x1;
            crossings.push_back({e.x0 + (cy - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0), e.direction});
        }
        if (slanted) next = y + 1;
        std::sort(crossings.begin(), crossings.end(), [](auto& l, auto& r) { return l.x < r.x; });
        std::vector<Span> spans;
        int winding = 0;
        for (std::size_t i = 0; i + 1 < crossings.size(); ++i) {
            // Under WINDING the directions add up and any nonzero sum is inside; otherwise
            // crossings are counted and odd counts are inside. Two nested squares drawn the same
            // way are thus solid under WINDING and have a hole under the other rule.
            winding += fillMode == WINDING ? crossings[i].direction : 1;
            const bool inside = fillMode == WINDING ? winding != 0 : (winding & 1) != 0;
            if (!inside) continue;
            // Rounding both ends up keeps the pixels from the left crossing up to, but not
            // including, the right one: crossings at 2.5 and 6 give 3 to 6, the pixels 3, 4 and 5.
            const auto x0 = std::int32_t(std::ceil(crossings[i].x));
            const auto x1 = std::int32_t(std::ceil(crossings[i + 1].x));
            if (x1 <= x0) continue;
            // Spans that touch after rounding are joined, which keeps the list in the one form
            // that CombineSpans and the comparison expect.
            if (!spans.empty() && spans.back().x1 >= x0)
                spans.back().x1 = std::max(spans.back().x1, x1);
            else
                spans.push_back({x0, x1});
        }
        region.AppendBand(y, next, std::move(spans));
    }
    return region;
}

// Does for rows what CombineSpans does within one: cuts the height at every band edge of both
// regions and combines the spans of each slice. Taking 5 to 10 both ways out of a square of 20
// gives bands 0 to 5, 5 to 10 with two spans, and 10 to 20.
Region Region::Combine(const Region& a, const Region& b, int mode) {
    if (mode == RGN_COPY) return a;
    std::vector<std::int32_t> ys;
    for (const auto& band : a.bands_) {
        ys.push_back(band.top);
        ys.push_back(band.bottom);
    }
    for (const auto& band : b.bands_) {
        ys.push_back(band.top);
        ys.push_back(band.bottom);
    }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());

    // Stands in where a region has no band. As a lasting object of the same type as the spans, it
    // lets sa and sb be references without copying a list.
    static const std::vector<Span> none;
    Region out;
    std::size_t ia = 0;
    std::size_t ib = 0;
    for (std::size_t i = 0; i + 1 < ys.size(); ++i) {
        const std::int32_t y0 = ys[i];
        while (ia < a.bands_.size() && a.bands_[ia].bottom <= y0)
            ++ia;
        while (ib < b.bands_.size() && b.bands_[ib].bottom <= y0)
            ++ib;
        const auto& sa = ia < a.bands_.size() && a.bands_[ia].top <= y0 ? a.bands_[ia].spans : none;
        const auto& sb = ib < b.bands_.size() && b.bands_[ib].top <= y0 ? b.bands_[ib].spans : none;
        out.AppendBand(y0, ys[i + 1], CombineSpans(sa, sb, mode));
    }
    return out;
}

// Bands must come in from the top down. One without spans is dropped and leaves a gap, and one
// that continues the last band with equal spans only lengthens it: 0 to 5 and 5 to 10 become 0 to
// 10.
void Region::AppendBand(std::int32_t top, std::int32_t bottom, std::vector<Span> spans) {
    if (spans.empty() || top >= bottom) return;
    if (!bands_.empty() && bands_.back().bottom == top && bands_.back().spans == spans) {
        bands_.back().bottom = bottom;
        return;
    }
    bands_.push_back({top, bottom, std::move(spans)});
}

int Region::Kind() const {
    if (bands_.empty()) return NULLREGION;
    return bands_.size() == 1 && bands_[0].spans.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

RECT Region::Bounds() const {
    if (bands_.empty()) return {};
    RECT r{std::numeric_limits<std::int32_t>::max(), bands_.front().top,
           std::numeric_limits<std::int32_t>::min(), bands_.back().bottom};
    for (const auto& band : bands_) {
        // Spans are sorted, so the first and last of each band are its outermost.
        r.left = std::min(r.left, band.spans.front().x0);
        r.right = std::max(r.right, band.spans.back().x1);
    }
    return r;
}

const std::vector<Region::Span>* Region::RowSpans(std::int32_t y) const {
    // Finds the first band that ends below y by binary search. Since bands may have gaps between
    // them, y can still lie above that band's top, which the next line checks. The pointer
    // answered leads into the region and lasts only while its bands are unchanged.
    auto it = std::upper_bound(bands_.begin(), bands_.end(), y,
                               [](std::int32_t value, const Band& band) { return value < band.bottom; });
    if (it == bands_.end() || it->top > y) return nullptr;
    return &it->spans;
}

bool Region::Contains(std::int32_t x, std::int32_t y) const {
    const auto* spans = RowSpans(y);
    if (!spans) return false;
    for (const auto& s : *spans)
        if (x >= s.x0 && x < s.x1) return true;
    return false;
}

bool Region::Intersects(const RECT& rect) const {
    return !Combine(*this, Region(rect), RGN_AND).IsEmpty();
}

// Every edge moves by the same amount, so order, gaps and joins stay as they were and nothing
// needs rebuilding.
void Region::Offset(std::int32_t dx, std::int32_t dy) {
    for (auto& band : bands_) {
        band.top += dy;
        band.bottom += dy;
        for (auto& s : band.spans) {
            s.x0 += dx;
            s.x1 += dx;
        }
    }
}

std::vector<RECT> Region::Rects() const {
    std::vector<RECT> rects;
    for (const auto& band : bands_)
        for (const auto& s : band.spans)
            rects.push_back({s.x0, band.top, s.x1, band.bottom});
    return rects;
}

// Comparing band by band is enough because equal sets of pixels have equal bands, however they
// were built.
bool operator==(const Region& a, const Region& b) {
    if (a.bands_.size() != b.bands_.size()) return false;
    for (std::size_t i = 0; i < a.bands_.size(); ++i) {
        const auto& x = a.bands_[i];
        const auto& y = b.bands_[i];
        if (x.top != y.top || x.bottom != y.bottom || x.spans != y.spans) return false;
    }
    return true;
}

RECT IntersectRects(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    // Rectangles that don't meet would give crossed edges, so the answer is the zero rectangle
    // instead.
    return r.IsEmpty() ? RECT{} : r;
}

RECT UnionRects(const RECT& a, const RECT& b) {
    // An empty rectangle adds nothing, so its coordinates must not stretch the result.
    if (a.IsEmpty()) return b;
    if (b.IsEmpty()) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

RECT OffsetRectBy(const RECT& r, std::int32_t dx, std::int32_t dy) {
    return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

} // namespace vq
