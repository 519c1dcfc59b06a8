/*
 * Carries out menu commands on whatever is active: the stage view, the document view, a text
 * document's editor or the Actions panel. Commands are bound by name to a handler that acts and an
 * enabler that fills in the enabled and checked states. Document activation and panel focus
 * messages move the target pointers, and the bound functions read them at the moment of the call.
 * A handler that returns false leaves the command to others; true counts it as dealt with even if
 * there was nothing to act on. GetInstance has to be called again after a new application or
 * workspace appears, since that is where the listeners are attached.
 */
#include "Stage/ViewCommandHandler.h"

#include <filesystem>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchView.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "Stage/TextEditorContainer.h"
#include "Timeline/TimelineCommandAttachment.h"
#include "shell/App.h"
#include "shell/Documents.h"
#include "shell/KsDocument.h"
#include "ui/pellow/PanelFactory.h"
#include "ui/pellow/PellowPanel.h"
#include "ui/pellow/PellowWorkspace.h"

using orrin::uisupport::CommandRegistry;
using orrin::uisupport::EnablementParms;

// The commands are registered once, when the static is first initialised, while the sources are
// looked at on every call. The bound functions capture the handler's address, so it is allocated
// without a matching delete and outlives them.
ViewCommandHandler* ViewCommandHandler::GetInstance()
{
    static ViewCommandHandler* handler = [] {
        auto* h = new ViewCommandHandler;
        h->RegisterCommands();
        return h;
    }();
    handler->AttachSources();
    return handler;
}

void ViewCommandHandler::AttachSources()
{
    using DocumentListener = orrin::messaging::Listener<const kestopro::DocumentViewActivationChangedMessage&>;
    using FocusListener = orrin::messaging::Listener<const pellowhost::PellowTabPanelFocusChangedMessage&>;
    // A new application or workspace (each test makes its own) takes the
    // handler over; the old one let go of its listeners when it went.
    if (kestopro::App* app = kestopro::App::GetApp()) {
        // The handler listens for two message types through two bases, and the cast picks the one
        // meant. The registration test makes repeated calls harmless; its failure is also the sign
        // that the application is new, so the document pointers taken from the former one are
        // dropped.
        if (!app->IsRegisteredForDocumentViewActivationChangedMessage(static_cast<DocumentListener&>(*this))) {
            app->RegisterForDocumentViewActivationChangedMessage(static_cast<DocumentListener&>(*this));
            m_activeView = nullptr;
            m_textView = nullptr;
            // A document opened before the registration sent its activation message to nobody
            // here, so it is picked up by hand, unless a stage view has already been activated.
            if (kestopro::BaseDocument* active = app->GetActiveDocument(); active && !m_view)
                ActivateDocumentView(&active->GetView());
        }
    }
    // Without a workspace nothing is attached yet; a later GetInstance call tries again.
    if (pellowhost::PellowWorkspace* workspace = pellowhost::PellowWorkspace::Get()) {
        if (!workspace->GetFocusBroadcaster().HasListener(static_cast<FocusListener&>(*this)))
            workspace->GetFocusBroadcaster().AddListener(static_cast<FocusListener&>(*this));
    }
}

void ViewCommandHandler::ListenToMessage(const kestopro::DocumentViewActivationChangedMessage& message)
{
    ActivateDocumentView(message.GetView());
}

// Replaces every target that depends on the document. The editor and panel pointers are cleared
// first, so a drawing document cannot leave code editor commands pointing at the previous tab. A
// null view clears them all.
void ViewCommandHandler::ActivateDocumentView(kestopro::DocumentView* view)
{
    m_activeView = view;
    m_textView = nullptr;
    m_actionsPanel = nullptr;
    CSketchView* stage = view && view->IsKsDocumentView() ? view->GetSketchView() : nullptr;
    // The cast gives null for a text view that is not an editor, and the code editor commands then
    // find no editor there.
    if (view && view->IsTextDocumentView())
        m_textView = dynamic_cast<kestoauth::TextEditorContainer*>(view);
    // The tab host made the current tab's view the stage view already; the
    // message may name the document's first tab, or the document's own view
    // before its tab opened.
    if (m_view && view && view->GetDocument().IsKsDocument() &&
        static_cast<kestopro::KsDocument&>(view->GetDocument()).GetSketchDoc() == m_view->GetDocument())
        stage = m_view;
    // For a text document the stage is null, so ActivateView runs with null and takes the timeline
    // commands off the former drawing. If the stage view is unchanged, it is not activated a
    // second time.
    if (stage != m_view)
        ActivateView(stage);
}

// Any focus message first forgets the panel, and only the Actions panel gaining focus sets it
// again. If another panel gains focus, or the Actions panel loses it, the code editor commands are
// left with the text document's editor or none.
void ViewCommandHandler::ListenToMessage(const pellowhost::PellowTabPanelFocusChangedMessage& message)
{
    m_actionsPanel = nullptr;
    if (message.panel && message.gained && message.panel->GetTabType() == pellowhost::kActionsPanel)
        m_actionsPanel = dynamic_cast<kestoauth::TextEditorContainer*>(message.panel);
}

