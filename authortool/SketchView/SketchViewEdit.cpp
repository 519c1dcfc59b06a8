// The stage view's editing context: the group edited where it stands, the
// destination of new content, the handle mode, and the gradient or bitmap
// fill being edited with the fill handles.
#include "SketchView/SketchView.h"

#include "Geometry/QTree.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "History/UndoStep.h"
#include "ObjectStore/MotionPathShape.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "mivrel/Exceptions.h"

namespace {

// Tracks what the stage is editing and where new content goes. EditGroup and ExitGroup move
// m_groupLink, and DestParent reads that link before it looks at layers, so the edited group comes
// first. Fill editing keeps a shape link, a fill index, a line index and m_handleMode: EditFill
// sets them together, GetEditFill reads the style back, and ChangeEditFill swaps the style and
// calls EditFill again so the indexes follow. SetMode drops the link and both indexes for modes
// other than 3 and 11. Changes made to a group's contents here go through AsOneStep as undo steps
// on m_page.
constexpr int kEnterEditModeType = 38;
constexpr int kPlainEditType = 1;
constexpr int kUndoEditType = 2;
constexpr uint8_t kFillKindBits = SHAPE_FILL::fillGradientBit | SHAPE_FILL::fillBitmapBit;

// Runs `edit` as one undoable step on `page`; nothing without a page.
template <class Edit>
void AsOneStep(CDocumentPage* page, const TransactionDescriptor& descriptor, Edit edit)
{
    if (page)
        RunAsUndoStep(page, descriptor, edit);
}

// A shape object that holds other objects (not a keyframe, not a drawing
// object, not a symbol or other derived object).
CPicShape* PlainGroup(CPicObj* object)
{
    CPicShape* shape = object ? object->GetCPicShapePtr() : nullptr;
    // A null object also leaves shape null, so this test stops before it calls IsPicFrame on
    // object.
    if (!shape || object->IsPicFrame() || !shape->IsGroup())
        return nullptr;
    return shape;
}

// False for a group without children, so ExitGroup never merges an empty one. One child that is a
// frame, is no shape or lacks the kDrawingObject bit is enough to fail the whole group.
bool OnlyDrawingObjects(CPicObj* group)
{
    bool any = false;
    for (CPicObj* child = group->GetFirstChild(); child; child = child->GetNext()) {
        if (!child->GetCPicShapePtr() || child->IsPicFrame() || (child->GetObjectBits() & CPicShape::kDrawingObject) == 0)
            return false;
        any = true;
    }
    return any;
}

bool GradientOrBitmap(const SHAPE_FILL& fill)
{
    return (fill.style & kFillKindBits) != 0;
}

} // namespace

// ---------------------------------------------------------------------------
// Groups

void CSketchView::EditGroup(CPicShape* group, bool push)
{
    if (!group)
        return;
    if (ActiveText())
        ActivateText(nullptr);
    InvalidateDocRect(nullptr, false, false);
    m_groupLink.Set(group);
    // A frame is entered as it stands; any other shape is first normalized in an undo step of its
    // own.
    if (!group->IsPicFrame()) {
        TransactionDescriptor descriptor(kEnterEditModeType);
        descriptor.SetArguments(1, u"inPlace");
        AsOneStep(m_page, descriptor, [group] { group->Normalize(); });
    }
    if (push) {
        PushGroupLevel(group);
    } else {
        // Without push, listeners hear of the target group before the stack is popped to it, and
        // the stage is told the levels only afterwards, when the stack has its new depth.
        m_popPageToGroup.BroadcastMessage(PopPageToGroupMessage{this, group});
        PopInPlaceStackToGroup(group);
        TellStageInPlaceLevels();
        if (m_stagePlayer)
            DrawStage(true);
    }
}

// With both flags the whole stack is popped and no group stays linked. With popLevels alone
// editing moves up one level: leaving B inside group A links A. With neither, only the link is
// dropped; toNonGroupLevel has no effect by itself.
void CSketchView::ExitGroup(bool popLevels, bool toNonGroupLevel)
{
    if (ActiveText())
        ActivateText(nullptr);
    // Read before the link is dropped, because the parent lookup and the tidying below still need
    // the group that was left.
    CPicObj* left = m_groupLink.Get();
    if (!left)
        return;
    InvalidateDocRect(nullptr, false, false);
    m_groupLink.Unlink();
    if (popLevels && toNonGroupLevel) {
        m_popPageToGroup.BroadcastMessage(PopPageToGroupMessage{this, nullptr});
        PopInPlaceStackToGroup(nullptr);
    } else if (popLevels) {
        CPicObj* parent = left->GetParent();
        // A frame as parent does not count as an enclosing group, so leaving a group that sits
        // directly on a frame ends group editing and DestParent goes back to the current layer.
        CPicShape* enclosing = parent && parent->GetCPicShapePtr() && !parent->IsPicFrame() ? parent->GetCPicShapePtr()
                                                                                            : nullptr;
        m_popPageToGroup.BroadcastMessage(PopPageToGroupMessage{this, enclosing});
        PopInPlaceStackToGroup(enclosing);
        if (enclosing)
            m_groupLink.Set(enclosing);
    }
    TellStageInPlaceLevels();
    // Tidying the group left is no part of recording an Undo.
    if (CUndoTransaction::theUndo && CUndoTransaction::theUndo->GetDescriptor().GetEditType() == kUndoEditType)
        return;
    CPicShape* group = PlainGroup(left);
    if (!group)
        return;
    const TransactionDescriptor step(kPlainEditType);
    // A group with no children and no edges is cleared, and one holding only drawing objects has
    // its children merged. A mixed group, or one with edges but no children, stays as it is.
    if (!group->GetFirstChild() && group->shape.nEdges == 0) {
        if (m_groupLink.Get() == group)
            m_groupLink.Unlink();
        AsOneStep(m_page, step, [group] { group->Clear(); });
    } else if (OnlyDrawingObjects(group)) {
        AsOneStep(m_page, step, [group] { group->MergeChildren(true); });
    }
}

