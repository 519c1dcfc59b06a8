// Transforming the selection: an affine matrix about the selection's pivot,
// the fit of one rectangle into another, the nudge onto the pixel grid, and
// the target a dragged instance would snap onto.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "SketchView/standin/StageAlerts.h"
#include "SketchView/BezierCurveEdit.h"
#include "SketchView/SNAP.h"
#include "AppMessages/ToolMessages.h"
#include "Geometry/BezierCurveList.h"
#include "Geometry/FMatrix.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeSelect.h"
#include "Geometry/Shape.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "History/UndoStep.h"
#include "ObjectStore/MotionTransform.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/GraphicEffectInstance.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/PicASObj.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/MotionPathShape.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicRect.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/PicUpdate.h"
#include "ObjectStore/ThreeDInstance.h"
#include "Utility/CStringZ.h"
#include "orrin/Commands.h"

namespace {

constexpr int kEditReshape = 15;
// Widest destination of the rectangle fit for an object rendered as a
// bitmap, in twips (3999.95 pixels).
constexpr int32_t kMaxBitmapWidth = 79999;
// Below one pixel a side counts as one pixel in the fit's scale.
constexpr int64_t kMinFitSide = 20;

// sx = to / from in 16.16, rounded half up, both sides at least a pixel.
SFIXED XformFitScale(int64_t to, int64_t from)
{
    const int64_t q = (std::max(kMinFitSide, to) * 0x20000 / std::max(kMinFitSide, from) + 1) / 2;
    return q > 0xFFFFFFFELL ? 0x7FFFFFFF : static_cast<SFIXED>(q);
}

bool XformOnlyTranslates(const MATRIX& m)
{
    return m.a == fixed1 && m.b == 0 && m.c == 0 && m.d == fixed1;
}

int32_t XformClamp32(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN + 1, INT32_MAX));
}

} // namespace

void GetTransformMatrix(IStagePlayer* player, CPicObj* object, MATRIX* m, SPOINT* point, MATRIX* out, int)
{
    MatrixIdentity(out);
    if (!object || !m || !point)
        return;
    // The flat bounds: without the 3D placement for the time of the call.
    Matrix3D placement;
    object->GetMatrix3D(&placement);
    object->SetMatrix3D(Matrix3D(), false);
    CPicBounds bounds;
    object->GetBounds(&bounds, false, true);
    object->SetMatrix3D(placement, false);
    SPOINT centre{0, 0};
    if (!RectIsEmpty(&bounds.m_rect))
        RectGetPoint(&bounds.m_rect, 8, &centre);
    SPOINT3D placed{0, 0, 0};
    Matrix3DApplyPoint(placement, SPOINT3D{centre.x, centre.y, 0}, placed);
    // At or behind the eye the centre has no place on the stage: its flat
    // place.
    SPOINT projected{placed.x, placed.y};
    ThreeDInstance::LocateInFront(player, placed, &projected);
    const SPOINT pivot{XformClamp32(int64_t{point->x} + centre.x - projected.x),
                       XformClamp32(int64_t{point->y} + centre.y - projected.y)};
    MATRIX to, back;
    MatrixIdentity(&to);
    to.tx = -pivot.x;
    to.ty = -pivot.y;
    MatrixIdentity(&back);
    back.tx = pivot.x;
    back.ty = pivot.y;
    MatrixConcat(&to, m, out);
    MatrixConcat(out, &back, out);
}

