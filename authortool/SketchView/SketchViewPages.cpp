// The stage view's pages: the first set-up, page and scene changes with the
// remembered zoom and scroll of scenes and symbol pages, and activation of
// the view with its document tab.
#include "SketchView/SketchView.h"
#include "SketchView/SceneModel.h"

#include "Cursor/KsCursor.h"
#include "SketchView/SketchViewMessages.h"
#include "AppFramework/SketchDoc.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "History/UndoStep.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicPage.h"
#include "Preferences/KSPreferences.h"
#include "Utility/DialogHandler.h"
#include "mivrel/Exceptions.h"

namespace {

// Switches the view between scenes and symbol pages and keeps its zoom, scroll and frame across
// the switch. InitialUpdate chooses a first page and hands it to SetPage, which ChangePage also
// calls, inside an undo step. SetPage stores the state of the kind of page being left, installs
// the new page, reports it to the edit path and then brings back the state kept for the other
// kind. Saved states refer to pages by name, so a restore looks the page up again. ActivateView
// ties the tools, the stage player and the document to the view in use.
constexpr int kChangeSceneEditType = 265;
// The undo context of a page change (its own inverse).
constexpr int kPageChangeContext = 1;
constexpr uint8_t kButtonsActiveFlag = 2;
constexpr uint8_t kPasteboardShownFlag = 4;

bool IsSymbolKind(CDocumentPage* page)
{
    return page && page->IsSymbol();
}

// Screens are set apart from other symbols: SetPage files their saved state with the scenes and
// does not turn symbol mode on for them.
bool IsScreenKind(CDocumentPage* page)
{
    return page && page->GetSymbolType() == CDocumentPage::kScreen;
}

// Returns the first page of that name in list order, or null for an empty list or no match.
CDocumentPage* FindPageNamed(CDocumentPage* first, const CString& name)
{
    for (CDocumentPage* page = first; page; page = page->GetNextPage())
        if (page->GetName() == name)
            return page;
    return nullptr;
}

CDocumentPage* LastOf(CDocumentPage* first)
{
    CDocumentPage* last = first;
    while (last && last->GetNextPage())
        last = last->GetNextPage();
    return last;
}

} // namespace

void CSketchView::InitialUpdate(CDocumentPage* page)
{
    CSketchDoc* doc = page ? page->GetSketchDoc() : GetDocument();
    if (page) {
        m_symbolMode = page->IsSymbol();
    } else {
        // With no page given, a floating symbol view takes the last symbol in the document. Other
        // views, and a floating one in a document without symbols, take the current page and then
        // the first.
        m_symbolMode = IsFloatingSymbolView();
        if (doc) {
            if (m_symbolMode)
                page = LastOf(doc->GetFirstSymbol());
            if (!page)
                page = doc->GetCurrentPage();
            if (!page)
                page = doc->GetFirstPage();
        }
    }
    // A frame of -1 leaves the page at its own current frame.
    SetPage(page, 0, 0, -1);
    // The page passed in may have had no document, so it is asked for again now that the view has
    // its page.
    if (!doc)
        doc = GetDocument();
    if (doc)
        m_drawMode = doc->GetDrawMode();

    if (IsFloatingSymbolView()) {
        m_pasteboardMode = kFitContent;
    } else {
        if (!IsThumbnailView()) {
            // The rulers follow the document's ruler setting.
            ShowPanelRulers(!doc || doc->GetRulerSetting() == 1);
            m_fit = false;
            // The stored preference is cleared along with m_fit, so the two agree.
            kestoprocore::KSPreferences::WriteProfileInt(u"Frame Settings", u"View Fit", 0);
        }
        if (m_symbolMode) {
            m_pasteboardMode = kWithPasteboard;
        } else if (doc) {
            const uint8_t flags = doc->GetDisplayFlags();
            // The two flags are independent bits: a value of 6 shows the pasteboard and makes
            // buttons active, 4 shows the pasteboard alone.
            m_pasteboardMode = (flags & kPasteboardShownFlag) ? kWithPasteboard : kStageOnly;
            m_buttonsActive = (flags & kButtonsActiveFlag) != 0;
            m_playOptions = doc->GetPlayOptions();
        }
    }
    UpdateExtents();
    if (m_pasteboardMode == kStageOnly || m_pasteboardMode == kWithPasteboard)
        Zoom(Scale100(), nullptr);
    SetInitialView();
}

