/*
 * Moves a guide line with the pointer, from the first move to the release. DragGuideGesture takes
 * pointer positions, converts them to root coordinates and hands them to a dragger, which snaps
 * them, converts them to the guide's own coordinates and sets the guide. A slice guide of a symbol
 * gets Scale9GuideDragger, which wraps each move in a transaction and keeps the library page's
 * grid in step; other guides get the plain GuideDragger. Gesture and dragger hold the same guide
 * pointer, and both have to drop the view through ForgetView.
 */
#include "Stage/DragGuideGesture.h"

#include <algorithm>
#include <vector>

#include "Cursor/KsCursor.h"
#include "AppFramework/DocumentBase.h"
#include "AppFramework/SketchDocHistory.h"
#include "AppFramework/SketchDocStage.h"
#include "SketchView/SketchView.h"
#include "SketchView/SNAP.h"
#include "DrawingTools/Tool.h"
#include "Geometry/DrawingAssistant.h"
#include "Geometry/ShapeStyle.h"
#include "ObjectStore/GuideLine.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/DocumentPage.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "Renderer/Draw.h"
#include "ksadocmodel/messaging/src/Messages.h"
#include "nubraui/ui/Input.h"

namespace {

// How far a redrawn guide line reaches across the document, in twips.
constexpr int32_t kLineReach = 0x2000000;
constexpr int kEditSliceGuides = 227;
constexpr int kSliceKindEdit = 256;

// The four slice guides of a symbol's page and its library page's grid as
// they were; applying it puts them back (recording the state it replaces).
class Scale9GuidesUndoItem : public CUndoItem
{
public:
    Scale9GuidesUndoItem(CPicPage* page, CDocumentPage* owner) : m_page(page), m_owner(owner)
    {
        // The locations are kept in the page's own guide order, and Apply puts them back by index.
        for (const CGuideLine& g : page->GetScale9Guides())
            m_locations.push_back(g.Location());
        owner->GetScale9Rect(m_rect);
    }
    static void Save(CPicPage* page, CDocumentPage* owner)
    {
        // Records only while a transaction is open and undo is enabled; otherwise nothing is
        // allocated.
        if (page && owner && CUndoTransaction::theUndo && !CUndoTransaction::m_undoDisabled)
            CUndoTransaction::theUndo->AddItem(new Scale9GuidesUndoItem(page, owner));
    }
    void Apply() override
    {
        // The present state must be saved before it is overwritten: this is what lets an undo be
        // redone by the same class.
        Save(m_page, m_owner);
        VectorOfCGuideLine& guides = m_page->GetScale9Guides();
        // Guides are changed in place, not replaced, so a dragger's pointer into the list stays
        // good across an undo. The double bound copes with a list whose length has changed.
        for (size_t i = 0; i < guides.size() && i < m_locations.size(); ++i)
            guides[i].SetLocation(guides[i].IsVertical(), m_locations[i]);
        m_owner->SetScale9Rect(m_rect);
        ksadocmodel::messaging::GetGuideMovedMessageBroadcaster().BroadcastMessage({});
    }

private:
    // Bare pointers, not owned: the item relies on both pages outliving it.
    CPicPage* m_page;
    CDocumentPage* m_owner;
    std::vector<int32_t> m_locations;
    SRECT m_rect{rectEmptyValue, rectEmptyValue, rectEmptyValue, rectEmptyValue};
};

} // namespace

// ---------------------------------------------------------------------------
// Draggers

GuideDragger::GuideDragger(CSketchView* view, CGuideLine* guide) : m_view(view), m_guide(guide)
{
    if (m_view) {
        m_gridTolerance = ASSISTANT::GridErr(m_view->GetDocument());
        m_view->SymbolToRoot(&m_symbolMatrix);
    }
    if (m_guide) {
        // Both start at the guide's place, so the first move has a valid old line to repaint.
        m_lineLocation = m_guide->Location();
        m_drawLocation = m_lineLocation;
    }
}