// Finds what publishing works on: the active stage view, or else the drawing document targeted by
// an active ActionScript tab. The result is null for other text documents and for a script without
// a target, so callers have to test it.
CSketchView* ViewCommandHandler::TargetStageView() const
{
    if (m_view)
        return m_view;
    if (m_textView && m_textView->IsASDocumentView())
        return m_textView->GetTargetView();
    return nullptr;
}

// Hands the script being edited over to its container, and does nothing while no Actions panel
// controller is installed. OnPublishMovie calls it before publishing, otherwise the movie would be
// built without the latest edits.
void ViewCommandHandler::SaveASChanges()
{
    if (kestoauth::ActionscriptFrameTabController* controller =
            kestoauth::ActionscriptFrameTabController::GetOpenPanelController())
        controller->PreActionContainerChange();
}

bool ViewCommandHandler::AlwaysEnable(EnablementParms& parms)
{
    parms.enabled = true;
    return true;
}

kestoauth::TextEditorContainer* ViewCommandHandler::Editor() const
{
    // The text document's editor goes before the Actions panel; null means that there is no code
    // editor to act on.
    return m_textView ? m_textView : m_actionsPanel;
}

void ViewCommandHandler::RegisterCommands()
{
    const CommandRegistry& registry = CommandRegistry::Get();
    auto bind = [&](const char16_t* name, HandlerFunction handler, EnablerFunction enabler) {
        // A name the registry does not know gives id 0 and is passed over, so a command missing
        // from the registry does not stop the others from being bound.
        if (const int32_t id = registry.CommandIDForName(name))
            RegisterCommandFunctions(id, std::move(handler), std::move(enabler));
    };
    bind(u"View.ZoomIn", [this](int32_t id) { return OnViewZoomIn(id); },
         [this](EnablementParms& p) { return OnUpdateViewZoomIn(p); });
    bind(u"View.ZoomOut", [this](int32_t id) { return OnViewZoomOut(id); },
         [this](EnablementParms& p) { return OnUpdateViewZoomOut(p); });
    bind(u"View.Rulers", [this](int32_t id) { return OnViewRulers(id); },
         [this](EnablementParms& p) { return OnUpdateViewRulers(p); });
    bind(u"Magnification.FitInWindow", [this](int32_t id) { return OnMagnificationFitInWindow(id); },
         [this](EnablementParms& p) { return OnUpdateMagnificationFitInWindow(p); });
    bind(u"Magnification.CenterStage", [this](int32_t id) { return OnMagnificationCenterStage(id); },
         [this](EnablementParms& p) { return OnUpdateMagnificationCenterStage(p); });
    const struct {
        const char16_t* name;
        // The zoom as a 16.16 factor of the 100 % scale: 0x4000 is 16384 / 65536 = 0.25, and
        // 0x80000 is 8.
        int32_t factor;
    } percents[] = {
        {u"Magnification.Percent25", 0x4000},   {u"Magnification.Percent50", 0x8000},
        {u"Magnification.Percent100", 0x10000}, {u"Magnification.Percent200", 0x20000},
        {u"Magnification.Percent400", 0x40000}, {u"Magnification.Percent800", 0x80000},
    };
    for (const auto& p : percents) {
        // Copied by value into the functions below, because the table goes out of scope when this
        // method returns while the functions are called much later.
        const int32_t factor = p.factor;
        bind(p.name, [this, factor](int32_t) { return OnMagnificationPercent(factor); },
             [this, factor](EnablementParms& parms) { return OnUpdateMagnificationPercent(factor, parms); });
    }
    bind(u"Magnification.ShowFrame", [this](int32_t id) { return OnMagnificationShowFrame(id); },
         [this](EnablementParms& p) { return OnUpdateMagnificationShow(p); });
    bind(u"Magnification.ShowAll", [this](int32_t id) { return OnMagnificationShowAll(id); },
         [this](EnablementParms& p) { return OnUpdateMagnificationShow(p); });

    // File, import, export and publish.
    const struct {
        const char16_t* name;
        // Member pointers let one pair of lambdas serve all the rows; a new command needs just a
        // row with its name, handler and enabler.
        bool (ViewCommandHandler::*handle)(int32_t);
        bool (ViewCommandHandler::*update)(EnablementParms&);
    } rows[] = {
        {u"File.Save", &ViewCommandHandler::OnFileSaveCommand, &ViewCommandHandler::OnUpdateFileSaveCommand},
        {u"File.SaveAs", &ViewCommandHandler::OnFileSaveAsCommand, &ViewCommandHandler::OnUpdateFileSaveAsCommand},
        {u"File.SaveAsTemplate", &ViewCommandHandler::OnFileSaveAsTemplateCommand,
         &ViewCommandHandler::OnUpdateFileSaveAsTemplateCommand},
        {u"File.SaveAll", &ViewCommandHandler::OnFileSaveAllCommand, &ViewCommandHandler::OnUpdateFileSaveAllCommand},
        {u"File.Revert", &ViewCommandHandler::OnFileRevertCommand, &ViewCommandHandler::OnUpdateFileRevertCommand},
        {u"File.CloseAll", &ViewCommandHandler::OnFileCloseAllCommand, &ViewCommandHandler::OnUpdateFileCloseAllCommand},
        {u"Import.ImportToStage", &ViewCommandHandler::OnImportImportToStageCommand,
         &ViewCommandHandler::OnUpdateImportImportToStageCommand},
        {u"Import.ImportToLibrary", &ViewCommandHandler::OnImportImportToLibraryCommand,
         &ViewCommandHandler::OnUpdateImportImportToLibraryCommand},
        {u"Import.ImportVideo", &ViewCommandHandler::OnImportImportVideoCommand,
         &ViewCommandHandler::OnUpdateImportImportVideoCommand},
        {u"Export.ExportImage", &ViewCommandHandler::OnFileExport, &ViewCommandHandler::OnUpdateFileExport},
        {u"Export.ExportMovie", &ViewCommandHandler::OnFileExportMovie, &ViewCommandHandler::OnUpdateFileExport},
        {u"Export.ExportVideo", &ViewCommandHandler::OnFileExportVideo, &ViewCommandHandler::OnUpdateFileExportVideo},
        {u"File.Publish", &ViewCommandHandler::OnPublishMovie, &ViewCommandHandler::OnUpdatePublishMovie},
        {u"File.PublishSettings", &ViewCommandHandler::OnPublishSettings, &ViewCommandHandler::OnUpdatePublishSettings},
        {u"File.VayloSettings", &ViewCommandHandler::OnVayloSettings, &ViewCommandHandler::OnUpdateVayloSettings},
        // Grid, guides and snapping.
        {u"Grid.ShowGrid", &ViewCommandHandler::OnViewShowGrid, &ViewCommandHandler::OnUpdateViewShowGrid},
        {u"Grid.EditGrid", &ViewCommandHandler::OnViewEditGrid, &ViewCommandHandler::OnUpdateSettingsDialog},
        {u"Guides.ShowGuides", &ViewCommandHandler::OnViewShowGuides, &ViewCommandHandler::OnUpdateViewShowGuides},
        {u"Guides.LockGuides", &ViewCommandHandler::OnViewLockGuides, &ViewCommandHandler::OnUpdateViewLockGuides},
        {u"Guides.ClearGuides", &ViewCommandHandler::OnViewClearGuides, &ViewCommandHandler::OnUpdateViewClearGuides},
        {u"Guides.EditGuides", &ViewCommandHandler::OnViewEditGuides, &ViewCommandHandler::OnUpdateSettingsDialog},
        {u"Snapping.EditSnapping", &ViewCommandHandler::OnViewEditSnapping, &ViewCommandHandler::OnUpdateSettingsDialog},
    };
    for (const auto& row : rows) {
        auto handle = row.handle;
        auto update = row.update;
        bind(row.name, [this, handle](int32_t id) { return (this->*handle)(id); },
             [this, update](EnablementParms& p) { return (this->*update)(p); });
    }
    const struct {
        const char16_t* name;
        bool (ViewCommandHandler::*handle)(int32_t);
        // The number is passed to OnUpdateViewSnap, whose switch picks the matching document
        // setting; the two have to be changed together.
        int which;
    } snaps[] = {
        {u"Snapping.SnapAlign", &ViewCommandHandler::OnViewSnapAlign, 0},
        {u"Snapping.SnapToGrid", &ViewCommandHandler::OnViewSnapToGrid, 1},
        {u"Snapping.SnapToGuides", &ViewCommandHandler::OnViewSnapToGuides, 2},
        {u"Snapping.SnapToPixels", &ViewCommandHandler::OnViewSnapToPixels, 3},
        {u"Snapping.SnapToObjects", &ViewCommandHandler::OnViewSnapToObjects, 4},
    };
    for (const auto& row : snaps) {
        auto handle = row.handle;
        const int which = row.which;
        bind(row.name, [this, handle](int32_t id) { return (this->*handle)(id); },
             [this, which](EnablementParms& p) { return OnUpdateViewSnap(which, p); });
    }
    RegisterCodeEditorCommands();
}

