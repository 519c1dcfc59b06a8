// Fill and stroke of the selection: what each kind of selected object takes
// of a change of paint, how a live colour drag becomes one undo step, and
// how the view follows a change of tool.
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "ColorManagement/ColorDef.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeSelect.h"
#include "Geometry/ShapeStyle.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "History/UndoStep.h"
#include "SketchView/ShapePaint.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicOval.h"
#include "ObjectStore/PicRect.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicShapeObj.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/TextStyle.h"

namespace {

constexpr int kEditPreviewColor = 169;
constexpr int kEditFillColor = 170;
constexpr int kEditFillGradient = 171;
constexpr int kEditFillBitmap = 172;
constexpr int kEditStrokeColor = 95;
constexpr int kEditStrokeSize = 96;
constexpr int kEditStrokeEdit = 97;
constexpr int kEditStrokeStyle = 98;
constexpr int kTransNewStep = 256;

// What one paint change does to a shape: its selected parts, or `whole`;
// `bare` also paints a shape that has none of that paint yet (drawing
// objects and primitives).
using ShapePaint = std::function<void(SHAPE*, bool whole, bool bare)>;

bool IsPrimitive(CPicObj* object)
{
    return dynamic_cast<CPicRect*>(object) || dynamic_cast<CPicOval*>(object);
}

// The primitive paint follows the shape's own.
void SyncPrimitivePaint(CPicShape* object)
{
    SHAPE_FILL fill;
    std::memset(&fill, 0, sizeof fill);
    GetShapeSelectedFill(&object->shape, &fill, true);
    object->SetPrimitiveFill(fill);
    SHAPE_LINE line;
    ShapeEmptyLine(&line);
    GetShapeSelectedStroke(&object->shape, &line, true);
    object->SetPrimitiveLine(line);
}

void PaintWholeObject(CPicShape* object, const ShapePaint& paint, bool deleteEmpty)
{
    // A primitive's step keeps its own paint and parameters, which an undo
    // builds its edges from again; the edges alone would leave its paint
    // as this change sets it.
    if (auto* oval = dynamic_cast<CPicOval*>(object)) {
        oval->SaveUndo();
    } else if (auto* rect = dynamic_cast<CPicRect*>(object)) {
        rect->SaveUndo();
    } else {
        object->SaveUndo();
    }
    const bool bare = IsPrimitive(object) || object->GetObjectBits() != 0;
    paint(&object->shape, true, bare);
    if (bare)
        SyncPrimitivePaint(object);
    object->Invalidate(CPicObj::kInvalidateSelf);
    if (deleteEmpty)
        DeleteEmptyShapeObject(object, false);
}

// Every shape inside a group, groups within it included.
void PaintGroup(CPicObj* group, const ShapePaint& paint)
{
    std::vector<CPicObj*> children;
    for (CPicObj* child = group->GetFirstChild(); child; child = child->GetNext())
        children.push_back(child);
    for (CPicObj* child : children) {
        CPicShape* shape = child->GetCPicShapePtr();
        if (!shape)
            continue;
        PaintWholeObject(shape, paint, false);
        PaintGroup(child, paint);
    }
    if (CPicShape* own = group->GetCPicShapePtr(); own && own->shape.nEdges > 0) {
        own->SaveUndo();
        paint(&own->shape, true, false);
        own->Invalidate(CPicObj::kInvalidateSelf);
    }
}

} // namespace

namespace {

// Whether a paint change has anything of the view to reach: selected parts
// of a drawing, a selected object, or the text being edited. Without one
// the change only sets the colours for what is drawn next, and the
// document is left as it was.
bool SelectionTakesPaint(CSketchView* view)
{
    if (view->ActiveText())
        return true;
    CViewParentIter iter(view, 0);
    while (CPicShape* frame = iter.NextFrame()) {
        if (ShapeHasSelection(&frame->shape))
            return true;
        for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext())
            if (child->IsSelected())
                return true;
    }
    return false;
}

// The paint targets of the view's editable frames: each frame's selected
// drawing parts, then each selected child by the first rule that fits.
// A drawing held as a symbol takes the change through its own setter.
using DrawingPaint = std::function<void(CPicShapeObj*)>;

