// Entering what is selected, leaving the edited group, and the scene pages:
// a new scene, the first, previous, next and last scene (the symbols in the
// order of their names while a symbol's own timeline is shown) and the
// scenes menu.
#include "SketchView/SketchView.h"

#include <algorithm>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "History/UndoStep.h"
#include "Library/LibraryUndo.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/StagePlayer.h"
#include "ksadocmodel/messaging/src/Messages.h"
#include "orrin/Menus.h"

namespace viewscenes {

constexpr int kEnterEditModeType = 38;
constexpr int kNewSceneType = 261;
constexpr int kRemoveEmptiedGroupType = 1;
// Undo context kind of entering a symbol's own timeline.
constexpr int kSymbolContextEnter = 2;
// The scenes menu: items 0 to 5 are the resource's, item 5 the first page.
constexpr int kFirstPageItem = 5;
// Together with the first page this makes 32 listed pages; further ones get no menu item.
constexpr int kMorePageItems = 31;

bool InTrash(const CDocumentPage* page)
{
    return CSketchDoc::IsInTrash(page);
}

bool IsScreen(const CDocumentPage* page)
{
    return page && page->GetSymbolType() == CDocumentPage::kScreen;
}

// A group or drawing object that is not a loose floater.
CPicShape* EnterableShape(CPicObj* object)
{
    if (!object || object->IsPicFrame() || object->IsFloater())
        return nullptr;
    return object->GetCPicShapePtr();
}

CDocumentPage* ForwardOutsideTrash(CDocumentPage* page)
{
    // A page outside the trash is returned as it is, so a caller who wants the next one must pass
    // GetNextPage() and not the page itself. The result is null when only trash, or nothing, is
    // left from there on.
    while (page && InTrash(page))
        page = page->GetNextPage();
    return page;
}

CDocumentPage* BackwardOutsideTrash(CDocumentPage* page)
{
    while (page && InTrash(page))
        page = page->GetPrevPage();
    return page;
}

// The head of the list the page lies in.
CDocumentPage* HeadOf(CDocumentPage* page)
{
    while (page && page->GetPrevPage())
        page = page->GetPrevPage();
    return page;
}

} // namespace viewscenes

void DeletePage(CDocumentPage* page, CSketchDoc* document)
{
    if (document)
        document->DeletePage(page);
}

// ----- Entering and leaving

void CSketchView::OnGroupEntergroup()
{
    // The first selected object that can be entered decides; selected objects of other kinds are
    // passed over. Each branch returns at once, since entering changes what the iterator is
    // walking.
    CViewParentIter iter(this, 0);
    while (CPicShape* container = iter.NextFrame()) {
        for (CPicObj* child = container->GetFirstChild(); child; child = child->GetNext()) {
            if (!child->IsSelected())
                continue;
            if (CPicShape* shape = viewscenes::EnterableShape(child)) {
                EditGroup(shape, true);
                return;
            }
            if (child->IsPicText()) {
                ActivateText(child);
                return;
            }
            if (child->IsPicSymbol()) {
                auto* instance = static_cast<CPicSymbol*>(child);
                // An instance may bring its own double-click editing. Otherwise OnCmdButtonEdit
                // opens the symbol's timeline, which does nothing unless the instance is the
                // single selected one.
                if (instance->GetDoubleClickEdit())
                    instance->DoDoubleClick();
                else
                    OnCmdButtonEdit();
                return;
            }
        }
    }
}

void CSketchView::OnCmdButtonEdit()
{
    CPicSymbol* instance = GetSingleSelectedSymbol();
    CDocumentPage* symbolPage = instance ? instance->GetLibraryPage() : nullptr;
    // Kept before InternalEditSymbol switches the view, because the undo step and the saved
    // context belong to the page being left, not to the symbol's.
    CDocumentPage* before = m_page;
    if (!symbolPage || !symbolPage->GetContent() || !before)
        return;
    TransactionDescriptor descriptor(viewscenes::kEnterEditModeType);
    descriptor.SetArguments(1, CString());
    RunAsUndoStep(before, descriptor, [&] {
        DeselectAll();
        instance->Select(true, true);
        InternalEditSymbol(instance);
        before->SaveUndoContext(before, instance, viewscenes::kSymbolContextEnter);
    });
}

bool CSketchView::CanSelectionEnterGroup()
{
    // OnGroupEntergroup takes the first selected object it can enter, so entering is offered just
    // for a single object, where the choice is clear.
    if (HasSelection(1, false) || CountSelectedObjects() != 1)
        return false;
    CPicObj* object = GetTheSingleSelectedObject(false);
    return object && (object->IsPicText() || object->IsPicSymbol() || viewscenes::EnterableShape(object));
}

