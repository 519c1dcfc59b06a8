// The commands of the document area: while a document tab is current this
// handler is the shell's current command handler. It binds the named
// commands to handlers and enablers on one of four targets, all reset on
// every view activation: the active document view, its stage view, the
// code editor of a script or text tab, and the Actions panel while it has
// the focus. Two ranges of made-up ids go with them: the font menu's items
// (the font manager's ids) and the scene items of the Go To menu.
//
// A handler answers true when its answer counts, false to pass the command
// on; an enabler answers true when its state is to be used. Commands whose
// operation is not there yet are bound all the same: they show disabled and
// do nothing. The passed-on commands (zoom, 100 %, show all and the
// playback rows) answer nothing without a stage view, so that the next
// handler on the shell's chain may take them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "orrin/Commands.h"
#include "orrin/Messaging.h"

class CSketchView;
class CDocumentPage;
class FontaroFontManagerBase;
namespace kestopro {
class Application;
class DocumentView;
class DocumentViewActivationChangedMessage;
struct DocumentViewGoingMessage;
}
namespace kestoauth {
class TextEditorContainer;
}
namespace orrin::uisupport {
class Menu;
}
namespace pellowhost {
class PellowWorkspace;
struct PellowTabPanelFocusChangedMessage;
}

// The rulers of the current stage tab, as the commands see them (the tab
// host installs the current tab's).
class StageTabRulers
{
public:
    virtual ~StageTabRulers() = default;
    virtual bool RulersShown() const = 0;
    virtual void ShowRulers(bool show) = 0;
};

class ViewCommandHandler;

// One named row of the command table: the command's name and the handler
// and enabler it is bound to (a handler of no argument where `noArgument`
// is set), with their names as written here.
struct ViewCommandRow {
    const char* name;
    bool (ViewCommandHandler::*handler)(int32_t);
    bool (ViewCommandHandler::*noArgument)();
    bool (ViewCommandHandler::*enabler)(orrin::uisupport::EnablementParms&);
    const char* handlerName;
    const char* enablerName;
};

