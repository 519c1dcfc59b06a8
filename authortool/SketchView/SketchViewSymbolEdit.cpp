// Symbol commands of the stage: entering and leaving symbol editing, and
// duplicating the symbol of the selected instance so that the instance
// shows the copy.
#include <functional>
#include <utility>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "History/TransactionDescriptor.h"
#include "History/UndoStep.h"
#include "Library/LibraryItem.h"
#include "Library/LinkageProps.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/DocumentPageDuplicate.h"
#include "ObjectStore/PicSymbol.h"
#include "Utility/StringUtilities.h"

namespace {

constexpr int kEditSymbolEnterEditMode = 38;
constexpr int kEditSymbolExitEditMode = 39;
constexpr int kEditSymbolLibDuplicate = 204;
// These values go to SaveUndoContext as its last argument and tell it which switch took place:
// into a symbol, out of one, or into a new window.
constexpr int kSymbolContextEnter = 6;
constexpr int kSymbolContextExit = 7;
constexpr int kSymbolContextNewWindow = 8;

CSketchView::SymbolNamePrompt& NamePrompt()
{
    // One prompt serves all views. It is built on the first call and stays empty until
    // SetSymbolNamePrompt installs one.
    static CSketchView::SymbolNamePrompt prompt;
    return prompt;
}

} // namespace

CSketchView::SymbolNamePrompt CSketchView::SetSymbolNamePrompt(SymbolNamePrompt prompt)
{
    // The previous prompt is handed back, so a caller that installs one for a while can restore it
    // afterwards.
    return std::exchange(NamePrompt(), std::move(prompt));
}

CString CSketchView::PromptSymbolName(const TVectorOfLibraryItems& items, const TLibraryItemID& folder,
                                      const CString& proposed)
{
    // With no prompt installed the proposed name is taken as it is, so duplicating goes ahead
    // without a question.
    return NamePrompt() ? NamePrompt()(items, folder, proposed) : proposed;
}

bool CSketchView::HasEditableInstance(CDocumentPage* page)
{
    // A null page skips the loop and gives false. One instance with GetDoubleClickEdit() off is
    // enough.
    for (CPicSymbol* instance = page ? page->GetFirstInstance() : nullptr; instance; instance = instance->m_nextInstance)
        if (!instance->GetDoubleClickEdit())
            return true;
    return false;
}

bool CSketchView::CanEditSymbols()
{
    CSketchDoc* doc = GetDocument();
    if (!doc)
        return false;
    // In symbol mode the command means leaving, which needs no editable instance.
    if (IsSymbolMode())
        return true;
    for (CDocumentPage* page = doc->GetFirstSymbol(); page; page = page->GetNextPage())
        if (HasEditableInstance(page))
            return true;
    return false;
}

void CSketchView::OnSymbolEdit()
{
    CSketchDoc* doc = GetDocument();
    CDocumentPage* before = GetPage();
    if (!doc || !before)
        return;
    // Read before EditSymbols switches the mode, since the descriptor, the undo context and the
    // modified flag below all depend on the direction taken.
    const bool enter = !IsSymbolMode();
    CPicSymbol* instance = enter ? GetSingleSelectedSymbol() : nullptr;
    TransactionDescriptor descriptor(enter ? kEditSymbolEnterEditMode : kEditSymbolExitEditMode);
    if (enter)
        descriptor.SetArguments(1, CString());
    const bool wasModified = doc->IsModified();
    RunAsUndoStep(before, descriptor, [&] {
        EditSymbols(enter);
        // GetPage() is asked again here because EditSymbols may have changed the page; `before`
        // still holds the one shown at the start.
        before->SaveUndoContext(GetPage(), instance, enter ? kSymbolContextEnter : kSymbolContextExit);
    });
    // Leaving a symbol does not by itself make an unmodified document count as modified. After
    // entering, the flag is left as the step set it.
    if (!enter && !wasModified)
        doc->SetModifiedFlag(false, true);
}

bool CSketchView::CanEditSymbolNewWindow()
{
    CPicSymbol* instance = GetDocument() ? GetSingleSelectedSymbol() : nullptr;
    CDocumentPage* page = instance ? instance->GetLibraryPage() : nullptr;
    return page && page->GetContent();
}

void CSketchView::OnSymbolEditNewWindow()
{
    CDocumentPage* before = GetPage();
    // This check also guarantees that the instance and its library page, used below without
    // further tests, are not null.
    if (!before || !CanEditSymbolNewWindow())
        return;
    CPicSymbol* instance = GetSingleSelectedSymbol();
    CDocumentPage* page = instance->GetLibraryPage();
    TransactionDescriptor descriptor(kEditSymbolEnterEditMode);
    descriptor.SetArguments(1, CString(u"newWindow"));
    RunAsUndoStep(before, descriptor, [&] {
        EditInNewWindow(page, instance);
        before->SaveUndoContext(page, instance, kSymbolContextNewWindow);
    });
}

bool CSketchView::CanDuplicateSymbol()
{
    CPicObj* object = GetDocument() ? GetSingleSelectedObject(true) : nullptr;
    CPicSymbol* instance = object ? object->GetCPicSymbolPtr() : nullptr;
    return instance && !object->IsScreenObj() && instance->GetLibraryPage();
}

CDocumentPage* CSketchView::OnSymDupe()
{
    CSketchDoc* doc = GetDocument();
    CPicObj* object = doc && CanDuplicateSymbol() ? GetSingleSelectedObject(true) : nullptr;
    CPicSymbol* instance = object ? object->GetCPicSymbolPtr() : nullptr;
    CDocumentPage* symbol = instance ? instance->GetLibraryPage() : nullptr;
    if (!symbol)
        return nullptr;
    std::vector<CLibraryItem*> list;
    doc->BuildLibraryItemList(list, 15);
    TVectorOfLibraryItems items;
    items.assign(list.begin(), list.end());
    CString name;
    items.GenerateNameForDupe(symbol, name, false);
    // The name is settled before the undo step opens, so an empty answer cancels with nothing
    // recorded.
    name = PromptSymbolName(items, symbol->GetParentID(), name);
    if (name.IsEmpty())
        return nullptr;
    // The step is recorded on the page the instance refers to, or on the view's page when it
    // refers to none.
    CDocumentPage* holder = instance->RefPage() ? instance->RefPage() : GetPage();
    CDocumentPage* copy = nullptr;
    RunAsUndoStep(holder, TransactionDescriptor(kEditSymbolLibDuplicate), [&] {
        copy = DuplicateSymbol(symbol, name);
        // This leaves only the lambda; the function then returns null with the instance still
        // attached to its old symbol.
        if (!copy)
            return;
        copy->SetParentID(symbol->GetParentID());
        // Only the selected instance is moved over to the copy; this code reattaches no other
        // instance of the symbol.
        instance->Detach();
        instance->Attach(copy);
        // A copy with a stored class name gets one derived from its new name. If the conversion
        // yields nothing, the class name stays unchanged.
        if (CLinkageProps* linkage = copy->GetLinkageProps(); linkage && !linkage->StoredClassname().IsEmpty()) {
            const CString className = SketchUtilities::ConvertToClassName(name);
            if (!className.IsEmpty())
                linkage->SetClassname(className);
        }
    });
    InvalidateDocRect(nullptr, false, false);
    return copy;
}
