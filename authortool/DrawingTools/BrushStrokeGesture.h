// One brush or eraser stroke: the nib swept along the mouse path into a
// quarter-pixel region, the region's outlines traced, smoothed by the tool's
// smoothness and merged into the artwork by the paint mode. With live
// drawing the merge is redone on every move as the stroke's one step;
// without it the stroke shows as a flat preview and is merged at the end.
#pragma once

#include <functional>
#include <vector>

#include "DrawingTools/BrushTool.h"
#include "DrawingTools/DragGesture.h"
#include "DrawingTools/PointConstrainer.h"
#include "Geometry/Path.h"
#include "Geometry/PathFit.h"
#include "Geometry/Region.h"
#include "DrawingTools/ToolCapture.h"

struct SHAPE;

// The smoothing a stroke of smoothness s (held to 0 to 100) gets: curve
// fitting at a level for 40 to 60, else path smoothing with these words.
struct BrushSmoothing {
    bool curveFit = false;
    int level = 0;               // curve fitting: (3 s - 120) / 2
    PATH_SMOOTH_INFO info{};     // path smoothing
};
BrushSmoothing BrushSmoothingFor(int64_t smoothness);
// The path smoothing words of a smoothness (held to 0 to 100), whichever
// way the stroke is smoothed.
PATH_SMOOTH_INFO BrushSmoothWords(int64_t smoothness);

class DragGestureBrushStroke : public DragGesture
{
public:
    // The fill index the eraser paints with; every merge turns it into no fill.
    static constexpr uint16_t kEraseMarker = 0x7ff0;

    DragGestureBrushStroke(BRUSH* tool, CSketchView* view, SPOINT pressPoint, SPOINT startPoint);
    ~DragGestureBrushStroke() override;

    void DragUpdate(SPOINT current, SPOINT previous, SPOINT pressPoint, signed char option, signed char shift,
                    signed char command) override;
    void DragFinished(SPOINT current, SPOINT pressPoint, signed char option, signed char shift,
                      signed char command) override;
    void DragAborted(SPOINT last, SPOINT start, signed char option, signed char shift,
                     signed char command) override;
    void Draw(CDraw* draw) override;
    bool DragSetCursor(SPOINT point, signed char option, signed char shift, signed char command) override;
    void DragPressure(double pressure, double angle) override;

    void MergeRegionIntoShape(SPOINT pressPoint);
    // Merges the stroke into one target by the paint mode (a copy of the
    // stroke first with copyFirst); a target matrix maps the target's space
    // to the stroke's.
    void PaintOneShape(SHAPE* stroke, SHAPE* target, SPOINT startPoint, uint16_t fillIndex, bool copyFirst,
                       const MATRIX* targetMatrix);
    void EraseShapesOnActiveLayers(SHAPE* stroke, SPOINT startPoint, uint16_t fillIndex);

    // The region's rows (for tests) and the nib's current rows.
    REGION& Region() { return region; }
    NIB& Nib() { return nib; }
    float Pressure() const { return pressure; }
    // Called for every outline a merge fits or smooths (tests).
    static inline std::function<void(const BrushSmoothing&)> smoothingSpy;

private:
    BRUSH* Brush() const { return static_cast<BRUSH*>(m_tool); }
    SPOINT ToRegion(SPOINT doc) const;
    void GrowRegionFor(SPOINT regionPoint);

    bool firstStep = true;
    bool finishing = false;
    float pressure = 1.0f;
    CNibDef nibDef;
    BDirectionalConstrainer constrainer;
    FPSLimiter limiter{30};
    MATRIX docToRegion{};
    MATRIX regionToDoc{};
    MATRIX deviceToDoc{};
    REGION region;
    NIB nib;
    SPOINT lastPoint{0, 0};
    bool regionReady = false;
    std::vector<POLYGON> tracedOutlines;
    std::vector<std::vector<SPOINT>> fittedCurves;
};
