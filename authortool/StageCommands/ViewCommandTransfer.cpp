// The stage's object transfer commands: Cut, Copy, Paste in Center, Paste
// in Place and Duplicate of the Edit menu, New Symbol and Convert to
// Symbol, Edit Symbols (also in a new window), Duplicate Symbol, Show in
// Library, the swaps of symbols, bitmaps and videos, and Edit With. They
// act on the code editor that has the command (the script or text tab's,
// else the focused Actions panel's), else on the stage view.
#include "StageCommands/ViewCommandHandler.h"

#include <vector>

#include "AppFramework/SketchDocLibrary.h"
#include "SketchView/SketchView.h"
#include "Dialogs/SwapLibraryItemDialog.h"
#include "Library/LibraryController.h"
#include "ActionscriptEditor/TextEditorContainer.h"
#include "Utility/CStringZ.h"
#include "orrin/Menus.h"
#include "ui/pellow/PanelFactory.h"
#include "ui/pellow/PanelManager.h"
#include "ui/pellow/PellowWorkspace.h"
#include "ui/pellow/PellowWorkspaceUtil.h"

using orrin::uisupport::EnablementParms;

namespace {

// The stage view the command acts on: none while a code editor or the
// Actions panel has the keyboard.
CSketchView* TransferView(CSketchView* view, const void* textView, const void* actionsPanel)
{
    // The || binds tighter than the ?:, so either pointer being set gives null. The two are only
    // compared with null, never used as objects. The result is also null when view itself is, so
    // callers need just one test.
    return textView || actionsPanel ? nullptr : view;
}

// Leaves the item text alone, so an enabler may set the text before or after calling this.
bool Enable(EnablementParms& parms, bool enabled)
{
    parms.checked = false;
    parms.enabled = enabled;
    return true;
}

} // namespace

bool ViewCommandHandler::OnEditCut(int32_t)
{
    // The editor comes first, and the stage is tried only when there is none. If Editor() gives
    // null while m_textView or m_actionsPanel is set, TransferView gives null as well, and the
    // command does nothing rather than cut objects on the stage behind the panel.
    if (kestoauth::TextEditorContainer* editor = Editor())
        editor->HandleEditCut();
    else if (CSketchView* view = TransferView(m_view, m_textView, m_actionsPanel))
        view->HandleEditCut();
    return true;
}

bool ViewCommandHandler::OnUpdateEditCut(EnablementParms& parms)
{
    if (kestoauth::TextEditorContainer* editor = Editor())
        return Enable(parms, editor->CanEditCut());
    CSketchView* view = TransferView(m_view, m_textView, m_actionsPanel);
    // On the stage, Cut is offered under the same condition as Copy; only the code editor has a
    // separate test for cutting.
    return Enable(parms, view && view->CanEditCopy());
}

bool ViewCommandHandler::OnEditCopy(int32_t)
{
    if (kestoauth::TextEditorContainer* editor = Editor())
        editor->HandleEditCopy();
    else if (CSketchView* view = TransferView(m_view, m_textView, m_actionsPanel))
        view->HandleEditCopy();
    return true;
}

bool ViewCommandHandler::OnUpdateEditCopy(EnablementParms& parms)
{
    if (kestoauth::TextEditorContainer* editor = Editor())
        return Enable(parms, editor->CanEditCopy());
    CSketchView* view = TransferView(m_view, m_textView, m_actionsPanel);
    return Enable(parms, view && view->CanEditCopy());
}

bool ViewCommandHandler::OnEditPaste(int32_t)
{
    // Follows the same order as Cut and Copy: the editor if there is one, else the stage, else
    // nothing. The enabler below must choose its target in the same order, or the row would
    // describe one target and the command act on another.
    if (kestoauth::TextEditorContainer* editor = Editor())
        editor->HandleEditPaste();
    else if (CSketchView* view = TransferView(m_view, m_textView, m_actionsPanel))
        view->HandleEditPaste(true, false);
    return true;
}

bool ViewCommandHandler::OnUpdateEditPaste(EnablementParms& parms)
{
    if (kestoauth::TextEditorContainer* editor = Editor())
        return Enable(parms, editor->CanEditPaste());
    CSketchView* view = TransferView(m_view, m_textView, m_actionsPanel);
    return Enable(parms, view && view->IsPasteDataAvailable());
}

bool ViewCommandHandler::OnEditPasteInPlace(int32_t)
{
    // There is no editor branch here, so the command does nothing while a code editor or the
    // Actions panel has the keyboard, and the enabler disables the row by the same rule.
    if (CSketchView* view = TransferView(m_view, m_textView, m_actionsPanel))
        view->HandleEditPasteInPlace();
    return true;
}

bool ViewCommandHandler::OnUpdateEditPasteInPlace(EnablementParms& parms)
{
    CSketchView* view = TransferView(m_view, m_textView, m_actionsPanel);
    return Enable(parms, view && view->IsPasteInPlaceDataAvailable());
}