void CSketchView::OnGroupExitgroup()
{
    CPicObj* edited = GetEditGroup();
    if (!edited)
        return;
    // ExitGroup removes a group left empty as a step of its own.
    ExitGroup(true, true);
    if (GetStagePlayer(false))
        InvalidateDocRect(nullptr, false, false);
}

bool CSketchView::CanEditInPlace()
{
    if (CPicSymbol* instance = GetSingleSelectedSymbol()) {
        CDocumentPage* page = instance->GetLibraryPage();
        if (page && page->GetContent() && instance->CanEditScale9InPlace())
            return true;
    }
    // Otherwise a selected group or drawing object.
    return CountSelectedObjects() == 1 && viewscenes::EnterableShape(GetTheSingleSelectedObject(false));
}

void CSketchView::OnCmdButtonEditInPlace()
{
    if (CPicSymbol* instance = GetSingleSelectedSymbol()) {
        EditSymbolInPlace(instance);
        return;
    }
    if (CountSelectedObjects() != 1)
        return;
    // The object is not passed on: OnGroupEntergroup finds it again in its own walk of the
    // selection, so the test here must keep to what that method accepts.
    if (viewscenes::EnterableShape(GetTheSingleSelectedObject(false)))
        OnGroupEntergroup();
}

// ----- Scene pages

void CSketchView::OnPageAddpage()
{
    CSketchDoc* doc = GetDocument();
    if (!doc)
        return;
    const bool symbolShown = m_page && m_page->IsSymbol() && !viewscenes::IsScreen(m_page);
    CDocumentPage* after = m_page;
    // A new scene follows the shown one: with A, B, C and B shown, the order becomes A, B, new, C.
    // While a symbol is shown there is no place in the scene list to start from, so the new scene
    // goes after the last one, C. A screen counts as a scene here.
    if (symbolShown || !after) {
        after = doc->GetFirstPage();
        while (after && after->GetNextPage())
            after = after->GetNextPage();
    }
    CDocumentPage* page = nullptr;
    RunAsUndoStep(doc->GetUndoContext(), TransactionDescriptor(viewscenes::kNewSceneType), [&] {
        page = new CDocumentPage(doc);
        page->Create(doc, false);
        // The page joins the document's list before SaveUndo notes it as added, and is shown last.
        doc->AddPage(page, after);
        // Undoing the step moves the new scene to the trash.
        page->SaveUndo(CLibraryUndoItem::kAdded);
        SetPage(page, 0, 0, -1);
    });
    if (!page)
        return;
    // Gives up the reference held since the page was created; the pointer is not used past this
    // point.
    page->Release();
    if (m_page && !m_page->IsSymbol())
        doc->SetScenesChanged(true);
    SetActiveFrame(0);
    ScriptViewEvent(u"layerChanged");
    ScriptViewEvent(u"frameChanged");
}

void CSketchView::OnPageFirst()
{
    if (!m_page)
        return;
    CDocumentPage* target = nullptr;
    // Symbols are stepped through by name and scenes by their place in the list, so the two need
    // different searches. Screens take the scene branch, where playback is stopped before the page
    // changes.
    if (m_page->IsSymbol() && !viewscenes::IsScreen(m_page)) {
        target = GetLexicallyFirstSymbol();
    } else {
        Stop();
        target = viewscenes::ForwardOutsideTrash(viewscenes::HeadOf(m_page));
    }
    if (target && target != m_page)
        SetPage(target, 0, 0, -1);
}

void CSketchView::OnPageLast()
{
    if (!m_page)
        return;
    CDocumentPage* target = nullptr;
    if (m_page->IsSymbol() && !viewscenes::IsScreen(m_page)) {
        target = GetLexicallyLastSymbol();
    } else {
        Stop();
        // The walk goes to the very end and then back past the trash: with A, B and a trashed C
        // the target is B.
        CDocumentPage* last = m_page;
        while (last->GetNextPage())
            last = last->GetNextPage();
        target = viewscenes::BackwardOutsideTrash(last);
    }
    if (target && target != m_page)
        SetPage(target, 0, 0, -1);
}

void CSketchView::OnPageNext()
{
    if (!m_page)
        return;
    CDocumentPage* target = nullptr;
    if (m_page->IsSymbol() && !viewscenes::IsScreen(m_page)) {
        target = GetLexicallyNextSymbol(m_page);
    } else {
        Stop();
        // The search starts one page on, so it cannot return the shown page and needs no
        // comparison with m_page. At the last scene it gives null and the view stays.
        target = viewscenes::ForwardOutsideTrash(m_page->GetNextPage());
    }
    if (target)
        SetPage(target, 0, 0, -1);
}

void CSketchView::OnPagePrevious()
{
    if (!m_page)
        return;
    CDocumentPage* target = nullptr;
    if (m_page->IsSymbol() && !viewscenes::IsScreen(m_page)) {
        target = GetLexicallylPreviousSymbol(m_page);
    } else {
        Stop();
        target = viewscenes::BackwardOutsideTrash(m_page->GetPrevPage());
    }
    if (target)
        SetPage(target, 0, 0, -1);
}