// Binds the commands that act on source text to operations of TextEditorContainer. The editor is
// looked up when a command runs or is updated, not when it is bound, so one registration serves
// whichever editor is active then.
void ViewCommandHandler::RegisterCodeEditorCommands()
{
    const CommandRegistry& registry = CommandRegistry::Get();
    using Editor_ = kestoauth::TextEditorContainer;
    // kind 0: enabled by the can operation; 1: a toggle, enabled with an
    // editor and checked by the can operation; 2: the text view only.
    const struct {
        const char16_t* name;
        void (Editor_::*handle)();
        bool (Editor_::*can)();
        int kind;
    } rows[] = {
        {u"Edit.GoToLine", &Editor_::HandleEditGoToLine, &Editor_::CanEditGoToLine, 0},
        {u"Edit.CheckSyntax", &Editor_::HandleCheckSyntax, &Editor_::CanCheckSyntax, 2},
        {u"Edit.CommentSelection", &Editor_::HandleEditCommentSelection, &Editor_::CanEditCommentSelection, 0},
        {u"Edit.UncommentSelection", &Editor_::HandleEditUncommentSelection, &Editor_::CanEditUncommentSelection, 0},
        {u"Edit.IndentCode", &Editor_::HandleEditIndentCode, &Editor_::CanEditIndentCode, 0},
        {u"Edit.OutdentCode", &Editor_::HandleEditOutdentCode, &Editor_::CanEditOutdentCode, 0},
        {u"View.FoldingMargin", &Editor_::HandleViewFoldingMargin, &Editor_::CanViewFoldingMargin, 1},
        {u"View.LineNumbers", &Editor_::HandleViewLineNumbers, &Editor_::CanViewLineNumbers, 1},
        {u"View.WordWrap", &Editor_::HandleViewWordWrap, &Editor_::CanViewWordWrap, 1},
        {u"View.ShowCodeHint", &Editor_::HandleViewCodeHint, &Editor_::CanViewCodeHint, 0},
        {u"View.ToggleFold", &Editor_::HandleViewToggleFold, &Editor_::CanViewToggleFold, 0},
        {u"View.ToggleAllFolds", &Editor_::HandleViewToggleAllFolds, &Editor_::CanViewToggleAllFolds, 0},
        {u"View.HiddenCharacters", &Editor_::HandleViewHiddenCharacters, &Editor_::HiddenCharactersShown, 1},
        {u"Debug.ToggleBreakpoint", &Editor_::HandleBreakpointToggle, &Editor_::CanBreakpointToggle, 0},
    };
    for (const auto& row : rows) {
        const int32_t id = registry.CommandIDForName(row.name);
        if (!id)
            continue;
        auto handle = row.handle;
        auto can = row.can;
        const int kind = row.kind;
        RegisterCommandFunctions(
            id,
            [this, handle, kind](int32_t) {
                // Kind 2 passes over the Actions panel, so checking the syntax needs a text
                // document. Without an editor nothing happens, yet the command counts as handled.
                if (Editor_* editor = kind == 2 ? m_textView : Editor())
                    (editor->*handle)();
                return true;
            },
            [this, can, kind](EnablementParms& p) {
                Editor_* editor = kind == 2 ? m_textView : Editor();
                p.enabled = false;
                // The check mark is written for toggles alone; for the other kinds the field keeps
                // the value it came with.
                if (kind == 1)
                    p.checked = false;
                if (!editor)
                    return true;
                // For a toggle the can operation reports the option's state, not whether it may be
                // used. With word wrap off it answers false, and the item must still be enabled,
                // or the option could not be switched on.
                if (kind == 1) {
                    p.enabled = true;
                    p.checked = (editor->*can)();
                } else {
                    p.enabled = (editor->*can)();
                }
                return true;
            });
    }
    if (const int32_t id = registry.CommandIDForName(u"View.ShowFrameScriptNavigator")) {
        RegisterCommandFunctions(
            id,
            [this](int32_t) {
                // This goes to the focused Actions panel directly and not through Editor(), which
                // would prefer a text document's editor.
                if (m_actionsPanel)
                    m_actionsPanel->ShowFrameScriptNavigator();
                return true;
            },
            [this](EnablementParms& p) {
                p.enabled = m_actionsPanel != nullptr;
                return true;
            });
    }
}

