// The fill transform tool: a click on a gradient or bitmap fill (or stroke)
// makes it the view's edited fill, whose handles the view then draws; a
// drag on a handle moves, scales, rotates, skews or refocuses the fill
// through one of seven handle transformers, as one "Fill Transform" step; a
// double click on the centre fits the fill to its shape again and one on
// the focal handle centres the focal point.
//
// Fill space is the gradient square (or the bitmap's bounds) that the
// view's fill handle box holds; the fill's matrix maps it into the edited
// shape's coordinates and the edit matrix (with the object's own matrix)
// maps those into the view's.
#pragma once

#include <memory>

#include "DrawingTools/DragGesture.h"
#include "DrawingTools/ObjectTransform.h"
#include "DrawingTools/Tool.h"
#include "Geometry/ShapeStyle.h"

class CPicShape;
class CPicShapeObj;
class IStagePlayer;
struct SHAPE;

namespace filltransform {
constexpr int kEditFillTransform = 160;
constexpr unsigned kCursorCrossArrow = 14501;
constexpr unsigned kCursorSelectGradient = 14498;
constexpr unsigned kCursorDirectSelect = 14429;
// The half side of the gradient square.
constexpr int32_t kGradientRadius = 16384;
// Skew terms stop here (16.16: 0.98046875).
constexpr int32_t kMaxSkew = 64256;
// A fill kind whose placement the tool edits: a gradient or a bitmap.
inline bool EditableKind(uint8_t kind) { return (kind & 0x50) != 0; }
// |d| / |h| in 16.16 rounded to nearest; 0x7FFFFFFF when h is 0 or the
// quotient does not fit.
int32_t RoundedRatio(int64_t d, int64_t h);
} // namespace filltransform

// The base of the handle transformers: pointer positions in the view and
// in the shape, snapping, the live commit of each update and the final one.
class ObjectFillXFormer : public ObjectXFormer
{
public:
    ObjectFillXFormer(CSketchView* view, const SPOINT* pressPoint, const SPOINT* handlePoint,
                      const SPOINT* centrePoint, uint16_t handleCode);

    void DragUpdate(SPOINT point, bool alt, bool shift, bool ctrl) override;
    void DragFinished(bool alt, bool shift, bool ctrl) override;
    void DragAborted(bool undoLiveStep) override;
    void FillDescriptor(TransactionDescriptor&) const override {}

    const SHAPE_FILL& GetCurrentFill() const { return currentFill; }
    const SHAPE_FILL& GetStartFill() const { return startFill; }
    bool HasObject() const { return object != nullptr; }

protected:
    // Computes the current fill from the pointer (view coordinates).
    virtual void DoDragUpdate(SPOINT point, bool alt, bool shift, bool ctrl) = 0;
    // The pointer a member works with: the snap marker's point when there
    // is one, else the point passed in.
    SPOINT Pointer(SPOINT point) const { return hasSnapPoint ? snapPoint : point; }
    SPOINT Map(const MATRIX& m, SPOINT p) const;
    // The view's edited fill again as it was at the start.
    void RestoreEditState();

    CSketchView* view;
    SPOINT centreView, pressView, handleView;
    uint16_t code;
    SHAPE_FILL startFill{};
    SHAPE_FILL currentFill{};
    int32_t snapDistance = 0;
    int32_t hitUnit = 1;
    SPOINT centre{0, 0}, handleStart{0, 0}, current{0, 0}, last{0, 0};
    SPOINT grabOffset{0, 0};
    MATRIX working{};
    MATRIX editMatrix{};      // shape to view
    MATRIX viewToShape{};
    MATRIX fillToView{};
    MATRIX viewToFill{};
    MATRIX shapeToFill{};
    CPicShape* object = nullptr;
    SHAPE* shape = nullptr;
    uint16_t startFillIndex = 0;
    uint16_t startLineIndex = 0;
    MATRIX startViewEditMatrix{};
    // With the live stage the player previews the fill and the document
    // changes once, at the end; the area last previewed.
    IStagePlayer* stagePlayer = nullptr;
    SRECT dirty{rectEmptyValue, rectEmptyValue, rectEmptyValue, rectEmptyValue};

private:
    void PreviewOnStage();
};

