/*
 * Stores polylines and filled outlines as items and replays them through a CDraw, building a fresh
 * PATH for each item on every draw.
 */
#include "AppFramework/PersistentDisplay.h"

#include "Geometry/Path.h"
#include "Renderer/Draw.h"

void CPersistentDisplay::AddPath(std::vector<SPOINT> points, const SHAPE_LINE& line, const SHAPE_FILL* fill)
{
    if (points.size() < 2)
        return;
    Item item;
    item.points = std::move(points);
    item.line = line;
    if (fill) {
        item.filled = true;
        item.fill = *fill;
        // A filled triangle given as 3 points is stored as 4; an outline that already ends where
        // it starts is unchanged.
        if (item.points.front() != item.points.back())
            item.points.push_back(item.points.front());
    }
    m_items.push_back(std::move(item));
}

void CPersistentDisplay::Draw(CDraw* draw) const
{
    if (!draw)
        return;
    for (const Item& item : m_items) {
        PATH path;
        for (const SPOINT& p : item.points)
            PathAddPoint(&path, &p, 0, 0, static_cast<int>(item.points.size()));
        // Local copies, since Draw is const and DrawPath is given non-const pointers. A thickness
        // of 0 or less draws no stroke.
        SHAPE_LINE line = item.line;
        SHAPE_FILL fill = item.fill;
        draw->DrawPath(&path, line.thickness > 0 ? &line : nullptr, item.filled ? &fill : nullptr);
    }
}
