// What scripts draw over the stage until they clear it (a script tool's
// rubber bands and handles): a list of records that the stage view replays
// on every repaint. Segments after a move form one path; a colour, stroke
// or fill record, a move and a stored path end the path drawn so far, which
// takes the style current when it ends. Coordinates are twips.
#pragma once

#include <memory>
#include <vector>

#include "Geometry/Path.h"
#include "Geometry/ShapeStyle.h"
#include "playerengine/Geometry.h"

class CDraw;

class CPersistentDisplayRecord
{
public:
    enum Kind : int { kCubic = 0, kQuad, kMove, kLine, kPath, kControlPoint, kColor, kStroke, kFill, kBase };

    explicit CPersistentDisplayRecord(int kind = kBase) : kind(kind) {}
    virtual ~CPersistentDisplayRecord() = default;
    CPersistentDisplayRecord(const CPersistentDisplayRecord&) = delete;
    CPersistentDisplayRecord& operator=(const CPersistentDisplayRecord&) = delete;
    virtual void AddToPath(PATH*) {}

    int kind;
};

class CPersistentDisplay
{
public:
    CPersistentDisplay() = default;
    ~CPersistentDisplay() { Clear(); }
    CPersistentDisplay(const CPersistentDisplay&) = delete;
    CPersistentDisplay& operator=(const CPersistentDisplay&) = delete;

    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    void CurveTo(const CURVE& curve);
    void CubicCurveTo(const SPOINT* points);
    void AddPath(PATH& path);
    void ControlPoint(int x, int y);
    void Color(unsigned char red, unsigned char green, unsigned char blue);
    void Stroke(const SHAPE_LINE& line);
    void Fill(const SHAPE_FILL& fill, bool noFill);

    void Clear() { m_records.clear(); }
    bool IsEmpty() const { return m_records.empty(); }
    size_t Count() const { return m_records.size(); }
    const CPersistentDisplayRecord* Record(size_t i) const { return m_records[i].get(); }
    // Replays the records into the context's current space.
    void Draw(CDraw* draw) const;

private:
    std::vector<std::unique_ptr<CPersistentDisplayRecord>> m_records;
};