class ObjectFillXFormerOrigin : public ObjectFillXFormer
{
    using ObjectFillXFormer::ObjectFillXFormer;
    void DoDragUpdate(SPOINT point, bool alt, bool shift, bool ctrl) override;
};
class ObjectFillXFormerWidth : public ObjectFillXFormer
{
    using ObjectFillXFormer::ObjectFillXFormer;
    void DoDragUpdate(SPOINT point, bool alt, bool shift, bool ctrl) override;
};
class ObjectFillXFormerRadius : public ObjectFillXFormer
{
    using ObjectFillXFormer::ObjectFillXFormer;
    void DoDragUpdate(SPOINT point, bool alt, bool shift, bool ctrl) override;
};
class ObjectFillXFormerAngle : public ObjectFillXFormer
{
    using ObjectFillXFormer::ObjectFillXFormer;
    void DoDragUpdate(SPOINT point, bool alt, bool shift, bool ctrl) override;
};
class ObjectFillXFormerSize : public ObjectFillXFormer
{
    using ObjectFillXFormer::ObjectFillXFormer;
    void DoDragUpdate(SPOINT point, bool alt, bool shift, bool ctrl) override;
};
class ObjectFillXFormerSkew : public ObjectFillXFormer
{
    using ObjectFillXFormer::ObjectFillXFormer;
    void DoDragUpdate(SPOINT point, bool alt, bool shift, bool ctrl) override;
};
class ObjectFillXFormerFocus : public ObjectFillXFormer
{
    using ObjectFillXFormer::ObjectFillXFormer;
    void DoDragUpdate(SPOINT point, bool alt, bool shift, bool ctrl) override;
};

// One drag of a fill handle: the transformer the handle code chooses.
class FillTransformDragGesture : public DragGesture
{
public:
    FillTransformDragGesture(TOOL* tool, CSketchView* view, SPOINT pressPoint, SPOINT handlePoint,
                             SPOINT centrePoint, int handleCode, unsigned cursor);
    void DragUpdate(SPOINT current, SPOINT previous, SPOINT start, signed char option, signed char shift,
                    signed char command) override;
    void DragFinished(SPOINT last, SPOINT start, signed char option, signed char shift, signed char command) override;
    void DragAborted(SPOINT last, SPOINT start, signed char option, signed char shift, signed char command) override;
    void Draw(CDraw* draw) override;
    using DragGesture::Draw;
    bool DragSetCursor(SPOINT point, signed char option, signed char shift, signed char command) override;
    ObjectFillXFormer* GetTransformer() const { return m_transformer.get(); }
    int GetHandleCode() const { return m_code; }

private:
    std::unique_ptr<ObjectFillXFormer> m_transformer;
    unsigned m_cursor;
    int m_code;
};

class CFillTransformTool : public KestoTOOL
{
public:
    ~CFillTransformTool() override;
    void Activate(signed char activate, signed char a, signed char b, int toolIndex) override;
    void Tap(CSketchView* view, SPOINT point, signed char option, signed char shift, signed char command) override;
    void DoubleTap(CSketchView* view, SPOINT point, signed char option, signed char shift,
                   signed char command) override;
    void DragStarted(CSketchView* view, SPOINT press, SPOINT point, signed char option, signed char shift,
                     signed char command) override;
    void DragUpdate(CSketchView* view, SPOINT current, SPOINT previous, SPOINT press, signed char option,
                    signed char shift, signed char command) override;
    void DragFinished(CSketchView* view, SPOINT point, SPOINT press, signed char option, signed char shift,
                      signed char command) override;
    void DragAborted(CSketchView* view, SPOINT point, SPOINT press, signed char option, signed char shift,
                     signed char command) override;
    bool DragSetCursor(CSketchView* view, SPOINT point, signed char option, signed char shift,
                       signed char command) override;
    bool DragInProgress(CSketchView*) override { return gesture != nullptr; }
    int GetViewMode() override { return 3; }
    bool KeyDown(CSketchView* view, unsigned short key, short code, signed char option, signed char shift,
                 signed char command) override;
    bool SetCursor(CSketchView* view, SPOINT* point) override;
    void Draw(CDraw* draw) override;
    using KestoTOOL::Draw;
    bool UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& event) override;

    // Picks the fill or stroke to edit at the point.
    static void DoTap(CSketchView* view, SPOINT* point);
    bool DoLButtonDblClk(CSketchView* view, SPOINT point);
    DragGesture* DragCreateGesture(CSketchView* view, SPOINT press, signed char option, signed char shift,
                                   signed char command)
    {
        return DragCreateHitHandleGesture(view, press, option, shift, command);
    }
    // The drag of the handle under the press (null: none).
    FillTransformDragGesture* DragCreateHitHandleGesture(CSketchView* view, SPOINT press, signed char option,
                                                         signed char shift, signed char command);
    FillTransformDragGesture* GetGesture() const { return gesture.get(); }

private:
    // A drawing held as a symbol: edits the first editable fill of its
    // artwork, the handles under the instance's matrix.
    static void EditDrawingFill(CSketchView* view, CPicShapeObj* drawing, SPOINT point);

    std::unique_ptr<FillTransformDragGesture> gesture;
};