void CSketchView::TransformSelection(MATRIX* m, bool aboutCentre, bool preTransform, bool rectTransform,
                                     bool moveOnly, bool undoable, bool allLayers, MATRIX* m3D, SPOINT* point3D,
                                     double* scaleX, double* scaleY, double* rotation, double* skewX, double* skewY)
{
    if (!m || !m_page)
        return;
    SRECT bounds;
    SelectionBounds(&bounds, allLayers);
    if (RectIsEmpty(&bounds))
        return;
    MATRIX copy = *m;
    if (aboutCentre) {
        SPOINT pivot;
        RectGetPoint(&bounds, 8, &pivot);
        CPicObj* only = nullptr;
        int count = 0;
        CViewParentIter iter(this, allLayers ? CViewParentIter::kAllFrames : 0);
        while (count < 2) {
            CPicShape* frame = iter.NextFrame();
            if (!frame)
                break;
            for (CPicObj* child = frame->GetFirstChild(); child && count < 2; child = child->GetNext())
                if (child->IsSelected() || child == ActiveText()) {
                    only = child;
                    ++count;
                }
        }
        // One tweened object turns about where the tween puts it now.
        MATRIX tween;
        if (count == 1 && only && GetMotionTransform().GetAnimationXFormMatrix(only, &tween, 0, true))
            pivot = SPOINT{tween.tx, tween.ty};
        else if (count == 1 && only && only->HasCenter())
            only->GetCenter(&pivot);
        SPOINT moved;
        MatrixTransformPoint(&copy, &pivot, &moved);
        copy.tx = XformClamp32(int64_t{copy.tx} + pivot.x - moved.x);
        copy.ty = XformClamp32(int64_t{copy.ty} + pivot.y - moved.y);
    }
    if (m_handleMode == 12) {
        // The subselection's point mode moves the selected Bezier points;
        // a tween keyframe's selected path moves with its tween; the
        // curves connected to the selection are taken again.
        TransformBezierPoints(&copy, undoable);
        // (The path's own points, when they were the ones moved, carried
        // the edit into the tween already.)
        CPicObj* dest = DestParent(false, false);
        if (dest && DestParent(false, true) == dest)
            if (CPicFrame* key = dest->GetCPicFramePtr(); key && key->IsMotionObject())
                TransformMotionObject(key, &copy);
        if (SHAPE* shape = DestShape(false, false); shape && shape->bezierList)
            CBezierCurveEdit::GetListOfConnectedCurves(shape, this);
        return;
    }
    if (undoable) {
        TransactionDescriptor descriptor(kEditReshape);
        RunAsUndoStep(m_page, descriptor, [&] {
            ApplyTransformSelection(&copy, preTransform, rectTransform, moveOnly, allLayers, m3D, point3D, scaleX,
                                    scaleY, rotation, skewX, skewY);
        });
    } else {
        ApplyTransformSelection(&copy, preTransform, rectTransform, moveOnly, allLayers, m3D, point3D, scaleX,
                                scaleY, rotation, skewX, skewY);
    }
    if (SHAPE* dest = DestShape(false, false))
        ShapeBezierInvalidate(dest, 0);
}

void CSketchView::TransformBezierPoints(MATRIX* m, bool undoable)
{
    if (!m)
        return;
    // The pen's path in progress follows.
    if (ViewTools* tools = GetViewTools())
        tools->TransformPenPoints(m);
    if (undoable)
        RunAsUndoStep(m_page, TransactionDescriptor(kEditReshape), [&] { ApplyTransformBezierPoints(m); });
    else
        ApplyTransformBezierPoints(m);
}

void CSketchView::ApplyTransformBezierPoints(MATRIX* m)
{
    CPicObj* parent = DestParent(false, true);
    SHAPE* dest = DestShape(false, true);
    if (!parent || !dest)
        return;
    if (dest->bezierList)
        dest->bezierList->TransformBezierPoints(m, nullptr, true);
    // A drawing-object group's points move in the group's own space.
    for (CPicObj* child = parent->GetFirstChild(); child; child = child->GetNext()) {
        CPicShape* group = child->GetCPicShapePtr();
        if (!group || !group->GetMultiPicObj() || !group->shape.bezierList)
            continue;
        MATRIX own, inverse, local;
        group->GetMatrix(&own);
        if (!MatrixInvert(&own, &inverse))
            continue;
        MatrixConcat(&own, m, &local);
        MatrixConcat(&local, &inverse, &local);
        // The list records its own undo through the shape's change hook.
        group->shape.bezierList->TransformBezierPoints(&local, nullptr, true);
    }
    if (CPicShape* shape = parent->GetCPicShapePtr())
        if (CMotionPathShape* path = shape->GetMotionPathShape())
            path->CarryEditIntoMotion(dest, nullptr);
}