// Makes a stage view, or null, the target of the drawing commands. For null the cast also gives
// null, so the document and editor pointers set by ActivateDocumentView just before are kept. A
// view that is already the active document view leaves them alone too.
void ViewCommandHandler::ActivateView(CSketchView* view)
{
    // A tab's stage view is its document view too: the first activation of
    // a document may have been told before this handler listened.
    if (auto* documentView = dynamic_cast<kestopro::DocumentView*>(view); documentView && documentView != m_activeView) {
        m_activeView = documentView;
        m_textView = nullptr;
        m_actionsPanel = nullptr;
    }
    m_view = view;
    // The timeline's commands act on the active drawing view, or on none.
    kestopro::TimelineCommandAttachment::GetInstance()->SetDrawingView(view);
    SetAsCurrentCommandHandler(false);
}

void ViewCommandHandler::DeactivateView(CSketchView* view)
{
    // The comparison matters when activations overlap: if the new view was activated before the
    // old one is deactivated, the late call must not clear the new target. The document view
    // pointer is not touched.
    if (view && view == m_view) {
        m_view = nullptr;
        kestopro::TimelineCommandAttachment::GetInstance()->SetDrawingView(nullptr);
    }
}

// ----- View

bool ViewCommandHandler::OnViewZoomIn(int32_t)
{
    // Without a stage view the command is reported as not handled, and the enabler likewise
    // returns false without writing to parms.
    if (!m_view)
        return false;
    m_view->ZoomIn();
    return true;
}

