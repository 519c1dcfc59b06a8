// The built-in tool classes as the tool framework knows them: their bases,
// flags, the operations they override, and the modes and marks other tools
// and the tool commands read. Until the drawing and selection tools do their
// work, each override records its call (`calls`), so that the framework's
// routing can be followed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ColorManagement/manager/ColorManagerTools.h"
#include "DrawingTools/BrushTool.h"
#include "DrawingTools/EyeDropperTool.h"
#include "DrawingTools/FillTransformTool.h"
#include "DrawingTools/FreeXformTool.h"
#include "DrawingTools/GESTURE.h"
#include "DrawingTools/HandZoomTools.h"
#include "DrawingTools/LassoTools.h"
#include "DrawingTools/TextTool.h"
#include "DrawingTools/ThreeDTools.h"
#include "DrawingTools/Tool.h"
#include "Geometry/ShapeStyle.h"

struct PATH;
struct SHAPE;
struct POLYGON;

// Records the calls of the operations a built-in tool overrides.
class ToolCallLog
{
public:
    std::vector<std::string> calls;
    void Record(std::string call) { calls.push_back(std::move(call)); }
};

// The overrides every built-in shell shares: activation, taps and the drag
// sequence, recorded.
template <class Base>
class RecordingToolShell : public Base, public ToolCallLog
{
public:
    void Activate(signed char activate, signed char a, signed char b, int toolIndex) override
    {
        Record(std::string(activate ? "activate " : "deactivate ") + std::to_string(toolIndex));
        Base::Activate(activate, a, b, toolIndex);
    }
    void Tap(CSketchView*, SPOINT p, signed char o, signed char s, signed char c) override
    {
        Record("tap " + Point(p) + Flags(o, s, c));
    }
    void DoubleTap(CSketchView*, SPOINT p, signed char o, signed char s, signed char c) override
    {
        Record("doubletap " + Point(p) + Flags(o, s, c));
    }
    void DragStarted(CSketchView*, SPOINT start, SPOINT last, signed char o, signed char s, signed char c) override
    {
        Record("started " + Point(start) + " " + Point(last) + Flags(o, s, c));
    }
    void DragUpdate(CSketchView*, SPOINT cur, SPOINT prev, SPOINT start, signed char o, signed char s,
                    signed char c) override
    {
        Record("update " + Point(cur) + " " + Point(prev) + " " + Point(start) + Flags(o, s, c));
    }
    void DragFinished(CSketchView*, SPOINT last, SPOINT start, signed char o, signed char s, signed char c) override
    {
        Record("finished " + Point(last) + " " + Point(start) + Flags(o, s, c));
    }
    void DragAborted(CSketchView*, SPOINT last, SPOINT start, signed char o, signed char s, signed char c) override
    {
        Record("aborted " + Point(last) + " " + Point(start) + Flags(o, s, c));
    }
    void DecreaseStrokeSize() override { Record("decrease stroke"); }
    void IncreaseStrokeSize() override { Record("increase stroke"); }

    static std::string Point(SPOINT p) { return std::to_string(p.x) + "," + std::to_string(p.y); }
    static std::string Flags(signed char o, signed char s, signed char c)
    {
        return std::string(" ") + char('0' + o) + char('0' + s) + char('0' + c);
    }
};

// Pencil and the shape tools: line, rectangle, oval, both primitives and the
// ink bottle. Its mode (property 33331): 0 to 2 the pencil modes, 3 ink
// bottle, 17 rectangle, 18 oval, 19 line, 20 oval primitive, 21 rectangle
// primitive. A drag in the shape modes draws with the colour manager's
// stroke and fill as they are at the press (ShapeToolGestures.h), one in
// the pencil modes draws a freehand stroke (PencilStrokeGesture.h); the
// ink bottle answers no drag yet.
class PENCIL : public KestoTOOL
{
public:
    static constexpr unsigned int kPropMode = 33331;
    PENCIL();
    ~PENCIL() override;
    void Activate(signed char activate, signed char a, signed char b, int toolIndex) override;
    int GetToolProperty(unsigned int property) override;
    void SetToolProperty(unsigned int property, int value) override;
    // Sets the mode and the last-used marks of the rectangle and oval.
    void SetMode(int mode);
    int GetMode() const { return mode; }