namespace {

// A script-backed object scaled without turning, skewing or flipping keeps
// its own scale: its box takes the new size (the object's own resize),
// and the object moves so that the box's top-left corner goes where the
// scale puts it. False when the scale is not one the box can take.
bool ResizeScriptObjectBox(CPicASObj* object, MATRIX* m)
{
    if (!m || m->b != 0 || m->c != 0 || m->a <= 0 || m->d <= 0 || (m->a == fixed1 && m->d == fixed1) ||
        !object->IsMatrix3DIdentity())
        return false;
    MATRIX own;
    object->GetMatrix(&own);
    if (own.b != 0 || own.c != 0)
        return false;
    const SRECT before = object->GetBox();
    const SPOINT corner{own.tx, own.ty};
    SPOINT target;
    MatrixTransformPoint(m, &corner, &target);
    object->TransformRect(m);
    const SRECT& after = object->GetBox();
    if (after.xmax - after.xmin == before.xmax - before.xmin && after.ymax - after.ymin == before.ymax - before.ymin)
        return true;
    MATRIX now;
    object->GetMatrix(&now);
    if (target.x != now.tx || target.y != now.ty) {
        MATRIX move;
        MatrixIdentity(&move);
        move.tx = XformClamp32(int64_t{target.x} - now.tx);
        move.ty = XformClamp32(int64_t{target.y} - now.ty);
        object->Transform(&move, false, false, false);
    }
    return true;
}

} // namespace

void CSketchView::ApplyTransformSelection(MATRIX* m, bool preTransform, bool rectTransform, bool moveOnly,
                                          bool allLayers, MATRIX* m3D, SPOINT* point3D, double* scaleX,
                                          double* scaleY, double* rotation, double* skewX, double* skewY)
{
    const bool panelValues = scaleX || scaleY || rotation || skewX || skewY;
    ExtractSelection(!moveOnly, nullptr, allLayers);
    int selected = 0;
    {
        CViewParentIter count(this, allLayers ? CViewParentIter::kAllFrames : 0);
        while (CPicShape* frame = count.NextFrame())
            for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext())
                if (child->IsSelected())
                    ++selected;
    }
    CViewParentIter iter(this, allLayers ? CViewParentIter::kAllFrames : 0);
    while (CPicShape* frame = iter.NextFrame()) {
        std::vector<CPicObj*> objects;
        for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext())
            if (child->IsSelected() || child == ActiveText())
                objects.push_back(child);
        for (CPicObj* object : objects) {
            if (preTransform) {
                object->PreTransform(m);
                continue;
            }
            if (rectTransform) {
                if (auto* rect = dynamic_cast<CPicRect*>(object)) {
                    rect->TransformRect(m);
                    continue;
                }
                if (auto* text = dynamic_cast<CPicText*>(object)) {
                    if (selected == 1)
                        text->TransformRect(m);
                    else
                        text->Transform(m, false, false, false);
                    continue;
                }
            }
            if (m3D && point3D && object->HasMatrix3D() && !object->IsMatrix3DIdentity() &&
                !object->BelongsTo3DMotionObject()) {
                MATRIX placed;
                GetTransformMatrix(GetStagePlayer(false), object, m3D, point3D, &placed, 16000);
                object->Transform(&placed, moveOnly, EditMultiple(), false);
                continue;
            }
            if (panelValues && object->BelongsTo3DMotionObject()) {
                if (CPicFrame* key = object->GetFrameFromPicObj()) {
                    key->SaveUndo();
                    key->SetTransformPanelValuesForMotionObject(scaleX, scaleY, rotation, skewX, skewY, true, true,
                                                                true, nullptr, nullptr, EditMultiple());
                }
                continue;
            }
            if (auto* scripted = dynamic_cast<CPicASObj*>(object); scripted && ResizeScriptObjectBox(scripted, m))
                continue;
            object->Transform(m, moveOnly, EditMultiple(), false);
        }
        if (CPicFrame* key = frame->GetCPicFramePtr())
            TransformMotionObject(key, m);
    }
}

