#include "Stage/DragGuideGesture.h"

#include <algorithm>
#include <vector>

#include "AppFramework/KsCursor.h"
#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchView.h"
#include "DrawingTools/SNAP.h"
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
        for (const CGuideLine& g : page->GetScale9Guides())
            m_locations.push_back(g.Location());
        owner->GetScale9Rect(m_rect);
    }
    static void Save(CPicPage* page, CDocumentPage* owner)
    {
        if (page && owner && CUndoTransaction::theUndo && !CUndoTransaction::m_undoDisabled)
            CUndoTransaction::theUndo->AddItem(new Scale9GuidesUndoItem(page, owner));
    }
    void Apply() override
    {
        Save(m_page, m_owner);
        VectorOfCGuideLine& guides = m_page->GetScale9Guides();
        for (size_t i = 0; i < guides.size() && i < m_locations.size(); ++i)
            guides[i].SetLocation(guides[i].IsVertical(), m_locations[i]);
        m_owner->SetScale9Rect(m_rect);
        ksadocmodel::messaging::GetGuideMovedMessageBroadcaster().BroadcastMessage({});
    }

private:
    CPicPage* m_page;
    CDocumentPage* m_owner;
    std::vector<int32_t> m_locations;
    SRECT m_rect{rectEmptyValue, rectEmptyValue, rectEmptyValue, rectEmptyValue};
};

} // namespace

DragGuideGesture::DragGuideGesture(TOOL* tool, CSketchView* view, CGuideLine* guide)
    : DragGesture(view, tool), m_guide(guide)
{
    SetGuideCursor();
    CPicPage* page = view ? view->PageObj() : nullptr;
    m_scale9 = view && guide && page && view->IsSymbolMode() && !view->InSymbolInPlaceOnPage() &&
               page->IsScale9Guide(guide) && view->GetDocument() && page->GetOwner();
}

bool DragGuideGesture::Scale9Step(const std::function<void()>& move, int32_t location)
{
    if (!m_scale9)
        return false;
    CSketchDoc* doc = m_view->GetDocument();
    CPicPage* page = m_view->PageObj();
    CDocumentPage* owner = page->GetOwner();
    // Each step replaces the one before: the drag leaves one step.
    if (m_scale9Steps > 0)
        doc->Undo();
    // The step replays as the grid it leaves: the flag and the rectangle.
    TransactionDescriptor descriptor(kEditSliceGuides);
    const VectorOfCGuideLine& guides = page->GetScale9Guides();
    if (guides.size() >= 4) {
        int32_t at[4];
        for (int i = 0; i < 4; ++i)
            at[i] = &guides[size_t(i)] == m_guide ? location : guides[size_t(i)].Location();
        descriptor.SetArguments(5, owner->GetScale9(), std::min(at[0], at[2]), std::min(at[1], at[3]),
                                std::max(at[0], at[2]), std::max(at[1], at[3]));
    }
    TransactionBlock block(doc->GetUndoContext());
    block.BeginTransaction(kSliceKindEdit, descriptor);
    try {
        Scale9GuidesUndoItem::Save(page, owner);
        move();
        SRECT grid;
        if (page->GetScale9Rect(grid))
            owner->SetScale9Rect(grid);
        block.EndTransaction();
        ++m_scale9Steps;
    } catch (...) {
        block.AbortTransaction(nullptr);
    }
    return true;
}

void DragGuideGesture::SetGuideCursor() const
{
    if (m_guide)
        ks::Cursor::SetCursor(m_guide->IsVertical() ? kVerticalGuideCursor : kHorizontalGuideCursor);
}