    void DragStarted(CSketchView* view, SPOINT start, SPOINT last, signed char option, signed char shift,
                     signed char command) override;
    void DragUpdate(CSketchView* view, SPOINT current, SPOINT previous, SPOINT start, signed char option,
                    signed char shift, signed char command) override;
    void DragFinished(CSketchView* view, SPOINT last, SPOINT start, signed char option, signed char shift,
                      signed char command) override;
    void DragAborted(CSketchView* view, SPOINT last, SPOINT start, signed char option, signed char shift,
                     signed char command) override;
    bool DragSetCursor(CSketchView* view, SPOINT point, signed char option, signed char shift,
                       signed char command) override;
    bool DragInProgress(CSketchView*) override { return gesture != nullptr; }
    // Keys held during a drag reach the gesture, which is then refreshed
    // once more at the same point.
    bool DragKeyDown(CSketchView* view, unsigned short character, short keyCode, SPOINT current, SPOINT start,
                     signed char option, signed char shift, signed char command) override;
    bool DragKeyUp(CSketchView* view, unsigned short character, short keyCode, SPOINT current, SPOINT start,
                   signed char option, signed char shift, signed char command) override;
    void Draw(CDraw* draw) override;
    using KestoTOOL::Draw;
    bool DragInProgressSuppressesPI(CSketchView*) override { return true; }
    // A click: the no-destination warning where nothing can be drawn; with
    // Alt in the rectangle and oval modes, the size dialog and a shape of
    // that size at the point as one step. The ink bottle restyles strokes
    // (DoPencilBucket).
    void Tap(CSketchView* view, SPOINT point, signed char option, signed char shift, signed char command) override;
    void DoubleTap(CSketchView* view, SPOINT point, signed char option, signed char shift,
                   signed char command) override
    {
        Tap(view, point, option, shift, command);
    }
    // The colour word of the stroke; the fill's whole paint.
    void SetColor(SRGB colour, signed char) override { strokeStyle.fill.color = colour; }
    void GetColor(SHAPE_FILL* out) override;
    void SetSpecialColor(SHAPE_FILL* fill, signed char) override
    {
        if (fill)
            fillStyle = *fill;
    }
    bool IsNoneValidFillColor() override { return true; }
    // A shape may go without an outline; a stroke, a line and the ink
    // bottle may not.
    bool IsNoneValidStrokeColor() override { return mode == 17 || mode == 18 || mode == 20 || mode == 21; }
    DragGesture* GetGesture() const { return gesture.get(); }
    // The idle cursor: no editing where nothing can be drawn, else by mode.
    bool SetCursor(CSketchView* view, SPOINT* point) override;
    // The stroke one pixel thinner (never below one pixel) or thicker (at
    // most GESTURE::kMaxStrokeWidth).
    void DecreaseStrokeSize() override { GESTURE::StepStrokeWidth(false); }
    void IncreaseStrokeSize() override { GESTURE::StepStrokeWidth(true); }

    enum : unsigned {
        kCursorNoEdit = 32641,
        kCursorPrecise = 1100,
        kCursorInkBottle = 32636,
        kCursorEdit = 1206,
    };

    // The values of the Alt-click size dialog, pixels.
    struct PresetSize {
        double width = 100;
        double height = 100;
        double cornerRadius = 0;   // rectangles only
        bool fromCenter = true;
    };
    // The dialog ("PresetRectangle" with `rectangle`, else "PresetOval"):
    // true on OK with the values changed. The application installs it.
    using PresetDialog = std::function<bool(bool rectangle, PresetSize& size)>;
    static inline PresetDialog presetDialog;
    // Draws the shape of the preset at a point (root twips) as one step;
    // false, nothing drawn, when it would leave the coordinate range or the
    // tool has neither stroke nor fill.
    bool DrawPreset(CSketchView* view, SPOINT point, const PresetSize& size);

    // The pencil's live processing of its stroke ("Tools"/"LivePencil").
    bool UseLiveDrawing() const { return liveDrawing; }
    void SetUseLiveDrawing(bool on);
    // The pencil's smoothing strength, held to 0 to 100 ("Stroke"/"Pencil
    // Smoothness").
    int64_t GetSmoothness() const { return smoothness; }
    void SetSmoothness(int64_t value);