void PaintSelection(CSketchView* view, const ShapePaint& paint, bool deleteEmpty, const DrawingPaint& drawing = {})
{
    CViewParentIter iter(view, 0);
    while (CPicShape* frame = iter.NextFrame()) {
        if (ShapeHasSelection(&frame->shape)) {
            frame->SaveUndo();
            paint(&frame->shape, false, false);
            frame->Invalidate(CPicObj::kInvalidateSelf);
        }
        std::vector<CPicObj*> selected;
        for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext())
            if (child->IsSelected())
                selected.push_back(child);
        for (CPicObj* child : selected) {
            if (auto* symbolDrawing = dynamic_cast<CPicShapeObj*>(child)) {
                if (drawing)
                    drawing(symbolDrawing);
                continue;
            }
            CPicShape* shape = child->GetCPicShapePtr();
            if (!shape)
                continue;
            if (child->IsFloater() || IsPrimitive(child) || child->GetObjectBits() != 0)
                PaintWholeObject(shape, paint, deleteEmpty && !IsPrimitive(child));
            else
                PaintGroup(child, paint);
        }
    }
}

// The newest step of the document when it is a colour preview.
CUndoTransaction* PreviewStep(CSketchDoc* doc)
{
    CUndoTransaction* head = doc ? doc->GetCurrentUndo() : nullptr;
    return head && head->m_descriptor.GetEditType() == kEditPreviewColor ? head : nullptr;
}

std::function<CSketchView::PaintState()>& PaintStateSource()
{
    static std::function<CSketchView::PaintState()> source;
    return source;
}

CSketchView::PaintState CurrentPaintState()
{
    return PaintStateSource() ? PaintStateSource()() : CSketchView::PaintState{};
}

// The current fill and stroke colours, as a colour change reads them.
struct ColourChange {
    CColorDef fill;
    CColorDef stroke;
    bool fillNone = false;
    bool strokeNone = false;
    bool keepFocalPoint = false;
};

// Reads both colours; false when the change must not reach the selection
// (a swap involving "no colour", or applying to the selection is off).
bool ReadColourChange(ColourChange& change, bool skipApply)
{
    const CSketchView::PaintState state = CurrentPaintState();
    if (!state.fill || !state.stroke)
        return false;
    change.fill = *state.fill;
    change.fill.SetMatrix(state.fill->GetMatrix());
    change.stroke = *state.stroke;
    change.stroke.SetMatrix(state.stroke->GetMatrix());
    change.fillNone = state.fillNone;
    change.strokeNone = state.strokeNone;
    change.keepFocalPoint = state.keepFocalPoint;
    if (state.swapping && (change.fillNone || change.strokeNone))
        return false;
    return !skipApply && state.applyToSelection;
}

} // namespace

void CSketchView::SetPaintStateSource(std::function<PaintState()> source)
{
    PaintStateSource() = std::move(source);
}

CSketchView::PaintState CSketchView::GetPaintState() { return CurrentPaintState(); }

void CSketchView::HandleFillChanged(bool skipApply)
{
    ColourChange change;
    if (!ReadColourChange(change, skipApply))
        return;
    SHAPE_FILL fill = *change.fill.GetShapeFill();
    if (change.keepFocalPoint)
        fill.focalPoint = -1000;
    ApplyNewFillColor(fill, change.fillNone);
}

void CSketchView::HandleStrokeChanged(bool skipApply)
{
    ColourChange change;
    if (!ReadColourChange(change, skipApply))
        return;
    CColorDef def(*change.stroke.GetShapeFill());
    if (change.keepFocalPoint) {
        SHAPE_FILL marked = *change.stroke.GetShapeFill();
        marked.focalPoint = -1000;
        def.SetShapeFill(marked);
    }
    ApplyNewStrokeColor(def, change.strokeNone);
}