SPOINT GuideDragger::Snapped(SPOINT point) const
{
    CSketchDoc* doc = m_view ? m_view->GetDocument() : nullptr;
    // Holding G suspends snapping for as long as the key is down. A tolerance of 0 or less turns
    // it off as well.
    if (!m_guide || !doc || m_gridTolerance <= 0 || !StageOf(*doc).GetSnapToGrid() || nubraui::ui::IsCharKeyDown(u'G'))
        return point;
    // The grid lies on the root.
    SNAP_CONTEXT context;
    SnapInit(&context, &point, 0);
    SnapTestGrid(&context, m_view);
    // Only the axis the guide can move along is taken from the grid, x for a vertical guide and y
    // for a horizontal one. A rank of kSnapRankNone means the grid caught nothing, and the
    // pointer's value stays.
    if (m_guide->IsVertical() && context.axisRankX != kSnapRankNone)
        point.x = context.axisPoint.x;
    if (!m_guide->IsVertical() && context.axisRankY != kSnapRankNone)
        point.y = context.axisPoint.y;
    return point;
}

int32_t GuideDragger::GuideLocation(SPOINT point) const
{
    // Snapping comes before the conversion because it works in root coordinates. With a symbol
    // placed 1000 to the right, a vertical guide at root x 1500 gets location 500. If the matrix
    // is the identity or has no inverse, the root value is used as it is.
    SPOINT local = Snapped(point);
    // A symbol edited in place keeps its guide in its own coordinates.
    MATRIX fromRoot;
    if (!MatrixIsIdentity(&m_symbolMatrix) && MatrixInvert(&m_symbolMatrix, &fromRoot)) {
        const SPOINT root = local;
        MatrixTransformPoint(&fromRoot, &root, &local);
    }
    return m_guide && m_guide->IsVertical() ? local.x : local.y;
}

void GuideDragger::Place(SPOINT point, bool otherAxis)
{
    if (!m_guide)
        return;
    m_lineLocation = GuideLocation(point);
    m_guide->SetLocation(m_guide->IsVertical(), m_lineLocation);
    // The position along the line is stored only on release, when DragFinished passes true.
    if (otherAxis)
        m_guide->SetOtherAxis(m_guide->IsVertical() ? point.y : point.x);
}

// Takes a location already in the guide's own coordinates, so it neither snaps nor converts.
void GuideDragger::PlaceLocation(int32_t location)
{
    if (!m_guide)
        return;
    m_lineLocation = location;
    m_guide->SetLocation(m_guide->IsVertical(), location);
}

void GuideDragger::FinishAt(int32_t location)
{
    PlaceLocation(location);
    Finish();
}

void GuideDragger::DragUpdate(SPOINT point)
{
    Place(point, false);
    if (m_guide)
        ksadocmodel::messaging::GetGuideMovedMessageBroadcaster().BroadcastMessage({m_guide, false});
}

void GuideDragger::Finish()
{
    // The true flag tells listeners that the drag is over; DragUpdate sends false while it goes
    // on.
    if (m_guide)
        ksadocmodel::messaging::GetGuideMovedMessageBroadcaster().BroadcastMessage({m_guide, true});
    if (!m_view)
        return;
    // The cast picks the rectangle overload of Track, since a bare null would also fit the one for
    // a point.
    m_view->Track(static_cast<const SRECT*>(nullptr));
    m_view->InvalidateDocRect(nullptr, false, false);
    CSketchDoc* doc = m_view->GetDocument();
    if (doc && m_view->PageObj() && m_guide)
        DocumentOf(*doc).SetModifiedFlag(true, true);
}

bool GuideDragger::DragFinished(SPOINT point)
{
    Place(point, true);
    Finish();
    return true;
}

void GuideDragger::DragDrawFeedback(CDraw* draw)
{
    if (!draw || !m_guide)
        return;
    SHAPE_LINE line;
    ShapeEmptyLine(&line);
    line.thickness = 1;
    line.fill.style = SHAPE_FILL::fillSolid;
    // In the document's guide colour, as the guides themselves show.
    if (CSketchDoc* doc = m_view ? m_view->GetDocument() : nullptr)
        line.fill.color = StageOf(*doc).GetGuidesColor();
    // Notes where the line is painted, apart from where the guide is. Several moves can come
    // between two paints, and the gesture needs the painted place to clear it.
    m_drawLocation = m_lineLocation;
    // A temporary list of one guide lets the feedback go through the same drawing code as a page's
    // guides.
    VectorOfCGuideLine shown;
    shown.push_back(CGuideLine(m_guide->IsVertical(), m_lineLocation));
    shown.Draw(draw, &line);
}