    // Takes the colour manager's stroke (its whole record and paint, and
    // the no-colour state) and fill (the whole paint: a gradient keeps its
    // matrix); done at activation and whenever the colour manager sends a
    // change. A change of a stroke setting takes the record but keeps the
    // tool's stroke colour word.
    void LoadColours();
    void LoadFill();
    void LoadStroke();
    void LoadStrokeSettings();
    // A paint is usable when it is not in the no-colour state and is not a
    // solid colour word of 0; a stroke also needs a width.
    bool StrokeUsable() const;
    bool FillUsable() const;
    bool HasNoStrokeOrFill() const { return !StrokeUsable() && !FillUsable(); }
    // Fits the placement of a gradient or bitmap fill of the tool to a path
    // (edited symbol's twips) and its rectangle (root twips) through the
    // view's in-place matrix; false without a view or for other fills.
    bool CalcGradient(SHAPE* shape, PATH* path, SRECT* bounds, CSketchView* view);
    // Strokes of an odd number of whole pixels snap to pixel centres.
    bool SnapToHalfPixel() const { return !strokeIsNone && (strokeStyle.thickness / 20) % 2 != 0; }
    // Snapping of a drag's press and current points (edited symbol's
    // twips): grid, guides and objects while snapping is on, then pixels.
    // SnapCurrentPoint answers whether the point snapped to something.
    void SnapInitialPoint(CSketchView* view, bool halfPixel, SPOINT& point);
    bool SnapCurrentPoint(CSketchView* view, bool halfPixel, bool lineMode, SPOINT start, SPOINT& point);

    // The rectangle and oval settings a new shape takes: one set for the
    // plain shapes, one for the primitives. A primitive's handle drag writes
    // its new values back, and so does the colour manager's edit of the
    // selected primitives.
    using ShapeToolSettings = ShapeToolPrimitiveSettings;
    ShapeToolSettings plainSettings;
    ShapeToolSettings primitiveSettings;
    // The set of the current mode: the plain one for 17 and 18.
    ShapeToolSettings& ActiveSettings() { return mode == 17 || mode == 18 ? plainSettings : primitiveSettings; }
    // The set an edit of a rectangle (oval) changes: the plain one while the
    // tool draws plain rectangles, 17 (plain ovals, 18), else the primitives'.
    ShapeToolSettings& SettingsOf(ShapeToolPrimitive primitive)
    {
        return mode == (primitive == ShapeToolPrimitive::kRectangle ? 17 : 18) ? plainSettings : primitiveSettings;
    }

    // The shape modes have this bit.
    static constexpr int kShapeToolModeBit = 0x10;
    int mode = 0;
    // The last mode set that is neither the ink bottle nor a shape mode.
    int pencilMode = 0;
    bool plainRectangleLastUsed = true;
    bool plainOvalLastUsed = true;
    SHAPE_LINE strokeStyle{};
    SHAPE_FILL fillStyle{};
    bool strokeIsNone = false;
    bool fillIsNone = false;

    // Turns the pencil drag's polygon (edited symbol's twips; its
    // coordinates may be changed) into edges of the destination inside the
    // open step: Straighten recognises rectangles, ovals, triangles, lines
    // and arcs, else it straightens and smooths; Smooth fits cubic curves;
    // Ink keeps close to the hand. In object drawing mode the stroke is a
    // new drawing object (selected with `finished`); in Smooth mode it gets
    // a curve list at once.
    void ProcessStroke(CSketchView* view, POLYGON* points, bool finished);
    // Which way the last processed stroke went.
    enum class StrokeRoute { none, figure, arc, curveFit, smoothedPath };
    StrokeRoute lastStrokeRoute = StrokeRoute::none;

private:
    std::unique_ptr<DragGesture> gesture;
    bool liveDrawing = false;
    int64_t smoothness = 50;
    bool consoleRegistered = false;
    struct ColourFollower;
    std::unique_ptr<ColourFollower> colourFollower;

public:
    // The ink bottle's click (PaintBucketGesture.cpp): the stroke under the
    // point, every selected stroke, or the outline of a clicked fill area
    // takes the tool's stroke, as one step; false when nothing changed.
    bool DoPencilBucket(CSketchView* view, SPOINT point);
};

// Makes p1 the centre of the drawn rectangle: p1 and p2 become opposite
// corners of the rectangle r (which may have been squared), p1 is mirrored
// through its old position and r is spanned by the two.
void RecalcWithPt1AtCenter(SPOINT& p1, SPOINT& p2, SRECT& r);
