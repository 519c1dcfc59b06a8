// The lasso, the magic wand and the polygon lasso. The lasso selects what a
// stroke drawn by hand encloses; from the magic wand button the same tool
// cuts the area of similar colour around a clicked pixel out of a bitmap
// fill as a separate, selected fill area. The polygon lasso collects
// clicked vertices and selects what the closed polygon encloses.
#pragma once

#include <memory>
#include <vector>

#include "DrawingTools/DragGesture.h"
#include "DrawingTools/Tool.h"
#include "Geometry/Path.h"
#include "orrin/Messaging.h"

struct UnlinkSketchViewMessage;

class CLassoTool : public KestoTOOL
{
public:
    static constexpr unsigned int kPropMagicWandSettings = 33119;
    static constexpr unsigned int kPropMagicWand = 33120;
    static constexpr unsigned kCursorLasso = 15153;
    static constexpr unsigned kCursorSelectMove = 1208;
    static constexpr unsigned kCursorWand = 15959;
    static constexpr unsigned kCursorWandNo = 15960;
    // The tool index of the magic wand button.
    static constexpr int kWandToolIndex = 30;

    CLassoTool();
    ~CLassoTool() override;

    void Activate(signed char activate, signed char a, signed char b, int toolIndex) override;
    void Tap(CSketchView* view, SPOINT point, signed char alt, signed char shift, signed char ctrl) override;
    void DoubleTap(CSketchView*, SPOINT, signed char, signed char, signed char) override {}
    void DragStarted(CSketchView* view, SPOINT start, SPOINT current, signed char alt, signed char shift,
                     signed char ctrl) override;
    void DragUpdate(CSketchView* view, SPOINT current, SPOINT previous, SPOINT start, signed char alt,
                    signed char shift, signed char ctrl) override;
    void DragFinished(CSketchView* view, SPOINT last, SPOINT start, signed char alt, signed char shift,
                      signed char ctrl) override;
    void DragAborted(CSketchView* view, SPOINT last, SPOINT start, signed char alt, signed char shift,
                     signed char ctrl) override;
    bool DragSetCursor(CSketchView* view, SPOINT point, signed char alt, signed char shift,
                       signed char ctrl) override;
    bool DragInProgress(CSketchView*) override { return gesture != nullptr; }
    bool SetCursor(CSketchView* view, SPOINT* point) override;
    int GetToolProperty(unsigned int property) override;
    void SetToolProperty(unsigned int property, int value) override;
    void Draw(CDraw* draw) override;
    void Draw(nubraui::drawbot::Drawbot* drawbot) override;

    // Smooths the polygon (document twips) into a closed path and selects
    // what it encloses.
    static void ProcessStroke(CSketchView* view, POLYGON* polygon);
    // The wand's settings as the preferences hold them, clamped: the
    // threshold to 0..340 (three times it is a colour distance of at most
    // 1020), the smoothing to 0..3.
    static int ReadWandThreshold();
    static int ReadWandSmoothing();
    // The wand's click on a bitmap fill; false when there is none under
    // the point after the selection merged.
    bool RunWand(CSketchView* view, SPOINT point);

    DragGesture* GetGesture() const { return gesture.get(); }

    bool wandMode = false;
    int wandThreshold = 10;
    int wandSmoothing = 2;

private:
    std::unique_ptr<DragGesture> gesture;
};

// The lasso's stroke: its points in order and their bounds, document twips.
class DragGestureLassoTool : public DragGesture
{
public:
    DragGestureLassoTool(TOOL* tool, CSketchView* view, SPOINT point);
    void DragUpdate(SPOINT current, SPOINT previous, SPOINT start, signed char option, signed char shift,
                    signed char command) override;
    // With Option the points start a polygon lasso; otherwise one "Lasso"
    // step selects what the stroke encloses (Shift adds to the selection).
    void DragFinished(SPOINT last, SPOINT start, signed char option, signed char shift, signed char command) override;
    void DragAborted(SPOINT last, SPOINT start, signed char option, signed char shift, signed char command) override;
    void Draw(CDraw* draw) override;
    using DragGesture::Draw;
    bool DragSetCursor(SPOINT point, signed char option, signed char shift, signed char command) override;
    const POLYGON& GetStroke() const { return stroke; }

private:
    SRECT bounds;
    POLYGON stroke;
    SPOINT lastPoint;
};

class CPolygonSelectTool : public KestoTOOL, private orrin::messaging::Listener<const UnlinkSketchViewMessage&>
{
public:
    CPolygonSelectTool();
    ~CPolygonSelectTool() override;

    void Activate(signed char activate, signed char a, signed char b, int toolIndex) override;
    // Every press adds a vertex.
    void Tap(CSketchView* view, SPOINT point, signed char alt, signed char shift, signed char ctrl) override;
    void DoubleTap(CSketchView* view, SPOINT point, signed char alt, signed char shift, signed char ctrl) override;
    bool SetCursor(CSketchView* view, SPOINT* point) override;
    void Draw(CDraw* draw) override;
    using KestoTOOL::Draw;

    // A vertex (document twips).
    void AddPoint(const SPOINT* point);
    void AddStroke(const POLYGON* polygon);
    // Selects what the polygon encloses as one "Lasso" step (with `add`
    // adding to the selection) and forgets it; nothing while idle or
    // without a view.
    void FinishSelection(CSketchView* view, bool, bool add, bool);
    void HandlePolygonSelectToolOnMouseMove(CSketchView* view, SPOINT* point);

    bool Collecting() const { return state == 2; }
    const std::vector<POLYGON>& Polygons() const { return polygons; }
    CSketchView* View() const { return view; }

    // Set when the polygon lasso is activated, cleared when the lasso is.
    static inline bool polygonLassoLastUsed = false;

private:
    void ListenToMessage(const UnlinkSketchViewMessage& message) override;
    void DropPolygons();
    void InvalidateBounds(CSketchView* on);

    SPOINT mousePoint{0, 0};
    SPOINT lastFeedbackPoint{0, 0};
    int state = 0;
    // One polygon per selection; the list lets finishing treat any number
    // alike.
    std::vector<POLYGON> polygons;
    SRECT bounds{rectEmptyValue, rectEmptyValue, rectEmptyValue, rectEmptyValue};
    CSketchView* view = nullptr;
};