void CSketchView::ApplyNewFillColor(const SHAPE_FILL& fill, bool noFill)
{
    if (!m_page || !IsActiveView() || !SelectionTakesPaint(this))
        return;
    if (ViewTools* tools = GetViewTools(); tools && !tools->ActiveToolAllowsFillChange())
        return;
    SHAPE_FILL paint = fill;
    if (noFill)
        std::memset(&paint, 0, sizeof paint);
    const bool none = noFill || ShapeFillIsNone(&paint);

    CSketchDoc* doc = m_page->GetSketchDoc();
    CUndoTransaction* preview = PreviewStep(doc);
    int kind = kTransNewStep;
    TransactionDescriptor descriptor(kEditPreviewColor);
    if (CurrentPaintState().live) {
        if (preview)
            kind = CDocumentPage::kTransNothing;
    } else {
        int type = kEditFillColor;
        if (paint.style & (SHAPE_FILL::fillGradientBit | SHAPE_FILL::fillFancyBit))
            type = kEditFillGradient;
        else if (paint.style & SHAPE_FILL::fillBitmapBit)
            type = kEditFillBitmap;
        TransactionDescriptor& named = preview ? preview->m_descriptor : descriptor;
        named.SetType(type);
        if (type == kEditFillColor)
            named.SetArguments(1, paint.color);
        if (preview)
            kind = CDocumentPage::kTransNothing;
    }
    RunAsUndoStep(
        m_page, descriptor,
        [&] {
            PaintSelection(
                this,
                [&](SHAPE* shape, bool whole, bool bare) {
                    ::SetFillColor(shape, paint, whole, bare, false);
                    if (none)
                        ShapeSimplify(shape);
                },
                none, [&](CPicShapeObj* drawing) { drawing->SetFillColor(paint); });
            ResetEditFillFromSelection(nullptr);
            if (!none && (paint.style & 0xF0) == SHAPE_FILL::fillSolid) {
                CTextStyle style;
                style.color = paint.color;
                ApplyTextColour(style);
            }
        },
        kind);
    InvalidateDocRect(nullptr, false, false);
}

void CSketchView::ApplyTextColour(CTextStyle& style)
{
    if (CPicObj* edited = ActiveText()) {
        edited->SaveUndo(0);
        if (auto* text = dynamic_cast<CPicText*>(edited))
            text->ApplyStyle(&style, CTextStyle::kColor, true);
        return;
    }
    CViewParentIter iter(this, 0);
    while (CPicShape* frame = iter.NextFrame())
        for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext())
            if (child->IsSelected())
                if (auto* text = dynamic_cast<CPicText*>(child)) {
                    text->SaveUndo(0);
                    text->ApplyStyle(&style, CTextStyle::kColor, false);
                }
}

void CSketchView::ApplyNewStrokeColor(const CColorDef& colour, bool noStroke)
{
    if (!m_page || !IsActiveView() || !SelectionTakesPaint(this))
        return;
    if (noStroke) {
        SHAPE_LINE empty;
        ShapeEmptyLine(&empty);
        ApplyNewStrokeStyle(empty, true);
        return;
    }
    const SHAPE_FILL paint = *colour.GetShapeFill();
    CUndoTransaction* preview = PreviewStep(m_page->GetSketchDoc());
    int kind = kTransNewStep;
    TransactionDescriptor descriptor(kEditPreviewColor);
    if (CurrentPaintState().live) {
        if (preview)
            kind = CDocumentPage::kTransNothing;
    } else {
        TransactionDescriptor& named = preview ? preview->m_descriptor : descriptor;
        named.SetType(kEditStrokeColor);
        named.SetArguments(1, paint.color);
        if (preview)
            kind = CDocumentPage::kTransNothing;
    }
    RunAsUndoStep(
        m_page, descriptor,
        [&] {
            PaintSelection(
                this,
                [&](SHAPE* shape, bool whole, bool bare) { ::SetStrokeColor(shape, colour, whole, bare, false); },
                false, [&](CPicShapeObj* drawing) { drawing->SetStrokeColor(colour); });
            ResetEditFillFromSelection(nullptr);
        },
        kind);
    InvalidateDocRect(nullptr, false, false);
}

void CSketchView::ApplyNewStrokeStyle(const SHAPE_LINE& line, bool removing)
{
    if (!m_page || !IsActiveView() || !SelectionTakesPaint(this))
        return;
    const bool remove = removing || line.thickness == 0;
    // A removal takes the strokes away whatever their colour; otherwise a
    // line without a colour word leaves each stroke its own colour.
    SHAPE_LINE style = line;
    if (remove)
        style.thickness = 0;
    RunAsUndoStep(m_page, TransactionDescriptor(kEditStrokeEdit), [&] {
        PaintSelection(
            this,
            [&](SHAPE* shape, bool whole, bool) {
                ::SetStrokeStyle(shape, style, whole, remove);
                if (remove)
                    ShapeSimplify(shape);
            },
            remove, [&](CPicShapeObj* drawing) { drawing->SetStrokeStyle(style); });
        ResetEditFillFromSelection(nullptr);
    });
    InvalidateDocRect(nullptr, false, false);
}