// Runs `place` inside a transaction of its own. `location` has to be where `place` will put the
// guide, because the step's description is written before the guide moves. Without a document,
// owner or guide the move still happens, but nothing is recorded.
void Scale9GuideDragger::Step(const std::function<void()>& place, int32_t location)
{
    CSketchDoc* doc = m_view ? m_view->GetDocument() : nullptr;
    CPicPage* page = m_view ? m_view->PageObj() : nullptr;
    CDocumentPage* owner = page ? page->GetOwner() : nullptr;
    if (!doc || !owner || !m_guide) {
        place();
        return;
    }
    // Each step replaces the one before: the drag leaves one step.
    if (!m_firstStep)
        HistoryOf(*doc).Undo();
    // The step replays as the grid it leaves: the flag and the rectangle.
    TransactionDescriptor descriptor(kEditSliceGuides);
    const VectorOfCGuideLine& guides = page->GetScale9Guides();
    if (guides.size() >= 4) {
        int32_t at[4];
        // The dragged guide is recognised by its address, so m_guide must point into the page's
        // own list. Its new place comes from `location`, as the guide itself has not moved yet.
        for (int i = 0; i < 4; ++i)
            at[i] = &guides[size_t(i)] == m_guide ? location : guides[size_t(i)].Location();
        // Guides 0 and 2 bound one axis, 1 and 3 the other. Taking the smaller and larger of each
        // pair keeps the rectangle in order when a guide passes its partner: with 100 and 400,
        // dragging the first to 500 gives 400 and 500.
        descriptor.SetArguments(5, owner->GetScale9(), std::min(at[0], at[2]), std::min(at[1], at[3]),
                                std::max(at[0], at[2]), std::max(at[1], at[3]));
    }
    TransactionBlock block(HistoryOf(*doc).GetUndoContext());
    block.BeginTransaction(kSliceKindEdit, descriptor);
    try {
        // Saved ahead of `place`, so the item holds the guides and grid from before the move.
        Scale9GuidesUndoItem::Save(page, owner);
        place();
        SRECT grid;
        if (page->GetScale9Rect(grid))
            owner->SetScale9Rect(grid);
        block.EndTransaction();
        // Set only once the transaction has ended, so a first step that fails leaves nothing for
        // the next one to undo.
        m_firstStep = false;
    } catch (...) {
        // The exception stops here and the transaction is rolled back, which lets the drag carry
        // on.
        block.AbortTransaction(nullptr);
    }
}

void Scale9GuideDragger::DragUpdate(SPOINT point)
{
    Step([&] { Place(point, false); }, GuideLocation(point));
    if (m_guide)
        ksadocmodel::messaging::GetGuideMovedMessageBroadcaster().BroadcastMessage({m_guide, false});
}

bool Scale9GuideDragger::DragFinished(SPOINT point)
{
    // The release is a step like the others and takes the place of the last move, so the final
    // position is what the history keeps.
    Step([&] { Place(point, true); }, GuideLocation(point));
    Finish();
    return true;
}

void Scale9GuideDragger::FinishAt(int32_t location)
{
    Step([&] { PlaceLocation(location); }, location);
    Finish();
}

// ---------------------------------------------------------------------------
// The gesture

DragGuideGesture::DragGuideGesture(TOOL* tool, CSketchView* view, CGuideLine* guide)
    : DragGesture(view, tool), m_guide(guide)
{
    SetGuideCursor();
    CPicPage* page = view ? view->PageObj() : nullptr;
    // Settled once, when the gesture starts. Slice handling needs a symbol edited by itself, not
    // in place on a page, a guide that is one of the page's slice guides, and both a document and
    // a page owner to record against.
    m_scale9 = view && guide && page && view->IsSymbolMode() && !view->InSymbolInPlaceOnPage() &&
               page->IsScale9Guide(guide) && view->GetDocument() && page->GetOwner();
    if (m_scale9)
        m_dragger = std::make_unique<Scale9GuideDragger>(view, guide);
    else
        m_dragger = std::make_unique<GuideDragger>(view, guide);
}

void DragGuideGesture::ForgetView()
{
    // Cleared in both objects, since the dragger keeps a view pointer of its own. Later moves
    // still set the guide but skip the repainting.
    m_view = nullptr;
    m_dragger->ForgetView();
}