// Keeps one reference on the root page for as long as the view shows it. Holding the same page
// again changes nothing, so references do not pile up.
void CSketchView::HoldRootPage(CDocumentPage* page)
{
    if (page == m_heldPage)
        return;
    // The new page is referenced before the old one is released, so a release that tears down
    // related objects cannot take the new page with it.
    if (page)
        page->AddRef();
    CDocumentPage* previous = m_heldPage;
    // Must be read before the link is set to the new page's content. A cleared link means the old
    // page's content is gone, and the old pointer is then not touched.
    const bool previousLives = m_heldPageLink.Get() != nullptr;
    m_heldPage = page;
    m_heldPageLink.Set(page ? page->GetContent() : nullptr);
    if (previous && previousLives)
        previous->Release();
}

void CSketchView::SetInitialView()
{
    if (m_fit) {
        ZoomShowPage();
        return;
    }
    SRECT stage{0, 0, 0, 0};
    if (CSketchDoc* doc = GetDocument())
        doc->GetPaperBounds(&stage);
    // The sum is made in 64 bits before halving. A stage from 0 to 11000 centres on 5500; without
    // a document the centre is the origin.
    const SPOINT centre{static_cast<SCOORD>((int64_t{stage.xmin} + stage.xmax) / 2),
                        static_cast<SCOORD>((int64_t{stage.ymin} + stage.ymax) / 2)};
    Zoom(Scale100(), &centre);
}