void CSketchView::TransformSelection(SRECT* from, SRECT* to, bool rectTransform, bool undoable)
{
    if (!from || !to || m_playing || !m_page || !ActiveLayer())
        return;
    if (undoable) {
        TransactionDescriptor descriptor(kEditReshape);
        RunAsUndoStep(m_page, descriptor, [&] { ApplyTransformSelection(from, to, rectTransform); });
    } else {
        ApplyTransformSelection(from, to, rectTransform);
    }
}

bool CSketchView::SelectionTooLargeForBitmap(const SRECT& to)
{
    if (int64_t{to.xmax} - to.xmin <= kMaxBitmapWidth)
        return false;
    CViewParentIter iter(this, 0);
    while (CPicShape* frame = iter.NextFrame())
        for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext())
            if (child->IsSelected())
                if (GraphicEffectInstance* effect = child->GetGraphicEffect(); effect && effect->GetExportAsBitmap())
                    return true;
    return false;
}

void CSketchView::ApplyTransformSelection(SRECT* from, SRECT* to, bool rectTransform)
{
    if (!from || !to || m_playing || !m_page || !ActiveLayer())
        return;
    if (SelectionTooLargeForBitmap(*to)) {
        CStringZ text;
        text.LoadString("$$$/IDS_SYMBOL_BITMAP_ERROR=The selected object is too large for this option. Please "
                        "reduce the object dimensions to less than 4000 by 4000 pixels.");
        stagealerts::GetAlerts().ShowCaution(text);
        return;
    }
    MATRIX m;
    MatrixIdentity(&m);
    m.a = XformFitScale(int64_t{to->xmax} - to->xmin, int64_t{from->xmax} - from->xmin);
    m.d = XformFitScale(int64_t{to->ymax} - to->ymin, int64_t{from->ymax} - from->ymin);
    m.tx = XformClamp32(int64_t{to->xmin} - ((int64_t{from->xmin} * m.a + 0x8000) >> 16));
    m.ty = XformClamp32(int64_t{to->ymin} - ((int64_t{from->ymin} * m.d + 0x8000) >> 16));
    TransformSelection(&m, false, false, rectTransform, XformOnlyTranslates(m), false, false);
}

void CSketchView::NudgeSelectionToPixel(bool wholePixels)
{
    if (!m_page)
        return;
    RunAsUndoStep(m_page, TransactionDescriptor(kEditReshape), [&] {
        ExtractSelection(true, nullptr, false);
        const int grid = wholePixels ? 20 : std::max<int32_t>(1, GetDevicePixelSize());
        CViewParentIter iter(this, 0);
        while (CPicShape* frame = iter.NextFrame()) {
            std::vector<CPicObj*> objects;
            for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext())
                if (child->IsSelected())
                    objects.push_back(child);
            for (CPicObj* object : objects) {
                SPOINT point;
                if (object->HasCenter()) {
                    object->GetCenter(&point);
                } else {
                    CPicBounds b;
                    object->GetBounds(&b);
                    if (RectIsEmpty(&b.m_rect))
                        continue;
                    point = SPOINT{static_cast<int32_t>((int64_t{b.m_rect.xmin} + b.m_rect.xmax) >> 1),
                                   static_cast<int32_t>((int64_t{b.m_rect.ymin} + b.m_rect.ymax) >> 1)};
                }
                SPOINT snapped;
                SnapToPixel(false, grid, &point, &snapped);
                if (auto* bitmap = dynamic_cast<CPicBitmap*>(object)) {
                    if (CMediaBits* bits = bitmap->GetBits(); bits && bits->Loaded()) {
                        if (bits->bitmap.width & 1)
                            snapped.x += 10;
                        if (bits->bitmap.height & 1)
                            snapped.y += 10;
                    }
                }
                MATRIX move;
                MatrixIdentity(&move);
                move.tx = snapped.x - point.x;
                move.ty = snapped.y - point.y;
                if (move.tx || move.ty)
                    object->Transform(&move, false, EditMultiple(), false);
            }
        }
    });
    if (SHAPE* dest = DestShape(false, false))
        ShapeBezierInvalidate(dest, 0);
}

