// Ruler guides of a page: horizontal and vertical lines at a location in
// twips, their binary record and the guides XML of the document folder.
//
// Record: count (u32), then per guide the direction (i32, 1 vertical,
// 0 horizontal) and the location (i32, twips).
//
// XML: <guidelines> with one <guideline direction="v|h">pixels</guideline>
// per guide, each on its own line.
#pragma once

#include <cstdint>
#include <vector>

#include "mivrel/String.h"
#include "playerengine/Geometry.h"

class CArchive;
class CDraw;
struct SHAPE_LINE;

class CGuideLine
{
public:
    CGuideLine() = default;
    CGuideLine(bool vertical, int32_t location) : m_vertical(vertical ? 1 : 0), m_location(location) {}

    bool IsVertical() const { return m_vertical != 0; }
    int32_t Location() const { return m_location; }
    void SetLocation(bool vertical, int32_t location)
    {
        m_vertical = vertical ? 1 : 0;
        m_location = location;
    }
    int32_t OtherAxis() const { return m_otherAxis; }
    void SetOtherAxis(int32_t v) { m_otherAxis = v; }
    bool IsDirty() const { return m_dirty; }
    void SetDirty(bool dirty) { m_dirty = dirty; }
    bool operator==(const CGuideLine& o) const { return IsVertical() == o.IsVertical() && m_location == o.m_location; }

private:
    int8_t m_vertical = 0;
    int32_t m_location = 0;
    int32_t m_otherAxis = 0;
    bool m_dirty = false;
};

class VectorOfCGuideLine : public std::vector<CGuideLine>
{
public:
    // Storing writes every guide; loading appends the guides read.
    void Serialize(CArchive& ar);
    bool ContainsGuide(const CGuideLine* guide) const;
    bool GetXML(CString& text) const;
    // Replaces the guides by those of the text; true when any was read.
    bool SetXML(const CString& text);

    // The guide nearest to the point across its axis (x for a vertical
    // guide, y for a horizontal one), closer than `tolerance`; the first of
    // equal distances; null when none. The second form looks only at the
    // guides of one orientation.
    CGuideLine* Find(SPOINT point, int tolerance);
    CGuideLine* Find(SPOINT point, bool vertical, int tolerance);
    // Each guide as a line across the whole stage in the given style, as
    // far as the drawing's clip shows it (VisibleGuideSpan).
    void Draw(CDraw* draw, SHAPE_LINE* line) const;
};

// The stretch of a drawn guide along its own axis, twips.
struct GuideSpan
{
    int32_t from, to;
};

// The part of a guide's line drawn where the clip runs from `low` to `high`
// along the guide (no clip when `low` > `high`: the whole line): the clip
// and a margin, inside the line's reach. A dashed line's stretch starts
// where a dash of the whole line starts, so its dashes keep their places.
GuideSpan VisibleGuideSpan(int32_t low, int32_t high, const SHAPE_LINE* line);
