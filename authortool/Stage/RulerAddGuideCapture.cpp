#include "Stage/RulerAddGuideCapture.h"

#include <cmath>
#include <cstdlib>

#include "Cursor/KsCursor.h"
#include "AppFramework/SketchDocMessages.h"
#include "AppFramework/SketchDocStage.h"
#include "SketchView/SketchView.h"
#include "History/EditType.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/GuideLine.h"
#include "ObjectStore/PicPage.h"
#include "Stage/DragGuideGesture.h"
#include "mivrel/Exceptions.h"

using namespace nubraui::ui;

namespace {

// The guides of a page as they were: undoing puts them back (and records
// the guides it replaces for redo).
class PageGuidesUndoItem : public CUndoItem
{
public:
    // Copies the guides at construction, so it has to be created before the page is changed.
    explicit PageGuidesUndoItem(CPicPage* page) : m_page(page), m_guides(page->GetGuides()) {}
    void Apply() override
    {
        // The inverse item is made before the guides are overwritten; made afterwards, it would
        // hold the restored guides and redo would change nothing.
        if (CUndoTransaction::theUndo)
            CUndoTransaction::theUndo->AddItem(new PageGuidesUndoItem(m_page));
        m_page->GetGuides() = m_guides;
    }

private:
    CPicPage* m_page;
    VectorOfCGuideLine m_guides;
};

// The guide drag of the view it was begun on (one runs at a time).
struct Recorded {
    CSketchView* view = nullptr;
    RulerAddGuideCapture* capture = nullptr;
};
Recorded& Record()
{
    static Recorded record;
    return record;
}

// A capture that ends forgets itself, not a newer one of the same view.
void Forget(const RulerAddGuideCapture* capture)
{
    // The comparison matters when a new drag has already been recorded: the old capture's End or
    // destructor then leaves the newer entry alone.
    if (Record().capture == capture)
        Record() = Recorded{};
}

} // namespace

RulerAddGuideCapture::RulerAddGuideCapture(UI_Node* node, const MouseEvent& event, CSketchView* view,
                                           std::unique_ptr<CGuideLine> guide)
    : InputCapture(node, event), m_view(view), m_guide(std::move(guide))
{
    if (!m_guide)
        m_guide = std::make_unique<CGuideLine>();
    // The gesture gets a bare pointer to the guide, so the guide must exist by now. It is also
    // declared before the gesture in the class, and so is destroyed after it.
    m_gesture = std::make_unique<DragGuideGesture>(nullptr, m_view, m_guide.get());
    m_start = ToDocument(event.GetPosition());
    m_last = m_start;
    TakeModifiers(event.GetModifiers());
    ListenTo(GetUnlinkSketchViewBroadcaster());
}

RulerAddGuideCapture::~RulerAddGuideCapture()
{
    Forget(this);
}

// Fractions are cut toward zero, then the ruler's 16 pixels come off one axis: for a vertical
// guide (40.7, 25.2) becomes device point (24, 25). Without a view the result stays in device
// pixels, since there is no matrix to apply.
SPOINT RulerAddGuideCapture::ToDocument(PointF position) const
{
    SPOINT device{static_cast<SCOORD>(std::trunc(position.x)), static_cast<SCOORD>(std::trunc(position.y))};
    if (m_guide && m_guide->IsVertical())
        device.x -= static_cast<SCOORD>(kRulerThickness);
    else
        device.y -= static_cast<SCOORD>(kRulerThickness);
    if (!m_view)
        return device;
    MATRIX m;
    m_view->DeviceToDoc(&m, true, false);
    SPOINT out;
    MatrixTransformPoint(&m, &device, &out);
    return out;
}

void RulerAddGuideCapture::TakeModifiers(uint8_t modifiers)
{
    m_option = (modifiers & kModOption) ? 1 : 0;
    m_shift = (modifiers & kModShift) ? 1 : 0;
    m_control = (modifiers & kModControl) ? 1 : 0;
}

// Moves are consumed even without a view or after a cancel; other actions are left to the caller.
bool RulerAddGuideCapture::DoMouseEvent(const MouseEvent& event)
{
    if (event.GetAction() != MouseEvent::kMove)
        return false;
    if (!m_view || HasBeenCancelled())
        return true;
    const SPOINT point = ToDocument(event.GetPosition());
    TakeModifiers(event.GetModifiers());
    if (!m_dragging) {
        // The threshold is four screen pixels in document units, tested per axis. With a pixel
        // size of 20 a move of 80 is still within it and 81 starts the drag. Once begun, the drag
        // continues even if the pointer returns to the press. The sums are 64 bits wide so that
        // distant points cannot overflow.
        const int64_t near = int64_t{4} * m_view->GetPixelSize();
        if (std::llabs(int64_t{point.x} - m_start.x) <= near && std::llabs(int64_t{point.y} - m_start.y) <= near)
            return true;
        m_dragging = true;
    }
    // The gesture is given the previous point as well as the new one, so m_last may only advance
    // after this call.
    m_gesture->DragUpdate(point, m_last, m_start, m_option, m_shift, m_control);
    m_last = point;
    return true;
}

