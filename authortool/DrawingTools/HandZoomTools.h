// The two view tools. The hand scrolls the view so that the stage follows
// the pointer; the zoom tool doubles or halves the view's scale around a
// click, or zooms so that a dragged rectangle fills the window. Neither
// touches the document.
#pragma once

#include "DrawingTools/Tool.h"

class CHandTool : public TOOL
{
public:
    static constexpr unsigned int kHandCursor = 15027;
    CHandTool() { cursorID = kHandCursor; }

    // The press, in window pixels.
    void DragStarted(CSketchView* view, SPOINT start, SPOINT current, signed char alt, signed char shift,
                     signed char ctrl) override;
    // Scrolls by the pointer's movement since the last step (Shift keeps it
    // on the horizontal, vertical or diagonal through the press).
    void DragUpdate(CSketchView* view, SPOINT current, SPOINT previous, SPOINT start, signed char alt,
                    signed char shift, signed char ctrl) override;
    bool DragSetCursor(CSketchView* view, SPOINT point, signed char alt, signed char shift,
                       signed char ctrl) override;
    // The tools panel's double click: the whole page.
    void OnToolDblClk() override;

    SPOINT anchor{0, 0};
    SPOINT lastPoint{0, 0};
};

class CMagnifyTool : public KestoTOOL
{
public:
    static constexpr unsigned int kPropZoomOut = 33180;
    static constexpr unsigned int kPropZoomIn = 33181;
    static constexpr unsigned int kCursorNoZoom = 16091;
    static constexpr unsigned int kCursorZoomIn = 16093;
    static constexpr unsigned int kCursorZoomOut = 16094;

    void Activate(signed char activate, signed char a, signed char b, int toolIndex) override;
    // Doubles or halves the scale around the point.
    void Tap(CSketchView* view, SPOINT point, signed char alt, signed char shift, signed char ctrl) override;
    void DragUpdate(CSketchView* view, SPOINT current, SPOINT previous, SPOINT start, signed char alt,
                    signed char shift, signed char ctrl) override;
    // A marquee larger than 16 pixels fills the window; a smaller one is a
    // click at its centre.
    void DragFinished(CSketchView* view, SPOINT last, SPOINT start, signed char alt, signed char shift,
                      signed char ctrl) override;
    void DragAborted(CSketchView* view, SPOINT last, SPOINT start, signed char alt, signed char shift,
                     signed char ctrl) override;
    bool SetCursor(CSketchView* view, SPOINT* point) override;
    // The tools panel's double click: 100 %, or the whole page on a screen.
    void OnToolDblClk() override;
    int GetToolProperty(unsigned int property) override;
    void SetToolProperty(unsigned int property, int value) override;
    void Draw(CDraw* draw) override;
    using KestoTOOL::Draw;

    // +1 zoom in, -1 out, 0 when the view is at that limit already.
    int Direction(CSketchView* view, bool alt) const;

    bool zoomIn = true;
    // The rectangle being dragged (root twips); empty between drags.
    SRECT marquee{rectEmptyValue, rectEmptyValue, rectEmptyValue, rectEmptyValue};

private:
    void ZoomAt(CSketchView* view, SPOINT rootPoint, bool alt);
};