void CSketchView::SetPage(CDocumentPage* page, int pathAction, int pathValue, int frame)
{
    // Read before the in-place stack is cleared below, since the early return, the timeline
    // refresh and the final zoom depend on it.
    const bool wasInPlace = InSymbolInPlace();
    const bool refreshTimeline = page != m_page || wasInPlace;
    m_extentsSeeded = false;
    if (ActiveText())
        ActivateText(nullptr);
    // Asking for the page already shown still ends text editing but does nothing more, unless a
    // symbol is being edited in place; then the full change runs to leave it.
    if (!wasInPlace && page == m_page)
        return;
    Stop();

    // The state of the kind of page left is kept; the other kind's comes back.
    SavedViewState* taken = nullptr;
    // Stays true when there is no old page or no new one, so a first page with no saved state is
    // zoomed to show whole.
    bool kindChanged = true;
    if (m_page && page) {
        const bool fromSymbol = IsSymbolKind(m_page) && !IsScreenKind(m_page);
        const bool toSymbol = IsSymbolKind(page) && !IsScreenKind(page);
        kindChanged = fromSymbol != toSymbol || IsScreenKind(m_page) != IsScreenKind(page);
        if (kindChanged) {
            std::unique_ptr<SavedViewState>& keep = fromSymbol ? m_savedSymbolState : m_savedSceneState;
            if (!keep)
                keep = std::make_unique<SavedViewState>();
            keep->valid = true;
            keep->pageName = m_page->GetName();
            keep->pasteboardMode = m_pasteboardMode;
            keep->zoom = m_zoom;
            keep->scroll = GetScrolledOffset();
            keep->activeFrame = m_activeFrame;
            keep->playOptions = m_playOptions;
            std::unique_ptr<SavedViewState>& other = toSymbol ? m_savedSymbolState : m_savedSceneState;
            if (!other)
                other = std::make_unique<SavedViewState>();
            // On the first visit to a kind this state is freshly made and not valid, so the
            // restore below is passed over and the page is shown whole.
            taken = other.get();
        }
    }

    ks::Cursor::BeginBusy();
    ClearSelProxy();
    // The handles are invalidated while the mode still says they are shown, then the mode is
    // reset.
    if (m_handleMode != 0)
        InvalidateDocRect(nullptr, false, false);
    m_handleMode = 0;
    m_liveButtonLink.Unlink();
    // An active free transform tool keeps its own handle mode across the page change, so the reset
    // above is replaced.
    if (ViewTools* tools = GetViewTools(); tools && tools->IsActive(ViewTool::kFreeTransform, false))
        m_handleMode = 7;

    ClearInPlaceStack();
    HoldRootPage(page);
    CStageView::SetPage(page);
    m_rootPage = page;
    m_rootPageLink.Set(page ? page->GetContent() : nullptr);
    if (page) {
        m_symbolMode = page->IsSymbol() && !IsScreenKind(page);
        m_activeFrame = page->GetContent() ? page->GetContent()->GetCurrentFrame() : 0;
        PageChangeWarning();
        // Symbol pages do not become the document's current page, so it keeps naming the scene
        // last shown.
        if (!page->IsSymbol())
            if (CSketchDoc* doc = page->GetSketchDoc())
                doc->SetCurrentPage(page);
    } else {
        m_activeFrame = 0;
    }
    InvalidateBufferRect(nullptr);
    UpdateExtents();
    SetStatusPage(page, pathAction, pathValue);
    if (frame >= 0)
        SetActiveFrame(frame);

    if (taken && taken->valid) {
        CSketchDoc* doc = GetDocument();
        // Looked up by name in the list of the kind now shown. A renamed or deleted page is not
        // found, and the view then falls back to showing the whole page.
        CDocumentPage* found =
            doc ? FindPageNamed(m_symbolMode ? doc->GetFirstSymbol() : doc->GetFirstPage(), taken->pageName) : nullptr;
        if (taken->pasteboardMode != m_pasteboardMode) {
            m_pasteboardMode = taken->pasteboardMode;
            if (m_pasteboardMode == kWithPasteboard)
                ZoomShowPage();
            else
                Zoom(Scale100(), nullptr);
        }
        // Zoom, scroll and frame belong to one page, so they return if the same page is entered
        // again. Pasteboard mode and play options belong to the kind and are restored for another
        // page too.
        if (found && found == page) {
            SetActiveFrame(taken->activeFrame);
            // The zoom is written straight to its field, so the pixel sizes and extents that
            // depend on it are recomputed before the scroll position is put back.
            m_zoom = taken->zoom;
            ComputePixelSizes();
            UpdateExtents();
            SEV_ScrollToPosition(taken->scroll);
            GetStatusBarBroadcaster().BroadcastMessage(UpdateDocStatusBarMessage{this});
        } else {
            ZoomShowPage();
        }
        GetSizeOrPosBroadcaster().BroadcastMessage(StageviewSizeOrPosChangedMessage{this});
        m_playOptions = taken->playOptions;
    } else if (wasInPlace || kindChanged) {
        if (m_symbolMode && m_page) {
            m_pasteboardMode = kWithPasteboard;
            ZoomShowPage();
        } else if (m_page) {
            ZoomShowPage();
        }
    }
    ks::Cursor::EndBusy();
    // The Timeline and the panels show the page the view shows now: a
    // symbol entered shows its own layers at once.
    if (!IsThumbnailPreview())
        kestopro::messaging::GetNewActivePageBroadcaster().BroadcastMessage(
            kestopro::messaging::NewActivePageMessage{this, page});
    // Uses the value taken at the top, because by now m_page already equals the new page and the
    // in-place stack is empty.
    if (refreshTimeline) {
        UpdateLayers();
        UpdateTracks(0, 0);
    }
    // A document shown with fonts the system lacks offers their mapping
    // (once per open document).
    if (page && !IsThumbnailPreview())
        if (CSketchDoc* doc = page->GetSketchDoc())
            kestoprocore::ui::GetMasterKestoDialogHandler()->DoMissingFontCheckAndShow(doc);
}