bool ViewCommandHandler::OnUpdateViewZoomIn(EnablementParms& parms)
{
    if (!m_view)
        return false;
    parms.enabled = true;
    return true;
}

bool ViewCommandHandler::OnViewZoomOut(int32_t)
{
    if (!m_view)
        return false;
    m_view->ZoomOut();
    return true;
}

bool ViewCommandHandler::OnUpdateViewZoomOut(EnablementParms& parms)
{
    return OnUpdateViewZoomIn(parms);
}

bool ViewCommandHandler::OnViewRulers(int32_t)
{
    if (!m_view || !m_rulers)
        return false;
    m_rulers->ShowRulers(!m_rulers->RulersShown());
    return true;
}

bool ViewCommandHandler::OnUpdateViewRulers(EnablementParms& parms)
{
    // Both the stage view and the ruler host are needed. The check mark is worked out after this,
    // and the test of enabled keeps m_rulers from being used while it is null.
    parms.enabled = m_view && m_rulers;
    parms.checked = parms.enabled && m_rulers->RulersShown();
    return true;
}

// ----- Magnification

bool ViewCommandHandler::OnMagnificationFitInWindow(int32_t)
{
    if (m_view)
        m_view->SetZoomToFit(true, true);
    return true;
}

bool ViewCommandHandler::OnUpdateMagnificationFitInWindow(EnablementParms& parms)
{
    parms.enabled = m_view != nullptr;
    // The check mark follows the view's fit flag, which OnMagnificationPercent switches off before
    // it sets a fixed zoom.
    parms.checked = m_view && m_view->GetFitFlag();
    return true;
}

bool ViewCommandHandler::OnMagnificationCenterStage(int32_t)
{
    if (m_view)
        m_view->BringToCenter();
    return true;
}

bool ViewCommandHandler::OnUpdateMagnificationCenterStage(EnablementParms& parms)
{
    if (!m_view) {
        parms.enabled = false;
        return true;
    }
    // Only when the visible part is narrower or lower than the extents.
    SRECT visible;
    m_view->ViewRect(&visible, false);
    const SRECT& extents = m_view->GetExtents();
    // One axis is enough. A visible part of 12000 by 5000 over extents of 11000 by 8000 is wide
    // enough but too low, so the command is enabled; equal sizes disable it.
    parms.enabled = visible.xmax - visible.xmin < extents.xmax - extents.xmin ||
                    visible.ymax - visible.ymin < extents.ymax - extents.ymin;
    return true;
}

bool ViewCommandHandler::OnMagnificationPercent(int32_t factor)
{
    if (!m_view)
        return true;
    // Leaves fit mode before applying the fixed zoom, so that the Fit in Window item does not stay
    // checked beside the percentage.
    if (m_view->GetFitFlag())
        m_view->SetZoomToFit(false, true);
    m_view->ZoomView(factor, false);
    return true;
}

bool ViewCommandHandler::OnUpdateMagnificationPercent(int32_t factor, EnablementParms& parms)
{
    if (!m_view) {
        parms.enabled = false;
        parms.checked = false;
        return true;
    }
    parms.enabled = true;
    const int64_t scale100 = m_view->Scale100();
    // Factors below 1 are multiplied and rounded to nearest, larger ones use their whole part.
    // With a 100 % scale of 3277, 50 % gives 1638.5, rounded to 1639, 25 % gives 819 and 200 %
    // gives 6554. The 64-bit product leaves room before the shift. The comparison is exact, so an
    // in-between zoom checks none of the items.
    const int64_t expected = factor < 0x10000 ? (scale100 * factor + 0x8000) >> 16 : scale100 * (factor >> 16);
    parms.checked = m_view->GetScale() == expected;
    return true;
}

bool ViewCommandHandler::OnMagnificationShowFrame(int32_t)
{
    if (m_view)
        m_view->ZoomShowPage();
    return true;
}

bool ViewCommandHandler::OnMagnificationShowAll(int32_t)
{
    if (!m_view)
        return false;
    m_view->ZoomShowAll();
    return true;
}

// Shared by Show Frame and Show All. Without a stage view it returns false and leaves parms as it
// was.
bool ViewCommandHandler::OnUpdateMagnificationShow(EnablementParms& parms)
{
    if (!m_view)
        return false;
    parms.enabled = true;
    return true;
}