int32_t DragGuideGesture::GuideLocation(SPOINT point) const
{
    const bool vertical = m_guide && m_guide->IsVertical();
    CSketchDoc* doc = m_view ? m_view->GetDocument() : nullptr;
    if (doc && doc->GetSnapToGrid() && !nubraui::ui::IsCharKeyDown(u'G')) {
        // The grid lies on the root: a symbol edited in place snaps there
        // and keeps its guide in its own coordinates.
        MATRIX toRoot, fromRoot;
        m_view->SymbolToRoot(&toRoot);
        const bool inPlace = !MatrixIsIdentity(&toRoot) && MatrixInvert(&toRoot, &fromRoot);
        SPOINT root = point;
        if (inPlace)
            MatrixTransformPoint(&toRoot, &point, &root);
        SNAP_CONTEXT context;
        SnapInit(&context, &root, 0);
        SnapTestGrid(&context, m_view);
        if (vertical && context.axisRankX != kSnapRankNone)
            root.x = context.axisPoint.x;
        if (!vertical && context.axisRankY != kSnapRankNone)
            root.y = context.axisPoint.y;
        if (inPlace)
            MatrixTransformPoint(&fromRoot, &root, &point);
        else
            point = root;
    }
    return vertical ? point.x : point.y;
}

void DragGuideGesture::InvalidateLine(int32_t location)
{
    if (!m_view || !m_guide)
        return;
    const SRECT line = m_guide->IsVertical() ? SRECT{location - 1, location + 1, -kLineReach, kLineReach}
                                             : SRECT{-kLineReach, kLineReach, location - 1, location + 1};
    m_view->InvalidateDocRect(&line, false, false);
}

void DragGuideGesture::DragUpdate(SPOINT current, SPOINT, SPOINT, signed char, signed char, signed char)
{
    if (!m_guide)
        return;
    const int32_t old = m_guide->Location();
    const bool wasMoved = m_moved;
    const int32_t location = GuideLocation(current);
    const auto move = [&] { m_guide->SetLocation(m_guide->IsVertical(), location); };
    if (!Scale9Step(move, location))
        move();
    m_moved = true;
    ksadocmodel::messaging::GetGuideMovedMessageBroadcaster().BroadcastMessage({m_guide, false});
    if (!m_view)
        return;
    m_view->Track(&current);
    if (wasMoved)
        InvalidateLine(old);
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
    return m_guide->IsVertical() ? device.x < 0 : device.y < 0;
}

void DragGuideGesture::DragFinished(SPOINT last, SPOINT, signed char, signed char, signed char)
{
    if (m_guide) {
        const int32_t location = GuideLocation(last);
        const auto move = [&] {
            m_guide->SetLocation(m_guide->IsVertical(), location);
            m_guide->SetOtherAxis(m_guide->IsVertical() ? last.y : last.x);
        };
        if (!Scale9Step(move, location))
            move();
        ksadocmodel::messaging::GetGuideMovedMessageBroadcaster().BroadcastMessage({m_guide, true});
    }
    if (!m_view)
        return;
    m_view->Track(static_cast<const SRECT*>(nullptr));
    m_view->InvalidateDocRect(nullptr, false, false);
    CSketchDoc* doc = m_view->GetDocument();
    CPicPage* page = m_view->PageObj();
    if (!doc || !page || !m_guide)
        return;
    // A guide of the page let go over its ruler goes; a move elsewhere is
    // no step but changes the document.
    if (!m_scale9 && DroppedOnItsRuler(last)) {
        page->DeleteGuide(m_guide);
        m_guide = nullptr;
    }
    doc->SetModifiedFlag(true, true);
}

void DragGuideGesture::DragAborted(SPOINT, SPOINT, signed char, signed char, signed char)
{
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
    if (!draw || !m_guide || !m_moved || !m_view)
        return;
    CSketchDoc* doc = m_view->GetDocument();
    SHAPE_LINE line;
    ShapeEmptyLine(&line);
    line.thickness = 1;
    line.fill.style = SHAPE_FILL::fillSolid;
    if (doc)
        line.fill.color = doc->GetGuidesColor();
    VectorOfCGuideLine shown;
    shown.push_back(*m_guide);
    shown.Draw(draw, &line);
}

void DragGuideGesture::PlaceAt(int32_t location)
{
    if (!m_guide)
        return;
    const auto move = [&] { m_guide->SetLocation(m_guide->IsVertical(), location); };
    if (!Scale9Step(move, location))
        move();
    ksadocmodel::messaging::GetGuideMovedMessageBroadcaster().BroadcastMessage({m_guide, true});
    if (!m_view)
        return;
    m_view->InvalidateDocRect(nullptr, false, false);
    if (CSketchDoc* doc = m_view->GetDocument())
        doc->SetModifiedFlag(true, true);
}