SPOINT DragGuideGesture::ToRoot(SPOINT point) const
{
    if (m_view)
        ::TransformPointSymbolToRoot(m_view, &point);
    return point;
}

int32_t DragGuideGesture::GuideLocation(SPOINT point) const
{
    return m_dragger->GuideLocation(ToRoot(point));
}

void DragGuideGesture::SetGuideCursor() const
{
    if (m_guide)
        ks::Cursor::SetCursor(m_guide->IsVertical() ? kVerticalGuideCursor : kHorizontalGuideCursor);
}

void DragGuideGesture::InvalidateLine(int32_t location)
{
    if (!m_view || !m_guide)
        return;
    // A strip reaching one unit to each side of the line: a vertical guide at 1000 covers x 999 to
    // 1001 over the whole reach.
    const SRECT line = m_guide->IsVertical() ? SRECT{location - 1, location + 1, -kLineReach, kLineReach}
                                             : SRECT{-kLineReach, kLineReach, location - 1, location + 1};
    m_view->InvalidateDocRect(&line, false, false);
}

void DragGuideGesture::DragUpdate(SPOINT current, SPOINT, SPOINT, signed char, signed char, signed char)
{
    if (!m_guide)
        return;
    // Where the guide and its feedback line showed before this move: the
    // first move too leaves a line behind at the start.
    const int32_t before = m_guide->Location();
    // Has to be read before the dragger moves, like the guide's location above.
    const int32_t drawn = m_dragger->PrevDrawLocation();
    m_dragger->DragUpdate(ToRoot(current));
    m_moved = true;
    if (!m_view)
        return;
    m_view->Track(&current);
    InvalidateLine(before);
    // The painted line can lag behind the guide when moves outrun painting, so up to three strips
    // are invalidated: the old place, the painted one and the new one.
    if (drawn != before)
        InvalidateLine(drawn);
    InvalidateLine(m_guide->Location());
}

bool DragGuideGesture::DroppedOnItsRuler(SPOINT point) const
{
    if (!m_view || !m_guide)
        return false;
    MATRIX m;
    m_view->DocToDevice(&m, true, false);
    SPOINT device;
    MatrixTransformPoint(&m, &point, &device);
    // Negative device coordinates lie beyond the view's left or top edge. A vertical guide let go
    // at device x -5 counts as dropped, while y -5 makes no difference to it.
    return m_guide->IsVertical() ? device.x < 0 : device.y < 0;
}

void DragGuideGesture::DragFinished(SPOINT last, SPOINT, signed char, signed char, signed char)
{
    if (!m_guide)
        return;
    // The dragger finishes first, so its last message goes out while the guide still exists.
    bool keep = m_dragger->DragFinished(ToRoot(last));
    // A guide of the page let go over its ruler goes.
    if (!m_scale9 && DroppedOnItsRuler(last))
        keep = false;
    CPicPage* page = m_view ? m_view->PageObj() : nullptr;
    if (!keep && page && m_view->GetDocument()) {
        page->DeleteGuide(m_guide);
        // With the pointer cleared, later calls to DragUpdate, PlaceAt and Draw do nothing.
        m_guide = nullptr;
    }
}

void DragGuideGesture::PlaceAt(int32_t location)
{
    // The location is already in the guide's coordinates, and there is no ruler test, so this path
    // does not delete the guide.
    if (m_guide)
        m_dragger->FinishAt(location);
}

void DragGuideGesture::DragAborted(SPOINT, SPOINT, signed char, signed char, signed char)
{
    // Cleared ahead of the repaint, so that Draw leaves the feedback line out.
    m_moved = false;
    if (!m_view)
        return;
    m_view->Track(static_cast<const SRECT*>(nullptr));
    m_view->InvalidateDocRect(nullptr, false, false);
}

bool DragGuideGesture::DragSetCursor(SPOINT, signed char, signed char, signed char)
{
    SetGuideCursor();
    return true;
}

void DragGuideGesture::Draw(CDraw* draw)
{
    // Until the first move there is no feedback line, so a press alone draws nothing.
    if (draw && m_guide && m_moved && m_view)
        m_dragger->DragDrawFeedback(draw);
}

