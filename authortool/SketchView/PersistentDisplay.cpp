/*
 * Stores drawing calls as records and replays them in order. Each public drawing method appends
 * one record; Draw gathers segments into a working path and keeps a current stroke, colour and
 * fill beside it. A record that changes the style or starts a new figure first flushes the
 * gathered path, so the order of the records decides which style a path gets. Draw picks the
 * record class by `kind`, so each kind must be used with its own class.
 */
#include "SketchView/PersistentDisplay.h"

#include <optional>

#include "Renderer/Draw.h"

namespace {

class CCubicSeg final : public CPersistentDisplayRecord
{
public:
    explicit CCubicSeg(const SPOINT* p) : CPersistentDisplayRecord(kCubic)
    {
        // Exactly four points are read, and they are copied, so the caller's array need not
        // outlive the call.
        for (int i = 0; i < 4; ++i)
            points[i] = p[i];
    }
    void AddToPath(PATH* path) override { PathAddCubic(path, points); }
    SPOINT points[4];
};

class CQuadSeg final : public CPersistentDisplayRecord
{
public:
    explicit CQuadSeg(const CURVE& c) : CPersistentDisplayRecord(kQuad), curve(c) {}
    void AddToPath(PATH* path) override { PathAddCurve(path, &curve, 0); }
    CURVE curve;
};

class CPointSeg final : public CPersistentDisplayRecord
{
public:
    CPointSeg(int kind, int x, int y) : CPersistentDisplayRecord(kind), point{x, y} {}
    void AddToPath(PATH* path) override
    {
        // A control point shares this class but adds nothing to a path.
        if (kind == kMove || kind == kLine)
            PathAddPoint(path, &point, 0, 0, 0);
    }
    SPOINT point;
};

class CPathSeg final : public CPersistentDisplayRecord
{
public:
    explicit CPathSeg(PATH& source) : CPersistentDisplayRecord(kPath)
    {
        // The record has a PATH of its own, set up before the copy and freed in the destructor.
        // Records cannot be copied, so no two free the same one.
        PathInit(&path);
        PathCopy(&source, &path);
    }
    ~CPathSeg() override { PathFree(&path); }
    void AddToPath(PATH* to) override { PathAppend(to, &path); }
    PATH path;
};

class CColorControl final : public CPersistentDisplayRecord
{
public:
    CColorControl(unsigned char r, unsigned char g, unsigned char b) : CPersistentDisplayRecord(kColor), r(r), g(g), b(b) {}
    unsigned char r, g, b;
};

class CStrokeControl final : public CPersistentDisplayRecord
{
public:
    explicit CStrokeControl(const SHAPE_LINE& l) : CPersistentDisplayRecord(kStroke), line(l) {}
    SHAPE_LINE line;
};

class CFillControl final : public CPersistentDisplayRecord
{
public:
    CFillControl(const SHAPE_FILL& f, bool none) : CPersistentDisplayRecord(kFill), noFill(none), fill(f) {}
    bool noFill;
    SHAPE_FILL fill;
};

} // namespace

void CPersistentDisplay::MoveTo(int x, int y) { m_records.push_back(std::make_unique<CPointSeg>(CPersistentDisplayRecord::kMove, x, y)); }
void CPersistentDisplay::LineTo(int x, int y) { m_records.push_back(std::make_unique<CPointSeg>(CPersistentDisplayRecord::kLine, x, y)); }
void CPersistentDisplay::CurveTo(const CURVE& curve) { m_records.push_back(std::make_unique<CQuadSeg>(curve)); }
void CPersistentDisplay::CubicCurveTo(const SPOINT* points) { m_records.push_back(std::make_unique<CCubicSeg>(points)); }
void CPersistentDisplay::AddPath(PATH& path) { m_records.push_back(std::make_unique<CPathSeg>(path)); }
void CPersistentDisplay::ControlPoint(int x, int y)
{
    m_records.push_back(std::make_unique<CPointSeg>(CPersistentDisplayRecord::kControlPoint, x, y));
}
void CPersistentDisplay::Color(unsigned char red, unsigned char green, unsigned char blue)
{
    m_records.push_back(std::make_unique<CColorControl>(red, green, blue));
}
void CPersistentDisplay::Stroke(const SHAPE_LINE& line) { m_records.push_back(std::make_unique<CStrokeControl>(line)); }
void CPersistentDisplay::Fill(const SHAPE_FILL& fill, bool noFill)
{
    m_records.push_back(std::make_unique<CFillControl>(fill, noFill));
}