// ----- File

bool ViewCommandHandler::OnFileSaveCommand(int32_t)
{
    // Without a document view the shell's own row serves.
    if (!m_activeView)
        return false;
    m_activeView->HandleFileSave();
    return true;
}

bool ViewCommandHandler::OnUpdateFileSaveCommand(EnablementParms& parms)
{
    // Without a document view the enabled state is left as it came in, to match the handler, which
    // then leaves the saving to the shell.
    if (m_activeView)
        parms.enabled = m_activeView->CanFileSave();
    return true;
}

bool ViewCommandHandler::OnFileSaveAsCommand(int32_t)
{
    // Without a document view the shell's own row serves.
    if (!m_activeView)
        return false;
    m_activeView->HandleFileSaveAs();
    return true;
}

bool ViewCommandHandler::OnUpdateFileSaveAsCommand(EnablementParms& parms)
{
    if (m_activeView)
        parms.enabled = m_activeView->CanFileSaveAs();
    return true;
}

bool ViewCommandHandler::OnFileSaveAsTemplateCommand(int32_t)
{
    // The Save as Template dialog is not there yet; the enabler keeps the
    // item disabled.
    return true;
}

bool ViewCommandHandler::OnUpdateFileSaveAsTemplateCommand(EnablementParms& parms)
{
    parms.enabled = m_activeView && m_activeView->CanFileSaveAs() && m_view &&
                    m_view->CanFileOperation(CSketchView::FileOperation::kSaveAsTemplate);
    return true;
}

bool ViewCommandHandler::OnFileSaveAllCommand(int32_t)
{
    if (kestopro::App* app = kestopro::App::GetApp())
        app->SaveAllOpenDocuments();
    return true;
}

bool ViewCommandHandler::OnUpdateFileSaveAllCommand(EnablementParms& parms)
{
    // Although the handler saves all open documents, the item goes by whether the active one can
    // be saved under a new name.
    parms.enabled = m_activeView && m_activeView->CanFileSaveAs();
    return true;
}

bool ViewCommandHandler::OnFileRevertCommand(int32_t)
{
    // Without a document view the shell's own row serves.
    if (!m_activeView)
        return false;
    m_activeView->HandleFileRevert();
    return true;
}

bool ViewCommandHandler::OnUpdateFileRevertCommand(EnablementParms& parms)
{
    // Unlike the enablers of Save and Save As, this one writes false when there is no document
    // view.
    parms.enabled = m_activeView && m_activeView->CanFileRevert();
    return true;
}

bool ViewCommandHandler::OnFileCloseAllCommand(int32_t)
{
    if (kestopro::App* app = kestopro::App::GetApp())
        app->CloseAllOpenDocuments(true);
    return true;
}

bool ViewCommandHandler::OnUpdateFileCloseAllCommand(EnablementParms& parms)
{
    kestopro::App* app = kestopro::App::GetApp();
    parms.enabled = app && app->AreAnyDocumentsOpen(false);
    return true;
}

// Decides whether imported content has a place to go: a destination parent and an active layer
// must exist, and neither the selected frames nor the active frame's span may belong to a motion
// tween. It accepts a null view and answers false.
bool ViewCommandHandler::ImportToStageAllowed(CSketchView* view)
{
    if (!view || !view->DestParent(false, false))
        return false;
    CPicLayer* layer = view->ActiveLayer();
    if (!layer)
        return false;
    CFrameSelection selection;
    // A selection without a layer is not a frame selection, so the tween test is skipped for it.
    // The value returned through single is not needed.
    if (view->GetSelection(0, &selection) && selection.layer) {
        bool single = false;
        if (selection.FrameSelectionIsAllNewMotionTween(&single))
            return false;
    }
    // No span at the active frame is no obstacle; the import is refused just for a span that is a
    // motion object.
    if (CPicFrame* span = layer->FindFrame(view->ActiveFrame()); span && span->IsMotionObject())
        return false;
    return true;
}

bool ViewCommandHandler::OnImportImportToStageCommand(int32_t)
{
    if (m_view)
        m_view->OnFileImport();
    return true;
}

bool ViewCommandHandler::OnUpdateImportImportToStageCommand(EnablementParms& parms)
{
    // The order matters: ImportToStageAllowed is false for a null view, so m_view is not used
    // after the && unless it is set.
    parms.enabled = ImportToStageAllowed(m_view) && m_view->CanFileOperation(CSketchView::FileOperation::kImport);
    return true;
}

bool ViewCommandHandler::OnImportImportToLibraryCommand(int32_t)
{
    if (m_view)
        m_view->OnFileImportToLibrary();
    return true;
}

bool ViewCommandHandler::OnUpdateImportImportToLibraryCommand(EnablementParms& parms)
{
    parms.enabled = m_view && m_view->CanFileOperation(CSketchView::FileOperation::kImportToLibrary);
    return true;
}