void CSketchView::ApplyNewStrokeSize(const SHAPE_LINE& line, bool noArgument, bool undoable, bool preview)
{
    if (!m_page || !IsActiveView())
        return;
    TransactionDescriptor descriptor(kEditStrokeSize);
    if (!noArgument)
        descriptor.SetArguments(1, line.thickness / 20.0);
    if (undoable) {
        if (!SelectionTakesPaint(this))
            return;
        RunAsUndoStep(m_page, descriptor, [&] { ApplyTempNewStrokeSize(line, false, true, false); });
    } else {
        ApplyTempNewStrokeSize(line, false, false, preview);
        // A live size is no edit of its own: closing the shapes' change
        // leaves the next recorded step to save the edges it changes.
        if (CPicPage* content = m_page->GetContent())
            content->CalcUpdate(nullptr);
    }
    if (!preview)
        InvalidateDocRect(nullptr, false, false);
}

void CSketchView::ApplyTempNewStrokeSize(const SHAPE_LINE& line, bool, bool, bool)
{
    if (!m_page)
        return;
    PaintSelection(
        this, [&](SHAPE* shape, bool whole, bool) { ::SetStrokeSize(shape, line, whole); }, false,
        [&](CPicShapeObj* drawing) { drawing->SetStrokeSize(line); });
    ResetEditFillFromSelection(nullptr);
}

void CSketchView::ApplyNewStrokePattern(const SHAPE_LINE& line, bool)
{
    if (!m_page || !IsActiveView() || !SelectionTakesPaint(this))
        return;
    TransactionDescriptor descriptor(kEditStrokeStyle);
    descriptor.SetArguments(
        1, TransactionDescriptor::ConvertStrokeTypeToString(line.thickness == 1 ? -1 : int{line.style}));
    RunAsUndoStep(m_page, descriptor, [&] {
        PaintSelection(
            this, [&](SHAPE* shape, bool whole, bool) { ::SetStrokePattern(shape, line, whole); }, false,
            [&](CPicShapeObj* drawing) { drawing->SetStrokePattern(line); });
        ResetEditFillFromSelection(nullptr);
    });
    InvalidateDocRect(nullptr, false, false);
}

void CSketchView::ApplyNewStrokeParameters(const SHAPE_LINE& line, int parameter, bool)
{
    if (!m_page || !IsActiveView() || parameter < 0 || parameter > 4 || !SelectionTakesPaint(this))
        return;
    TransactionDescriptor descriptor(kEditStrokeEdit);
    SetDescriptorForStroke(line, parameter, descriptor);
    RunAsUndoStep(m_page, descriptor, [&] {
        PaintSelection(
            this, [&](SHAPE* shape, bool whole, bool) { ::SetStrokeParameters(shape, line, parameter, whole); },
            false, [&](CPicShapeObj* drawing) { drawing->SetStrokeParameters(line, parameter); });
        ResetEditFillFromSelection(nullptr);
    });
    InvalidateDocRect(nullptr, false, false);
}

void CSketchView::ListenToMessage(const ActiveToolChangedMessage& message)
{
    ViewTools* tools = GetViewTools();
    if (!tools)
        return;
    if (message.tool && GetMode() != 4)
        SetMode(tools->ViewModeOf(message.tool));
    if (!message.clearSelection)
        return;
    const bool textTool = tools->IsTextTool(message.tool);
    if (ActiveText()) {
        ActivateText(nullptr);
        SelectAll(false, textTool, true, nullptr, false);
        return;
    }
    // The pen tool starts without curve handles; the display comes back
    // after the deselection.
    const bool curves = CurveHandlesShown();
    if (tools->IsPenTool(message.tool))
        SetDisplayBezierCurveHandles(false);
    SelectAll(false, textTool, true, nullptr, false);
    if (CurveHandlesShown() != curves)
        SetDisplayBezierCurveHandles(curves);
}

void CSketchView::DoHandleDragToTrash()
{
    DeleteSelection(false);
}