bool CSketchView::UpdatePageFirst()
{
    // True when at least one page before the shown one in its list lies outside the trash; trashed
    // pages alone do not count. UpdatePagePrevious gives the same answer.
    return m_page && viewscenes::BackwardOutsideTrash(m_page->GetPrevPage()) != nullptr;
}

bool CSketchView::UpdatePagePrevious()
{
    return UpdatePageFirst();
}

bool CSketchView::UpdatePageLast()
{
    // The mirror of UpdatePageFirst: it looks for a page outside the trash after the shown one,
    // and UpdatePageNext shares it.
    return m_page && viewscenes::ForwardOutsideTrash(m_page->GetNextPage()) != nullptr;
}

bool CSketchView::UpdatePageNext()
{
    return UpdatePageLast();
}

namespace viewscenes {

// The first page outside the trash of the list the scenes menu lists.
CDocumentPage* FirstListedPage(CSketchView* view)
{
    CSketchDoc* doc = view->GetDocument();
    if (!doc)
        return nullptr;
    CDocumentPage* page = view->GetPage();
    // The menu's items and the index given to OnPageList are both counted from this page, so both
    // must get their list here: symbols while a symbol is shown, otherwise scenes and screens.
    const bool symbols = page && page->IsSymbol() && !IsScreen(page);
    return ForwardOutsideTrash(symbols ? doc->GetFirstSymbol() : doc->GetFirstPage());
}

// The index-th page after `first` outside the trash.
CDocumentPage* ListedPage(CDocumentPage* first, int index)
{
    // Index 0 is first itself, and trash is not counted: from A, a trashed X and B, index 1 gives
    // B. Past the end the result is null. A negative index would give first, so OnPageList turns
    // it away beforehand.
    CDocumentPage* page = first;
    for (int i = 0; page && i < index; ++i)
        page = ForwardOutsideTrash(page->GetNextPage());
    return page;
}

} // namespace viewscenes

bool CSketchView::OnUpdatePageList(orrin::uisupport::Menu* menu, int firstCommandId, bool& checked, CString& name)
{
    checked = false;
    name = CString();
    if (!menu || menu->GetItemCount() <= viewscenes::kFirstPageItem)
        return true;
    // Items from an earlier call are dropped before the list is built again; without this the menu
    // would grow with each update. The first page's item stays and is relabelled.
    menu->RemoveItemsFrom(viewscenes::kFirstPageItem + 1);
    if (viewscenes::IsScreen(m_page))
        return true;
    CDocumentPage* first = viewscenes::FirstListedPage(this);
    if (!first) {
        menu->SetItemText(viewscenes::kFirstPageItem, u"");
        return true;
    }
    name = first->GetName();
    checked = first == m_page;
    menu->SetItemText(viewscenes::kFirstPageItem, name.Str());
    menu->EnableItem(viewscenes::kFirstPageItem, true);
    menu->CheckItem(viewscenes::kFirstPageItem, checked);
    CDocumentPage* page = first;
    for (int i = 0; i < viewscenes::kMorePageItems; ++i) {
        page = viewscenes::ForwardOutsideTrash(page->GetNextPage());
        if (!page)
            break;
        // Command ids count from the second listed page: that one gets firstCommandId, the third
        // firstCommandId + 1. In ListedPage's terms the index is i + 1.
        menu->AppendItem(page->GetName().Str(), firstCommandId + i);
        const int item = menu->GetItemCount() - 1;
        menu->EnableItem(item, true);
        menu->CheckItem(item, page == m_page);
    }
    return true;
}

bool CSketchView::OnUpdatePageList(int index, bool& checked, CString& name)
{
    checked = false;
    // Index 0 is not answered here, as the menu overload reports the first page's name and check
    // mark. Outside 1 to 31 the name is left as the caller passed it.
    if (index < 1 || index > viewscenes::kMorePageItems)
        return true;
    if (CDocumentPage* page = viewscenes::ListedPage(viewscenes::FirstListedPage(this), index)) {
        name = page->GetName();
        checked = page == m_page;
    }
    return true;
}

void CSketchView::OnPageList(int index)
{
    if (viewscenes::IsScreen(m_page) || index < 0)
        return;
    CDocumentPage* page = viewscenes::ListedPage(viewscenes::FirstListedPage(this), index);
    // An index past the end of the list gives null and the view stays. Choosing the page already
    // shown does not set it again.
    if (page && page != m_page)
        SetPage(page, 0, 0, -1);
}

void CSketchView::UpdatePage()
{
    ksadocmodel::messaging::GetPageChangedMessageBroadcaster().BroadcastMessage({});
}