bool RulerAddGuideCapture::DoCursor(PointF position, uint8_t modifiers)
{
    if (m_view) {
        TakeModifiers(modifiers);
        if (m_gesture->DragSetCursor(ToDocument(position), m_option, m_shift, m_control))
            return true;
    }
    ks::Cursor::SetStandardCursor(0);
    return true;
}

void RulerAddGuideCapture::Draw(CDraw* draw)
{
    if (m_view && m_dragging)
        m_gesture->Draw(draw);
}

// Hidden guides are shown first, outside the transaction, so undoing the new guide does not hide
// them again. Only one coordinate of the point is used: x for a vertical guide, y for a horizontal
// one.
void RulerAddGuideCapture::AddNewGuide(SPOINT point)
{
    if (!m_view || !m_guide)
        return;
    CSketchDoc* doc = m_view->GetDocument();
    if (doc && !StageOf(*doc).GetGuidesVisible()) {
        StageOf(*doc).ShowGuides(true);
        BroadcastersOf(*doc).GetInvalidateViewBroadcaster().BroadcastMessage(InvalidateViewMessage{});
    }
    CPicPage* content = m_view->PageObj();
    CDocumentPage* page = m_view->GetPage();
    if (!content || !page)
        return;
    const bool vertical = m_guide->IsVertical();
    CGuideLine guide(vertical, vertical ? point.x : point.y);
    TransactionBlock block(page);
    // Whatever is thrown, by pointer, by reference or of another type, aborts the transaction and
    // stops here, so End can still finish the gesture and clear the record.
    try {
        block.BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(edittype::kUndefined));
        if (CUndoTransaction::theUndo)
            CUndoTransaction::theUndo->AddItem(new PageGuidesUndoItem(content));
        content->AddGuide(guide);
        block.EndTransaction();
    } catch (CException* e) {
        block.AbortTransaction(e);
    } catch (CException& e) {
        block.AbortTransaction(&e);
    } catch (...) {
        block.AbortTransaction(nullptr);
    }
}

// Before the drag has begun m_last still equals m_start, so a release without real movement adds
// the guide at the press point, without asking the gesture for a snapped location.
void RulerAddGuideCapture::End()
{
    if (m_view) {
        if (HasBeenCancelled()) {
            m_gesture->DragAborted(m_last, m_start, m_option, m_shift, m_control);
        } else {
            // The guide goes where the drag showed it: on the grid when
            // grid snapping put it there.
            SPOINT at = m_last;
            if (m_dragging)
                (m_guide->IsVertical() ? at.x : at.y) = m_gesture->GuideLocation(m_last);
            AddNewGuide(at);
            m_gesture->DragFinished(m_last, m_start, m_option, m_shift, m_control);
        }
    }
    Forget(this);
}

void RulerAddGuideCapture::ListenToMessage(const UnlinkSketchViewMessage& message)
{
    if (message.view != m_view || !m_view)
        return;
    // The view is going: forget it, then end the drag as cancelled.
    m_view = nullptr;
    m_gesture->ForgetView();
    Forget(this);
    UI_NodeManager* manager = UI_NodeManager::Get(false);
    if (manager && manager->GetInputCapture() == this)
        manager->EndInputCapture(true);
}

void BeginRulerAddGuideCapture(CSketchView* view, UI_Node* node, const MouseEvent& event,
                               std::unique_ptr<CGuideLine> guide)
{
    // The record keeps a bare pointer, and ownership passes to the node manager. Recording first
    // means that a previous capture ended by the manager finds the new entry and leaves it in
    // place.
    auto capture = std::make_shared<RulerAddGuideCapture>(node, event, view, std::move(guide));
    Record() = Recorded{view, capture.get()};
    UI_NodeManager::Get(true)->BeginInputCapture(capture);
}

void EndRulerAddGuideCapture(CSketchView* view)
{
    // Drops only the record; the capture itself is not ended.
    if (Record().view == view)
        Record() = Recorded{};
}

RulerAddGuideCapture* GetRulerAddGuideCapture(CSketchView* view)
{
    const Recorded& record = Record();
    return view && record.view == view ? record.capture : nullptr;
}

void DrawRulerAddGuideCapture(CSketchView* view, CDraw* draw)
{
    if (RulerAddGuideCapture* capture = GetRulerAddGuideCapture(view))
        capture->Draw(draw);
}