// ---------------------------------------------------------------------------
// Destination

CPicLayer* CSketchView::ActiveLayer()
{
    if (m_playing)
        return nullptr;
    CPicPage* page = PageObj();
    return page ? page->GetCurrentLayer() : nullptr;
}

// m_destReason explains a null result: 1 for a missing, hidden or locked layer, 2 when no frame
// can take content. It stays 0 on success and also while playing, so 0 alone does not mean there
// is a destination.
CPicObj* CSketchView::DestParent(bool anyLayer, bool motionPath)
{
    m_destReason = 0;
    if (m_playing)
        return nullptr;
    if (CPicObj* group = m_groupLink.Get())
        return group;
    CPicPage* page = PageObj();
    CPicLayer* layer = page ? page->GetCurrentLayer() : nullptr;
    if (!layer || layer->IsHidden() || layer->IsLayerLocked()) {
        m_destReason = 1;
        return nullptr;
    }
    // For a key starting at frame 5 with frame 8 active, a static span qualifies, and so does any
    // span when several frames are edited and FirstOnion is 5 or less. Otherwise it qualifies only
    // when frame 5 itself is active.
    auto drawable = [this](CPicFrame* key) {
        const int start = key->FrameNum();
        return (EditMultiple() && start >= FirstOnion()) || key->GetSpanType() == CPicFrame::kStatic ||
               start == m_activeFrame;
    };
    if (CPicFrame* key = layer->FindFrame(m_activeFrame)) {
        // A motion tween span takes new content on its keyframe; the
        // curve tools edit its path shape.
        if (key->IsMotionObject()) {
            if (CMotionPathShape* path = motionPath ? key->GetMotionPathShape() : nullptr)
                return path;
            return key;
        }
        if (drawable(key))
            return key;
    }
    // page cannot be null here, since a null page would have left layer null and returned above.
    if (anyLayer) {
        // From the top layer down.
        for (CPicObj* row = page->GetLastChild(); row; row = row->GetPrev()) {
            CPicLayer* other = row->GetCPicLayerPtr();
            CPicFrame* key = other ? other->FindFrame(m_activeFrame) : nullptr;
            if (key && drawable(key))
                return key;
        }
    }
    m_destReason = 2;
    return nullptr;
}

// The result points into the destination object, not to a copy. It is also null when the
// destination is no shape, in which case m_destReason stays 0.
SHAPE* CSketchView::DestShape(bool anyLayer, bool motionPath)
{
    CPicObj* dest = DestParent(anyLayer, motionPath);
    CPicShape* shape = dest ? dest->GetCPicShapePtr() : nullptr;
    return shape ? &shape->shape : nullptr;
}

// ---------------------------------------------------------------------------
// Handle mode and the edited fill

void CSketchView::SetMode(int mode)
{
    // The proxy survives only when a nonzero mode is set again: 3 to 3 keeps it, while 3 to 11 and
    // 0 to 0 clear it.
    if (mode != m_handleMode || mode == 0 || m_handleMode == 0)
        ClearSelProxy();
    // Must come before m_handleRect is emptied below, or the area of the old handles would no
    // longer be known.
    if (m_handleMode != 0)
        InvalidateHandleArea(m_handleRect);
    if (mode != 3 && mode != 11) {
        m_editFillIndex = 0;
        m_editLineIndex = 0;
        m_editFillShapeLink.Unlink();
    }
    RectSetEmpty(&m_handleRect);
    m_handleMode = mode;
    // The handles' update prepares the selection on the live stage again:
    // a selected instance's centre of rotation shows only outside the
    // transform modes, whose handles draw the transformation point.
    UpdateHandles();
}

CPicShape* CSketchView::GetEditFillShape() const
{
    CPicObj* object = m_editFillShapeLink.Get();
    return object ? object->GetCPicShapePtr() : nullptr;
}

