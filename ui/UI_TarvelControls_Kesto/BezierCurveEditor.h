// The ease curve editor: one custom ease curve of a classic tween drawn
// over a grid of the tween's frames (x) and its progress in percent (y).
// Anchors, handles and segments are hit by the mouse: a press selects an
// anchor or handle, inserts an anchor on a segment, deletes an interior
// anchor with Option, and a drag (run by BezierCurveCapture) moves it,
// snapping to the grid and to the neighbours' heights unless X is held.
// The arrows nudge the selected anchor (10 px with Shift; without Shift a
// horizontal step stops on a frame boundary), Backspace and Delete remove
// it, Command/Control C, V, Z and R copy, paste, undo and redo; the copied
// curve is shared by every editor of the program.
//
// The editor works on its own copy of the curve in view coordinates: the
// plotting area is the control inset by 4 px on every side, ease (0, 0)
// its bottom-left corner and (1, 1) its top-right one. Every press that can
// drag (and every delete, paste, reset and nudge) is one step of the
// editor's own undo history, which lives from one Init to the next.
#pragma once

#include <cstdint>
#include <string>

#include "ObjectStore/CustomEase.h"
#include "nubraui/controls/Controls.h"

namespace tarvel {

class BezierCurveEditor : public nubraui::controls::UI_InteractiveControlView {
public:
    struct GridAxis {
        int firstLabel = 0;
        int labelStep = 1;
        double firstLine = 0;
        double lineSpacing = 10000;
    };

    BezierCurveEditor();
    ~BezierCurveEditor() override;
    BezierCurveEditor(const BezierCurveEditor&) = delete;
    BezierCurveEditor& operator=(const BezierCurveEditor&) = delete;

    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override;
    bool UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& event) override;
    bool UI_DoCursor(nubraui::ui::UI_Node*, nubraui::ui::PointF, uint8_t) override { return true; }
    bool UI_DoPreKeyboardEvent(nubraui::ui::UI_Node* target, const nubraui::ui::KeyboardEvent& key) override;
    bool UI_DoKeyboardEvent(nubraui::ui::UI_Node* node, const nubraui::ui::KeyboardEvent& key) override;
    bool UI_WantsKeyboardFocus() override { return true; }
    // The curve, its history and the grid keep their place in the plot.
    void UI_SizeChanged() override;

    // Loads a curve (ease coordinates; empty: the default diagonal) of a
    // tween starting at frame index `firstFrame` and spanning `frameCount`
    // frames. Clears the selection and the undo history.
    void Init(const CustomEase& ease, int firstFrame, int frameCount);
    void TransformToViewCoords(CustomEase& ease) const;
    void TransformToEaseCoords(CustomEase& ease) const;
    void ResetToDefaultCurve();
    void Undo();
    void Redo();
    // A drag step of the capture, in the control's coordinates.
    void DragToPoint(const nubraui::ui::PointF& point);
    // The capture's end of a drag (nothing further to do here).
    void FinishedUserChange() {}
    bool HitTest(const nubraui::ui::PointF& point, HitRecord& hit, uint8_t modifiers = 0) const;
    // The kind of the last hit test (0 nothing, 1 anchor, 2 handle, 3 segment).
    int GetHitKind() const { return m_lastHitKind; }

    // The selected anchor's 1-based frame and percent; 0 without a selection.
    double GetSelectedPointFrameValue() const;
    double GetSelectedPointYValue() const;
    static std::u16string GetFormattedYValue(double value);

    // The curve in view coordinates, the readout text, the play key's
    // request (set only while its change is sent) and whether a step was
    // taken since Init.
    const CustomEase& GetCurve() const { return m_curve; }
    const std::u16string& GetReadout() const { return m_readout; }
    bool IsPlayRequested() const { return m_playRequest; }
    bool IsModified() const { return m_modified; }
    int GetSelectedPoint() const { return m_selected; }
    const GridAxis& GetXGrid() const { return m_xGrid; }
    const GridAxis& GetYGrid() const { return m_yGrid; }
    int GetFrameCount() const { return m_frameCount; }

    // The plotting area: left, top, width, height.
    double PlotLeft() const { return 4; }
    double PlotTop() const { return 4; }
    double PlotWidth() const;
    double PlotHeight() const;

    // The key the toolkit reports for the preview key.
    static constexpr int16_t kPlayKey = 11;
    static bool HasClipboardCurve();
    static void ClearClipboardForTesting();

private:
    void SetupGridAxis(bool xAxis, int start, int range);
    void DrawGrid(nubraui::drawbot::Drawbot& drawbot);
    void DrawEase(nubraui::drawbot::Drawbot& drawbot);
    void DrawTanPoint(nubraui::drawbot::Drawbot& drawbot, const RPoint2& p);
    void SnapToGrid(RPoint2& p) const;
    bool NearTestSeg(const RPoint2& p, int segment, double& t, double& distance) const;
    void UpdatePositionReadout();
    void UpdateFrameInfo();
    void PushUndo(const CustomEase& snapshot);
    void FreeUndo();
    void ApplyDrag(EasePoint& point, const RPoint2& q);
    bool SegmentsAroundAreSingleValued(int index) const;
    void Nudge(double dx, double dy, bool shift);
    void Repaint() { Redraw(); }
    bool HandleKey(const nubraui::ui::KeyboardEvent& key);

    nubraui::ui::PointF m_pressPosition;
    HitRecord m_pressHit;
    bool m_dragStarted = false;
    bool m_firstMovePending = false;
    int m_dragTop = 0;
    int m_dragBottom = 0;
    int m_dragLeft = 0;
    int m_dragRight = 0;
    double m_oppositeLength = 0;
    std::u16string m_readout;
    bool m_playRequest = false;
    float m_gridGrey = 235.0f / 255.0f;
    CustomEase m_curve;
    int m_selected = -1;
    int m_markSize = 7;
    int m_firstFrame = -1;
    int m_frameCount = 0;
    GridAxis m_xGrid;
    GridAxis m_yGrid;
    bool m_modified = false;
    CEaseUndo* m_undoFirst = nullptr;
    CEaseUndo* m_undoCurrent = nullptr;
    int m_lastHitKind = 0;
    // The plot size the view coordinates were made for.
    double m_plotW = 0;
    double m_plotH = 0;
};

} // namespace tarvel