bool ViewCommandHandler::OnEditDuplicate(int32_t)
{
    // The same command has two meanings: in a code editor it duplicates lines of text, on the
    // stage the selected objects.
    if (kestoauth::TextEditorContainer* editor = Editor())
        editor->HandleEditDuplicateLines();
    else if (CSketchView* view = TransferView(m_view, m_textView, m_actionsPanel))
        view->HandleEditDuplicate();
    return true;
}

bool ViewCommandHandler::OnUpdateEditDuplicate(EnablementParms& parms)
{
    if (kestoauth::TextEditorContainer* editor = Editor())
        return Enable(parms, editor->CanEditDuplicateLines());
    CSketchView* view = TransferView(m_view, m_textView, m_actionsPanel);
    return Enable(parms, view && view->CanEditDuplicate());
}

bool ViewCommandHandler::OnInsertNewSymbol(int32_t)
{
    if (CSketchView* view = TransferView(m_view, m_textView, m_actionsPanel))
        view->OnSymbolCreate();
    return true;
}

bool ViewCommandHandler::OnUpdateInsertNewSymbol(EnablementParms& parms)
{
    CSketchView* view = TransferView(m_view, m_textView, m_actionsPanel);
    // The document pointer counts as a plain yes or no here: a view without a document leaves the
    // row disabled.
    return Enable(parms, view && view->GetDocument());
}

bool ViewCommandHandler::OnModifyConvertToSymbol(int32_t)
{
    if (CSketchView* view = TransferView(m_view, m_textView, m_actionsPanel))
        view->OnConvertToSymbol();
    return true;
}

bool ViewCommandHandler::OnUpdateModifyConvertToSymbol(EnablementParms& parms)
{
    CSketchView* view = TransferView(m_view, m_textView, m_actionsPanel);
    return Enable(parms, view && view->CanConvertToSymbol());
}

bool ViewCommandHandler::OnEditSymbols(int32_t)
{
    if (CSketchView* view = TransferView(m_view, m_textView, m_actionsPanel))
        view->OnSymbolEdit();
    return true;
}

// In a symbol's own timeline the row goes back to the document.
bool ViewCommandHandler::OnUpdateEditSymbols(EnablementParms& parms)
{
    CSketchView* view = TransferView(m_view, m_textView, m_actionsPanel);
    // Returns before the text is set, so a disabled row without a view keeps the text it had.
    if (!m_activeView || !view)
        return Enable(parms, false);
    // True only for a symbol opened in its own timeline. For a symbol edited in place the second
    // half is false, so the row still reads Edit Symbols.
    const bool inSymbol = view->IsSymbolMode() && !view->InSymbolInPlace();
    CStringZ text;
    text.LoadString(inSymbol ? "$$$/IDS_EDIT_DOCUMENT_PAGES=Edit Document"
                             : "$$$/IDS_EDIT_DOCUMENT_SYMBOLS=Edit Symbols");
    parms.itemText = text.GetString();
    // The way back to the document is enabled without asking CanEditSymbols; that test and the one
    // for a document count only when the row would open a symbol.
    return Enable(parms, inSymbol || (view->GetDocument() && view->CanEditSymbols()));
}

bool ViewCommandHandler::OnEditSymbolsNewWindow(int32_t)
{
    if (CSketchView* view = TransferView(m_view, m_textView, m_actionsPanel))
        view->OnSymbolEditNewWindow();
    return true;
}

bool ViewCommandHandler::OnUpdateEditSymbolsNewWindow(EnablementParms& parms)
{
    CSketchView* view = TransferView(m_view, m_textView, m_actionsPanel);
    return Enable(parms, view && view->CanEditSymbolNewWindow());
}

bool ViewCommandHandler::OnSymbolDuplicate(int32_t)
{
    if (CSketchView* view = TransferView(m_view, m_textView, m_actionsPanel))
        view->OnSymDupe();
    return true;
}

bool ViewCommandHandler::OnUpdateSymbolDuplicate(EnablementParms& parms)
{
    CSketchView* view = TransferView(m_view, m_textView, m_actionsPanel);
    return Enable(parms, view && view->CanDuplicateSymbol());
}

bool ViewCommandHandler::OnSymbolSwap(int32_t)
{
    CSketchView* view = TransferView(m_view, m_textView, m_actionsPanel);
    // The enabler's condition is tested again, so the dialog does not open on a selection that
    // cannot be swapped, even if the command arrives without the row having been updated.
    if (view && view->CanSwapSymbol())
        tarvel::dialogs::DoSwapSymbolIlskDialog(view, view->GetSelectedObjects(), false);
    return true;
}

