// Shape hint commands of the stage view: showing the hints of the shape
// tween at the active frame (handle mode 4), adding one, removing the
// selected ones or all.
#include "SketchView/SketchView.h"

#include "SketchView/standin/StageAlerts.h"
#include "History/TransactionDescriptor.h"
#include "History/UndoStep.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "Utility/CStringZ.h"

namespace {

constexpr EDIT_TYPE kAddShapeHintType = 192;
constexpr EDIT_TYPE kRemoveShapeHintType = 193;
constexpr EDIT_TYPE kRemoveAllShapeHintsType = 194;
constexpr int kHintsArrowToolNumber = 0;

// Gives null both when nothing follows the frame and when the next object is not a frame.
CPicFrame* HintsNextKeyframe(CPicFrame* frame)
{
    CPicObj* next = frame->GetNext();
    return next ? next->GetCPicFramePtr() : nullptr;
}

void SelectTheSelectionTool()
{
    if (ViewTools* tools = GetViewTools())
        tools->Choose(ViewTool::kSelection, kHintsArrowToolNumber);
}

} // namespace

CPicFrame* CSketchView::HintKeyframe()
{
    CPicPage* page = PageObj();
    CPicLayer* layer = page ? page->GetCurrentLayer() : nullptr;
    CPicFrame* key = layer ? layer->FindFrame(m_activeFrame) : nullptr;
    // FindFrame may return a keyframe whose number differs from the active frame, so the numbers
    // are compared: with the active frame at 12, a keyframe numbered 10 gives null.
    return key && key->FrameNum() == m_activeFrame ? key : nullptr;
}

bool CSketchView::CanShowShapeHintsOnActiveFrame(bool& inMode)
{
    // Set before the keyframe is looked up, so the caller learns the mode even when the result is
    // false.
    inMode = m_handleMode == kHintMode;
    CPicFrame* key = HintKeyframe();
    return key && key->IsShapeHintAvail() != 0;
}

bool CSketchView::CanAddShapeHints()
{
    CPicFrame* key = HintKeyframe();
    // Showing hints accepts any nonzero availability, while adding needs exactly 1, a shape tween
    // span and a following keyframe.
    return key && key->GetSpanType() == CPicFrame::kShapeTween && key->IsShapeHintAvail() == 1 &&
           HintsNextKeyframe(key) != nullptr;
}

bool CSketchView::CanRemoveShapeHints()
{
    CPicFrame* key = HintKeyframe();
    return key && key->GetSpanType() == CPicFrame::kShapeTween && key->IsShapeHintAvail() == 1;
}

void CSketchView::OnToolsShowHints()
{
    // Tested first, so hint mode can be left even on a frame that has no hints to show.
    if (m_handleMode == kHintMode) {
        SetMode(0);
    } else if (CPicFrame* key = HintKeyframe(); key && key->IsShapeHintAvail() != 0) {
        SelectTheSelectionTool();
        SetMode(kHintMode);
    }
    UpdateHandles();
}

void CSketchView::OnToolsAddHint()
{
    if (!CanRemoveShapeHints() || !m_page)
        return;
    CPicFrame* key = HintKeyframe();
    SelectTheSelectionTool();
    bool exceeded = false;
    // The step writes exceeded through a reference, so the flag is read only after RunAsUndoStep
    // returns.
    RunAsUndoStep(m_page, TransactionDescriptor(kAddShapeHintType), [&] { key->AddNewShapeHint(exceeded); });
    if (exceeded) {
        CStringZ text;
        text.LoadString("$$$/IDS_MORPHHINT_EXCEEDED=Number of Shape Hints has been exceeded.");
        stagealerts::GetAlerts().ShowCaution(text);
    }
    // Hint mode is entered even when the limit was reached and nothing but the caution resulted.
    SetMode(kHintMode);
}

void CSketchView::RemoveHints(bool selectedOnly)
{
    if (!CanRemoveShapeHints() || !m_page)
        return;
    CPicFrame* key = HintKeyframe();
    // The same flag picks the undo type and the removal, which keeps the two matched.
    RunAsUndoStep(m_page, TransactionDescriptor(selectedOnly ? kRemoveShapeHintType : kRemoveAllShapeHintsType), [&] {
        if (selectedOnly)
            key->RemoveSelectedHints();
        else
            key->RemoveAllShapeHints();
        // The old handle area must be invalidated before m_handleRect is emptied, as its bounds
        // are lost afterwards. The inset of -10 widens a copy, so a span of 100 to 200 becomes 90
        // to 210.
        if (!RectIsEmpty(&m_handleRect)) {
            SRECT r = m_handleRect;
            RectInset(-10, &r);
            InvalidateDocRect(&r, false, false);
        }
        RectSetEmpty(&m_handleRect);
        UpdateHandles();
    });
}