bool ViewCommandHandler::OnImportImportVideoCommand(int32_t)
{
    if (m_view)
        m_view->OnFileImportVideo();
    return true;
}

bool ViewCommandHandler::OnUpdateImportImportVideoCommand(EnablementParms& parms)
{
    parms.enabled = m_view && m_view->CanFileOperation(CSketchView::FileOperation::kImportVideo);
    return true;
}

bool ViewCommandHandler::OnFileExport(int32_t)
{
    if (m_view)
        m_view->OnFileExport();
    return true;
}

bool ViewCommandHandler::OnFileExportMovie(int32_t)
{
    if (m_view)
        m_view->OnFileBuildmovie();
    return true;
}

// Serves both Export Image and Export Movie, so the two items are enabled together by the image
// export's condition.
bool ViewCommandHandler::OnUpdateFileExport(EnablementParms& parms)
{
    parms.enabled = m_view && m_view->CanFileOperation(CSketchView::FileOperation::kExportImage);
    return true;
}

// Proposes a path without the video's extension, taking the first place that applies: the stored
// folder if it still exists, then next to the saved document, then the last open folder, then the
// documents folder. The stored folder wins even when the document has a path of its own.
std::u16string ViewCommandHandler::ProposedVideoExportPath(const std::u16string& storedFolder,
                                                           const std::u16string& documentPath,
                                                           const std::u16string& documentTitle,
                                                           const std::u16string& lastOpenFolder,
                                                           const std::u16string& documentsFolder)
{
    namespace fs = std::filesystem;
    std::error_code error;
    auto exists = [&error](const std::u16string& folder) {
        // The overload with an error code returns false instead of throwing when a folder cannot
        // be examined, so an unreachable folder is treated like a missing one. Empty strings are
        // ruled out first.
        return !folder.empty() && fs::is_directory(fs::path(folder), error);
    };
    // Only the last extension goes: "intro.v2.doc" becomes "intro.v2", and with the stored folder
    // "/out" the proposal is "/out/intro.v2".
    const std::u16string stem = fs::path(documentTitle).stem().u16string();
    if (exists(storedFolder))
        return storedFolder + u"/" + stem;
    if (!documentPath.empty()) {
        // The name comes from the file here and not from the title: "/work/intro.doc" gives
        // "/work/intro".
        const fs::path path(documentPath);
        return (path.parent_path() / path.stem()).u16string();
    }
    // Reached for a document that has no path yet; its title is then used whole, without cutting
    // an extension.
    std::u16string folder = exists(lastOpenFolder) ? lastOpenFolder : exists(documentsFolder) ? documentsFolder : u"";
    return folder + u"/" + documentTitle;
}

bool ViewCommandHandler::OnFileExportVideo(int32_t)
{
    // The video exporter is not there yet; its enabler keeps this disabled.
    return true;
}

bool ViewCommandHandler::OnUpdateFileExportVideo(EnablementParms& parms)
{
    parms.enabled = false;
    return true;
}

bool ViewCommandHandler::OnPublishMovie(int32_t)
{
    // The script has to be saved before the movie is built. Without a target neither step runs, so
    // the Actions panel's text stays as it is.
    if (CSketchView* target = TargetStageView()) {
        SaveASChanges();
        target->OnFilePublishMovie();
    }
    return true;
}

bool ViewCommandHandler::OnUpdatePublishMovie(EnablementParms& parms)
{
    // The target may be a drawing reached through a script tab, while the test for saving applies
    // to the active document itself, the script in that case.
    parms.enabled = m_activeView && m_activeView->CanFileSaveAs() && TargetStageView();
    return true;
}

bool ViewCommandHandler::OnPublishSettings(int32_t)
{
    if (CSketchView* target = TargetStageView())
        target->OnFilePublishSettings();
    return true;
}

bool ViewCommandHandler::OnUpdatePublishSettings(EnablementParms& parms)
{
    CSketchView* target = TargetStageView();
    // Beyond what Publish asks for, the target view itself must allow the operation; target is
    // tested first because it may be null.
    parms.enabled = m_activeView && m_activeView->CanFileSaveAs() && target &&
                    target->CanFileOperation(CSketchView::FileOperation::kPublishSettings);
    return true;
}

bool ViewCommandHandler::OnVayloSettings(int32_t)
{
    if (m_view)
        m_view->OnFileVayloSettings();
    return true;
}

bool ViewCommandHandler::OnUpdateVayloSettings(EnablementParms& parms)
{
    parms.enabled = m_view && m_view->CanFileOperation(CSketchView::FileOperation::kVayloSettings);
    return true;
}

// ----- Grid, guides and snapping

bool ViewCommandHandler::OnViewShowGrid(int32_t)
{
    if (CSketchDoc* doc = m_view ? m_view->GetDocument() : nullptr)
        doc->ToggleGrid();
    return true;
}