CPicObj* CSketchView::GetValidTarget(SPOINT* point)
{
    CPicPage* page = PageObj();
    if (!point || !page)
        return nullptr;
    const int frameIndex = ActiveFrame();
    // The layers from the top down, as their indices count them; one walk of
    // the rows (counting and indexing them per layer made a drop on a page
    // of thousands of layers take seconds).
    for (CPicObj* row = page->GetLastChild(); row; row = row->GetPrev()) {
        CPicLayer* layer = row->GetCPicLayerPtr();
        if (!layer || layer->IsScreenLayer() || layer->IsHidden() || layer->IsLayerLocked())
            continue;
        CPicFrame* frame = layer->FindFrame(frameIndex);
        if (!frame)
            continue;
        for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext()) {
            if (!child->CanHaveInstanceName() || child->IsSelected())
                continue;
            SRECT r;
            child->GetFrame(&r, 16000);
            if (RectPointIn(&r, point))
                return child;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// The selection as one bitmap

CPicBitmap* CSketchView::RenderPageToBitmap(CSketchDoc* doc, CPicPage* page, const SRECT& bounds)
{
    SRGB none;
    none.all = 0xFFFFFFFFu;
    return GraphicEffectInstance::CreateBitmapFromPage(doc, page, &bounds, none, true, true, 0, 0, CString(),
                                                       nullptr);
}

void CSketchView::ConvertSelectionToBitmap(std::vector<CPicObj*>& objects)
{
    CSketchDoc* doc = GetDocument();
    CPicObj* dest = DestParent(false, false);
    if (objects.empty() || !doc || !dest)
        return;
    if (CPicObj* text = ActiveText()) {
        ActivateText(nullptr);
        text->Select(false, true);
    }

    // Where each object came from, and the blend mode it had.
    struct Home {
        CPicObj* object;
        CPicObj* parent;
        CPicObj* previous;
        bool hadEffect;
        uint8_t blendMode;
    };
    // Puts every object back where it was and frees the scratch page with
    // undo off, then brings undo back; also when the rendering throws.
    struct ScratchGuard {
        CSketchDoc* doc;
        std::vector<Home> homes;
        std::unique_ptr<CDocumentPage> page;
        CUndoTransaction* savedUndo = CUndoTransaction::theUndo;
        bool savedDisabled = CUndoTransaction::m_undoDisabled;
        explicit ScratchGuard(CSketchDoc* d) : doc(d)
        {
            CUndoTransaction::theUndo = nullptr;
            CUndoTransaction::m_undoDisabled = true;
        }
        ~ScratchGuard()
        {
            CUndoTransaction::theUndo = nullptr;
            CUndoTransaction::m_undoDisabled = true;
            for (auto it = homes.rbegin(); it != homes.rend(); ++it) {
                if (it->hadEffect)
                    if (GraphicEffectInstance* effect = it->object->GetGraphicEffect())
                        effect->SetBlendMode(it->blendMode);
                it->object->Orphan();
                if (it->previous)
                    it->parent->AddChild(it->object, CPicObj::kAfterSibling, it->previous);
                else
                    it->parent->AddChild(it->object, CPicObj::kFirst);
            }
            if (page)
                page->FreeContents();
            page.reset();
            CUndoTransaction::theUndo = savedUndo;
            CUndoTransaction::m_undoDisabled = savedDisabled;
        }
        ScratchGuard(const ScratchGuard&) = delete;
        ScratchGuard& operator=(const ScratchGuard&) = delete;
    };

    CPicBitmap* bitmap = nullptr;
    {
        ScratchGuard guard(doc);
        guard.page = std::make_unique<CDocumentPage>(doc);
        auto* content = new CPicPage;
        guard.page->SetContent(content);
        auto* layer = new CPicLayer;
        content->AddChild(layer, CPicObj::kLast);
        CPicFrame* frame = layer->Create();
        frame->SetDuration(1);
        for (CPicObj* object : objects) {
            CPicObj* parent = object ? object->GetParent() : nullptr;
            if (!parent)
                continue;
            GraphicEffectInstance* effect = object->GetGraphicEffect();
            guard.homes.push_back(Home{object, parent, object->GetPrev(), effect != nullptr,
                                       static_cast<uint8_t>(effect ? effect->GetBlendMode() : 0)});
            object->Orphan();
            frame->AddChild(object, CPicObj::kLast);
        }
        if (guard.homes.empty())
            return;
        if (auto* key = dynamic_cast<CPicFrame*>(guard.homes.back().parent))
            dest = key;
        CPicBounds b;
        content->GetBounds(&b, false, true);
        SRECT bounds = b.m_rect;
        if (RectIsEmpty(&bounds))
            return;
        if (bounds.xmax == bounds.xmin)
            ++bounds.xmax;
        if (bounds.ymax == bounds.ymin)
            ++bounds.ymax;
        if (int64_t{bounds.xmax} - bounds.xmin <= 79989 && int64_t{bounds.ymax} - bounds.ymin <= 79989)
            for (const Home& home : guard.homes)
                if (GraphicEffectInstance* effect = home.object->GetGraphicEffect())
                    effect->SetBlendMode(1);
        bitmap = RenderPageToBitmap(doc, content, bounds);
    }
    if (!bitmap)
        return;
    DeleteSelection(false);
    dest->AddChild(bitmap, CPicObj::kLast);
    bitmap->Select(true, false);
    // The new bitmap item shows in the Library panel at once.
    doc->RefreshLibraryWindoid();
}

void CSketchView::OnShowTabOrderRelative()
{
    CSketchDoc* doc = GetDocument();
    if (!doc)
        return;
    int mode = doc->GetTabOrderMode();
    if (mode & 2) {
        mode &= ~2;
        if (!(mode & 4))
            mode |= 1;
    } else {
        mode = (mode & ~3) | 2;
    }
    doc->SetTabOrderMode(mode);
    InvalidateDocRect(nullptr, false, false);
}

namespace {

// Objects in a tween (classic, shape or motion) are drawn by the tween, so
// they are never turned into a bitmap.
bool IsTweenedContainer(CPicShape* container)
{
    auto* frame = dynamic_cast<CPicFrame*>(container);
    return frame && frame->GetSpanType() != CPicFrame::kStatic;
}

} // namespace

void CSketchView::OnConvertSelectionToBitmap()
{
    if (!m_page || !CanConvertSelectionToBitmap())
        return;
    constexpr int kEditConvertToBitmap = 306;
    RunAsUndoStep(m_page, TransactionDescriptor(kEditConvertToBitmap), [&] {
        // Curves picked with the subselection or pen tool become the
        // drawing's selected parts first.
        if (InBezierCurveMode())
            if (SHAPE* dest = DestShape(false, false))
                CBezierCurveEdit::SyncSelectionOfBezierCurves(this, dest, false);
        ExtractSelection(true, nullptr, false);
        std::vector<CPicObj*> objects;
        CViewParentIter iter(this, 0);
        while (CPicShape* frame = iter.NextFrame()) {
            const bool tweened = IsTweenedContainer(frame);
            for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext()) {
                if (!child->IsSelected())
                    continue;
                if (tweened)
                    child->Select(false, true);
                else
                    objects.push_back(child);
            }
            // A motion path stays with its tween.
            if (CMotionPathShape* path = frame->GetMotionPathShape(); path && path->IsSelected())
                path->Select(false, true);
        }
        ConvertSelectionToBitmap(objects);
    });
    InvalidateDocRect(nullptr, false, false);
}

bool CSketchView::CanConvertSelectionToBitmap()
{
    if (m_playing || ActiveText())
        return false;
    if (InBezierCurveMode()) {
        CPicObj* destParent = DestParent(false, false);
        auto* destFrame = destParent ? destParent->GetCPicShapePtr() : nullptr;
        if (!destFrame || !IsTweenedContainer(destFrame))
            if (SHAPE* dest = DestShape(false, false); dest && ShapeBezierHasSelection(dest))
                return true;
    }
    if (!HasSelection(kSelShapeOrDrawing | kSelObject, false))
        return false;
    CViewParentIter iter(this, 0);
    while (CPicShape* frame = iter.NextFrame()) {
        if (IsTweenedContainer(frame))
            continue;
        if (ShapeHasSelection(&frame->shape))
            return true;
        for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext())
            if (child->IsSelected())
                return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Nudging by keys

void CSketchView::NudgeSelection(int dx, int dy)
{
    if (!m_page)
        return;
    // Nothing the move would reach (say the key object of a classic tween
    // selected at an in-between, which the editable frames leave out): no
    // step, so the history gets no "Move" that moved nothing.
    SRECT reach;
    SelectionBounds(&reach, false);
    if (RectIsEmpty(&reach) && SelProxyCount() == 0)
        return;
    MATRIX inverse;
    const MATRIX inPlace = GetInPlaceMatrix();
    MatrixInvert(&inPlace, &inverse);
    SPOINT move;
    const SPOINT zero{0, 0};
    SPOINT origin;
    MatrixTransformPoint(&inverse, &zero, &origin);
    if (DoPixelSnapping(this)) {
        move = SPOINT{dx * 20, dy * 20};
    } else {
        const int32_t size = std::max<int32_t>(1, GetDevicePixelSize());
        const SPOINT step{dx * size, dy * size};
        SPOINT a;
        MatrixTransformPoint(&inverse, &step, &a);
        move = SPOINT{a.x - origin.x, a.y - origin.y};
    }
    MATRIX translate;
    MatrixIdentity(&translate);
    translate.tx = move.x;
    translate.ty = move.y;
    constexpr int kEditNudge = 175;
    constexpr int kNudgeKind = 260;
    TransactionDescriptor descriptor(kEditNudge);
    descriptor.SetArguments(1, move);
    RunAsUndoStep(
        m_page, descriptor,
        [&] {
            TransformSelection(&translate, false, false, false, true, false, false);
            if (SelProxyCount() > 0) {
                MATRIX proxy;
                GetSelProxyMat(&proxy);
                MatrixConcat(&proxy, &translate, &proxy);
                SetSelProxyMat(&proxy);
            }
        },
        kNudgeKind);
    UpdateHandles();
    // The panels that follow the selection measure it where it now stands:
    // the document holds the move, so the message adds none. With a live
    // stage a selection with 3D placement is left to the 3D panels.
    bool placed3D = false;
    if (GetStagePlayer(false))
        for (CPicObj* object : GetSelectedStageObjects())
            placed3D = placed3D || (object->HasMatrix3D() && !object->IsMatrix3DIdentity());
    MATRIX moved;
    MatrixIdentity(&moved);
    const kestopro::messaging::ToolModifyingObjectMessage nudged{moved, origin, placed3D, false};
    kestopro::messaging::GetToolModifyingObjectBroadcaster().BroadcastMessage(nudged);
}

bool CSketchView::HandleNavigationKeyDown(unsigned key, unsigned, unsigned, bool shift, bool second, bool option)
{
    const int units = shift ? 10 : 1;
    const bool plain = !shift && !second && !option;
    switch (key) {
    case 115:
        if (plain)
            OnPageFirst();
        return true;
    case 116:
        if (plain)
            OnPagePrevious();
        return true;
    case 119:
        if (plain)
            OnPageLast();
        return true;
    case 121:
        if (plain)
            OnPageNext();
        return true;
    default:
        break;
    }
    if (second || option)
        return false;
    switch (key) {
    case 123:
        NudgeSelection(-units, 0);
        return true;
    case 124:
        NudgeSelection(units, 0);
        return true;
    case 126:
        NudgeSelection(0, -units);
        return true;
    case 125:
        NudgeSelection(0, units);
        return true;
    default:
        return false;
    }
}

namespace {

// A floater or a drawing-object group takes the map of its parent's space.
void DistortShapeObject(CPicShape* object, const FMATRIX& map)
{
    if (object->GetMultiPicObj()) {
        // The group's own space: through its matrix, the map, and back.
        FMATRIX toParent, fromParent, local;
        FixedMatToQX(&object->matrix, &toParent);
        if (!FMatrixInvert(&toParent, &fromParent))
            return;
        FMatrixConcat(&toParent, &map, &local);
        FMatrixConcat(&local, &fromParent, &local);
        object->SaveUndo();
        ShapeProjectiveTransform(&object->shape, &local);
        object->Invalidate(CPicObj::kInvalidateSelf);
        for (CPicObj* child = object->GetFirstChild(); child; child = child->GetNext())
            if (CPicShape* shape = child->GetCPicShapePtr()) {
                shape->Normalize();
                shape->SaveUndo();
                ShapeProjectiveTransform(&shape->shape, &local);
                shape->Invalidate(CPicObj::kInvalidateSelf);
            }
        return;
    }
    // Only what cannot be broken apart further (a floater) is distorted.
    if (object->BreakApart(-32000, nullptr) != 0)
        return;
    object->Normalize();
    object->SaveUndo();
    ShapeProjectiveTransform(&object->shape, &map);
    object->Invalidate(CPicObj::kInvalidateSelf);
}

// A keyframe's selected motion path is distorted and the tween refitted to
// it; the tween's objects follow its start anchor. False (nothing done) when
// the frame shows no selected path.
//
// The path's curves are distorted point by point and the shape is rebuilt
// from the refitted motion: rebuilt from the distorted edges instead, every
// cubic would fall apart into its quadratic pieces (each one a roving
// keyframe of the tween) and the path would lose its start. As when the
// path is transformed, the curves are moved back so that the start stays
// on the target, and the objects then move by the start's move.
bool DistortMotionPath(CPicShape* frame, const FMATRIX& map)
{
    CPicFrame* key = frame->GetCPicFramePtr();
    CMotionPathShape* path = key ? key->GetMotionPathShape() : nullptr;
    if (!path || !path->IsSelected())
        return false;
    key->SaveUndo();
    CBezierCurveList* list = path->shape.bezierList;
    SPOINT before{0, 0};
    int index = 0;
    if (!list || !list->FindStartAnchor(&before, index))
        return true;
    SPOINT after;
    FMatrixTransformPoint(&map, &before, &after);
    for (long i = 0; i < list->GetNumCurves(); ++i) {
        CBezierCurveDef* def = list->GetCurveSegment(i);
        for (long k = 0; def && k < def->bcpCount && k < 4; ++k) {
            SPOINT moved;
            FMatrixTransformPoint(&map, &def->bcps[k].pt, &moved);
            def->bcps[k].pt = SPOINT{moved.x + before.x - after.x, moved.y + before.y - after.y};
        }
    }
    key->UpdateMotionObjectFromMotionPath(nullptr, false);
    if (before.x != after.x || before.y != after.y) {
        MATRIX move{fixed1, 0, 0, fixed1, after.x - before.x, after.y - before.y};
        key->ApplyTransformToMotionObject(&move, false, true, true, -1, true, false, false);
    }
    key->UpdateMotionPathFromMotionObject(true, true);
    key->Invalidate(CPicObj::kInvalidateSelf);
    return true;
}

} // namespace

void CSketchView::DistortSelection(FMATRIX* m)
{
    if (!m || !m_page)
        return;
    const FMATRIX map = *m;
    RunAsUndoStep(m_page, TransactionDescriptor(kEditReshape), [&] {
        ExtractSelection(true, nullptr, false);
        CViewParentIter iter(this, 0);
        while (CPicShape* frame = iter.NextFrame()) {
            if (DistortMotionPath(frame, map))
                continue;
            std::vector<CPicShape*> objects;
            for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext())
                if (child->IsSelected())
                    if (CPicShape* shape = child->GetCPicShapePtr())
                        objects.push_back(shape);
            for (CPicShape* object : objects)
                DistortShapeObject(object, map);
        }
    });
    if (SHAPE* dest = DestShape(false, false))
        ShapeBezierInvalidate(dest, 0);
    InvalidateDocRect(nullptr, false, false);
}
