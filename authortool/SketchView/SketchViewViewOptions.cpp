// The view's pasteboard and hide-edges options, the scrollable switch of
// text fields, and Find Next of the Find and Replace panel's search.
#include <algorithm>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "History/TransactionDescriptor.h"
#include "History/UndoStep.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicText.h"

namespace {

constexpr uint8_t kShowPasteboardFlag = 4;

} // namespace

void CSketchView::OnViewPasteboard()
{
    // There are just two outcomes: any mode other than kWithPasteboard switches to it, and
    // kWithPasteboard switches to kStageOnly.
    const int mode = GetPasteboardMode() == kWithPasteboard ? kStageOnly : kWithPasteboard;
    if (mode != GetPasteboardMode()) {
        SetPasteboardMode(mode);
        if (mode == kWithPasteboard)
            ZoomShowPage();
        else
            Zoom(Scale100(), nullptr);
    }
    if (CSketchDoc* doc = GetDocument()) {
        const uint8_t flags = doc->GetDisplayFlags();
        // Only the flag's own bit changes: flags of 1 become 5 with the pasteboard, and 5 becomes
        // 1 without it. The operators work in int, hence the casts back to eight bits.
        doc->SetDisplayFlags(mode == kWithPasteboard ? static_cast<uint8_t>(flags | kShowPasteboardFlag)
                                                     : static_cast<uint8_t>(flags & ~kShowPasteboardFlag));
    }
}

void CSketchView::OnHideEdges()
{
    m_hideEdges = !m_hideEdges;
    if (GetStagePlayer(false)) {
        CViewParentIterBU iter(this, 0);
        while (CPicObj* object = iter.Next()) {
            if (CPicShape* shape = object->GetCPicShapePtr())
                shape->UpdateSelectionForHideEdgesAndDisplayBezierCurveHandles();
        }
    }
    if (HasSelection(kSelShapeOrDrawing | kSelObject, false) || HasSelection(0x20, false))
        InvalidateDocRect(nullptr, false, false);
}

namespace {

constexpr int kEditSetTextProperty = 86;

// The selected dynamic and input text fields of the editable frames.
std::vector<CPicText*> SelectedEditableTexts(CSketchView* view)
{
    std::vector<CPicText*> texts;
    CViewParentIter iter(view, CViewParentIter::kReverse);
    while (CPicShape* frame = iter.NextFrame()) {
        // Only a frame's direct children are tested, so a field nested inside a selected group is
        // not collected.
        for (CPicObj* object = frame->GetFirstChild(); object; object = object->GetNext()) {
            auto* text = object->IsSelected() && object->IsPicText() ? dynamic_cast<CPicText*>(object) : nullptr;
            if (text && text->IsEditable())
                texts.push_back(text);
        }
    }
    return texts;
}

} // namespace

// Answers whether there is a field to act on and, through `checked`, which may be null, whether
// scrolling is on. The text being edited takes precedence over the selection. With two selected
// fields of which one scrolls, the result is true and `checked` is false.
bool CSketchView::ScrollingModeState(bool* checked)
{
    if (auto* active = dynamic_cast<CPicText*>(ActiveText())) {
        if (checked)
            *checked = active->ScrollingMode();
        return true;
    }
    const std::vector<CPicText*> texts = SelectedEditableTexts(this);
    // all_of is true for an empty range, so without the first test an empty selection would count
    // as checked.
    if (checked)
        *checked = !texts.empty() && std::all_of(texts.begin(), texts.end(), [](CPicText* t) { return t->ScrollingMode(); });
    return !texts.empty();
}

void CSketchView::OnScrollingMode()
{
    CDocumentPage* page = GetPage();
    if (!page)
        return;
    const CString property(u"scrollable");
    if (auto* active = dynamic_cast<CPicText*>(ActiveText())) {
        const bool value = !active->ScrollingMode();
        TransactionDescriptor descriptor(kEditSetTextProperty);
        descriptor.SetArguments(2, property, value);
        RunAsUndoStep(page, descriptor, [&] {
            if (!active->IsEditable())
                return;
            active->ToggleScrollingMode();
            active->Invalidate(CPicObj::kInvalidateSelf);
            InvalidateDocRect(nullptr, false, false);
        });
        return;
    }
    const std::vector<CPicText*> texts = SelectedEditableTexts(this);
    // Fields that differ are first brought to one state: on, off, on gives false here, so the step
    // turns on just the second, and the next use turns off all three.
    const bool allScroll = std::all_of(texts.begin(), texts.end(), [](CPicText* t) { return t->ScrollingMode(); });
    TransactionDescriptor descriptor(kEditSetTextProperty);
    descriptor.SetArguments(2, property, !allScroll);
    RunAsUndoStep(page, descriptor, [&] {
        for (CPicText* text : texts) {
            // The toggle would switch off a field that already scrolls, so such a field is passed
            // over when the step turns scrolling on.
            if (!allScroll && text->ScrollingMode())
                continue;
            text->ToggleScrollingMode();
            text->Invalidate(CPicObj::kInvalidateSelf);
            InvalidateDocRect(nullptr, false, false);
        }
    });
}

namespace {
std::function<void()>& GlobalFindNextHandler()
{
    // Made on the first call, so a handler can be set even while the statics of other source files
    // are still being constructed.
    static std::function<void()> handler;
    return handler;
}
} // namespace

void CSketchView::SetGlobalFindNextHandler(std::function<void()> handler)
{
    GlobalFindNextHandler() = std::move(handler);
}

void CSketchView::OnEditGlobalFindNext()
{
    // Calling an empty std::function throws, so without a handler the command does nothing.
    if (GlobalFindNextHandler())
        GlobalFindNextHandler()();
}