bool ViewCommandHandler::OnUpdateViewShowGrid(EnablementParms& parms)
{
    CSketchDoc* doc = m_view ? m_view->GetDocument() : nullptr;
    parms.enabled = doc != nullptr;
    // The grid has no flag of its own here: a paper type other than 0 counts as a visible grid.
    parms.checked = doc && doc->GetPaperType() != 0;
    return true;
}

bool ViewCommandHandler::OnViewEditGrid(int32_t)
{
    return true;
}

bool ViewCommandHandler::OnViewShowGuides(int32_t)
{
    if (CSketchDoc* doc = m_view ? m_view->GetDocument() : nullptr)
        doc->ToggleGuides();
    return true;
}

bool ViewCommandHandler::OnUpdateViewShowGuides(EnablementParms& parms)
{
    CSketchDoc* doc = m_view ? m_view->GetDocument() : nullptr;
    parms.enabled = doc != nullptr;
    parms.checked = doc && doc->GetGuidesVisible();
    return true;
}

bool ViewCommandHandler::OnViewLockGuides(int32_t)
{
    if (CSketchDoc* doc = m_view ? m_view->GetDocument() : nullptr)
        doc->ToggleGuidesLock();
    return true;
}

bool ViewCommandHandler::OnUpdateViewLockGuides(EnablementParms& parms)
{
    CSketchDoc* doc = m_view ? m_view->GetDocument() : nullptr;
    parms.enabled = doc != nullptr;
    parms.checked = doc && doc->GetGuidesLocked();
    return true;
}

bool ViewCommandHandler::OnViewClearGuides(int32_t)
{
    // Clears the guides of the page the view is on. The enabler asks HasGuides about the same
    // page, so guides on other pages neither enable the command nor get removed.
    if (CSketchDoc* doc = m_view ? m_view->GetDocument() : nullptr)
        doc->ClearGuides(m_view->GetPage());
    return true;
}

bool ViewCommandHandler::OnUpdateViewClearGuides(EnablementParms& parms)
{
    if (CSketchDoc* doc = m_view ? m_view->GetDocument() : nullptr)
        parms.enabled = doc->HasGuides(m_view->GetPage());
    return true;
}

bool ViewCommandHandler::OnViewEditGuides(int32_t)
{
    return true;
}

bool ViewCommandHandler::OnViewEditSnapping(int32_t)
{
    return true;
}

bool ViewCommandHandler::OnUpdateSettingsDialog(EnablementParms& parms)
{
    // The grid, guides and snapping dialogs are not there yet.
    parms.enabled = false;
    return true;
}

bool ViewCommandHandler::OnViewSnapAlign(int32_t)
{
    if (m_view)
        m_view->OnSnapAlign();
    return true;
}

bool ViewCommandHandler::OnViewSnapToGrid(int32_t)
{
    if (m_view)
        m_view->OnSnapToGrid();
    return true;
}

bool ViewCommandHandler::OnViewSnapToGuides(int32_t)
{
    if (m_view)
        m_view->OnSnapToGuides();
    return true;
}

bool ViewCommandHandler::OnViewSnapToPixels(int32_t)
{
    if (m_view)
        m_view->OnSnapToPixel();
    return true;
}

bool ViewCommandHandler::OnViewSnapToObjects(int32_t)
{
    if (m_view)
        m_view->OnSnapToObjects();
    return true;
}

// Fills in the state of the five snapping items. The handlers go through the stage view, while the
// check marks are read from its document, so without a document the item is disabled and
// unchecked.
bool ViewCommandHandler::OnUpdateViewSnap(int which, EnablementParms& parms)
{
    CSketchDoc* doc = m_view ? m_view->GetDocument() : nullptr;
    parms.enabled = doc != nullptr;
    parms.checked = false;
    if (!doc)
        return true;
    switch (which) {
    case 0: parms.checked = doc->GetSnapAlign(); break;
    case 1: parms.checked = doc->GetSnapToGrid(); break;
    case 2: parms.checked = doc->GetSnapToGuides(); break;
    case 3: parms.checked = doc->GetSnapToPixels() != 0; break;
    // Stands for number 4, snapping to objects. A further row in the table of RegisterCommands
    // needs its own case above, or it would show this setting.
    default: parms.checked = doc->GetSnapToObjects(); break;
    }
    return true;
}

namespace kestoauth {

namespace {
// A borrowed pointer with room for one controller; setting another replaces it. It has to be set
// back to null before the controller is destroyed, because SaveASChanges calls through it whenever
// it is not null.
ActionscriptFrameTabController* gOpenPanelController = nullptr;
}

ActionscriptFrameTabController* ActionscriptFrameTabController::GetOpenPanelController()
{
    return gOpenPanelController;
}

void ActionscriptFrameTabController::SetOpenPanelController(ActionscriptFrameTabController* controller)
{
    gOpenPanelController = controller;
}

} // namespace kestoauth