void CPersistentDisplay::Draw(CDraw* draw) const
{
    if (!draw || m_records.empty())
        return;
    PATH path;
    PathInit(&path);
    SHAPE_LINE stroke{};
    stroke.thickness = 1;
    stroke.capType = 1;
    stroke.joinType = 1;
    stroke.miterLimit = 768;
    // Opaque blue in the packing used for colour records below; it holds until the first colour
    // record.
    stroke.fill.color.all = 0xFF0000FFu;
    // Kept apart from the stroke because a stroke record replaces the whole line style, and the
    // current colour is then put back into it.
    uint32_t colour = 0xFF0000FFu;
    std::optional<SHAPE_FILL> fill;
    auto flush = [&] {
        if (path.nPoints > 0) {
            // DrawPath takes pointers it could write through, so it gets copies and the current
            // style stays as it is for later paths.
            SHAPE_LINE line = stroke;
            SHAPE_FILL paint = fill ? *fill : SHAPE_FILL{};
            draw->DrawPath(&path, &line, fill ? &paint : nullptr);
        }
        // Later records add to this same PATH, so the replay relies on it being empty and usable
        // again after the free.
        PathFree(&path);
    };
    for (const auto& record : m_records) {
        switch (record->kind) {
        case CPersistentDisplayRecord::kMove:
            flush();
            record->AddToPath(&path);
            break;
        case CPersistentDisplayRecord::kPath: {
            // A stored path is drawn by itself, straight from its record, and does not join the
            // segments before or after it.
            flush();
            auto* stored = static_cast<CPathSeg*>(record.get());
            SHAPE_LINE line = stroke;
            SHAPE_FILL paint = fill ? *fill : SHAPE_FILL{};
            draw->DrawPath(&stored->path, &line, fill ? &paint : nullptr);
            break;
        }
        case CPersistentDisplayRecord::kControlPoint: {
            // No flush here: the handle is drawn at once and the open path goes on. Move, line,
            // control point, line draws the handle first and then one path with both lines.
            SPOINT at = static_cast<CPointSeg*>(record.get())->point;
            draw->DrawHandle(&at, 66, nullptr);
            break;
        }
        case CPersistentDisplayRecord::kColor: {
            // The path gathered so far must be drawn before the colour changes, or it would take
            // the new one.
            flush();
            auto* c = static_cast<CColorControl*>(record.get());
            // Alpha is always full: red 255, green 128, blue 0 gives 0xFFFF8000.
            colour = 0xFF000000u | (uint32_t(c->r) << 16) | (uint32_t(c->g) << 8) | uint32_t(c->b);
            stroke.fill.color.all = colour;
            break;
        }
        case CPersistentDisplayRecord::kStroke:
            flush();
            stroke = static_cast<CStrokeControl*>(record.get())->line;
            stroke.fill.color.all = colour;
            break;
        case CPersistentDisplayRecord::kFill: {
            flush();
            auto* f = static_cast<CFillControl*>(record.get());
            // An empty `fill` makes DrawPath receive a null fill, so the paths that follow are
            // passed with a stroke only.
            if (f->noFill)
                fill.reset();
            else
                fill = f->fill;
            break;
        }
        // Lines, quadratic and cubic curves extend the open path.
        default: record->AddToPath(&path); break;
        }
    }
    // No record follows to end the last path, so it is drawn here; this also frees the working
    // path.
    flush();
}