// Tells the edit path's listeners about the change: 0 starts the path afresh, 1 adds a level, 2
// removes one. A page without content sends nothing, whatever the action.
void CSketchView::SetStatusPage(CDocumentPage* page, int pathAction, int pathValue)
{
    CPicPage* object = page ? page->GetContent() : nullptr;
    if (!object)
        return;
    switch (pathAction) {
    case 0:
        m_resetPage.BroadcastMessage(ResetPageMessage{this});
        // A symbol page opened from a scene keeps that scene below it on the
        // edit path, so the way back leads there.
        if (page->IsSymbol() && m_savedSceneState) {
            // The saved scene state was filled by SetPage when the scene was left. The scene is
            // pushed before the symbol, so the path reads scene, then symbol; a scene no longer
            // found by name is left out.
            CSketchDoc* doc = page->GetSketchDoc();
            CDocumentPage* scene = doc ? FindPageNamed(doc->GetFirstPage(), m_savedSceneState->pageName) : nullptr;
            if (CPicPage* sceneObject = scene ? scene->GetContent() : nullptr)
                m_pushPage.BroadcastMessage(PushPageMessage{this, sceneObject, pathValue});
        }
        m_pushPage.BroadcastMessage(PushPageMessage{this, object, pathValue});
        break;
    case 1:
        m_pushPage.BroadcastMessage(PushPageMessage{this, object, pathValue});
        break;
    case 2: {
        PopPageMessage popped{this, nullptr};
        m_popPage.BroadcastMessage(popped);
        break;
    }
    default:
        break;
    }
}

void CSketchView::ChangePage(CDocumentPage* page, int pathAction)
{
    if (!page)
        return;
    if (ActiveText())
        ActivateText(nullptr);
    // Kept because SetPage replaces m_page, and the undo context has to be saved on the page that
    // was left.
    CDocumentPage* old = m_page;
    TransactionDescriptor descriptor(kChangeSceneEditType);
    // Its replay shows the scene by its index among the scenes.
    descriptor.SetArguments(1, kestoauth::SceneModel::GetDocPageNumber(page->GetSketchDoc(), page));
    // With no earlier page the step is recorded on the new one, and no undo context is saved, as
    // there is nothing to go back to.
    RunAsUndoStep(old ? old : page, descriptor, [&] {
        SetPage(page, pathAction, 0, -1);
        if (old)
            old->SaveUndoContext(page, nullptr, kPageChangeContext);
    });
}

void CSketchView::ActivateView(bool activate)
{
    if (activate) {
        m_toolMachine->Activate(true);
        m_toolMachine->RepairState(true);
    } else {
        // Leaving mirrors entering: playback stops first and the tool state is repaired while the
        // machine is still active, then the machine is switched off.
        Stop();
        m_toolMachine->RepairState(true);
        m_toolMachine->Activate(false);
    }
    if (ActiveText() && !m_keepActiveText)
        ActivateText(nullptr);
    if (!activate)
        return;
    if (IStagePlayer* player = GetStagePlayer(false)) {
        // The player's stage follows the view the user works in: this view
        // owns editing, and the player draws into its buffer from now on.
        player->MakeActiveView(this);
        // The player is given the view's bitmap once one exists. The busy mark brackets the swap
        // of bitmap and matrix, which belong together.
        if (bits_.BitsValid()) {
            player->SetBusy(true);
            player->SetViewAndBitmap(this, &bits_);
            MATRIX m;
            DocToDevice(&m, false, true);
            // 0x140000 is 20.0 in 16.16 fixed point, the number of twips in a pixel.
            const MATRIX twips{0x140000, 0, 0, 0x140000, 0, 0};
            MatrixConcat(&m, &twips, &m);
            player->SetScrollMatrix(this, &m, m_drawMode);
            player->SetBusy(false);
        }
    }
    CSketchDoc* doc = GetDocument();
    // The document takes over the draw mode of the view in use, and InitialUpdate reads it back
    // for views set up later.
    if (doc)
        doc->SetDrawMode(static_cast<uint8_t>(m_drawMode));
    if (doc && kestoprocore::KSPreferences::GetProfileInt(u"Settings", u"EnableLibraryAssetLiveUpdates", 1) != 0)
        UpdateExternallyModifiedLibraryMedia(doc);
    // A modified document is left out, since the closing call would wrongly mark it as unchanged.
    if (doc && !doc->IsModified()) {
        // Listeners of the document refresh on the change.
        doc->SetModifiedFlag(true, true);
        doc->SetModifiedFlag(false, true);
    }
}