class ViewCommandHandler
    : public orrin::uisupport::CommandDispatcher<orrin::uisupport::CommandHandler>,
      public orrin::messaging::Listener<const kestopro::DocumentViewActivationChangedMessage&>,
      public orrin::messaging::Listener<const pellowhost::PellowTabPanelFocusChangedMessage&>,
      public orrin::messaging::Listener<const kestopro::DocumentViewGoingMessage&>
{
public:
    // The scene items of the Go To menu after the first scene.
    static constexpr int32_t kSceneRangeSize = 32;
    // The Go To menu keeps this many items of its own.
    static constexpr int kGotoMenuFixedItems = 6;

    ~ViewCommandHandler() override;

    // Made on first use (its table then takes the command registry's ids);
    // it listens to the application's view activations and the
    // workspace's panel focus when they exist then (AttachSources again
    // later).
    static ViewCommandHandler* GetInstance();
    void AttachSources();

    // The view becomes the target of the commands and the handler the
    // current command handler; the stage view shown before is switched off
    // and the new one on. With null: when current, the Go To menu loses its
    // scene items and no command handler is current any more.
    void ActivateView(kestopro::DocumentView* view);
    // The part of ActivateView that sets the targets: every target is
    // cleared, then the stage view of a drawing's view (told the fonts are
    // dirty and switched on) or the code editor of a text view; the
    // timeline's commands follow the stage view.
    void SetActiveView(kestopro::DocumentView* view);
    // Forgets every target when the view is the active one; nothing else.
    void DeactivateView(kestopro::DocumentView* view);

    // A view activation of the application: a view of the document whose
    // stage view is the target keeps the targets (the current tab handed
    // its view over); any other view is activated.
    void ListenToMessage(const kestopro::DocumentViewActivationChangedMessage& message) override;
    // The Actions panel's editor is the focused one while the panel has the
    // focus; any other panel's focus clears it.
    void ListenToMessage(const pellowhost::PellowTabPanelFocusChangedMessage& message) override;
    // A view that goes is let go of (DeactivateView): no enabler asked
    // while the next one comes to the front reads it.
    void ListenToMessage(const kestopro::DocumentViewGoingMessage& message) override;
    void ActivateDocumentView(kestopro::DocumentView* view);
    kestopro::DocumentView* GetActiveView() const { return m_activeView; }
    kestoauth::TextEditorContainer* GetTextView() const { return m_textView; }
    kestoauth::TextEditorContainer* GetFocusedActionsPanel() const { return m_actionsPanel; }
    CSketchView* GetStageNode() const { return m_view; }
    // The stage view of the test, debug and publish commands: the stage
    // view, else the drawing a script file tab targets.
    CSketchView* TargetStageView() const;
    // The open Actions panel saves its edited script into its container.
    static void SaveASChanges();
    bool AlwaysEnable(orrin::uisupport::EnablementParms& parms);
    // The current tab's rulers (null: no stage tab is current).
    void SetActiveTabRulers(StageTabRulers* rulers) { m_rulers = rulers; }
    StageTabRulers* GetActiveTabRulers() const { return m_rulers; }

    // The named rows in the order they are registered.
    static const ViewCommandRow* CommandTable(int* count);
    // The row an id is bound to (the font range answers its own row, the
    // scene range that of "Goto.Scene"); null for ids not bound here.
    const ViewCommandRow* RowForCommand(int32_t id) const;
    static const ViewCommandRow& FontRangeRow();
    int32_t GetSceneRangeStart() const { return mSceneRangeStart; }
    int32_t GetFontRangeStart() const { return mFontRangeStart; }
    // The scene a Go To scene id shows: 0 for "Goto.Scene", 1 to 32 for the
    // made-up ids after it.
    int SceneIndexOfCommand(int32_t id) const;

    // Import to Stage needs a destination frame and an active layer, a
    // timeline selection not all of motion tween frames, and no motion
    // tween span at the active frame.
    static bool ImportToStageAllowed(CSketchView* view);
    // The folder and file the video export proposes (without ".mov"): the
    // stored export folder while it exists, else the movie's own folder,
    // else for an untitled document the last open folder, then the user's
    // documents folder.
    static std::u16string ProposedVideoExportPath(const std::u16string& storedFolder,
                                                  const std::u16string& documentPath,
                                                  const std::u16string& documentTitle,
                                                  const std::u16string& lastOpenFolder,
                                                  const std::u16string& documentsFolder);

    // ----- The handlers and enablers of the table, in its order.
    bool OnFileSaveCommand(int32_t id);
    bool OnFileSaveAsCommand(int32_t id);
    bool OnFileSaveAsTemplateCommand(int32_t id);
    bool OnFileSaveAllCommand(int32_t id);
    bool OnFileRevertCommand(int32_t id);
    bool OnFileCloseAllCommand(int32_t id);
    bool OnImportImportToStageCommand(int32_t id);
    bool OnImportImportToLibraryCommand(int32_t id);
    bool OnImportImportVideoCommand(int32_t id);
    bool OnFileExport(int32_t id);
    bool OnFileExportMovie(int32_t id);
    bool OnFileExportVideo(int32_t id);
    bool OnPublishMovie(int32_t id);
    bool OnPublishSettings(int32_t id);
    bool OnVayloSettings(int32_t id);
    bool OnEditUndo(int32_t id);
    bool OnEditRedo(int32_t id);
    bool OnEditCut(int32_t id);
    bool OnEditCopy(int32_t id);
    bool OnEditPaste(int32_t id);
    bool OnEditPasteInPlace(int32_t id);
    bool OnEditDuplicate(int32_t id);
    bool OnEditClear(int32_t id);
    bool OnEditSelectAll(int32_t id);
    bool OnEditDeselectall(int32_t id);
    bool OnEditFindPrev(int32_t id);
    bool OnEditFindAndReplace(int32_t id);
    bool OnEditFindNext(int32_t id);
    bool OnEditSymbols(int32_t id);
    bool OnEditSymbolsNewWindow(int32_t id);
    bool OnEditSelected(int32_t id);
    bool OnEditInPlace(int32_t id);
    bool OnEditWithPrimaryEditor(int32_t id);
    bool OnEditWith(int32_t id);
    bool OnEditGotToLine(int32_t id);
    bool OnCheckSyntax(int32_t id);
    bool OnEditCommentSelection(int32_t id);
    bool OnEditUncommentSelection(int32_t id);
    bool OnEditIndentCode(int32_t id);
    bool OnEditOutdentCode(int32_t id);
    bool OnViewZoomIn(int32_t id);
    bool OnViewZoomOut(int32_t id);
    bool OnViewPasteboard(int32_t id);
    bool OnViewHideEdges(int32_t id);
    bool OnViewShowShapeHints(int32_t id);
    bool OnViewShowTabOrder(int32_t id);
    bool OnGotoFirst(int32_t id);
    bool OnGotoPrevious(int32_t id);
    bool OnGotoNext(int32_t id);
    bool OnGotoLast(int32_t id);
    bool OnGotoNextTab();
    bool OnGotoPrevTab();
    bool OnGotoNextPanelFocus();
    bool OnGotoPrevPanelFocus();
    bool OnGotoReturnFocusToStage();
    bool OnMagnificationFitInWindow(int32_t id);
    bool OnMagnificationCenterStage(int32_t id);
    bool OnMagnificationPercent25(int32_t id);
    bool OnMagnificationPercent50(int32_t id);
    bool OnMagnificationPercent100(int32_t id);
    bool OnMagnificationPercent200(int32_t id);
    bool OnMagnificationPercent400(int32_t id);
    bool OnMagnificationPercent800(int32_t id);
    bool OnMagnificationShowFrame(int32_t id);
    bool OnMagnificationShowAll(int32_t id);
    bool OnPreviewModeOutlines(int32_t id);
    bool OnPreviewModeFast(int32_t id);
    bool OnPreviewModeAntiAlias(int32_t id);
    bool OnPreviewModeAntiAliasText(int32_t id);
    bool OnPreviewModeFull(int32_t id);
    bool OnViewRulers(int32_t id);
    bool OnViewShowGrid(int32_t id);
    bool OnViewEditGrid(int32_t id);
    bool OnViewShowGuides(int32_t id);
    bool OnViewLockGuides(int32_t id);
    bool OnViewClearGuides(int32_t id);
    bool OnViewEditGuides(int32_t id);
    bool OnViewSnapAlign(int32_t id);
    bool OnViewSnapToGrid(int32_t id);
    bool OnViewSnapToGuides(int32_t id);
    bool OnViewSnapToPixels(int32_t id);
    bool OnViewSnapToObjects(int32_t id);
    bool OnViewEditSnapping(int32_t id);
    bool OnViewFoldingMargin(int32_t id);
    bool OnViewLineNumbers(int32_t id);
    bool OnViewWordWrap(int32_t id);
    bool OnViewCodeHint(int32_t id);
    bool OnViewToggleFold(int32_t id);
    bool OnViewToggleAllFolds(int32_t id);
    bool OnViewHiddenCharacters(int32_t id);
    bool OnShowFrameScriptNavigator(int32_t id);
    bool OnInsertNewSymbol(int32_t id);
    bool OnInsertScene(int32_t id);
    bool OnModifyDocument(int32_t id);
    bool OnModifyConvertToSymbol(int32_t id);
    bool OnModifyConvertToBitmap(int32_t id);
    bool OnModifyBreakApart(int32_t id);
    bool OnModifyGroup(int32_t id);
    bool OnModifyUngroup(int32_t id);
    bool OnBitmapSwapBitmap(int32_t id);
    bool OnBitmapTraceBitmap(int32_t id);
    bool OnSwatchCommand(int32_t id);
    bool OnSymbolSwap(int32_t id);
    bool OnSymbolDuplicate(int32_t id);
    bool OnGenerateSpriteSheet(int32_t id);
    bool OnSymbolExportPNGSequence(int32_t id);
    bool OnShapeSmooth(int32_t id);
    bool OnShapeStraighten(int32_t id);
    bool OnShapeAdvancedSmooth(int32_t id);
    bool OnShapeAdvancedStraighten(int32_t id);
    bool OnShapeOptimize(int32_t id);
    bool OnShapeConvertLinesToFills(int32_t id);
    bool OnShapeExpandFills(int32_t id);
    bool OnShapeSoftenFillEdges(int32_t id);
    bool OnShapeAddShapeHints(int32_t id);
    bool OnShapeRemoveSelectedShapeHints(int32_t id);
    bool OnShapeRemoveAllHints(int32_t id);
    bool OnCombineObjectsDeleteEnvelope(int32_t id);
    bool OnCombineObjectsUnion(int32_t id);
    bool OnCombineObjectsIntersect(int32_t id);
    bool OnCombineObjectsPunch(int32_t id);
    bool OnCombineObjectsCrop(int32_t id);
    bool OnTransformFreeTransform(int32_t id);
    bool OnTransformDistort(int32_t id);
    bool OnTransformEnvelope(int32_t id);
    bool OnTransformScale(int32_t id);
    bool OnTransformRotateAndSkew(int32_t id);
    bool OnTransformScaleAndRotate(int32_t id);
    bool OnTransformRotate90CW(int32_t id);
    bool OnTransformRotate90CCW(int32_t id);
    bool OnTransformFlipVertical(int32_t id);
    bool OnTransformFlipHorizontal(int32_t id);
    bool OnTransformRemoveTransform(int32_t id);
    bool OnMovetofront(int32_t id);
    bool OnMoveahead(int32_t id);
    bool OnMovebehind(int32_t id);
    bool OnMovetoback(int32_t id);
    bool OnSpecialLock(int32_t id);
    bool OnObjectUnlockall(int32_t id);
    bool OnAlignLeft(int32_t id);
    bool OnAlignHorizontalCenter(int32_t id);
    bool OnAlignRight(int32_t id);
    bool OnAlignTop(int32_t id);
    bool OnAlignVerticalCenter(int32_t id);
    bool OnAlignBottom(int32_t id);
    bool OnAlignDistributeWidths(int32_t id);
    bool OnAlignDistributeHeights(int32_t id);
    bool OnAlignMakeSameWidth(int32_t id);
    bool OnAlignMakeSameHeight(int32_t id);
    bool OnAlignToStage(int32_t id);
    bool OnVCRPlay(int32_t id);
    bool OnVCRStop(int32_t id);
    bool OnVCRRewind(int32_t id);
    bool OnVCRFastForward(int32_t id);
    bool OnVCRStepForward(int32_t id);
    bool OnVCRStepBack(int32_t id);
    bool OnPlayLoop(int32_t id);
    bool OnPlayPlayallpages(int32_t id);
    bool OnTestMovie(int32_t id);
    bool OnTestMovieInKestoPro(int32_t id);
    bool OnTestMovieInBrowser(int32_t id);
    bool OnTestMovieInVayloDesktop(int32_t id);
    bool OnTestMovieInVayloMobile(int32_t id);
    bool OnTestMovieOniOSSimulator(int32_t id);
    bool OnTestScene(int32_t id);
    bool OnControlClearPublishCache(int32_t id);
    bool OnControlClearPublishCacheAndTestMovie(int32_t id);
    bool OnControlEnableSimpleButtons(int32_t id);
    bool OnControlMuteSounds(int32_t id);
    bool OnTextSize(int32_t id);
    bool OnFontEmbedding(int32_t id);
    bool OnTextStyleBold(int32_t id);
    bool OnTextStyleItalic(int32_t id);
    bool OnTextStyleFauxBold(int32_t id);
    bool OnTextStyleFauxItalic(int32_t id);
    bool OnTextStyleSubscript(int32_t id);
    bool OnTextStyleSuperscript(int32_t id);
    bool OnTextAlignLeft(int32_t id);
    bool OnTextAlignCenter(int32_t id);
    bool OnTextAlignRight(int32_t id);
    bool OnTextAlignJustify(int32_t id);
    bool OnTextLetterSpacingIncrease(int32_t id);
    bool OnTextLetterSpacingDecrease(int32_t id);
    bool OnTextLetterSpacingReset(int32_t id);
    bool OnTextScrollable(int32_t id);
    bool OnEditMoveLeft(int32_t id);
    bool OnEditMoveLeftFast(int32_t id);
    bool OnEditMoveUp(int32_t id);
    bool OnEditMoveUpFast(int32_t id);
    bool OnEditMoveRight(int32_t id);
    bool OnEditMoveRightFast(int32_t id);
    bool OnEditMoveDown(int32_t id);
    bool OnEditMoveDownFast(int32_t id);
    bool OnDebugMovie(int32_t id);
    bool OnRemoteDebugAS3(int32_t id);
    bool OnToggleBreakpoint(int32_t id);
    bool OnRemoveAllBreakpoints(int32_t id);
    bool OnDebugMovieInKestoPro(int32_t id);
    bool OnDebugMovieInVayloDesktop(int32_t id);
    bool OnDebugMovieInVayloMobile(int32_t id);
    bool OnDebugMovieOniOSSimulator(int32_t id);
    bool OnWindowDuplicate(int32_t id);
    bool OnPage(int32_t id);
    bool OnFindInLibrary(int32_t id);
    bool OnVideoSwap(int32_t id);
    bool OnFont(int32_t id);
    bool OnUpdateFileSaveCommand(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateFileSaveAsCommand(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateFileSaveAsTemplateCommand(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateFileSaveAllCommand(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateFileRevertCommand(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateFileCloseAllCommand(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateImportImportToStageCommand(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateImportImportToLibraryCommand(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateImportImportVideoCommand(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateFileExport(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateFileExportVideo(orrin::uisupport::EnablementParms& parms);
    bool OnUpdatePublishMovie(orrin::uisupport::EnablementParms& parms);
    bool OnUpdatePublishSettings(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateVayloSettings(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateEditUndo(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateEditRedo(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateEditCut(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateEditCopy(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateEditPaste(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateEditPasteInPlace(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateEditDuplicate(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateEditClear(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateEditSelectAll(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateEditDeselectall(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateEditFindPrev(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateEditFindAndReplace(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateEditFindNext(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateEditSymbols(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateEditSymbolsNewWindow(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateEditSelected(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateEditInPlace(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateEditWithPrimaryEditor(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateEditWith(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateEditGoToLine(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateCheckSyntax(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateEditCommentSelection(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateEditUncommentSelection(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateEditIndentCode(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateEditOutdentCode(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateViewZoomIn(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateViewZoomOut(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateViewPasteboard(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateViewHideEdges(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateViewShowShapeHints(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateViewShowTabOrder(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateGotoFirst(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateGotoPrevious(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateGotoNext(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateGotoLast(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateGotoNextTab(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateGotoPrevTab(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateMagnificationFitInWindow(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateMagnificationCenterStage(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateMagnificationPercent25(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateMagnificationPercent50(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateMagnificationPercent100(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateMagnificationPercent200(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateMagnificationPercent400(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateMagnificationPercent800(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateMagnificationShowFrame(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateMagnificationShowAll(orrin::uisupport::EnablementParms& parms);
    bool OnUpdatePreviewModeOutlines(orrin::uisupport::EnablementParms& parms);
    bool OnUpdatePreviewModeFast(orrin::uisupport::EnablementParms& parms);
    bool OnUpdatePreviewModeAntiAlias(orrin::uisupport::EnablementParms& parms);
    bool OnUpdatePreviewModeAntiAliasText(orrin::uisupport::EnablementParms& parms);
    bool OnUpdatePreviewModeFull(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateViewRulers(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateViewShowGrid(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateViewEditGrid(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateViewShowGuides(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateViewLockGuides(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateViewClearGuides(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateViewEditGuides(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateViewSnapAlign(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateViewSnapToGrid(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateViewSnapToGuides(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateViewSnapToPixels(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateViewSnapToObjects(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateViewEditSnapping(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateViewFoldingMargin(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateViewLineNumbers(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateViewWordWrap(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateViewCodeHint(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateViewToggleFold(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateViewToggleAllFolds(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateViewHiddenCharacters(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateShowFrameScriptNavigator(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateInsertNewSymbol(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateInsertScene(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateModifyDocument(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateModifyConvertToSymbol(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateModifyConvertToBitmap(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateModifyBreakApart(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateModifyGroup(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateModifyUngroup(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateBitmapSwapBitmap(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateBitmapTraceBitmap(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateSwatchCommand(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateSymbolSwap(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateSymbolDuplicate(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateGenerateSpriteSheet(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateSymbolExportPNGSequence(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateShapeSmooth(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateShapeStraighten(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateShapeAdvancedSmooth(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateAdvancedStraighten(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateShapeOptimize(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateShapeConvertLinesToFills(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateShapeExpandFills(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateShapeSoftenFillEdges(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateShapeAddShapeHints(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateShapeRemoveAllHints(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateCombineObjectsDeleteEnvelope(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateCombineObjectsUnion(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateCombineObjectsIntersect(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateCombineObjectsPunch(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateCombineObjectsCrop(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateTransformFreeTransform(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateTransformDistort(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateTransformEnvelope(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateTransformScale(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateTransformRotateAndSkew(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateTransformScaleAndRotate(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateTransformRotate90CW(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateTransformRotate90CCW(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateTransformFlipVertical(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateTransformFlipHorizontal(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateTransformRemoveTransform(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateMovetofront(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateMoveahead(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateMovebehind(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateMovetoback(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateSpecialLock(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateObjectUnlockall(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateAlignLeft(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateAlignHorizontalCenter(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateAlignRight(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateAlignTop(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateAlignVerticalCenter(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateAlignBottom(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateAlignDistributeWidths(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateAlignDistributeHeights(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateAlignMakeSameWidth(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateAlignMakeSameHeight(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateAlignToStage(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateVCRPlay(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateVCRRewind(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateVCRFastForward(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateVCRStepForward(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateVCRStepBack(orrin::uisupport::EnablementParms& parms);
    bool OnUpdatePlayLoop(orrin::uisupport::EnablementParms& parms);
    bool OnUpdatePlayallpages(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateDebugMovie(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateTestMovieInKestoPro(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateTestMovieInBrowser(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateTestMovieInVayloDesktop(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateTestMovieInVayloMobile(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateTestMovieOniOSSimulator(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateControlEnableSimpleButtons(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateControlMuteSounds(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateTextSize(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateFontEmbedding(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateTextStyleBold(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateTextStyleItalic(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateTextStyleFauxBold(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateTextStyleFauxItalic(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateTextStyleSubscript(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateTextStyleSuperscript(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateTextAlignLeft(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateTextAlignCenter(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateTextAlignRight(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateTextAlignJustify(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateTextLetterSpacing(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateTextScrollable(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateMoveSelection(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateRemoteDebugAS3(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateToggleBreakpoint(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateRemoveAllBreakpoints(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateDebugMovieInKestoPro(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateDebugMovieInVayloDesktop(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateDebugMovieInVayloMobile(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateDebugMovieOniOSSimulator(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateWindowDuplicate(orrin::uisupport::EnablementParms& parms);
    bool OnUpdatePage(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateFindInLibrary(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateVideoSwap(orrin::uisupport::EnablementParms& parms);
    bool OnUpdateFont(orrin::uisupport::EnablementParms& parms);

protected:
    // Registers the table: each named row for the registry's id (a name
    // the registry lacks is reported and left out), the font range after
    // "Control.MuteSounds", "Goto.Scene" and the scene range after
    // "Window.DuplicateWindow", then the timeline's command attachment.
    virtual void SetupCommandHandlers();
    void FollowFontKeys(FontaroFontManagerBase& fonts);

private:
    ViewCommandHandler();
    // The code editor a command goes to: the text view's, else the focused
    // Actions panel's.
    kestoauth::TextEditorContainer* Editor() const;
    // The code editor that takes Undo (or Redo): Editor(), unless it hands
    // the step to the document.
    kestoauth::TextEditorContainer* UndoEditor(bool redo) const;
    void RegisterRow(const ViewCommandRow& row);
    bool MagnifyTo(int32_t factor);
    bool UpdateMagnification(int32_t factor, orrin::uisupport::EnablementParms& parms);
    bool SetPreviewMode(int mode);
    bool UpdatePreviewMode(int mode, orrin::uisupport::EnablementParms& parms);
    // `which` 0 align, 1 grid, 2 guides, 3 pixels, 4 objects.
    bool UpdateSnap(int which, orrin::uisupport::EnablementParms& parms);
    // A text attribute's check mark: the selection agrees on it and has the value.
    bool UpdateTextAttribute(uint32_t bit, int value, orrin::uisupport::EnablementParms& parms);
    bool UpdateFauxStyle(uint32_t bit, orrin::uisupport::EnablementParms& parms);
    bool UpdateCharacterPosition(int position, orrin::uisupport::EnablementParms& parms);
    void TrimGotoMenu();
    // The Font menu before it shows: filled for the active view's document,
    // or without a document while none is active.
    void UpdateFontsMenu(orrin::uisupport::Menu* menu);

    static std::unique_ptr<ViewCommandHandler> mInstance;

    kestopro::DocumentView* m_activeView = nullptr;
    CSketchView* m_view = nullptr;
    kestoauth::TextEditorContainer* m_textView = nullptr;
    kestoauth::TextEditorContainer* m_actionsPanel = nullptr;
    int32_t mSceneRangeStart = 0;
    int32_t mFontRangeStart = 0;
    StageTabRulers* m_rulers = nullptr;
    std::map<int32_t, const ViewCommandRow*> m_rows;
};
