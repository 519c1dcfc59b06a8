// The free transform tool: transform handles round the selection; a drag
// on a corner scales, just outside a corner rotates, along an edge skews,
// on the transformation point moves it (ctrl resets it); clicks select and
// drags elsewhere move or marquee as the arrow does. Its option buttons
// switch the view between the transform modes (1 rotate and skew, 2 scale,
// 8 distort, 9 envelope; 7 free transform).
#pragma once

#include <memory>

#include "DrawingTools/Tool.h"

class DragGesture;

class CFreeXformTool : public KestoTOOL
{
public:
    // The option buttons.
    static constexpr unsigned kPropDistort = 637;
    static constexpr unsigned kPropEnvelope = 638;
    static constexpr unsigned kPropScale = 646;
    static constexpr unsigned kPropSkew = 647;
    static constexpr unsigned kCursorSelect = 154;

    CFreeXformTool();
    ~CFreeXformTool() override;

    void Activate(signed char activate, signed char a, signed char b, int toolIndex) override;
    int GetViewMode() override { return 7; }
    void Tap(CSketchView* view, SPOINT point, signed char alt, signed char shift, signed char ctrl) override;
    void DoubleTap(CSketchView* view, SPOINT point, signed char alt, signed char shift, signed char ctrl) override;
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
    bool DragInProgress(CSketchView*) override { return drag != nullptr; }
    // The property inspector keeps still during a live-stage envelope drag.
    bool DragInProgressSuppressesPI(CSketchView* view) override;
    bool SetCursor(CSketchView* view, SPOINT* point) override;
    void OnToolDblClk() override;
    int GetToolProperty(unsigned int property) override;
    void SetToolProperty(unsigned int property, int value) override;
    bool GetToolPropertyEnabled(unsigned int property) override;
    void Draw(CDraw* draw) override;
    using KestoTOOL::Draw;
    bool UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& event) override;

    // A sub-mode of free transform on the view: on (the tool becomes the
    // active one), or back to free transform (7) when it was on. The option
    // buttons whose state changed are told.
    static void ToggleTransformMode(CSketchView* view, int mode);
    // The drag for the transform handle under the point, or null. Rotation
    // zones, edges and the transformation point follow the view's handle
    // hit test; ctrl on the transformation point resets it instead.
    std::unique_ptr<DragGesture> DragCreateHitHandleGesture(CSketchView* view, SPOINT point, bool alt, bool shift,
                                                            bool ctrl);
    // The handle drag, else the arrow's drag for the press.
    std::unique_ptr<DragGesture> DragCreateGesture(CSketchView* view, SPOINT point, bool alt, bool shift, bool ctrl);
    // Whether a click lies on a handle (ctrl on the transformation point
    // resets it).
    bool HandleHit(CSketchView* view, SPOINT point, bool ctrl);
    // The arrow's click, then the sub-modes that no longer apply end.
    static void DoTap(CSketchView* view, SPOINT point, bool shift, bool shiftSelect);

    // The cursor of the box handle the pointer is over in free transform
    // mode (the view's handle hit test hands it over; 0 for none yet).
    void SetHandleCursor(unsigned id) { m_handleCursor = id; }
    unsigned GetHandleCursor() const { return m_handleCursor; }
    DragGesture* GetDrag() const { return drag.get(); }

private:
    // Resets the transformation point of the selection as one step.
    static void ResetTransformPoint(CSketchView* view);

    std::unique_ptr<DragGesture> drag;
    unsigned m_handleCursor = 0;
};