bool ViewCommandHandler::OnUpdateSymbolSwap(EnablementParms& parms)
{
    CSketchView* view = TransferView(m_view, m_textView, m_actionsPanel);
    return Enable(parms, view && view->CanSwapSymbol());
}

bool ViewCommandHandler::OnBitmapSwapBitmap(int32_t)
{
    CSketchView* view = TransferView(m_view, m_textView, m_actionsPanel);
    if (view && view->CanSwapBitmap())
        tarvel::dialogs::DoSwapBitmapIlskDialog(view, view->GetSelectedObjects());
    return true;
}

bool ViewCommandHandler::OnUpdateBitmapSwapBitmap(EnablementParms& parms)
{
    CSketchView* view = TransferView(m_view, m_textView, m_actionsPanel);
    return Enable(parms, view && view->CanSwapBitmap());
}

bool ViewCommandHandler::OnVideoSwap(int32_t)
{
    CSketchView* view = TransferView(m_view, m_textView, m_actionsPanel);
    // The single selected object is dereferenced without a null test of its own, so this line
    // relies on CanSwapVideo and has to stay ahead of the dialog call.
    if (view && view->CanSwapVideo())
        tarvel::dialogs::DoSwapVideoStreamIlskDialog(view,
                                                     view->GetSingleSelectedObject(true)->GetCPicVideoStreamPtr());
    return true;
}

bool ViewCommandHandler::OnUpdateVideoSwap(EnablementParms& parms)
{
    CSketchView* view = TransferView(m_view, m_textView, m_actionsPanel);
    return Enable(parms, view && view->CanSwapVideo());
}

bool ViewCommandHandler::OnEditWith(int32_t)
{
    if (CSketchView* view = TransferView(m_view, m_textView, m_actionsPanel))
        view->OnEditWith();
    return true;
}

bool ViewCommandHandler::OnUpdateEditWith(EnablementParms& parms)
{
    CSketchView* view = TransferView(m_view, m_textView, m_actionsPanel);
    return Enable(parms, view && view->CanEditWith());
}

namespace {

// The library item the single selected object uses, with its document.
CLibraryItem* SelectedLibraryItem(CSketchView* view, CPicObj** object)
{
    // Each step yields null when the one before it did, so a non-null controller also proves that
    // view and doc are set. The out parameter is optional and, when given, is written even on
    // failure. An object that is selected but not found in the library gives a non-null *object
    // with a null result.
    CSketchDoc* doc = view ? view->GetDocument() : nullptr;
    CLibraryController* controller = doc ? LibraryOf(*doc).GetLibraryController() : nullptr;
    CPicObj* single = controller ? view->GetSingleSelectedObject(true) : nullptr;
    if (object)
        *object = single;
    return single ? controller->FindInLibrary(single) : nullptr;
}

} // namespace

// The library panel is shown (opened when there is none) with its search
// filter cleared, and reveals the selected object's item.
bool ViewCommandHandler::OnFindInLibrary(int32_t)
{
    CSketchView* view = TransferView(m_view, m_textView, m_actionsPanel);
    CPicObj* object = nullptr;
    // Leaves before any panel is touched. Past this point the view, its document, the library
    // controller and the object are known to be non-null, which is why the lines below use them
    // untested.
    if (!SelectedLibraryItem(view, &object))
        return true;
    // Only showing the panel depends on the workspace; without one the filter is still cleared and
    // the item still selected.
    if (pellowhost::PellowWorkspace* workspace = pellowhost::PellowWorkspace::Get()) {
        std::vector<pellowhost::PanelRef> panels;
        pellowhost::PellowWorkspaceUtil::FindAllTabsOfType(workspace, pellowhost::kLibraryPanel, panels);
        // The toggle is used only when the search found no library panel, so it is never applied
        // to one that exists. Panels that were found are each shown through the manager, or left
        // as they are when there is no manager instance.
        if (panels.empty())
            pellowhost::PellowWorkspaceUtil::ToggleTabState(workspace, pellowhost::kLibraryPanel);
        else if (pellowhost::PanelManager* manager = pellowhost::PanelManager::PeekInstance())
            for (const pellowhost::PanelRef& panel : panels)
                manager->ShowPanel(panel, pellowhost::PanelManager::kShow, false);
    }
    // The filter is cleared before the reveal, so that it cannot hide the item about to be
    // selected.
    CSketchDoc* doc = view->GetDocument();
    LibraryOf(*doc).ClearLibraryFilter(true);
    LibraryOf(*doc).GetLibraryController()->SelectAndRevealInLibrary(object);
    return true;
}

bool ViewCommandHandler::OnUpdateFindInLibrary(EnablementParms& parms)
{
    // Uses the same lookup as the command, so the row is enabled exactly when the command would
    // get past its first test. The object itself is not needed, hence the null.
    return Enable(parms, SelectedLibraryItem(TransferView(m_view, m_textView, m_actionsPanel), nullptr) != nullptr);
}
