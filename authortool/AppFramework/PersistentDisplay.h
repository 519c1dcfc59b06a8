// Drawing that scripts leave on the stage until they clear it: lines and
// outlines in page twips, each with its stroke (and an optional fill),
// drawn by the view on request.
#pragma once

#include <vector>

#include "Geometry/ShapeStyle.h"
#include "playerengine/Geometry.h"

class CDraw;

class CPersistentDisplay
{
public:
    // A polyline through `points` (closed when `fill` is given, which then
    // paints its inside); fewer than two points add nothing.
    void AddPath(std::vector<SPOINT> points, const SHAPE_LINE& line, const SHAPE_FILL* fill = nullptr);
    void Clear() { m_items.clear(); }
    bool IsEmpty() const { return m_items.empty(); }
    size_t Count() const { return m_items.size(); }
    // Each item, in the order added, in the context's current space.
    void Draw(CDraw* draw) const;

private:
    struct Item
    {
        std::vector<SPOINT> points;
        SHAPE_LINE line;
        bool filled = false;
        SHAPE_FILL fill{};
    };
    std::vector<Item> m_items;
};
