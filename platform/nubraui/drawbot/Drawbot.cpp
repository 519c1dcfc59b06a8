/*
 * Breaks paths and ellipses down into a surface's simpler calls, so that a surface implementing
 * FillRect and StrokeLine gets these shapes without code of its own. Polygons turns the figures of
 * a path into lists of points. FillPath scans those lists row by row within Path::Bounds, while
 * StrokePath walks the pieces in order and borrows Polygons for arcs. The application-wide
 * supplier pointer is also kept here, and a Drawbot falls back to it when it has no supplier of
 * its own.
 */
#include "nubraui/drawbot/Drawbot.h"

#include <algorithm>
#include <cmath>

namespace nubraui::drawbot {

namespace {
// Borrowed, not owned: nothing here deletes it, so whoever installs a supplier must keep it alive
// for as long as it is installed.
DrawSupplier* g_supplier = nullptr;

constexpr double kPi = 3.14159265358979323846;

struct Point {
    double x, y;
};

// The figures of a path as closed polygons (rectangles and arcs become
// polygons of their own), for filling.
std::vector<std::vector<Point>> Polygons(const Path& path)
{
    std::vector<std::vector<Point>> out;
    // Points into `out`, whose elements can move when it grows. It is therefore set afresh after
    // each emplace_back and cleared when a rectangle or arc is pushed; a line that follows one of
    // those starts a new figure.
    std::vector<Point>* open = nullptr;
    for (const Path::Piece& p : path.Pieces()) {
        switch (p.kind) {
        case Path::Kind::kMove:
            out.emplace_back();
            open = &out.back();
            open->push_back({p.a, p.b});
            break;
        case Path::Kind::kLine:
            if (!open) {
                out.emplace_back();
                open = &out.back();
            }
            open->push_back({p.a, p.b});
            break;
        case Path::Kind::kRect:
            out.push_back({{p.a, p.b}, {p.c, p.b}, {p.c, p.d}, {p.a, p.d}});
            open = nullptr;
            break;
        case Path::Kind::kArc: {
            std::vector<Point> ring;
            const double sweep = p.e - p.d;
            // One step per 6 degrees or finer, and at least 8: a full circle takes 60 steps, while
            // a 30 degree arc takes 8 steps of 3.75 degrees rather than 5.
            const int steps = std::max(8, static_cast<int>(std::ceil(std::fabs(sweep) / 6.0)));
            for (int i = 0; i <= steps; ++i) {
                const double a = (p.d + sweep * i / steps) * kPi / 180.0;
                // The sine is subtracted because y grows downwards: 90 degrees about (50, 50) with
                // radius 10 gives (50, 40), above the centre.
                ring.push_back({p.a + p.c * std::cos(a), p.b - p.c * std::sin(a)});
            }
            out.push_back(std::move(ring));
            open = nullptr;
            break;
        }
        }
    }
    return out;
}

} // namespace

RectT<float> Path::Bounds() const
{
    // The first point replaces the zero rectangle instead of being merged with it; otherwise the
    // bounds of a path lying elsewhere would stretch to (0, 0). An empty path gives all zeros.
    bool any = false;
    RectT<float> r;
    auto add = [&](float x, float y) {
        if (!any) {
            r = {x, y, x, y};
            any = true;
            return;
        }
        r.left = std::min(r.left, x);
        r.top = std::min(r.top, y);
        r.right = std::max(r.right, x);
        r.bottom = std::max(r.bottom, y);
    };
    for (const Piece& p : m_pieces) {
        switch (p.kind) {
        case Kind::kMove:
        case Kind::kLine:
            add(p.a, p.b);
            break;
        case Kind::kRect:
            add(p.a, p.b);
            add(p.c, p.d);
            break;
        case Kind::kArc:
            add(p.a - p.c, p.b - p.c);
            add(p.a + p.c, p.b + p.c);
            break;
        }
    }
    return r;
}

void Drawbot::FillPath(const Path& path, const ColorRGBA& color)
{
    // Pixel rows: each row whose centre lies inside the figures (even-odd)
    // is filled in spans between its crossings, cut at pixel centres.
    const std::vector<std::vector<Point>> polygons = Polygons(path);
    const RectT<float> b = path.Bounds();
    if (polygons.empty())
        return;
    const int top = static_cast<int>(std::floor(b.top));
    const int bottom = static_cast<int>(std::ceil(b.bottom));
    std::vector<double> xs;
    for (int row = top; row < bottom; ++row) {
        const double y = row + 0.5;
        xs.clear();
        for (const std::vector<Point>& poly : polygons) {
            const size_t n = poly.size();
            for (size_t i = 0; i < n && n > 1; ++i) {
                const Point& p = poly[i];
                const Point& q = poly[(i + 1) % n];
                // One end may lie exactly on y, the other must lie strictly below it, so an
                // outline passing through a vertex on the row centre is counted once there.
                // Horizontal edges never match, which also keeps the division from being by zero.
                if ((p.y <= y && q.y > y) || (q.y <= y && p.y > y))
                    xs.push_back(p.x + (y - p.y) * (q.x - p.x) / (q.y - p.y));
            }
        }
        std::sort(xs.begin(), xs.end());
        for (size_t i = 0; i + 1 < xs.size(); i += 2) {
            // Picks the pixels whose centres lie in the span: crossings at 1.2 and 3.6 give 1 and
            // 4, filling pixels 1 to 3 with centres 1.5, 2.5 and 3.5. Neighbouring shapes that
            // share an edge do not both claim a pixel.
            const double left = std::ceil(xs[i] - 0.5);
            const double right = std::ceil(xs[i + 1] - 0.5);
            if (right > left)
                FillRect({static_cast<float>(left), static_cast<float>(row), static_cast<float>(right),
                          static_cast<float>(row + 1)},
                         color);
        }
    }
}

void Drawbot::StrokePath(const Path& path, const Pen& pen)
{
    // Segments one after another; a dash pattern runs on along the path.
    double dashLeft = pen.dashes.empty() ? 0.0 : pen.dashes[0];
    size_t dashIndex = 0;
    bool ink = true;
    // The dash state is captured by reference, so it carries over from one segment to the next.
    // With dashes {4, 2} and a segment of length 5, ink covers 0 to 4 (drawn as a line from 0 to
    // 3, leaving the end pixel out), then 1 of the gap is used and the next segment begins with 1
    // of gap left.
    auto segment = [&](Point p, Point q) {
        if (pen.dashes.empty()) {
            StrokeLine(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(q.x),
                       static_cast<float>(q.y), pen.color, pen.width);
            return;
        }
        double length = std::hypot(q.x - p.x, q.y - p.y);
        double done = 0;
        int guard = 0;
        // The guard caps the dashes drawn for one segment, so a very long segment with tiny dashes
        // still ends.
        while (done < length && guard++ < 100000) {
            const double step = std::min(dashLeft, length - done);
            if (ink && step > 0) {
                const double t0 = done / length, t1 = (done + step) / length;
                // Ink covers [start, end): the end pixel belongs to the gap.
                const double back = std::min(step, 1.0) / length;
                const double t1i = std::max(t0, t1 - back);
                StrokeLine(static_cast<float>(p.x + (q.x - p.x) * t0), static_cast<float>(p.y + (q.y - p.y) * t0),
                           static_cast<float>(p.x + (q.x - p.x) * t1i), static_cast<float>(p.y + (q.y - p.y) * t1i),
                           pen.color, pen.width);
            }
            done += step;
            dashLeft -= step;
            if (dashLeft <= 1e-9) {
                dashIndex = (dashIndex + 1) % pen.dashes.size();
                // The floor of 0.01 keeps a zero entry from stalling the walk. Ink is toggled
                // apart from the index, so a single entry {3} alternates 3 of ink with 3 of gap.
                dashLeft = std::max(pen.dashes[dashIndex], 0.01f);
                ink = !ink;
            }
        }
    };
    Point at{0, 0};
    bool have = false;
    for (const Path::Piece& p : path.Pieces()) {
        switch (p.kind) {
        case Path::Kind::kMove:
            at = {p.a, p.b};
            have = true;
            break;
        case Path::Kind::kLine:
            if (have)
                segment(at, {p.a, p.b});
            at = {p.a, p.b};
            have = true;
            break;
        case Path::Kind::kRect:
            if (pen.dashes.empty()) {
                StrokeRect({p.a, p.b, p.c, p.d}, pen.color, pen.width);
            } else {
                segment({p.a, p.b}, {p.c, p.b});
                segment({p.c, p.b}, {p.c, p.d});
                segment({p.c, p.d}, {p.a, p.d});
                segment({p.a, p.d}, {p.a, p.b});
            }
            break;
        case Path::Kind::kArc: {
            Path one;
            one.AddArc(p.a, p.b, p.c, p.d, p.e);
            // A path of one arc yields exactly one ring, so front() is there to take. Its first
            // and last points are not joined, which leaves a partial arc open.
            const std::vector<Point> ring = Polygons(one).front();
            for (size_t i = 0; i + 1 < ring.size(); ++i)
                segment(ring[i], ring[i + 1]);
            break;
        }
        }
    }
}

DrawSupplier* Drawbot::GetSupplier() const
{
    return m_supplier ? m_supplier : GetDrawSupplier();
}

bool SupplierDrawsRaisedCells(const Drawbot& drawbot)
{
    const DrawSupplier* supplier = drawbot.GetSupplier();
    return supplier && supplier->GetRaisedCells();
}

DrawSupplier* GetDrawSupplier()
{
    return g_supplier;
}

void SetDrawSupplier(DrawSupplier* supplier)
{
    g_supplier = supplier;
}

void Drawbot::StrokeEllipse(const RectT<float>& bounds, const ColorRGBA& color, float width)
{
    constexpr int kSegments = 48;
    const double cx = (bounds.left + bounds.right) / 2.0, cy = (bounds.top + bounds.bottom) / 2.0;
    const double rx = (bounds.right - bounds.left) / 2.0, ry = (bounds.bottom - bounds.top) / 2.0;
    double px = cx + rx, py = cy;
    // Each step turns 7.5 degrees; the last one, at 360 degrees, comes back to the starting point
    // and closes the outline.
    for (int i = 1; i <= kSegments; ++i) {
        const double turn = 2 * 3.14159265358979323846 * i / kSegments;
        const double x = cx + rx * std::cos(turn), y = cy + ry * std::sin(turn);
        StrokeLine(static_cast<float>(px), static_cast<float>(py), static_cast<float>(x), static_cast<float>(y), color,
                   width);
        px = x;
        py = y;
    }
}

} // namespace nubraui::drawbot