// A gradient or bitmap on the edge's line wins over fillIndex; a plain line falls back to it. If
// neither gives such a fill, or the selection tool is active without kNormalEditFill, fill editing
// ends and the mode returns to 0.
void CSketchView::EditFill(CPicShape* shape, uint16_t fillIndex, const SPOINT* point, SHAPE_EDGE* edge)
{
    ViewTools* tools = GetViewTools();
    const bool selectionTool = tools && tools->IsActive(ViewTool::kSelection, false);
    SHAPE_FILL fill{};
    bool fromEdge = false;
    if (shape && !(selectionTool && !tools->Setting(ViewToolSetting::kNormalEditFill))) {
        if (edge && (edge->line & styleIndexMask) != 0) {
            SHAPE_LINE line;
            ShapeGetLine(&shape->shape, edge->line & styleIndexMask, &line);
            if (GradientOrBitmap(line.fill)) {
                fill = line.fill;
                fromEdge = true;
            }
        }
        if (!fromEdge)
            ShapeGetFill(&shape->shape, fillIndex & styleIndexMask, &fill);
    }
    if (!shape || !GradientOrBitmap(fill) || (selectionTool && !tools->Setting(ViewToolSetting::kNormalEditFill))) {
        ClearSelProxy();
        if (m_handleMode != 0)
            InvalidateHandleArea(m_handleRect);
        m_editFillIndex = 0;
        m_editLineIndex = 0;
        m_editFillShapeLink.Unlink();
        RectSetEmpty(&m_handleRect);
        m_handleMode = 0;
        UpdateHandles();
        return;
    }
    MatrixIdentity(&m_editFillMatrix);
    m_editFillShapeLink.Set(shape);
    m_editFillIndex = fillIndex & styleIndexMask;
    m_editLineIndex = fromEdge ? static_cast<uint16_t>(edge->line & styleIndexMask) : 0;
    // Without a point, m_editFillPoint keeps its earlier value, which is how ChangeEditFill leaves
    // it alone.
    if (point) {
        // The point in the fill's own space: back through the object's
        // matrix, then through the fill's.
        MATRIX inverse;
        MatrixInvert(&shape->matrix, &inverse);
        SPOINT local;
        MatrixTransformPoint(&inverse, point, &local);
        // With an object matrix that shifts by 100 and a fill matrix that shifts by 40, a point at
        // 150 becomes 50 here and then 10.
        MatrixInvert(&fill.matrix, &inverse);
        MatrixTransformPoint(&inverse, &local, &m_editFillPoint);
    }
    const int mode = selectionTool ? 11 : 3;
    if (m_handleMode != mode)
        ClearSelProxy();
    if (m_handleMode != 0)
        InvalidateHandleArea(m_handleRect);
    RectSetEmpty(&m_handleRect);
    m_handleMode = mode;
    UpdateHandles();
}

void CSketchView::GetEditFill(SHAPE* shape, SHAPE_FILL* out)
{
    if (!out)
        return;
    *out = SHAPE_FILL{};
    if (!shape)
        return;
    // Line index 0 means that a fill is edited, not a line. Both indexes have meaning only in the
    // shape they were taken from, so the caller has to pass that one.
    if (m_editLineIndex == 0) {
        ShapeGetFill(shape, m_editFillIndex, out);
        return;
    }
    SHAPE_LINE line;
    ShapeGetLine(shape, m_editLineIndex & styleIndexMask, &line);
    *out = line.fill;
}

void CSketchView::ChangeEditFill(SHAPE* shape, SHAPE_FILL* fill)
{
    if (!shape || !fill)
        return;
    CPicShape* owner = GetEditFillShape();
    if (m_editLineIndex != 0) {
        const uint16_t old = m_editLineIndex & styleIndexMask;
        SHAPE_LINE line;
        ShapeGetLine(shape, old, &line);
        // Only the line's fill is replaced, so its other properties carry over into the style that
        // is looked up.
        line.fill = *fill;
        const uint16_t changed = ShapeFindLine(shape, &line);
        SHAPE_EDGE* first = nullptr;
        QTREE_ITER iter;
        QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
        while (SHAPE_EDGE* edge = ShapeEdgeIterNext(&iter)) {
            if ((edge->line & styleIndexMask) != old)
                continue;
            ShapeEdgeChange(shape, edge);
            edge->line = static_cast<uint16_t>(changed | styleSelectBit);
            if (!first)
                first = edge;
        }
        // The first changed edge carries the new line index into EditFill. If no edge matched,
        // first is null and EditFill goes by the fill index instead.
        EditFill(owner, m_editFillIndex, nullptr, first);
        return;
    }
    const uint16_t changed = ShapeFindFill(shape, fill);
    ShapeChangeFill(shape, m_editFillIndex, static_cast<uint16_t>(changed | styleSelectBit));
    EditFill(owner, changed, nullptr, nullptr);
}
