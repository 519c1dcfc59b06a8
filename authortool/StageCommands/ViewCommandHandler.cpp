/*
 * Binds the stage's menu commands to member functions and answers them for whichever view is
 * active. A static table pairs each command name with a handler and an enabler; the constructor
 * looks the names up in the command registry and registers both functions under the id found, with
 * an id range for fonts and another for scenes registered at fixed places in between. Activation,
 * focus and closing messages keep four pointers up to date (the active document view, its stage
 * view, its text editor and the focused Actions panel), and the handlers choose their target from
 * these. A handler or enabler that returns true has answered the command, while false passes it
 * on. GetInstance attaches the handler again to the current application, workspace and font
 * manager on each call, so it must be the way in.
 */
#include "StageCommands/ViewCommandHandler.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string_view>

#include "Debugger/vrex/VrexDebugManager.h"
#include "AppFramework/SketchDocPlayers.h"
#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocStage.h"
#include "SketchView/SketchView.h"
#include "Dialogs/StageSettingsIlskDialogs.h"
#include "Dialogs/CurveIlskDialogs.h"
#include "Dialogs/ScalePercentDialog.h"
#include "Dialogs/ShapeFillIlskDialogs.h"
#include "Dialogs/TraceSettingsIlskDialog.h"
#include "Dialogs/FontEmbeddingIlskDialog.h"
#include "TarvelDialogs/GenerateSpriteSheetDialogData.h"
#include "TarvelDialogs/GenerateSpriteSheetDialogModel.h"
#include "FontManagement/FontManager.h"
#include "VideoCapture/EnhancedQuickTimeExport.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/TextStyle.h"
#include "ObjectStore/PicLayer.h"
#include "ActionscriptEditor/TextEditorContainer.h"
#include "ActionscriptEditor/ActionscriptFrameTab.h"
#include "ActionscriptEditor/ActionscriptFrameTabController.h"
#include "SWFExport/SwfTagCache.h"
#include "TestMovie/PlayerManager.h"
#include "SWFExport/SymbolExport.h"
#include "Preferences/KSPreferences.h"
#include "ObjectStore/PicSymbol.h"
#include "Components/ComponentDefinition.h"
#include "Preferences/KSPreferences.h"
#include "Stage/AlignObjects.h"
#include "ColorManagement/manager/SwatchCommands.h"
#include "Timeline/TimelineCommandAttachment.h"
#include "Utility/CStringZ.h"
#include "Utility/MasterHandlers.h"
#include "orrin/Menus.h"
#include "Application/Application.h"
#include "AppDocuments/Documents.h"
#include "AppDocuments/KsDocument.h"
#include "AppDocuments/SketchViewPanelHost.h"
#include "ui/pellow/PanelFactory.h"
#include "ui/pellow/PanelManager.h"
#include "ui/pellow/PellowPanel.h"
#include "nubraui/ui/SubView.h"
#include "ui/pellow/PellowWorkspace.h"
#include "ui/pellow/PellowWorkspaceUtil.h"

using orrin::uisupport::CommandRegistry;
using orrin::uisupport::EnablementParms;
using Editor_ = kestoauth::TextEditorContainer;

// ----- The table

#define KESTO_VIEW_ROW(name, handler, enabler)                                                                 \
    ViewCommandRow { name, &ViewCommandHandler::handler, nullptr, &ViewCommandHandler::enabler, #handler, #enabler }
// Row for a handler that takes no command id. It fills the noArgument slot and leaves the handler
// slot null; RegisterRow tells the two kinds apart by testing noArgument, so a row must have
// exactly one of them set. The stringized names at the end follow the member pointers without
// further care, as both come from the same macro argument.
#define KESTO_VIEW_NOARG_ROW(name, handler, enabler)                                                           \
    ViewCommandRow { name, nullptr, &ViewCommandHandler::handler, &ViewCommandHandler::enabler, #handler, #enabler }

namespace {

// The named rows in registration order. The font range follows
// "Control.MuteSounds" and the scene range "Window.DuplicateWindow".
const ViewCommandRow kViewCommandRows[] = {
    KESTO_VIEW_ROW("File.Save", OnFileSaveCommand, OnUpdateFileSaveCommand),
    KESTO_VIEW_ROW("File.SaveAs", OnFileSaveAsCommand, OnUpdateFileSaveAsCommand),
    KESTO_VIEW_ROW("File.SaveAsTemplate", OnFileSaveAsTemplateCommand, OnUpdateFileSaveAsTemplateCommand),
    KESTO_VIEW_ROW("File.SaveAll", OnFileSaveAllCommand, OnUpdateFileSaveAllCommand),
    KESTO_VIEW_ROW("File.Revert", OnFileRevertCommand, OnUpdateFileRevertCommand),
    KESTO_VIEW_ROW("File.CloseAll", OnFileCloseAllCommand, OnUpdateFileCloseAllCommand),
    KESTO_VIEW_ROW("Import.ImportToStage", OnImportImportToStageCommand, OnUpdateImportImportToStageCommand),
    KESTO_VIEW_ROW("Import.ImportToLibrary", OnImportImportToLibraryCommand, OnUpdateImportImportToLibraryCommand),
    KESTO_VIEW_ROW("Import.ImportVideo", OnImportImportVideoCommand, OnUpdateImportImportVideoCommand),
    KESTO_VIEW_ROW("Export.ExportImage", OnFileExport, OnUpdateFileExport),
    KESTO_VIEW_ROW("Export.ExportMovie", OnFileExportMovie, OnUpdateFileExport),
    KESTO_VIEW_ROW("Export.ExportVideo", OnFileExportVideo, OnUpdateFileExportVideo),
    KESTO_VIEW_ROW("File.Publish", OnPublishMovie, OnUpdatePublishMovie),
    KESTO_VIEW_ROW("File.PublishSettings", OnPublishSettings, OnUpdatePublishSettings),
    KESTO_VIEW_ROW("File.VayloSettings", OnVayloSettings, OnUpdateVayloSettings),
    KESTO_VIEW_ROW("Edit.Undo", OnEditUndo, OnUpdateEditUndo),
    KESTO_VIEW_ROW("Edit.Redo", OnEditRedo, OnUpdateEditRedo),
    KESTO_VIEW_ROW("Edit.Cut", OnEditCut, OnUpdateEditCut),
    KESTO_VIEW_ROW("Edit.Copy", OnEditCopy, OnUpdateEditCopy),
    KESTO_VIEW_ROW("Edit.Paste", OnEditPaste, OnUpdateEditPaste),
    KESTO_VIEW_ROW("Edit.PasteInPlace", OnEditPasteInPlace, OnUpdateEditPasteInPlace),
    KESTO_VIEW_ROW("Edit.Duplicate", OnEditDuplicate, OnUpdateEditDuplicate),
    KESTO_VIEW_ROW("Edit.Clear", OnEditClear, OnUpdateEditClear),
    KESTO_VIEW_ROW("Edit.SelectAll", OnEditSelectAll, OnUpdateEditSelectAll),
    KESTO_VIEW_ROW("Edit.DeselectAll", OnEditDeselectall, OnUpdateEditDeselectall),
    KESTO_VIEW_ROW("Edit.FindPrev", OnEditFindPrev, OnUpdateEditFindPrev),
    KESTO_VIEW_ROW("Edit.FindAndReplace", OnEditFindAndReplace, OnUpdateEditFindAndReplace),
    KESTO_VIEW_ROW("Edit.FindNext", OnEditFindNext, OnUpdateEditFindNext),
    KESTO_VIEW_ROW("Edit.EditSymbols", OnEditSymbols, OnUpdateEditSymbols),
    KESTO_VIEW_ROW("Edit.EditSymbolsNewWindow", OnEditSymbolsNewWindow, OnUpdateEditSymbolsNewWindow),
    KESTO_VIEW_ROW("Edit.EditSelected", OnEditSelected, OnUpdateEditSelected),
    KESTO_VIEW_ROW("Edit.EditInPlace", OnEditInPlace, OnUpdateEditInPlace),
    KESTO_VIEW_ROW("Edit.EditWithPrimaryEditor", OnEditWithPrimaryEditor, OnUpdateEditWithPrimaryEditor),
    KESTO_VIEW_ROW("Edit.EditWith", OnEditWith, OnUpdateEditWith),
    KESTO_VIEW_ROW("Edit.GoToLine", OnEditGotToLine, OnUpdateEditGoToLine),
    KESTO_VIEW_ROW("Edit.CheckSyntax", OnCheckSyntax, OnUpdateCheckSyntax),
    KESTO_VIEW_ROW("Edit.CommentSelection", OnEditCommentSelection, OnUpdateEditCommentSelection),
    KESTO_VIEW_ROW("Edit.UncommentSelection", OnEditUncommentSelection, OnUpdateEditUncommentSelection),
    KESTO_VIEW_ROW("Edit.IndentCode", OnEditIndentCode, OnUpdateEditIndentCode),
    KESTO_VIEW_ROW("Edit.OutdentCode", OnEditOutdentCode, OnUpdateEditOutdentCode),
    KESTO_VIEW_ROW("View.ZoomIn", OnViewZoomIn, OnUpdateViewZoomIn),
    KESTO_VIEW_ROW("View.ZoomOut", OnViewZoomOut, OnUpdateViewZoomOut),
    KESTO_VIEW_ROW("View.Pasteboard", OnViewPasteboard, OnUpdateViewPasteboard),
    KESTO_VIEW_ROW("View.HideEdges", OnViewHideEdges, OnUpdateViewHideEdges),
    KESTO_VIEW_ROW("View.ShowShapeHints", OnViewShowShapeHints, OnUpdateViewShowShapeHints),
    KESTO_VIEW_ROW("View.ShowTabOrder", OnViewShowTabOrder, OnUpdateViewShowTabOrder),
    KESTO_VIEW_ROW("Goto.First", OnGotoFirst, OnUpdateGotoFirst),
    KESTO_VIEW_ROW("Goto.Previous", OnGotoPrevious, OnUpdateGotoPrevious),
    KESTO_VIEW_ROW("Goto.Next", OnGotoNext, OnUpdateGotoNext),
    KESTO_VIEW_ROW("Goto.Last", OnGotoLast, OnUpdateGotoLast),
    KESTO_VIEW_NOARG_ROW("Goto.NextTab", OnGotoNextTab, OnUpdateGotoNextTab),
    KESTO_VIEW_NOARG_ROW("Goto.PrevTab", OnGotoPrevTab, OnUpdateGotoPrevTab),
    KESTO_VIEW_NOARG_ROW("Goto.NextPanelFocus", OnGotoNextPanelFocus, AlwaysEnable),
    KESTO_VIEW_NOARG_ROW("Goto.PrevPanelFocus", OnGotoPrevPanelFocus, AlwaysEnable),
    KESTO_VIEW_NOARG_ROW("Goto.ReturnFocusToStage", OnGotoReturnFocusToStage, AlwaysEnable),
    KESTO_VIEW_ROW("Magnification.FitInWindow", OnMagnificationFitInWindow, OnUpdateMagnificationFitInWindow),
    KESTO_VIEW_ROW("Magnification.CenterStage", OnMagnificationCenterStage, OnUpdateMagnificationCenterStage),
    KESTO_VIEW_ROW("Magnification.Percent25", OnMagnificationPercent25, OnUpdateMagnificationPercent25),
    KESTO_VIEW_ROW("Magnification.Percent50", OnMagnificationPercent50, OnUpdateMagnificationPercent50),
    KESTO_VIEW_ROW("Magnification.Percent100", OnMagnificationPercent100, OnUpdateMagnificationPercent100),
    KESTO_VIEW_ROW("Magnification.Percent200", OnMagnificationPercent200, OnUpdateMagnificationPercent200),
    KESTO_VIEW_ROW("Magnification.Percent400", OnMagnificationPercent400, OnUpdateMagnificationPercent400),
    KESTO_VIEW_ROW("Magnification.Percent800", OnMagnificationPercent800, OnUpdateMagnificationPercent800),
    KESTO_VIEW_ROW("Magnification.ShowFrame", OnMagnificationShowFrame, OnUpdateMagnificationShowFrame),
    KESTO_VIEW_ROW("Magnification.ShowAll", OnMagnificationShowAll, OnUpdateMagnificationShowAll),
    KESTO_VIEW_ROW("PreviewMode.Outlines", OnPreviewModeOutlines, OnUpdatePreviewModeOutlines),
    KESTO_VIEW_ROW("PreviewMode.Fast", OnPreviewModeFast, OnUpdatePreviewModeFast),
    KESTO_VIEW_ROW("PreviewMode.AntiAlias", OnPreviewModeAntiAlias, OnUpdatePreviewModeAntiAlias),
    KESTO_VIEW_ROW("PreviewMode.AntiAliasText", OnPreviewModeAntiAliasText, OnUpdatePreviewModeAntiAliasText),
    KESTO_VIEW_ROW("PreviewMode.Full", OnPreviewModeFull, OnUpdatePreviewModeFull),
    KESTO_VIEW_ROW("View.Rulers", OnViewRulers, OnUpdateViewRulers),
    KESTO_VIEW_ROW("Grid.ShowGrid", OnViewShowGrid, OnUpdateViewShowGrid),
    KESTO_VIEW_ROW("Grid.EditGrid", OnViewEditGrid, OnUpdateViewEditGrid),
    KESTO_VIEW_ROW("Guides.ShowGuides", OnViewShowGuides, OnUpdateViewShowGuides),
    KESTO_VIEW_ROW("Guides.LockGuides", OnViewLockGuides, OnUpdateViewLockGuides),
    KESTO_VIEW_ROW("Guides.ClearGuides", OnViewClearGuides, OnUpdateViewClearGuides),
    KESTO_VIEW_ROW("Guides.EditGuides", OnViewEditGuides, OnUpdateViewEditGuides),
    KESTO_VIEW_ROW("Snapping.SnapAlign", OnViewSnapAlign, OnUpdateViewSnapAlign),
    KESTO_VIEW_ROW("Snapping.SnapToGrid", OnViewSnapToGrid, OnUpdateViewSnapToGrid),
    KESTO_VIEW_ROW("Snapping.SnapToGuides", OnViewSnapToGuides, OnUpdateViewSnapToGuides),
    KESTO_VIEW_ROW("Snapping.SnapToPixels", OnViewSnapToPixels, OnUpdateViewSnapToPixels),
    KESTO_VIEW_ROW("Snapping.SnapToObjects", OnViewSnapToObjects, OnUpdateViewSnapToObjects),
    KESTO_VIEW_ROW("Snapping.EditSnapping", OnViewEditSnapping, OnUpdateViewEditSnapping),
    KESTO_VIEW_ROW("View.FoldingMargin", OnViewFoldingMargin, OnUpdateViewFoldingMargin),
    KESTO_VIEW_ROW("View.LineNumbers", OnViewLineNumbers, OnUpdateViewLineNumbers),
    KESTO_VIEW_ROW("View.WordWrap", OnViewWordWrap, OnUpdateViewWordWrap),
    KESTO_VIEW_ROW("View.ShowCodeHint", OnViewCodeHint, OnUpdateViewCodeHint),
    KESTO_VIEW_ROW("View.ToggleFold", OnViewToggleFold, OnUpdateViewToggleFold),
    KESTO_VIEW_ROW("View.ToggleAllFolds", OnViewToggleAllFolds, OnUpdateViewToggleAllFolds),
    KESTO_VIEW_ROW("View.HiddenCharacters", OnViewHiddenCharacters, OnUpdateViewHiddenCharacters),
    KESTO_VIEW_ROW("View.ShowFrameScriptNavigator", OnShowFrameScriptNavigator, OnUpdateShowFrameScriptNavigator),
    KESTO_VIEW_ROW("Insert.NewSymbol", OnInsertNewSymbol, OnUpdateInsertNewSymbol),
    KESTO_VIEW_ROW("Insert.Scene", OnInsertScene, OnUpdateInsertScene),
    KESTO_VIEW_ROW("Modify.Document", OnModifyDocument, OnUpdateModifyDocument),
    KESTO_VIEW_ROW("Modify.ConvertToSymbol", OnModifyConvertToSymbol, OnUpdateModifyConvertToSymbol),
    KESTO_VIEW_ROW("Modify.ConvertToBitmap", OnModifyConvertToBitmap, OnUpdateModifyConvertToBitmap),
    KESTO_VIEW_ROW("Modify.BreakApart", OnModifyBreakApart, OnUpdateModifyBreakApart),
    KESTO_VIEW_ROW("Modify.Group", OnModifyGroup, OnUpdateModifyGroup),
    KESTO_VIEW_ROW("Modify.Ungroup", OnModifyUngroup, OnUpdateModifyUngroup),
    KESTO_VIEW_ROW("Bitmap.SwapBitmap", OnBitmapSwapBitmap, OnUpdateBitmapSwapBitmap),
    KESTO_VIEW_ROW("Bitmap.TraceBitmap", OnBitmapTraceBitmap, OnUpdateBitmapTraceBitmap),
    KESTO_VIEW_ROW("Symbol.SwapSymbol", OnSymbolSwap, OnUpdateSymbolSwap),
    KESTO_VIEW_ROW("Symbol.DuplicateSymbol", OnSymbolDuplicate, OnUpdateSymbolDuplicate),
    KESTO_VIEW_ROW("Symbol.GenerateSpriteSheet", OnGenerateSpriteSheet, OnUpdateGenerateSpriteSheet),
    KESTO_VIEW_ROW("Symbol.ExportPNGSequence", OnSymbolExportPNGSequence, OnUpdateSymbolExportPNGSequence),
    KESTO_VIEW_ROW("Swatches.AddColors", OnSwatchCommand, OnUpdateSwatchCommand),
    KESTO_VIEW_ROW("Swatches.ReplaceColors", OnSwatchCommand, OnUpdateSwatchCommand),
    KESTO_VIEW_ROW("Swatches.LoadDefaultColors", OnSwatchCommand, OnUpdateSwatchCommand),
    KESTO_VIEW_ROW("Swatches.SaveColors", OnSwatchCommand, OnUpdateSwatchCommand),
    KESTO_VIEW_ROW("Swatches.SaveAsDefault", OnSwatchCommand, OnUpdateSwatchCommand),
    KESTO_VIEW_ROW("Swatches.ClearColors", OnSwatchCommand, OnUpdateSwatchCommand),
    KESTO_VIEW_ROW("Swatches.Web216", OnSwatchCommand, OnUpdateSwatchCommand),
    KESTO_VIEW_ROW("Shape.Smooth", OnShapeSmooth, OnUpdateShapeSmooth),
    KESTO_VIEW_ROW("Shape.Straighten", OnShapeStraighten, OnUpdateShapeStraighten),
    KESTO_VIEW_ROW("Shape.AdvancedSmooth", OnShapeAdvancedSmooth, OnUpdateShapeAdvancedSmooth),
    KESTO_VIEW_ROW("Shape.AdvancedStraighten", OnShapeAdvancedStraighten, OnUpdateAdvancedStraighten),
    KESTO_VIEW_ROW("Shape.Optimize", OnShapeOptimize, OnUpdateShapeOptimize),
    KESTO_VIEW_ROW("Shape.ConvertLinesToFills", OnShapeConvertLinesToFills, OnUpdateShapeConvertLinesToFills),
    KESTO_VIEW_ROW("Shape.ExpandFills", OnShapeExpandFills, OnUpdateShapeExpandFills),
    KESTO_VIEW_ROW("Shape.SoftenFillEdges", OnShapeSoftenFillEdges, OnUpdateShapeSoftenFillEdges),
    KESTO_VIEW_ROW("Shape.AddShapeHints", OnShapeAddShapeHints, OnUpdateShapeAddShapeHints),
    KESTO_VIEW_ROW("Shape.RemoveShapeHint", OnShapeRemoveSelectedShapeHints, OnUpdateShapeRemoveAllHints),
    KESTO_VIEW_ROW("Shape.RemoveAllHints", OnShapeRemoveAllHints, OnUpdateShapeRemoveAllHints),
    KESTO_VIEW_ROW("CombineObjects.DeleteEnvelope", OnCombineObjectsDeleteEnvelope,
                   OnUpdateCombineObjectsDeleteEnvelope),
    KESTO_VIEW_ROW("CombineObjects.Union", OnCombineObjectsUnion, OnUpdateCombineObjectsUnion),
    KESTO_VIEW_ROW("CombineObjects.Intersect", OnCombineObjectsIntersect, OnUpdateCombineObjectsIntersect),
    KESTO_VIEW_ROW("CombineObjects.Punch", OnCombineObjectsPunch, OnUpdateCombineObjectsPunch),
    KESTO_VIEW_ROW("CombineObjects.Crop", OnCombineObjectsCrop, OnUpdateCombineObjectsCrop),
    KESTO_VIEW_ROW("Transform.FreeTransform", OnTransformFreeTransform, OnUpdateTransformFreeTransform),
    KESTO_VIEW_ROW("Transform.Distort", OnTransformDistort, OnUpdateTransformDistort),
    KESTO_VIEW_ROW("Transform.Envelope", OnTransformEnvelope, OnUpdateTransformEnvelope),
    KESTO_VIEW_ROW("Transform.Scale", OnTransformScale, OnUpdateTransformScale),
    KESTO_VIEW_ROW("Transform.RotateAndSkew", OnTransformRotateAndSkew, OnUpdateTransformRotateAndSkew),
    KESTO_VIEW_ROW("Transform.ScaleAndRotate", OnTransformScaleAndRotate, OnUpdateTransformScaleAndRotate),
    KESTO_VIEW_ROW("Transform.Rotate90CW", OnTransformRotate90CW, OnUpdateTransformRotate90CW),
    KESTO_VIEW_ROW("Transform.Rotate90CCW", OnTransformRotate90CCW, OnUpdateTransformRotate90CCW),
    KESTO_VIEW_ROW("Transform.FlipVertical", OnTransformFlipVertical, OnUpdateTransformFlipVertical),
    KESTO_VIEW_ROW("Transform.FlipHorizontal", OnTransformFlipHorizontal, OnUpdateTransformFlipHorizontal),
    KESTO_VIEW_ROW("Transform.RemoveTransform", OnTransformRemoveTransform, OnUpdateTransformRemoveTransform),
    KESTO_VIEW_ROW("Arrange.BringToFront", OnMovetofront, OnUpdateMovetofront),
    KESTO_VIEW_ROW("Arrange.BringForward", OnMoveahead, OnUpdateMoveahead),
    KESTO_VIEW_ROW("Arrange.SendBackward", OnMovebehind, OnUpdateMovebehind),
    KESTO_VIEW_ROW("Arrange.SendToBack", OnMovetoback, OnUpdateMovetoback),
    KESTO_VIEW_ROW("Arrange.Lock", OnSpecialLock, OnUpdateSpecialLock),
    KESTO_VIEW_ROW("Arrange.UnlockAll", OnObjectUnlockall, OnUpdateObjectUnlockall),
    KESTO_VIEW_ROW("Align.Left", OnAlignLeft, OnUpdateAlignLeft),
    KESTO_VIEW_ROW("Align.HorizontalCenter", OnAlignHorizontalCenter, OnUpdateAlignHorizontalCenter),
    KESTO_VIEW_ROW("Align.Right", OnAlignRight, OnUpdateAlignRight),
    KESTO_VIEW_ROW("Align.Top", OnAlignTop, OnUpdateAlignTop),
    KESTO_VIEW_ROW("Align.VerticalCenter", OnAlignVerticalCenter, OnUpdateAlignVerticalCenter),
    KESTO_VIEW_ROW("Align.Bottom", OnAlignBottom, OnUpdateAlignBottom),
    KESTO_VIEW_ROW("Align.DistributeWidths", OnAlignDistributeWidths, OnUpdateAlignDistributeWidths),
    KESTO_VIEW_ROW("Align.DistributeHeights", OnAlignDistributeHeights, OnUpdateAlignDistributeHeights),
    KESTO_VIEW_ROW("Align.MakeSameWidth", OnAlignMakeSameWidth, OnUpdateAlignMakeSameWidth),
    KESTO_VIEW_ROW("Align.MakeSameHeight", OnAlignMakeSameHeight, OnUpdateAlignMakeSameHeight),
    KESTO_VIEW_ROW("Align.AlignToStage", OnAlignToStage, OnUpdateAlignToStage),
    KESTO_VIEW_ROW("Control.Play", OnVCRPlay, OnUpdateVCRPlay),
    KESTO_VIEW_ROW("Control.Stop", OnVCRStop, OnUpdateVCRPlay),
    KESTO_VIEW_ROW("Control.Rewind", OnVCRRewind, OnUpdateVCRRewind),
    KESTO_VIEW_ROW("Control.GoToEnd", OnVCRFastForward, OnUpdateVCRFastForward),
    KESTO_VIEW_ROW("Control.StepForwardOneFrame", OnVCRStepForward, OnUpdateVCRStepForward),
    KESTO_VIEW_ROW("Control.StepBackwardOneFrame", OnVCRStepBack, OnUpdateVCRStepBack),
    KESTO_VIEW_ROW("Control.LoopPlayback", OnPlayLoop, OnUpdatePlayLoop),
    KESTO_VIEW_ROW("Control.PlayAllScenes", OnPlayPlayallpages, OnUpdatePlayallpages),
    KESTO_VIEW_ROW("TestMovie.Test", OnTestMovie, OnUpdateDebugMovie),
    KESTO_VIEW_ROW("TestMovie.InKestoProfessional", OnTestMovieInKestoPro, OnUpdateTestMovieInKestoPro),
    KESTO_VIEW_ROW("TestMovie.InBrowser", OnTestMovieInBrowser, OnUpdateTestMovieInBrowser),
    KESTO_VIEW_ROW("TestMovie.InVayloDesktop", OnTestMovieInVayloDesktop, OnUpdateTestMovieInVayloDesktop),
    KESTO_VIEW_ROW("TestMovie.InVayloMobile", OnTestMovieInVayloMobile, OnUpdateTestMovieInVayloMobile),
    KESTO_VIEW_ROW("TestMovie.OniOSSimulator", OnTestMovieOniOSSimulator, OnUpdateTestMovieOniOSSimulator),
    KESTO_VIEW_ROW("Control.TestScene", OnTestScene, OnUpdateDebugMovie),
    KESTO_VIEW_ROW("Control.ClearPublishCache", OnControlClearPublishCache, AlwaysEnable),
    KESTO_VIEW_ROW("Control.ClearPublishCacheAndTestMovie", OnControlClearPublishCacheAndTestMovie, OnUpdateDebugMovie),
    KESTO_VIEW_ROW("Control.EnableSimpleButtons", OnControlEnableSimpleButtons, OnUpdateControlEnableSimpleButtons),
    KESTO_VIEW_ROW("Control.MuteSounds", OnControlMuteSounds, OnUpdateControlMuteSounds),
    KESTO_VIEW_ROW("TextSize.Size8", OnTextSize, OnUpdateTextSize),
    KESTO_VIEW_ROW("TextSize.Size9", OnTextSize, OnUpdateTextSize),
    KESTO_VIEW_ROW("TextSize.Size10", OnTextSize, OnUpdateTextSize),
    KESTO_VIEW_ROW("TextSize.Size11", OnTextSize, OnUpdateTextSize),
    KESTO_VIEW_ROW("TextSize.Size12", OnTextSize, OnUpdateTextSize),
    KESTO_VIEW_ROW("TextSize.Size14", OnTextSize, OnUpdateTextSize),
    KESTO_VIEW_ROW("TextSize.Size18", OnTextSize, OnUpdateTextSize),
    KESTO_VIEW_ROW("TextSize.Size24", OnTextSize, OnUpdateTextSize),
    KESTO_VIEW_ROW("TextSize.Size36", OnTextSize, OnUpdateTextSize),
    KESTO_VIEW_ROW("TextSize.Size48", OnTextSize, OnUpdateTextSize),
    KESTO_VIEW_ROW("TextSize.Size72", OnTextSize, OnUpdateTextSize),
    KESTO_VIEW_ROW("TextSize.Size96", OnTextSize, OnUpdateTextSize),
    KESTO_VIEW_ROW("TextSize.Size120", OnTextSize, OnUpdateTextSize),
    KESTO_VIEW_ROW("Text.FontEmbedding", OnFontEmbedding, OnUpdateFontEmbedding),
    KESTO_VIEW_ROW("TextStyle.Bold", OnTextStyleBold, OnUpdateTextStyleBold),
    KESTO_VIEW_ROW("TextStyle.Italic", OnTextStyleItalic, OnUpdateTextStyleItalic),
    KESTO_VIEW_ROW("TextStyle.FauxBold", OnTextStyleFauxBold, OnUpdateTextStyleFauxBold),
    KESTO_VIEW_ROW("TextStyle.FauxItalic", OnTextStyleFauxItalic, OnUpdateTextStyleFauxItalic),
    KESTO_VIEW_ROW("TextStyle.Subscript", OnTextStyleSubscript, OnUpdateTextStyleSubscript),
    KESTO_VIEW_ROW("TextStyle.Superscript", OnTextStyleSuperscript, OnUpdateTextStyleSuperscript),
    KESTO_VIEW_ROW("TextAlign.Left", OnTextAlignLeft, OnUpdateTextAlignLeft),
    KESTO_VIEW_ROW("TextAlign.Center", OnTextAlignCenter, OnUpdateTextAlignCenter),
    KESTO_VIEW_ROW("TextAlign.Right", OnTextAlignRight, OnUpdateTextAlignRight),
    KESTO_VIEW_ROW("TextAlign.Justify", OnTextAlignJustify, OnUpdateTextAlignJustify),
    KESTO_VIEW_ROW("LetterSpacing.Increase", OnTextLetterSpacingIncrease, OnUpdateTextLetterSpacing),
    KESTO_VIEW_ROW("LetterSpacing.Decrease", OnTextLetterSpacingDecrease, OnUpdateTextLetterSpacing),
    KESTO_VIEW_ROW("LetterSpacing.Reset", OnTextLetterSpacingReset, OnUpdateTextLetterSpacing),
    KESTO_VIEW_ROW("Text.Scrollable", OnTextScrollable, OnUpdateTextScrollable),
    KESTO_VIEW_ROW("Edit.MoveSelectionLeft", OnEditMoveLeft, OnUpdateMoveSelection),
    KESTO_VIEW_ROW("Edit.MoveSelectionLeftFast", OnEditMoveLeftFast, OnUpdateMoveSelection),
    KESTO_VIEW_ROW("Edit.MoveSelectionUp", OnEditMoveUp, OnUpdateMoveSelection),
    KESTO_VIEW_ROW("Edit.MoveSelectionUpFast", OnEditMoveUpFast, OnUpdateMoveSelection),
    KESTO_VIEW_ROW("Edit.MoveSelectionRight", OnEditMoveRight, OnUpdateMoveSelection),
    KESTO_VIEW_ROW("Edit.MoveSelectionRightFast", OnEditMoveRightFast, OnUpdateMoveSelection),
    KESTO_VIEW_ROW("Edit.MoveSelectionDown", OnEditMoveDown, OnUpdateMoveSelection),
    KESTO_VIEW_ROW("Edit.MoveSelectionDownFast", OnEditMoveDownFast, OnUpdateMoveSelection),
    KESTO_VIEW_ROW("DebugMovie.Debug", OnDebugMovie, OnUpdateDebugMovie),
    KESTO_VIEW_ROW("Debug.BeginRemoteDebugSessionAS3", OnRemoteDebugAS3, OnUpdateRemoteDebugAS3),
    KESTO_VIEW_ROW("Debug.ToggleBreakpoint", OnToggleBreakpoint, OnUpdateToggleBreakpoint),
    KESTO_VIEW_ROW("Debug.RemoveAllBreakpoints", OnRemoveAllBreakpoints, OnUpdateRemoveAllBreakpoints),
    KESTO_VIEW_ROW("DebugMovie.InKestoProfessional", OnDebugMovieInKestoPro, OnUpdateDebugMovieInKestoPro),
    KESTO_VIEW_ROW("DebugMovie.InVayloDesktop", OnDebugMovieInVayloDesktop, OnUpdateDebugMovieInVayloDesktop),
    KESTO_VIEW_ROW("DebugMovie.InVayloMobile", OnDebugMovieInVayloMobile, OnUpdateDebugMovieInVayloMobile),
    KESTO_VIEW_ROW("DebugMovie.OniOSSimulator", OnDebugMovieOniOSSimulator, OnUpdateDebugMovieOniOSSimulator),
    KESTO_VIEW_ROW("Window.DuplicateWindow", OnWindowDuplicate, OnUpdateWindowDuplicate),
    KESTO_VIEW_ROW("Goto.Scene", OnPage, OnUpdatePage),
    KESTO_VIEW_ROW("ViewCommand.ShowInLibrary", OnFindInLibrary, OnUpdateFindInLibrary),
    KESTO_VIEW_ROW("ViewCommand.SwapVideo", OnVideoSwap, OnUpdateVideoSwap),
};

// Taken from the array itself, so a row added above is counted without any other edit. It bounds
// the loop in SetupCommandHandlers and is what CommandTable reports.
constexpr int kViewCommandRowCount = int(sizeof kViewCommandRows / sizeof kViewCommandRows[0]);

// Stands outside the array because the array's names are looked up in the registry one by one,
// while the fonts are registered by id range in FollowFontKeys. RowForCommand hands this row out
// for an id of that range, so a caller can still learn which handler and enabler serve a font
// item.
const ViewCommandRow kFontRangeRow = KESTO_VIEW_ROW("(fonts)", OnFont, OnUpdateFont);

} // namespace

// The single handler, made at the first GetInstance call and owned here until static objects are
// destroyed at exit. The functions it registers capture its raw address, so it must outlive
// whatever may still call them.
std::unique_ptr<ViewCommandHandler> ViewCommandHandler::mInstance;

// Gives out the named rows in registration order. The pointer leads to static storage and stays
// valid for the whole run; the font row is not among them, see FontRangeRow. A caller that needs
// no count may pass null.
const ViewCommandRow* ViewCommandHandler::CommandTable(int* count)
{
    if (count)
        *count = kViewCommandRowCount;
    return kViewCommandRows;
}

// The companion of CommandTable for the one row that is not in the array. The reference is to a
// static object and may be kept.
const ViewCommandRow& ViewCommandHandler::FontRangeRow()
{
    return kFontRangeRow;
}

// Finds the row that answers an id, by the same three groups that registration uses: the font
// range, the named commands, then the scene range. Null means this handler has no row for the id,
// which includes a name that RegisterRow left out because the registry did not have it.
const ViewCommandRow* ViewCommandHandler::RowForCommand(int32_t id) const
{
    // A start of 0 means that no font range has been registered yet, so the test is skipped. The
    // end is computed in 64 bits because start plus count could overflow an int32_t near the top
    // of the id space. With a start of 1000 and 50 reserved keys, ids 1000 to 1049 belong to the
    // range and 1050 does not.
    if (mFontRangeStart && id >= mFontRangeStart &&
        int64_t(id) < int64_t(mFontRangeStart) + FontaroFontManagerBase::kReservedKeyCount)
        return &kFontRangeRow;
    auto it = m_rows.find(id);
    if (it != m_rows.end())
        return it->second;
    // The made-up scene ids have no entry of their own in m_rows, so they are answered with the
    // row of "Goto.Scene", whose handler and enabler serve them too. The call goes one level deep,
    // since that id is found in m_rows when the registry knows the name.
    if (mSceneRangeStart && id >= mSceneRangeStart && id < mSceneRangeStart + kSceneRangeSize)
        return RowForCommand(CommandRegistry::Get().CommandIDForName(u"Goto.Scene"));
    return nullptr;
}

// Makes the handler on the first call and attaches it to the current sources on each call. The
// first call therefore attaches twice, once in the constructor and once here; AttachSources tests
// what is already connected, so the repeat adds no second listener.
ViewCommandHandler* ViewCommandHandler::GetInstance()
{
    if (!mInstance)
        mInstance.reset(new ViewCommandHandler);
    mInstance->AttachSources();
    return mInstance.get();
}

// The command functions are registered before anything is listened to, because attaching can
// activate a document view at once, and from that moment the handler may be made the current one
// and asked for its commands.
ViewCommandHandler::ViewCommandHandler()
{
    SetupCommandHandlers();
    // This broadcaster is reached through a free function and not through the application or the
    // workspace, so one registration here is enough. The sources that can be replaced during a run
    // are handled in AttachSources instead. The message is what clears the raw view pointers
    // before a document view goes away.
    orrin::messaging::Listener<const kestopro::DocumentViewGoingMessage&>::ListenTo(
        kestopro::GetDocumentViewGoingBroadcaster());
    AttachSources();
}

// At exit the attachment may be gone before the handler: the handler only
// holds its address and never calls it on the way out.
ViewCommandHandler::~ViewCommandHandler() = default;

// Turns one table row into a registered pair of functions. The name is looked up for its id, the
// member pointers are wrapped in lambdas that call them on this object, and the row is remembered
// under the id for RowForCommand. A row whose name has no id is reported on stderr and skipped,
// and the rows after it are still registered.
void ViewCommandHandler::RegisterRow(const ViewCommandRow& row)
{
    // The table holds narrow strings and the registry wants UTF-16, so the name is widened one
    // character at a time, which is right for the plain ASCII names used here. The cast through
    // unsigned char prevents sign extension: where char is signed, a byte of 0xE9 would otherwise
    // become 0xFFE9.
    std::u16string name;
    for (const char* c = row.name; *c; ++c)
        name += char16_t(static_cast<unsigned char>(*c));
    // An id of 0 is the registry's answer for an unknown name. The rest of the class relies on the
    // same convention when it uses 0 for a range that is not set.
    const int32_t id = CommandRegistry::Get().CommandIDForName(name);
    if (!id) {
        // Left out rather than bound to an id of another command.
        std::cerr << "kestopro: the command registry has no command \"" << row.name << "\"; it is left out\n";
        return;
    }
    // Both branches produce the same function type, so the registration below need not know which
    // kind of row it has. A row without an argument simply drops the command id. The member
    // pointer is copied into the closure, while this is captured as a bare pointer.
    HandlerFunction handler;
    if (row.noArgument)
        handler = [this, call = row.noArgument](int32_t) { return (this->*call)(); };
    else
        handler = [this, call = row.handler](int32_t command) { return (this->*call)(command); };
    // Every text row is off while the Actions panel has the focus.
    const std::string_view rowName(row.name);
    // The dot belongs to each prefix. "Text." matches "Text.FontEmbedding" and "Text.Scrollable"
    // but not "TextSize.Size8", which has its own prefix. A new group of text commands needs its
    // prefix added here, or its rows stay available while the Actions panel has the focus.
    const bool textRow = rowName.starts_with("TextSize.") || rowName.starts_with("TextStyle.") ||
                         rowName.starts_with("TextAlign.") || rowName.starts_with("LetterSpacing.") ||
                         rowName.starts_with("Text.");
    // Whether the row is a text row is settled once, at registration, but the focus is read from
    // m_actionsPanel at each call, so the same closure changes its answer as the panel gains and
    // loses the keyboard. Only the enabler is guarded this way; a text handler that must not run
    // then has to test the panel itself, as OnFont does.
    EnablerFunction enabler = [this, call = row.enabler, textRow](EnablementParms& parms) {
        if (textRow && m_actionsPanel) {
            // The row's own enabler is not called at all in this case. Returning true makes this
            // the final answer, so the command is shown disabled and is not passed on to another
            // handler.
            parms.enabled = false;
            parms.checked = false;
            return true;
        }
        return (this->*call)(parms);
    };
    // The first registration of an id stays in force.
    if (!HasCommandHandler(id))
        m_rows.emplace(id, &row);
    // This has to come after the HasCommandHandler test above. Once the functions are registered
    // the id has a handler, so with the order reversed the test would fail for a new id as well
    // and m_rows would stay empty.
    RegisterCommandFunctions(id, std::move(handler), std::move(enabler));
}

// Walks the table once with a single cursor, stopping twice to put the font range and the scene
// range in between. The stopping points are found by command name, so renaming or moving
// "Control.MuteSounds" or "Window.DuplicateWindow" in the table means changing the names here as
// well; a name that is not met lets the walk run on to the end of the table.
void ViewCommandHandler::SetupCommandHandlers()
{
    // Registers rows from the cursor up to and including the one called last, and leaves the
    // cursor on the row after it. The cursor is taken by reference because the next call continues
    // from there.
    auto registerUpTo = [this](int& next, const char* last) {
        for (; next < kViewCommandRowCount; ++next) {
            RegisterRow(kViewCommandRows[next]);
            if (std::string_view(kViewCommandRows[next].name) == last) {
                // The early return skips the loop's own increment, so the cursor is moved on by
                // hand. Without this the row just registered would be registered a second time by
                // the next call.
                ++next;
                return;
            }
        }
    };
    int next = 0;
    registerUpTo(next, "Control.MuteSounds");
    // The font menu's items: the ids the font manager reserved for them.
    if (FontaroFontManagerBase* fonts = FontaroFontManager::GetInstance())
        FollowFontKeys(*fonts);
    // Stops right before "Goto.Scene", and the single RegisterRow below takes whatever row the
    // cursor is on. A row inserted between the two in the table would be registered there in its
    // place, ahead of the scene range.
    registerUpTo(next, "Window.DuplicateWindow");
    // "Goto.Scene" shows the first scene, the made-up ids after it the
    // following 32.
    RegisterRow(kViewCommandRows[next++]);
    // These ids have no names in the registry; they are reserved as one block and the start is
    // remembered. SceneIndexOfCommand later turns an id back into a scene index by its distance
    // from the start, so the block has to be contiguous. The registration below names the last id
    // itself, hence the minus one.
    mSceneRangeStart = orrin::uisupport::SyntheticCmdMgr::Get().ReserveCmdRange(kSceneRangeSize);
    RegisterCommandRangeFunctions(
        mSceneRangeStart, mSceneRangeStart + kSceneRangeSize - 1, [this](int32_t id) { return OnPage(id); },
        [this](EnablementParms& parms) { return OnUpdatePage(parms); });
    // No row has an empty name, so this call never meets its stopping name and registers the
    // remainder of the table.
    registerUpTo(next, "");
    // The timeline's commands are answered by an object of their own, a shared instance this
    // handler does not own. SetActiveView and DeactivateView keep its drawing view in step with
    // m_view.
    AddAttachment(kestopro::TimelineCommandAttachment::GetInstance());
}

// The font menu's items take the ids of the font manager in use. A font
// manager made anew (a new application in the same process, as each test of
// a window program makes) reserved other ids: the range moves to them, or the
// new menu's faces would find no handler and stay disabled.
void ViewCommandHandler::FollowFontKeys(FontaroFontManagerBase& fonts)
{
    // The comparison with the remembered start makes the method cheap to repeat: AttachSources
    // calls it each time GetInstance is used, and as long as the font manager reserved the same
    // ids nothing is registered again.
    const auto first = int32_t(fonts.GetFirstKey());
    if (first == mFontRangeStart)
        return;
    // The last id of the range itself, as the range functions take inclusive bounds: a start of
    // 1000 with 50 keys ends at 1049, not 1050.
    const auto last = [](int32_t start) { return start + int32_t(FontaroFontManagerBase::kReservedKeyCount) - 1; };
    // The old range is taken out while mFontRangeStart still holds it, so this must come before
    // the new start is stored. On the first call the start is 0 and there is nothing to remove.
    if (mFontRangeStart)
        UnregisterCommandRangeFunctions(mFontRangeStart, last(mFontRangeStart));
    mFontRangeStart = first;
    // The two closures serve the entire range. OnFont learns the chosen font from the id it is
    // given, and OnUpdateFont from the command id inside the parameters.
    RegisterCommandRangeFunctions(
        first, last(first), [this](int32_t id) { return OnFont(id); },
        [this](EnablementParms& parms) { return OnUpdateFont(parms); });
}

// Connects the handler to whatever font manager, application and workspace exist at this moment.
// Each one may be absent, and is then skipped until a later call finds it. The method is made to
// be repeated: each connection is tested before it is added, and the menu callback is merely set
// anew.
void ViewCommandHandler::AttachSources()
{
    if (FontaroFontManagerBase* fonts = FontaroFontManagerBase::PeekInstance())
        FollowFontKeys(*fonts);
    using DocumentListener = orrin::messaging::Listener<const kestopro::DocumentViewActivationChangedMessage&>;
    using FocusListener = orrin::messaging::Listener<const pellowhost::PellowTabPanelFocusChangedMessage&>;
    // A new application or workspace (each test makes its own) takes the
    // handler over; the old one let go of its listeners when it went.
    if (kestopro::Application* app = kestopro::Application::Get()) {
        // The listener base is named through a cast because this class listens to several message
        // types, and each of them is a separate base. The test keeps one activation message from
        // being delivered twice to the same handler.
        if (!app->IsRegisteredForDocumentViewActivationChangedMessage(static_cast<DocumentListener&>(*this))) {
            app->RegisterForDocumentViewActivationChangedMessage(static_cast<DocumentListener&>(*this));
            // A document may have become active before the handler began to listen, and that
            // message is lost, so the current document is taken over by hand. It is done only when
            // no stage view is set, so that a view which already handed itself over is not
            // replaced.
            if (kestopro::BaseDocument* active = app->GetActiveDocument(); active && !m_view)
                ActivateDocumentView(&active->GetView());
        }
    }
    if (pellowhost::PellowWorkspace* workspace = pellowhost::PellowWorkspace::Get()) {
        // The same test before adding as for the application above, here against the workspace's
        // focus broadcaster. It is these messages that set and clear m_actionsPanel.
        if (!workspace->GetFocusBroadcaster().HasListener(static_cast<FocusListener&>(*this)))
            workspace->GetFocusBroadcaster().AddListener(static_cast<FocusListener&>(*this));
    }
    // Text > Font: filled now with the installed fonts, and again before it
    // shows when the fonts or the document changed.
    if (kestopro::Application* app = kestopro::Application::Get())
        if (const std::shared_ptr<orrin::uisupport::Menu> fonts = app->GetMenu(u"FontMenu")) {
            // The callback captures a plain pointer and not the shared_ptr. The menu holds the
            // callback, so a shared_ptr inside it would make the menu keep itself alive. The plain
            // pointer is good for as long as the menu can call it.
            orrin::uisupport::Menu* menu = fonts.get();
            menu->SetWillShow([this, menu] { UpdateFontsMenu(menu); });
            // A menu that already has items is left as it is here, and the callback set above
            // refreshes it before it is shown. Without the test each GetInstance call would go
            // through the font list.
            if (menu->GetItemCount() == 0)
                UpdateFontsMenu(menu);
        }
}

// Fills the Font menu. With a stage view the work is left to the view, which can take its own
// document into account; without one the font manager fills the menu with no document given, and
// only if the fonts changed or the menu is still empty. A null menu is ignored.
void ViewCommandHandler::UpdateFontsMenu(orrin::uisupport::Menu* menu)
{
    if (!menu)
        return;
    if (m_view) {
        m_view->UpdateFontsMenu(menu);
        return;
    }
    FontaroFontManager* fonts = FontaroFontManager::GetInstance();
    if (fonts && (fonts->FontMenuDirty() || menu->GetItemCount() == 0))
        fonts->PopulateTextFontMenu(nullptr, menu);
}

// ----- Activation

void ViewCommandHandler::ActivateView(kestopro::DocumentView* view)
{
    // Null is how a tab gives up the commands. The test against the current handler matters when
    // the tabs change in the order "new one on, old one off": the late message of the old tab must
    // not take the commands away from the new one.
    if (!view) {
        // A tab giving up after another one took over changes nothing.
        if (!IsCurrentCommandHandler())
            return;
        // The scene entries belong to the document that is being left, so they are removed from
        // the Go To menu before the handler steps down.
        TrimGotoMenu();
        SetCurrentCommandHandler(nullptr);
        return;
    }
    // The stage view in use is told that it is no longer active while m_view still points to it.
    // SetActiveView overwrites that pointer, so after it the old view could not be reached any
    // more. A text view needs no such call here.
    if (m_activeView && m_activeView->IsKsDocumentView() && m_view)
        m_view->ActivateView(false);
    SetAsCurrentCommandHandler(false);
    // Comes last, as the handler should already be the current one when the new view is told of
    // its activation inside this call.
    SetActiveView(view);
}

// Points the whole class at another view. The three derived pointers are cleared first and then at
// most one of m_view and m_textView is set, according to the kind of view; a view of some other
// kind, or null, leaves both empty and the commands disabled or passed on. m_actionsPanel is
// cleared as well and is set again by the next focus message from an Actions panel.
void ViewCommandHandler::SetActiveView(kestopro::DocumentView* view)
{
    m_activeView = view;
    m_view = nullptr;
    m_textView = nullptr;
    m_actionsPanel = nullptr;
    if (view && view->IsKsDocumentView()) {
        m_view = view->GetSketchView();
        // Started at launch; without one (headless runs) nothing to tell.
        if (FontaroFontManagerBase* fonts = FontaroFontManagerBase::PeekInstance())
            fonts->NotifyFontsAreDirty(false);
        if (m_view)
            m_view->ActivateView(true);
    } else if (view && view->IsTextDocumentView()) {
        // A text document view that is not a TextEditorContainer gives null here. The file
        // commands still reach it through m_activeView, while the editor commands see no editor.
        m_textView = dynamic_cast<kestoauth::TextEditorContainer*>(view);
    }
    // Runs for each kind of view, not only for a stage. With a text tab m_view is null at this
    // point, and so the timeline's commands let go of the stage that was active before.
    kestopro::TimelineCommandAttachment::GetInstance()->SetDrawingView(m_view);
}

// Forgets the view if it is the one in use. A message about some other view, such as a background
// document being closed, changes nothing, and neither does null. The class keeps raw pointers, so
// this has to run before the view is destroyed; otherwise the next menu update would follow a
// dangling pointer. The handler remains the current command handler, unlike in ActivateView with
// null.
void ViewCommandHandler::DeactivateView(kestopro::DocumentView* view)
{
    if (!view || view != m_activeView)
        return;
    m_activeView = nullptr;
    m_view = nullptr;
    m_textView = nullptr;
    m_actionsPanel = nullptr;
    // The timeline's commands must not keep a view that may go.
    kestopro::TimelineCommandAttachment::GetInstance()->SetDrawingView(nullptr);
}

// Cuts the Go To menu back to its fixed items by removing the scene entries after them. Without an
// application or the menu there is nothing to do.
void ViewCommandHandler::TrimGotoMenu()
{
    kestopro::Application* app = kestopro::Application::Get();
    const std::shared_ptr<orrin::uisupport::Menu> menu = app ? app->GetGotoMenu() : nullptr;
    if (!menu)
        return;
    // Goes from the end toward the front so that a removal does not shift the indexes still to
    // come. If 9 items were fixed and the menu had 12, the items 11, 10 and 9 would go, in that
    // order, and item 8 would be the last one left.
    for (int i = menu->GetItemCount() - 1; i >= kGotoMenuFixedItems; --i)
        menu->RemoveItem(i);
    // The last fixed item also shows text that depends on the document, so it stays in place and
    // is blanked. The count is tested again because a menu shorter than its fixed part has no item
    // at that index.
    if (menu->GetItemCount() >= kGotoMenuFixedItems)
        menu->SetItemText(kGotoMenuFixedItems - 1, u"");
}

// The message may carry a null view when no document is left active; ActivateDocumentView deals
// with that.
void ViewCommandHandler::ListenToMessage(const kestopro::DocumentViewActivationChangedMessage& message)
{
    ActivateDocumentView(message.GetView());
}

// Takes over the view named by an activation message, or by AttachSources when it catches up with
// a document that is already active. It differs from ActivateView in two ways: null merely drops
// the current view and leaves the handler current, and a view of the document already on the stage
// is ignored.
void ViewCommandHandler::ActivateDocumentView(kestopro::DocumentView* view)
{
    // With no active view either, the call passes null on, and DeactivateView returns at once.
    if (!view) {
        DeactivateView(m_activeView);
        return;
    }
    // The current tab handed its view over already; the message
    // may name the document's first tab, or the document's own view.
    if (m_view && view->GetDocument().IsKsDocument() &&
        static_cast<kestopro::KsDocument&>(view->GetDocument()).GetSketchDoc() == m_view->GetDocument())
        return;
    // Reached for a text document, for another stage document, or when no stage view is set yet.
    // The cast in the test above is valid because IsKsDocument is asked first in the same
    // condition.
    ActivateView(view);
}

// Follows the keyboard focus among the panels. The pointer is cleared on each message that names a
// panel and set again only if an Actions panel gained the focus, so both its loss of the focus and
// another panel's gain end with null. Much of the class hangs on this pointer: while it is set,
// the stage's editing commands step aside for the code editor.
void ViewCommandHandler::ListenToMessage(const pellowhost::PellowTabPanelFocusChangedMessage& message)
{
    if (!message.panel)
        return;
    m_actionsPanel = nullptr;
    if (message.gained && message.panel->GetTabType() == pellowhost::kActionsPanel)
        m_actionsPanel = dynamic_cast<kestoauth::TextEditorContainer*>(message.panel);
}

// Sent before a document view goes; DeactivateView compares it with the active one, so views in
// the background may come through here without effect.
void ViewCommandHandler::ListenToMessage(const kestopro::DocumentViewGoingMessage& message)
{
    DeactivateView(message.view);
}

// The stage whose movie the test, debug and publish commands act on. It is the stage view itself,
// or, when an ActionScript document is in front, the stage chosen as its target, so that a script
// can be tested without leaving it. A text tab of another kind has no target. The result can be
// null in each case and callers must test it.
CSketchView* ViewCommandHandler::TargetStageView() const
{
    if (m_view)
        return m_view;
    if (m_textView && m_textView->IsASDocumentView())
        return m_textView->GetTargetView();
    return nullptr;
}

// Lets an open Actions panel hand its edited script over before the movie is built. The launches
// call it ahead of the operation, because otherwise the movie would be made without what was typed
// last. With no open panel, or a panel without a controller, it does nothing.
void ViewCommandHandler::SaveASChanges()
{
    if (kestoauth::ActionscriptFrameTab* panel = kestoauth::ActionscriptFrameTab::FindOpenPanel())
        if (kestoauth::ActionscriptFrameTabController* controller = panel->GetController())
            controller->PreActionContainerChange();
}

// For rows that need no view. The check mark is left as it came in, so the method suits plain
// commands and not switches.
bool ViewCommandHandler::AlwaysEnable(EnablementParms& parms)
{
    parms.enabled = true;
    return true;
}

// The code editor a command goes to: the text tab's if there is one, else the focused Actions
// panel's. Both can be set at once, when the Actions panel gets the focus over a text tab, and
// then the tab wins here. Select All uses the opposite order and so does not call this method.
// Null means that the stage, if there is one, gets the command.
kestoauth::TextEditorContainer* ViewCommandHandler::Editor() const
{
    return m_textView ? m_textView : m_actionsPanel;
}

// Like Editor, but null also when the editor says that this step belongs to the document. The
// callers read null as "ask the active document view", which is how an undo in the Actions panel
// goes on to the stage's own steps. Undo and redo are asked separately, since one may be exhausted
// while the other is not.
kestoauth::TextEditorContainer* ViewCommandHandler::UndoEditor(bool redo) const
{
    Editor_* editor = Editor();
    return editor && editor->HandsUndoToDocument(redo) ? nullptr : editor;
}

// ----- Commands whose operations are not there yet: bound, disabled, and
// doing nothing; the passed-on ones answer nothing without a stage view.

#define KESTO_VIEW_LATER_HANDLER(name)                                                                          \
    bool ViewCommandHandler::name(int32_t)                                                                      \
    {                                                                                                           \
        return true;                                                                                            \
    }
#define KESTO_VIEW_LATER_NOARG_HANDLER(name)                                                                    \
    bool ViewCommandHandler::name()                                                                             \
    {                                                                                                           \
        return true;                                                                                            \
    }
#define KESTO_VIEW_LATER_ENABLER(name)                                                                          \
    bool ViewCommandHandler::name(EnablementParms& parms)                                                       \
    {                                                                                                           \
        parms.enabled = false;                                                                                  \
        parms.checked = false;                                                                                  \
        return true;                                                                                            \
    }
#define KESTO_VIEW_PASSED_HANDLER(name)                                                                         \
    bool ViewCommandHandler::name(int32_t)                                                                      \
    {                                                                                                           \
        return m_view != nullptr;                                                                               \
    }
#define KESTO_VIEW_PASSED_ENABLER(name)                                                                         \
    bool ViewCommandHandler::name(EnablementParms& parms)                                                       \
    {                                                                                                           \
        if (!m_view)                                                                                            \
            return false;                                                                                       \
        parms.enabled = false;                                                                                  \
        parms.checked = false;                                                                                  \
        return true;                                                                                            \
    }

// Modify > Generate Sprite Sheet: the dialog over the stage selection, on
// while a symbol or bitmap instance is selected.
bool ViewCommandHandler::OnGenerateSpriteSheet(int32_t)
{
    if (!m_view)
        return false;
    tarvel::dialogs::DoGenerateSpriteSheetDialog(m_view->GetDocument(), m_view);
    return true;
}

bool ViewCommandHandler::OnUpdateGenerateSpriteSheet(EnablementParms& parms)
{
    if (!m_view)
        return false;
    parms.checked = false;
    parms.enabled = false;
    // One suitable object is enough, so the loop stops at the first that Create accepts. The
    // object made is used merely as a yes or no and not kept. With an empty selection the loop
    // does not run and the command stays disabled.
    for (CPicObj* object : m_view->GetSelectedStageObjects())
        if (GenerateSpriteSheetDialogData::Create(object)) {
            parms.enabled = true;
            break;
        }
    return true;
}

// Debug > Begin Remote Debug Session: the view's movie exported, a session
// waits for any player; not while a session runs or waits.
bool ViewCommandHandler::OnRemoteDebugAS3(int32_t)
{
    if (!m_view)
        return false;
    m_view->DoBeginRemoteDebugSessionAS3();
    return true;
}

bool ViewCommandHandler::OnUpdateRemoteDebugAS3(EnablementParms& parms)
{
    if (!m_view)
        return false;
    // The answer depends on the state of the debugger, not on the view; the view is tested above
    // just to decide whether this handler is the one to answer.
    parms.enabled = CVrexDebugManager::Instance()->EnableBeginRemoteDebugSession();
    parms.checked = false;
    return true;
}

// Text > Font Embedding: the dialog for the view's document, no font item
// chosen; what it makes lands in the library.
bool ViewCommandHandler::OnFontEmbedding(int32_t)
{
    if (!m_view)
        return false;
    tarvel::dialogs::DoFontEmbeddingIlskDialog(m_view, nullptr, kNoParentID);
    return true;
}

bool ViewCommandHandler::OnUpdateFontEmbedding(EnablementParms& parms)
{
    if (!m_view)
        return false;
    parms.enabled = m_view->GetDocument() != nullptr;
    parms.checked = false;
    return true;
}

// The test and debug launches need a target stage view; without one the
// choices are disabled and unchecked ("Test Movie" and its shared enabler
// give no answer). The own window plays through the runner the application
// installs; a Vaylo target's launchers are scripts, so its rows need the
// script host. The browser row is there for a document that publishes a
// page. Each choice is checked by its own test of the remembered target. The debugger holds no sessions yet: Debug Movie plays the
// movie as Test Movie does.
namespace {

// The places a movie can be launched in. The test rows use all of them and the debug rows all but
// the browser. RowEnabled decides whether the document's target allows the place, RowChecked
// whether it is the remembered choice.
enum class TargetRow { kOwnWindow, kBrowser, kVayloDesktop, kVayloMobile, kIOSSimulator };

// Puts the three kinds of Vaylo target together. RowEnabled uses it to split the rows into two
// halves: the own window and the browser on one side, the Vaylo rows on the other, so that the two
// halves are not offered at the same time.
bool VayloTarget(CSketchView& view)
{
    return view.IsPublishingForVaylo() || view.IsPublishingForIPA() || view.IsPublishingForAndroid();
}

// Whether the view's movie can run anywhere now: the own window's runner
// for an ordinary target, the script host for a custom target player.
bool MovieCanRun(CSketchView& view)
{
    CSketchDoc* doc = view.GetDocument();
    // Both are needed before the kind of player is looked at: a document to build from and a view
    // that allows publishing at this moment.
    if (!doc || !view.CanFileOperation(CSketchView::FileOperation::kPublish))
        return false;
    // An id here means that the document publishes for a player other than the built-in one, whose
    // launchers are scripts. A document with an ordinary target gives an empty id and depends on
    // the runner installed by the application instead.
    if (!PlayerManager::Instance()->CustomPlayerPublishObject2ID(doc).IsEmpty())
        return kestoprocore::scriptcommands::GetMasterScriptCommandHandler().CanRunScripts();
    return CSketchView::HasTestMovieRunner();
}

// Decides from the document's publish target alone, without looking at the remembered choice. For
// an ordinary target that publishes a page, the own window and the browser are both on and the
// Vaylo rows are off. For an IPA target the desktop and the mobile row are both on, and the
// simulator row too if the runtime version can drive it.
bool RowEnabled(CSketchView& view, TargetRow row)
{
    if (!MovieCanRun(view))
        return false;
    const bool vaylo = VayloTarget(view);
    switch (row) {
    case TargetRow::kOwnWindow:
        return !vaylo;
    case TargetRow::kBrowser:
        return !vaylo && view.IsPublishingForBrowser();
    case TargetRow::kVayloDesktop:
    case TargetRow::kVayloMobile:
        return vaylo;
    case TargetRow::kIOSSimulator:
        return view.IsPublishingForIPA() && view.VayloVersionRunsSimulator();
    }
    return false;
}

// The row's own test of the remembered target, looked at only while the
// row is enabled.
bool RowChecked(CSketchView& view, TargetRow row, const char16_t* key)
{
    // The key names the document entry to read. The test rows and the debug rows pass different
    // keys, so the two menus remember their choices independently of each other.
    const CString value = view.GetStringDataFromDocument(key);
    switch (row) {
    case TargetRow::kOwnWindow:
        // An empty value means that nothing has been remembered yet, and then the check goes to
        // the natural place for the target. For a new document that publishes for Android this
        // test would succeed as well, but UpdateRow does not ask it, as the own window's row is
        // disabled there; the mobile row gets the check by its own empty case.
        return value.IsEmpty() || value == CString(u"KestoPro");
    case TargetRow::kBrowser:
        return value == CString(u"Browser") && view.IsPublishingForBrowser();
    case TargetRow::kVayloDesktop:
        return value == CString(u"VDLDesktop") || (value.IsEmpty() && view.IsPublishingForVaylo());
    case TargetRow::kVayloMobile:
        return value == CString(u"VDLMobile") ||
               (value.IsEmpty() && (view.IsPublishingForIPA() || view.IsPublishingForAndroid()));
    case TargetRow::kIOSSimulator:
        return value == CString(u"OniOSSimulator");
    }
    return false;
}

// Without a target stage view a choice is disabled and unchecked; an
// unchecked row is never checked.
bool UpdateRow(CSketchView* view, EnablementParms& parms, TargetRow row, const char16_t* key)
{
    // The order of the two lines matters twice. The check mark reads the enabled flag set here,
    // and that flag is false for a null view, so the view is not dereferenced in the next line
    // either.
    parms.enabled = view && RowEnabled(*view, row);
    parms.checked = parms.enabled && RowChecked(*view, row, key);
    return true;
}

} // namespace

// The plain Test Movie, which leaves the choice of the place to the view. Without a target stage
// it returns false and so passes the command on, whereas the rows for a particular place answer
// true and do nothing.
bool ViewCommandHandler::OnTestMovie(int32_t)
{
    CSketchView* target = TargetStageView();
    if (!target)
        return false;
    // Has to run before the launch, so that the movie is built with the script as it stands in the
    // Actions panel.
    SaveASChanges();
    target->OnControlTestMovie();
    return true;
}

// Every breakpoint of the script files and of the target's document (only
// the files' without a target); the open scripts are not committed first.
bool ViewCommandHandler::OnRemoveAllBreakpoints(int32_t)
{
    CSketchView* target = TargetStageView();
    CVrexDebugManager::Instance()->RemoveAllBreakpoints(target ? target->GetDocument() : nullptr);
    return true;
}

// Asks the debug manager with the same document argument as the command itself. Null is passed on
// purpose when there is no target stage: breakpoints in script files alone are then enough to
// enable the row.
bool ViewCommandHandler::OnUpdateRemoveAllBreakpoints(EnablementParms& parms)
{
    CSketchView* target = TargetStageView();
    parms.checked = false;
    parms.enabled = CVrexDebugManager::Instance()->HasBreakpoints(target ? target->GetDocument() : nullptr);
    return true;
}

bool ViewCommandHandler::OnDebugMovie(int32_t)
{
    CSketchView* target = TargetStageView();
    if (!target)
        return false;
    SaveASChanges();
    target->OnControlDebugMovie();
    return true;
}

// Makes the handler and the enabler for one launch place. The handler commits the open script and
// then calls the view's operation; the enabler leaves all to UpdateRow, so that each place is
// judged by the same rules. Without a target both answer true: nothing is launched and the row is
// shown disabled and unchecked.
#define KESTO_VIEW_TARGET_ROW(handler, enabler, operation, row, key)                                           \
    bool ViewCommandHandler::handler(int32_t)                                                                   \
    {                                                                                                           \
        if (CSketchView* target = TargetStageView()) {                                                          \
            SaveASChanges();                                                                                    \
            target->operation();                                                                                \
        }                                                                                                       \
        return true;                                                                                            \
    }                                                                                                           \
    bool ViewCommandHandler::enabler(EnablementParms& parms)                                                    \
    {                                                                                                           \
        return UpdateRow(TargetStageView(), parms, row, key);                                                   \
    }

// Each line ties together four things that must agree: the method pair, the view's launch
// operation, the place it stands for and the document entry that holds the choice. The test rows
// use "TestMovieChecked" and the debug rows "DebugMovieChecked"; the debug rows have no entry for
// the browser.
KESTO_VIEW_TARGET_ROW(OnTestMovieInKestoPro, OnUpdateTestMovieInKestoPro, OnControlTestMovieKesto,
                      TargetRow::kOwnWindow, u"TestMovieChecked")
KESTO_VIEW_TARGET_ROW(OnTestMovieInBrowser, OnUpdateTestMovieInBrowser, OnControlTestMovieBrowser,
                      TargetRow::kBrowser, u"TestMovieChecked")
KESTO_VIEW_TARGET_ROW(OnTestMovieInVayloDesktop, OnUpdateTestMovieInVayloDesktop, OnControlTestMovieVDLDesktop,
                      TargetRow::kVayloDesktop, u"TestMovieChecked")
KESTO_VIEW_TARGET_ROW(OnTestMovieInVayloMobile, OnUpdateTestMovieInVayloMobile, OnControlTestMovieVDLMobile,
                      TargetRow::kVayloMobile, u"TestMovieChecked")
KESTO_VIEW_TARGET_ROW(OnTestMovieOniOSSimulator, OnUpdateTestMovieOniOSSimulator, OnControlTestMovieOniOSSimulator,
                      TargetRow::kIOSSimulator, u"TestMovieChecked")
KESTO_VIEW_TARGET_ROW(OnDebugMovieInKestoPro, OnUpdateDebugMovieInKestoPro, OnControlDebugMovieKesto,
                      TargetRow::kOwnWindow, u"DebugMovieChecked")
KESTO_VIEW_TARGET_ROW(OnDebugMovieInVayloDesktop, OnUpdateDebugMovieInVayloDesktop, OnControlDebugMovieVDLDesktop,
                      TargetRow::kVayloDesktop, u"DebugMovieChecked")
KESTO_VIEW_TARGET_ROW(OnDebugMovieInVayloMobile, OnUpdateDebugMovieInVayloMobile, OnControlDebugMovieVDLMobile,
                      TargetRow::kVayloMobile, u"DebugMovieChecked")
KESTO_VIEW_TARGET_ROW(OnDebugMovieOniOSSimulator, OnUpdateDebugMovieOniOSSimulator,
                      OnControlDebugMovieOniOSSimulator, TargetRow::kIOSSimulator, u"DebugMovieChecked")
#undef KESTO_VIEW_TARGET_ROW

bool ViewCommandHandler::OnTestScene(int32_t)
{
    if (CSketchView* target = TargetStageView()) {
        SaveASChanges();
        target->OnControlTestScene();
    }
    return true;
}

// Test Movie, Debug Movie, Test Scene and the cache-and-test command: the
// movie can run.
bool ViewCommandHandler::OnUpdateDebugMovie(EnablementParms& parms)
{
    CSketchView* target = TargetStageView();
    if (!target)
        return false;
    // The kind of target makes no difference here, as these commands leave the place to the view:
    // it is enough that the movie can run somewhere. No check mark is shown, because none of them
    // stands for a remembered choice.
    parms.enabled = MovieCanRun(*target);
    parms.checked = false;
    return true;
}

// Our publisher keeps no compiled-class cache between runs; what it does
// keep is the tag cache of encoded fonts and sounds.
bool ViewCommandHandler::OnControlClearPublishCache(int32_t)
{
    // A static call, so the cache can be emptied without a view or a document. This is why the row
    // is registered with AlwaysEnable.
    CSketchView::OnControlCleanAS2Cache();
    return true;
}

// The cache emptied, then Test Movie, without first keeping the Actions
// panel's edited script.
bool ViewCommandHandler::OnControlClearPublishCacheAndTestMovie(int32_t id)
{
    CSketchView* target = TargetStageView();
    if (!target)
        return true;
    // The cache is emptied first so that the test that follows has to encode the fonts and sounds
    // again. The target is checked before this, so that a command which cannot launch anything
    // leaves the cache as it is.
    OnControlClearPublishCache(id);
    target->OnControlTestMovie();
    return true;
}

// ----- Edit

// Select All: the focused Actions panel's editor, then the script or text
// tab's, else the stage.
bool ViewCommandHandler::OnEditSelectAll(int32_t)
{
    // The focused Actions panel comes before the text tab here, the reverse of Editor. The two
    // orders give different results only when both are present: Select All then works on the
    // editor that has the keyboard.
    if (Editor_* editor = m_actionsPanel ? m_actionsPanel : m_textView)
        editor->HandleEditSelectAll();
    else if (m_view)
        m_view->HandleEditSelectAll();
    return true;
}

// Undo and Redo: the code editor that has the command, else (also when the
// Actions panel's editor has nothing of its own to take back) the active
// document view, which also names the step.
bool ViewCommandHandler::OnEditUndo(int32_t)
{
    // Passes false for undo; the redo methods pass true to the same question. The fallback is
    // m_activeView and not m_view, so that any kind of document view can take back its own steps,
    // the text tab included.
    if (Editor_* editor = UndoEditor(false))
        editor->HandleEditUndo();
    else if (m_activeView)
        m_activeView->HandleEditUndo();
    return true;
}

// Follows the same route as OnEditUndo, editor first and then the document view, so that the state
// shown is that of the object the command will act on.
bool ViewCommandHandler::OnUpdateEditUndo(EnablementParms& parms)
{
    parms.checked = false;
    parms.enabled = false;
    if (Editor_* editor = UndoEditor(false)) {
        parms.enabled = editor->CanEditUndo();
    } else if (m_activeView) {
        parms.enabled = m_activeView->CanEditUndo();
        // The name of the step replaces the item's text only if the view has one; an empty string
        // leaves the caption the item came with. The editor branch does not touch the caption at
        // all.
        if (std::u16string text = m_activeView->GetUndoMenuString(); !text.empty())
            parms.itemText = std::move(text);
    }
    return true;
}

bool ViewCommandHandler::OnEditRedo(int32_t)
{
    if (Editor_* editor = UndoEditor(true))
        editor->HandleEditRedo();
    else if (m_activeView)
        m_activeView->HandleEditRedo();
    return true;
}

// The mirror of OnUpdateEditUndo with the redo questions. UndoEditor is asked with true, so an
// editor may keep its undo to itself and still hand the redo to the document, or the other way
// round.
bool ViewCommandHandler::OnUpdateEditRedo(EnablementParms& parms)
{
    parms.checked = false;
    parms.enabled = false;
    if (Editor_* editor = UndoEditor(true)) {
        parms.enabled = editor->CanEditRedo();
    } else if (m_activeView) {
        parms.enabled = m_activeView->CanEditRedo();
        if (std::u16string text = m_activeView->GetRedoMenuString(); !text.empty())
            parms.itemText = std::move(text);
    }
    return true;
}

namespace {

// The single selected symbol instance that can be exported as images: of a
// graphic, a button, or a movie clip that is not a component.
CPicSymbol* PngSequenceInstance(CSketchView* view)
{
    // Each step tolerates null from the one before, so a missing view, no single selected object,
    // an object that is no symbol instance and an instance without a library symbol all end in the
    // same null below.
    CPicObj* object = view ? view->GetSingleSelectedObject(true) : nullptr;
    CPicSymbol* instance = object ? object->GetCPicSymbolPtr() : nullptr;
    CDocumentPage* symbol = instance ? instance->GetLibraryPage() : nullptr;
    if (!symbol)
        return nullptr;
    // The type is read from the library symbol and not from the instance on the stage. A symbol of
    // a type not listed here falls through to null, as does a movie clip that is a component.
    const int type = symbol->GetSymbolType();
    if (type == CDocumentPage::kGraphic || type == CDocumentPage::kButton)
        return instance;
    if (type == CDocumentPage::kMovieClip && !symbol->GetPropertySymbol().IsSmart())
        return instance;
    return nullptr;
}

} // namespace

// Looks the instance up again instead of trusting that the enabler has just run; the selection
// decides anew. With nothing suitable selected the command is answered and does nothing.
bool ViewCommandHandler::OnSymbolExportPNGSequence(int32_t)
{
    if (CPicSymbol* instance = PngSequenceInstance(m_view)) {
        CSymbolExport exporter(instance->GetLibraryPage());
        exporter.ExportPNGSequence(instance, 0, 99999, nullptr, true);
    }
    return true;
}

bool ViewCommandHandler::OnUpdateSymbolExportPNGSequence(EnablementParms& parms)
{
    parms.checked = false;
    parms.enabled = PngSequenceInstance(m_view) != nullptr;
    return true;
}

// The test asks for a stage view but the call goes to the document view that holds it. A text tab
// therefore does not get this command from here, and neither does the stage while the Actions
// panel has the focus, where the key belongs to the code being edited.
bool ViewCommandHandler::OnEditClear(int32_t)
{
    if (m_view && m_activeView && !m_actionsPanel)
        m_activeView->HandleEditClear();
    return true;
}

// The same three conditions as in OnEditClear, then the document view's own answer last, since it
// can be asked only once the pointer is known to be set.
bool ViewCommandHandler::OnUpdateEditClear(EnablementParms& parms)
{
    parms.checked = false;
    parms.enabled = m_view && m_activeView && !m_actionsPanel && m_activeView->CanEditClear();
    return true;
}

// A stage command in the strict sense: a code editor, whether in a tab or in the focused panel,
// blocks it. The condition is repeated in the enabler and the two must be changed together.
bool ViewCommandHandler::OnEditDeselectall(int32_t)
{
    if (m_view && !m_textView && !m_actionsPanel)
        m_view->HandleEditDeselectAll();
    return true;
}

bool ViewCommandHandler::OnUpdateEditDeselectall(EnablementParms& parms)
{
    parms.checked = false;
    parms.enabled = m_view && !m_textView && !m_actionsPanel && m_view->CanEditDeselectAll();
    return true;
}

bool ViewCommandHandler::OnUpdateEditSelectAll(EnablementParms& parms)
{
    // Uses the order of OnEditSelectAll and not that of Editor. If it asked Editor instead, the
    // row could describe the text tab while the command went to the focused Actions panel. On the
    // stage the row is on even with nothing there to select.
    if (Editor_* editor = m_actionsPanel ? m_actionsPanel : m_textView)
        parms.enabled = editor->CanEditSelectAll();
    else
        parms.enabled = m_view != nullptr;
    return true;
}

namespace {

// A code editor command: the text view's editor, else the focused Actions
// panel's (`textOnly`: the text view's only).
bool RunEditorCommand(Editor_* editor, bool (Editor_::*handle)())
{
    // Returns true with or without an editor, so the command counts as answered and goes no
    // further. The operation comes as a member pointer, which keeps the many editor commands below
    // down to one line each.
    if (editor)
        (editor->*handle)();
    return true;
}

// Enabled by the editor's answer.
bool EnableByEditor(Editor_* editor, bool (Editor_::*can)(), EnablementParms& parms)
{
    // Without an editor the row is disabled. The check mark is not written, which is right for the
    // plain actions that use this helper; switches use CheckByEditor.
    parms.enabled = editor && (editor->*can)();
    return true;
}

// A switch of the editor: enabled with an editor, checked by its answer.
bool CheckByEditor(Editor_* editor, bool (Editor_::*shown)(), EnablementParms& parms)
{
    // Here the editor's answer becomes the check mark and not the enabled state, although some of
    // the methods passed in have names beginning with Can. Using EnableByEditor for such a switch
    // would disable the item as soon as the feature was turned off, and it could not be turned on
    // again from the menu.
    parms.enabled = editor != nullptr;
    parms.checked = editor && (editor->*shown)();
    return true;
}

} // namespace

namespace {

// The panel host's Find and Replace panel, when there is a panel host and
// the panel or the class that builds it.
bool FindReplacePanel()
{
    // Peeks at the panel manager, so that updating a menu does not depend on one being there:
    // without it the answer is no. A panel that is not open yet counts too, provided that a class
    // is registered to build it, because toggling can then create it.
    pellowhost::PanelManager* manager = pellowhost::PanelManager::PeekInstance();
    return manager && (manager->FindFirstTabOfType(pellowhost::kFindReplacePanel) ||
                       pellowhost::PanelFactory::HasPanelClass(pellowhost::kFindReplacePanel));
}

} // namespace

// Find: a code editor's own find (the text view's, else the focused
// Actions panel's); else the stage's: Find and Replace shows or hides the
// Find and Replace panel (offered only where there is one to show), Find
// Next runs the panel's search again, Find Previous has nothing to do.
bool ViewCommandHandler::OnEditFindAndReplace(int32_t)
{
    // An editor that is present takes the command for itself and the panel is not toggled. For the
    // stage the panel is tested once more here, so the toggle is not called in a run without a
    // panel host.
    if (Editor_* editor = Editor())
        editor->HandleEditFindAndReplace();
    else if (m_view && FindReplacePanel())
        pellowhost::PellowWorkspaceUtil::ToggleTabState(pellowhost::PellowWorkspace::Get(),
                                                        pellowhost::kFindReplacePanel);
    return true;
}

bool ViewCommandHandler::OnUpdateEditFindAndReplace(EnablementParms& parms)
{
    parms.checked = false;
    // The same two cases as in the handler: the editor's own answer, else a stage with a panel
    // that can be shown.
    if (Editor_* editor = Editor())
        parms.enabled = editor->CanEditFindAndReplace();
    else
        parms.enabled = m_view && FindReplacePanel();
    return true;
}

bool ViewCommandHandler::OnEditFindNext(int32_t)
{
    // With an editor present its own search continues, even if a stage view's panel search was
    // used last. The stage's version is reached only when no code editor has the command.
    if (Editor_* editor = Editor())
        editor->HandleEditFindNext();
    else if (m_view)
        m_view->OnEditGlobalFindNext();
    return true;
}

bool ViewCommandHandler::OnUpdateEditFindNext(EnablementParms& parms)
{
    parms.checked = false;
    Editor_* editor = Editor();
    // The editor's answer can depend on whether there is something to look for; the stage's row is
    // on whenever there is a stage.
    parms.enabled = editor ? editor->CanEditFindNext() : m_view != nullptr;
    return true;
}

bool ViewCommandHandler::OnEditFindPrev(int32_t)
{
    if (Editor_* editor = Editor())
        editor->HandleEditFindPrev();
    return true;
}

bool ViewCommandHandler::OnUpdateEditFindPrev(EnablementParms& parms)
{
    parms.checked = false;
    Editor_* editor = Editor();
    parms.enabled = editor ? editor->CanEditFindPrev() : m_view != nullptr;
    return true;
}

bool ViewCommandHandler::OnEditGotToLine(int32_t)
{
    return RunEditorCommand(Editor(), &Editor_::HandleEditGoToLine);
}

bool ViewCommandHandler::OnUpdateEditGoToLine(EnablementParms& parms)
{
    return EnableByEditor(Editor(), &Editor_::CanEditGoToLine, parms);
}

// Passes m_textView and not Editor(), so syntax checking belongs to script tabs, and a focused
// Actions panel alone does not get it. The enabler passes the same pointer; if one of the two were
// changed to Editor() the row would no longer match what the command does.
bool ViewCommandHandler::OnCheckSyntax(int32_t)
{
    return RunEditorCommand(m_textView, &Editor_::HandleCheckSyntax);
}

bool ViewCommandHandler::OnUpdateCheckSyntax(EnablementParms& parms)
{
    return EnableByEditor(m_textView, &Editor_::CanCheckSyntax, parms);
}

bool ViewCommandHandler::OnEditCommentSelection(int32_t)
{
    return RunEditorCommand(Editor(), &Editor_::HandleEditCommentSelection);
}

bool ViewCommandHandler::OnUpdateEditCommentSelection(EnablementParms& parms)
{
    return EnableByEditor(Editor(), &Editor_::CanEditCommentSelection, parms);
}

bool ViewCommandHandler::OnEditUncommentSelection(int32_t)
{
    return RunEditorCommand(Editor(), &Editor_::HandleEditUncommentSelection);
}

bool ViewCommandHandler::OnUpdateEditUncommentSelection(EnablementParms& parms)
{
    return EnableByEditor(Editor(), &Editor_::CanEditUncommentSelection, parms);
}

bool ViewCommandHandler::OnEditIndentCode(int32_t)
{
    return RunEditorCommand(Editor(), &Editor_::HandleEditIndentCode);
}

bool ViewCommandHandler::OnUpdateEditIndentCode(EnablementParms& parms)
{
    return EnableByEditor(Editor(), &Editor_::CanEditIndentCode, parms);
}

bool ViewCommandHandler::OnEditOutdentCode(int32_t)
{
    return RunEditorCommand(Editor(), &Editor_::HandleEditOutdentCode);
}

bool ViewCommandHandler::OnUpdateEditOutdentCode(EnablementParms& parms)
{
    return EnableByEditor(Editor(), &Editor_::CanEditOutdentCode, parms);
}

// A switch: the command flips the margin in the editor, and the enabler below reports the present
// state through CheckByEditor. The line number, word wrap and hidden character commands are built
// the same way.
bool ViewCommandHandler::OnViewFoldingMargin(int32_t)
{
    return RunEditorCommand(Editor(), &Editor_::HandleViewFoldingMargin);
}

// CanViewFoldingMargin supplies the check mark here, not the enabled state; the row is enabled for
// as long as there is an editor.
bool ViewCommandHandler::OnUpdateViewFoldingMargin(EnablementParms& parms)
{
    return CheckByEditor(Editor(), &Editor_::CanViewFoldingMargin, parms);
}

bool ViewCommandHandler::OnViewLineNumbers(int32_t)
{
    return RunEditorCommand(Editor(), &Editor_::HandleViewLineNumbers);
}

bool ViewCommandHandler::OnUpdateViewLineNumbers(EnablementParms& parms)
{
    return CheckByEditor(Editor(), &Editor_::CanViewLineNumbers, parms);
}

bool ViewCommandHandler::OnViewWordWrap(int32_t)
{
    return RunEditorCommand(Editor(), &Editor_::HandleViewWordWrap);
}

bool ViewCommandHandler::OnUpdateViewWordWrap(EnablementParms& parms)
{
    return CheckByEditor(Editor(), &Editor_::CanViewWordWrap, parms);
}

// An action and not a switch, so its enabler goes through EnableByEditor: the editor decides
// whether a hint can be shown now, and no check mark is set. The two fold commands below follow
// the same pattern.
bool ViewCommandHandler::OnViewCodeHint(int32_t)
{
    return RunEditorCommand(Editor(), &Editor_::HandleViewCodeHint);
}

bool ViewCommandHandler::OnUpdateViewCodeHint(EnablementParms& parms)
{
    return EnableByEditor(Editor(), &Editor_::CanViewCodeHint, parms);
}

bool ViewCommandHandler::OnViewToggleFold(int32_t)
{
    return RunEditorCommand(Editor(), &Editor_::HandleViewToggleFold);
}

bool ViewCommandHandler::OnUpdateViewToggleFold(EnablementParms& parms)
{
    return EnableByEditor(Editor(), &Editor_::CanViewToggleFold, parms);
}

bool ViewCommandHandler::OnViewToggleAllFolds(int32_t)
{
    return RunEditorCommand(Editor(), &Editor_::HandleViewToggleAllFolds);
}

bool ViewCommandHandler::OnUpdateViewToggleAllFolds(EnablementParms& parms)
{
    return EnableByEditor(Editor(), &Editor_::CanViewToggleAllFolds, parms);
}

bool ViewCommandHandler::OnViewHiddenCharacters(int32_t)
{
    return RunEditorCommand(Editor(), &Editor_::HandleViewHiddenCharacters);
}

bool ViewCommandHandler::OnUpdateViewHiddenCharacters(EnablementParms& parms)
{
    return CheckByEditor(Editor(), &Editor_::HiddenCharactersShown, parms);
}

// Breakpoints are set in whichever code editor has the command, the text tab's or the Actions
// panel's. Removing all of them is a different route, OnRemoveAllBreakpoints, which goes to the
// debug manager and needs no editor.
bool ViewCommandHandler::OnToggleBreakpoint(int32_t)
{
    return RunEditorCommand(Editor(), &Editor_::HandleBreakpointToggle);
}

bool ViewCommandHandler::OnUpdateToggleBreakpoint(EnablementParms& parms)
{
    return EnableByEditor(Editor(), &Editor_::CanBreakpointToggle, parms);
}

// Belongs to the Actions panel alone, so it reads m_actionsPanel directly. Editor() could return a
// text tab.
bool ViewCommandHandler::OnShowFrameScriptNavigator(int32_t)
{
    if (m_actionsPanel)
        m_actionsPanel->ShowFrameScriptNavigator();
    return true;
}

bool ViewCommandHandler::OnUpdateShowFrameScriptNavigator(EnablementParms& parms)
{
    parms.enabled = m_actionsPanel != nullptr;
    return true;
}

// ----- Control: playback of the stage view's timeline; without a stage
// view the playback rows are passed on.

#define KESTO_VIEW_CONTROL_HANDLER(name, operation)                                                             \
    bool ViewCommandHandler::name(int32_t)                                                                      \
    {                                                                                                           \
        if (!m_view)                                                                                            \
            return false;                                                                                       \
        m_view->operation();                                                                                    \
        return true;                                                                                            \
    }
KESTO_VIEW_CONTROL_HANDLER(OnVCRPlay, OnVCRPlay)
KESTO_VIEW_CONTROL_HANDLER(OnVCRStop, OnVCRStop)
KESTO_VIEW_CONTROL_HANDLER(OnVCRRewind, OnVCRRewind)
KESTO_VIEW_CONTROL_HANDLER(OnVCRFastForward, OnVCRFastForward)
KESTO_VIEW_CONTROL_HANDLER(OnVCRStepForward, OnVCRStepForward)
KESTO_VIEW_CONTROL_HANDLER(OnVCRStepBack, OnVCRStepBack)
KESTO_VIEW_CONTROL_HANDLER(OnPlayLoop, OnPlayLoop)

// Play All Scenes, Simple Buttons and Mute Sounds are answered also without
// a stage view: they then do nothing and show disabled.
#define KESTO_VIEW_OPTION_HANDLER(name, operation)                                                              \
    bool ViewCommandHandler::name(int32_t)                                                                      \
    {                                                                                                           \
        if (m_view)                                                                                             \
            m_view->operation();                                                                                \
        return true;                                                                                            \
    }
KESTO_VIEW_OPTION_HANDLER(OnPlayPlayallpages, OnPlayPlayallpages)
KESTO_VIEW_OPTION_HANDLER(OnControlEnableSimpleButtons, OnViewButtonsActive)
KESTO_VIEW_OPTION_HANDLER(OnControlMuteSounds, OnPlayMuteSounds)
#undef KESTO_VIEW_OPTION_HANDLER

bool ViewCommandHandler::OnUpdateVCRPlay(EnablementParms& parms)
{
    if (!m_view)
        return false;
    // Both rows are off for a view without frames. They are not told apart by state: Play is not
    // disabled while the movie plays, nor Stop while it stands still, because the two share this
    // one answer.
    parms.enabled = m_view->HasFrames();
    parms.checked = false;
    // Play and Stop share this answer: both read "Stop" while the view
    // plays, else "Play".
    CStringZ text;
    text.LoadString(m_view->Playing() ? "$$$/IDS_STOP_MAC_DESCR=Stop" : "$$$/IDS_PLAY_MAC_DESCR=Play");
    parms.itemText = text.GetString();
    return true;
}

bool ViewCommandHandler::OnUpdateVCRRewind(EnablementParms& parms)
{
    if (!m_view)
        return false;
    parms.enabled = m_view->HasFrames();
    parms.checked = false;
    return true;
}

// Going to the end needs the same as going to the start, a timeline with frames, so the two share
// one answer. The stepping commands ask the view separately for each direction.
bool ViewCommandHandler::OnUpdateVCRFastForward(EnablementParms& parms)
{
    return OnUpdateVCRRewind(parms);
}

bool ViewCommandHandler::OnUpdateVCRStepForward(EnablementParms& parms)
{
    if (!m_view)
        return false;
    parms.enabled = m_view->StepForwardEnabled();
    parms.checked = false;
    return true;
}

bool ViewCommandHandler::OnUpdateVCRStepBack(EnablementParms& parms)
{
    if (!m_view)
        return false;
    parms.enabled = m_view->StepBackEnabled();
    parms.checked = false;
    return true;
}

bool ViewCommandHandler::OnUpdatePlayLoop(EnablementParms& parms)
{
    if (!m_view)
        return false;
    // The view's copy of the play options is brought up to date before the check mark is read from
    // it. Read the other way round, the mark could show the setting as it was before a change made
    // elsewhere.
    m_view->RefreshPlayOptions();
    parms.enabled = true;
    parms.checked = m_view->PlayLoopChecked();
    return true;
}

bool ViewCommandHandler::OnUpdatePlayallpages(EnablementParms& parms)
{
    // Without a stage view this is answered with a disabled row, while the loop row above returns
    // false and is passed on. The difference matches the handlers: the loop command comes from the
    // macro that returns false, this one from the macro that returns true.
    if (!m_view) {
        parms.enabled = false;
        parms.checked = false;
        return true;
    }
    m_view->RefreshPlayOptions();
    parms.enabled = true;
    parms.checked = m_view->PlayPlayallpagesChecked();
    return true;
}

bool ViewCommandHandler::OnUpdateControlEnableSimpleButtons(EnablementParms& parms)
{
    if (!m_view) {
        parms.enabled = false;
        parms.checked = false;
        return true;
    }
    // No refresh of the play options is needed here: the state of simple buttons is asked directly
    // from the view.
    parms.enabled = true;
    parms.checked = m_view->ButtonsActive();
    return true;
}

bool ViewCommandHandler::OnUpdateControlMuteSounds(EnablementParms& parms)
{
    if (!m_view) {
        parms.enabled = false;
        parms.checked = false;
        return true;
    }
    m_view->RefreshPlayOptions();
    parms.enabled = true;
    parms.checked = m_view->SoundsMuted();
    return true;
}

// ----- Shape hints

KESTO_VIEW_CONTROL_HANDLER(OnViewShowShapeHints, OnToolsShowHints)
KESTO_VIEW_CONTROL_HANDLER(OnShapeAddShapeHints, OnToolsAddHint)
KESTO_VIEW_CONTROL_HANDLER(OnShapeRemoveSelectedShapeHints, OnToolsRemoveSelectedHints)
KESTO_VIEW_CONTROL_HANDLER(OnShapeRemoveAllHints, OnToolsRemoveHints)

bool ViewCommandHandler::OnUpdateViewShowShapeHints(EnablementParms& parms)
{
    if (!m_view)
        return false;
    // The call returns whether the hints can be shown and reports through its argument whether
    // they are shown now. The variable starts as false so that the check mark has a defined value
    // whatever the call does with it.
    bool inMode = false;
    parms.enabled = m_view->CanShowShapeHintsOnActiveFrame(inMode);
    parms.checked = inMode;
    return true;
}

bool ViewCommandHandler::OnUpdateShapeAddShapeHints(EnablementParms& parms)
{
    if (!m_view)
        return false;
    parms.enabled = m_view->CanAddShapeHints();
    parms.checked = false;
    return true;
}

// Serves two rows, the removal of the selected hints and the removal of all of them. A condition
// that holds for just one of the two cannot be added here without affecting the other.
bool ViewCommandHandler::OnUpdateShapeRemoveAllHints(EnablementParms& parms)
{
    if (!m_view)
        return false;
    parms.enabled = m_view->CanRemoveShapeHints();
    parms.checked = false;
    return true;
}

#undef KESTO_VIEW_CONTROL_HANDLER

// ----- View

bool ViewCommandHandler::OnViewZoomIn(int32_t)
{
    if (!m_view)
        return false;
    m_view->ZoomIn();
    return true;
}

// Also the answer for Zoom Out. Neither direction is disabled at a limit of the scale; a stage
// view is all that is asked for.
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
    // The rulers are reached through a pointer of their own, apart from the view, and either one
    // can be missing. The new state is the opposite of what the rulers report now, so no copy of
    // the state is kept here that could drift from them.
    if (!m_view || !m_rulers)
        return false;
    m_rulers->ShowRulers(!m_rulers->RulersShown());
    return true;
}

bool ViewCommandHandler::OnUpdateViewRulers(EnablementParms& parms)
{
    // The enabled flag is set first and guards the line after it: m_rulers is followed for the
    // check mark only when both pointers are set.
    parms.enabled = m_view && m_rulers;
    parms.checked = parms.enabled && m_rulers->RulersShown();
    return true;
}

// ----- Preview modes: 0 outlines, 1 fast, 2 anti-alias, 3 anti-alias
// text, 4 full.

bool ViewCommandHandler::SetPreviewMode(int mode)
{
    // Without a stage view the command is answered and does nothing, and UpdatePreviewMode shows
    // the rows disabled in that case.
    if (!m_view)
        return true;
    // The document first: the pages around a symbol edited in place are
    // dimmed by its mode, as the view takes its own.
    if (CSketchDoc* doc = m_view->GetDocument())
        StageOf(*doc).SetDrawMode(static_cast<uint8_t>(mode));
    // The mode is kept in two places, the document's stage and the view, and both must be given
    // the same number. The null rectangle in the call below asks for the whole area to be drawn
    // again, as a change of mode affects each object in it.
    m_view->SetDrawMode(mode);
    m_view->InvalidateDocRect(nullptr, false, false);
    return true;
}

// Compares with the mode of the view, not with that of the document. Each of the five rows passes
// its own number, so at most one of them is checked at a time.
bool ViewCommandHandler::UpdatePreviewMode(int mode, EnablementParms& parms)
{
    parms.enabled = m_view != nullptr;
    parms.checked = m_view && m_view->GetDrawMode() == mode;
    return true;
}

bool ViewCommandHandler::OnPreviewModeOutlines(int32_t)
{
    // The number passed here must be the one that the matching enabler passes. With two different
    // numbers the command would still switch the mode, but the check mark would appear on another
    // row.
    return SetPreviewMode(0);
}

bool ViewCommandHandler::OnUpdatePreviewModeOutlines(EnablementParms& parms)
{
    return UpdatePreviewMode(0, parms);
}

bool ViewCommandHandler::OnPreviewModeFast(int32_t)
{
    return SetPreviewMode(1);
}

bool ViewCommandHandler::OnUpdatePreviewModeFast(EnablementParms& parms)
{
    return UpdatePreviewMode(1, parms);
}

bool ViewCommandHandler::OnPreviewModeAntiAlias(int32_t)
{
    return SetPreviewMode(2);
}

bool ViewCommandHandler::OnUpdatePreviewModeAntiAlias(EnablementParms& parms)
{
    return UpdatePreviewMode(2, parms);
}

bool ViewCommandHandler::OnPreviewModeAntiAliasText(int32_t)
{
    return SetPreviewMode(3);
}

bool ViewCommandHandler::OnUpdatePreviewModeAntiAliasText(EnablementParms& parms)
{
    return UpdatePreviewMode(3, parms);
}

bool ViewCommandHandler::OnPreviewModeFull(int32_t)
{
    return SetPreviewMode(4);
}

bool ViewCommandHandler::OnUpdatePreviewModeFull(EnablementParms& parms)
{
    return UpdatePreviewMode(4, parms);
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
    // Without a view the row keeps the state it came with, as the other percentages do through
    // UpdateMagnification.
    if (!m_view)
        return true;
    parms.enabled = true;
    parms.checked = m_view->GetFitFlag();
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
    // Centering makes sense only if part of the extents lies outside the window. With extents
    // 11000 wide and 8000 high, a visible part of 9000 by 9000 enables the row because of the
    // width, while one of 11000 by 8000 does not: the comparison is strict, and an equal size
    // already shows the whole.
    m_view->ViewRect(&visible, false);
    const SRECT& extents = m_view->GetExtents();
    parms.enabled = visible.xmax - visible.xmin < extents.xmax - extents.xmin ||
                    visible.ymax - visible.ymin < extents.ymax - extents.ymin;
    return true;
}

// Sets a fixed scale. The factor is a 16.16 fixed-point number in which 0x10000 stands for 1.0, so
// 0x4000 is 0.25 or 25 % and 0x80000 is 8.0 or 800 %. The same number goes to UpdateMagnification
// for the check mark.
bool ViewCommandHandler::MagnifyTo(int32_t factor)
{
    if (!m_view)
        return true;
    // Fit in Window is a lasting state of the view, so it is switched off before a fixed scale is
    // set; its menu row reads the same flag and loses its check mark with it.
    if (m_view->GetFitFlag())
        m_view->SetZoomToFit(false, true);
    m_view->ZoomView(factor, false);
    return true;
}

// Checks a percentage row by computing the scale which that percentage would give and comparing it
// with the view's scale now. The match must be exact, so after a free zoom none of the rows may be
// checked.
bool ViewCommandHandler::UpdateMagnification(int32_t factor, EnablementParms& parms)
{
    if (!m_view)
        return true;
    parms.enabled = true;
    // Below 100 % the 16.16 product is rounded, above it an exact multiple.
    const int64_t scale100 = m_view->Scale100();
    // Worked through with a 100 % scale of 1002: for 0x4000 the product plus 0x8000 is 16449536,
    // which shifted right by 16 gives 251, the rounded value of 250.5. For 0x20000 the factor
    // shifts down to 2 and the result is 2004. The 64-bit type keeps the product from overflowing.
    // The formula has to give the same integer as the view's own zoom, or the check mark
    // disappears.
    const int64_t expected = factor < 0x10000 ? (scale100 * factor + 0x8000) >> 16 : scale100 * (factor >> 16);
    parms.checked = m_view->GetScale() == expected;
    return true;
}

bool ViewCommandHandler::OnMagnificationPercent25(int32_t)
{
    return MagnifyTo(0x4000);
}

bool ViewCommandHandler::OnUpdateMagnificationPercent25(EnablementParms& parms)
{
    return UpdateMagnification(0x4000, parms);
}

bool ViewCommandHandler::OnMagnificationPercent50(int32_t)
{
    return MagnifyTo(0x8000);
}

bool ViewCommandHandler::OnUpdateMagnificationPercent50(EnablementParms& parms)
{
    return UpdateMagnification(0x8000, parms);
}

bool ViewCommandHandler::OnMagnificationPercent100(int32_t)
{
    // Passed on without a stage view.
    return m_view && MagnifyTo(0x10000);
}

bool ViewCommandHandler::OnUpdateMagnificationPercent100(EnablementParms& parms)
{
    return m_view && UpdateMagnification(0x10000, parms);
}

bool ViewCommandHandler::OnMagnificationPercent200(int32_t)
{
    return MagnifyTo(0x20000);
}

bool ViewCommandHandler::OnUpdateMagnificationPercent200(EnablementParms& parms)
{
    return UpdateMagnification(0x20000, parms);
}

bool ViewCommandHandler::OnMagnificationPercent400(int32_t)
{
    return MagnifyTo(0x40000);
}

bool ViewCommandHandler::OnUpdateMagnificationPercent400(EnablementParms& parms)
{
    return UpdateMagnification(0x40000, parms);
}

bool ViewCommandHandler::OnMagnificationPercent800(int32_t)
{
    return MagnifyTo(0x80000);
}

bool ViewCommandHandler::OnUpdateMagnificationPercent800(EnablementParms& parms)
{
    return UpdateMagnification(0x80000, parms);
}

bool ViewCommandHandler::OnMagnificationShowFrame(int32_t)
{
    if (m_view)
        m_view->ZoomShowPage();
    return true;
}

// Like the handler, this needs no more than a view; the check mark is not touched, since showing
// the frame is an action and not a lasting state.
bool ViewCommandHandler::OnUpdateMagnificationShowFrame(EnablementParms& parms)
{
    parms.enabled = m_view != nullptr;
    return true;
}

bool ViewCommandHandler::OnMagnificationShowAll(int32_t)
{
    if (!m_view)
        return false;
    m_view->ZoomShowAll();
    return true;
}

bool ViewCommandHandler::OnUpdateMagnificationShowAll(EnablementParms& parms)
{
    if (!m_view)
        return false;
    parms.enabled = true;
    return true;
}

// ----- Go To: scenes, tabs and the panel focus

int ViewCommandHandler::SceneIndexOfCommand(int32_t id) const
{
    // Turns a scene command into an index counted from zero. If the range started at 500, id 500
    // would give 1 and id 531 would give 32. "Goto.Scene" itself lies outside the range and gives
    // 0, the first scene; so does any other id, and this method cannot tell a foreign id from the
    // first scene.
    if (mSceneRangeStart && id >= mSceneRangeStart && id < mSceneRangeStart + kSceneRangeSize)
        return id - mSceneRangeStart + 1;
    return 0;
}

bool ViewCommandHandler::OnGotoNextPanelFocus()
{
    return pellowhost::PellowWorkspaceUtil::UpdatePanelFocus();
}

bool ViewCommandHandler::OnGotoPrevPanelFocus()
{
    return pellowhost::PellowWorkspaceUtil::UpdatePanelFocus();
}

bool ViewCommandHandler::OnGotoReturnFocusToStage()
{
    // The active stage tab takes the keyboard focus: through the panel host
    // when the tab is one of its panels, else through the document tabs.
    kestopro::Application* app = kestopro::Application::Get();
    // Without an active stage tab the focus stays where it is, and the command still counts as
    // answered.
    if (!app || !app->GetActiveSketchViewPanel())
        return true;
    if (pellowhost::PellowPanel* tab = app->GetActiveDocumentPanel())
        pellowhost::PellowWorkspaceUtil::SetFocusedTabPanel(tab, true, false);
    else if (kestopro::SketchViewPanelHost* host = app->GetSketchViewPanelHost())
        host->TakeFocus();
    return true;
}

// ----- Transform

// ----- View > Show Tab Order: the tab indexes of the stage's objects.

bool ViewCommandHandler::OnViewShowTabOrder(int32_t)
{
    // Blocked while a code editor has the command, like the other stage commands. The enabler
    // carries the same two tests.
    if (m_view && !m_textView && !m_actionsPanel)
        m_view->OnShowTabOrderRelative();
    return true;
}

bool ViewCommandHandler::OnUpdateViewShowTabOrder(EnablementParms& parms)
{
    CSketchDoc* doc = m_view ? m_view->GetDocument() : nullptr;
    parms.enabled = doc && !m_textView && !m_actionsPanel;
    // The mode is a set of bits and only the bit of value 2 counts for the check mark: a mode of 2
    // or 3 checks the row, 0 or 1 does not. The mark does not depend on the focus, so the row can
    // be disabled and still show that the tab order is on.
    parms.checked = doc && (PlayersOf(*doc).GetTabOrderMode() & 2) != 0;
    return true;
}

// ----- Move Selection: 1 pixel, 10 fast.

bool ViewCommandHandler::OnUpdateMoveSelection(EnablementParms& parms)
{
    // One answer for all eight arrow commands. The editor tests matter more here than elsewhere:
    // the arrow keys move the caret in a code editor, and the stage must not move its selection at
    // the same time.
    parms.checked = false;
    parms.enabled = m_view && !m_textView && !m_actionsPanel && m_view->CanMoveSelection();
    return true;
}

// Makes a handler that moves the selection by a fixed step. It repeats the whole condition of
// OnUpdateMoveSelection, so a command that arrives without a menu update in between is held to the
// same rule. The command is answered even if nothing moves.
#define KESTO_VIEW_NUDGE_HANDLER(name, dx, dy)                                                                  \
    bool ViewCommandHandler::name(int32_t)                                                                      \
    {                                                                                                           \
        if (m_view && !m_textView && !m_actionsPanel && m_view->CanMoveSelection())                             \
            m_view->NudgeSelection(dx, dy);                                                                     \
        return true;                                                                                            \
    }
// The steps are in x and y, with x growing to the right and y growing downward: left is -1 in x
// and up is -1 in y. The fast rows differ only by the factor of ten.
KESTO_VIEW_NUDGE_HANDLER(OnEditMoveLeft, -1, 0)
KESTO_VIEW_NUDGE_HANDLER(OnEditMoveLeftFast, -10, 0)
KESTO_VIEW_NUDGE_HANDLER(OnEditMoveUp, 0, -1)
KESTO_VIEW_NUDGE_HANDLER(OnEditMoveUpFast, 0, -10)
KESTO_VIEW_NUDGE_HANDLER(OnEditMoveRight, 1, 0)
KESTO_VIEW_NUDGE_HANDLER(OnEditMoveRightFast, 10, 0)
KESTO_VIEW_NUDGE_HANDLER(OnEditMoveDown, 0, 1)
KESTO_VIEW_NUDGE_HANDLER(OnEditMoveDownFast, 0, 10)
#undef KESTO_VIEW_NUDGE_HANDLER

bool ViewCommandHandler::OnModifyConvertToBitmap(int32_t)
{
    if (m_view)
        m_view->OnConvertSelectionToBitmap();
    return true;
}

bool ViewCommandHandler::OnUpdateModifyConvertToBitmap(EnablementParms& parms)
{
    parms.checked = false;
    parms.enabled = m_view && m_view->CanConvertSelectionToBitmap();
    return true;
}

// ----- Modify: Group, Ungroup, Break Apart, Arrange and Align

bool ViewCommandHandler::OnModifyGroup(int32_t)
{
    // UpdateGroup is a question in spite of its name: it tells whether the selection can be
    // grouped, and the enabler below asks the same. OnGroup does the work. Ungroup is built the
    // same way.
    if (m_view && m_view->UpdateGroup())
        m_view->OnGroup();
    return true;
}

bool ViewCommandHandler::OnUpdateModifyGroup(EnablementParms& parms)
{
    parms.checked = false;
    parms.enabled = m_view && m_view->UpdateGroup();
    return true;
}

bool ViewCommandHandler::OnModifyUngroup(int32_t)
{
    if (m_view && m_view->UpdateUngroup())
        m_view->OnUngroup();
    return true;
}

bool ViewCommandHandler::OnUpdateModifyUngroup(EnablementParms& parms)
{
    parms.checked = false;
    parms.enabled = m_view && m_view->UpdateUngroup();
    return true;
}

bool ViewCommandHandler::OnModifyBreakApart(int32_t)
{
    // The view's method beginning with OnUpdate is again the test and the one without it the
    // action. Asking first here means that the command does nothing if the selection has changed
    // since the menu was last updated.
    if (m_view && m_view->OnUpdateObjectBreakApart())
        m_view->OnObjectBreakApart();
    return true;
}

bool ViewCommandHandler::OnUpdateModifyBreakApart(EnablementParms& parms)
{
    parms.checked = false;
    parms.enabled = m_view && m_view->OnUpdateObjectBreakApart();
    return true;
}

// Union: drawing objects or shape parts selected, no motion path.
bool ViewCommandHandler::OnCombineObjectsUnion(int32_t)
{
    // Runs its own enabler on a local object instead of repeating the long condition. An enabled
    // result implies a stage view, so m_view can be used below without another test.
    EnablementParms parms;
    if (OnUpdateCombineObjectsUnion(parms) && parms.enabled)
        m_view->OnUnionShapes();
    return true;
}

bool ViewCommandHandler::OnUpdateCombineObjectsUnion(EnablementParms& parms)
{
    parms.checked = false;
    // Shapes and drawing objects qualify, but a motion path anywhere in the selection turns the
    // command off, even if other selected items would do.
    parms.enabled = m_view && m_view->HasSelection(CSketchView::kSelShapeOrDrawing, false) &&
                    !m_view->HasSelection(CSketchView::kSelMotionPath, false);
    return true;
}

// Intersect, Punch and Crop: two selected drawing objects or more.
bool ViewCommandHandler::OnCombineObjectsIntersect(int32_t)
{
    if (m_view)
        m_view->OnIntersectShapes();
    return true;
}

bool ViewCommandHandler::OnUpdateCombineObjectsIntersect(EnablementParms& parms)
{
    parms.checked = false;
    // Also the answer for Punch and Crop, which call this method. Union has a condition of its
    // own, because it works on shape parts as well and does not ask for two objects.
    parms.enabled = m_view && m_view->HasSelection(CSketchView::kSelTwoDrawingObjects, false);
    return true;
}

bool ViewCommandHandler::OnCombineObjectsPunch(int32_t)
{
    if (m_view)
        m_view->OnPunchShapes();
    return true;
}

bool ViewCommandHandler::OnUpdateCombineObjectsPunch(EnablementParms& parms)
{
    return OnUpdateCombineObjectsIntersect(parms);
}

bool ViewCommandHandler::OnCombineObjectsCrop(int32_t)
{
    if (m_view)
        m_view->OnCropShapes();
    return true;
}

bool ViewCommandHandler::OnUpdateCombineObjectsCrop(EnablementParms& parms)
{
    return OnUpdateCombineObjectsIntersect(parms);
}

bool ViewCommandHandler::OnCombineObjectsDeleteEnvelope(int32_t)
{
    // The same question in the handler and in the enabler, so both must be changed together if the
    // rule changes.
    if (m_view && m_view->CanDeleteEnvelope())
        m_view->OnDeleteEnvelope();
    return true;
}

bool ViewCommandHandler::OnUpdateCombineObjectsDeleteEnvelope(EnablementParms& parms)
{
    parms.checked = false;
    parms.enabled = m_view && m_view->CanDeleteEnvelope();
    return true;
}

// Makes one command of the Arrange menu with its enabler, both under the single condition
// CanArrangeSelection. The third argument is the name of the view's method, which can differ from
// the handler's.
#define KESTO_VIEW_ARRANGE_ROW(handler, enabler, call)                                                          \
    bool ViewCommandHandler::handler(int32_t)                                                                   \
    {                                                                                                           \
        if (m_view && m_view->CanArrangeSelection())                                                            \
            m_view->call();                                                                                     \
        return true;                                                                                            \
    }                                                                                                           \
    bool ViewCommandHandler::enabler(EnablementParms& parms)                                                    \
    {                                                                                                           \
        parms.checked = false;                                                                                  \
        parms.enabled = m_view && m_view->CanArrangeSelection();                                                \
        return true;                                                                                            \
    }
// Lock stands among the stacking commands because it needs the same selection as they do. Unlock
// All has methods of its own below, since it is enabled by a different question.
KESTO_VIEW_ARRANGE_ROW(OnMovetofront, OnUpdateMovetofront, OnMovetofront)
KESTO_VIEW_ARRANGE_ROW(OnMoveahead, OnUpdateMoveahead, OnMoveahead)
KESTO_VIEW_ARRANGE_ROW(OnMovebehind, OnUpdateMovebehind, OnMovebehind)
KESTO_VIEW_ARRANGE_ROW(OnMovetoback, OnUpdateMovetoback, OnMovetoback)
KESTO_VIEW_ARRANGE_ROW(OnSpecialLock, OnUpdateSpecialLock, OnSpecialLock)
#undef KESTO_VIEW_ARRANGE_ROW

bool ViewCommandHandler::OnObjectUnlockall(int32_t)
{
    // Asks CanUnlockall and not CanArrangeSelection: the command is about all locked objects and
    // so is not judged by the rule for the current selection.
    if (m_view && m_view->CanUnlockall())
        m_view->OnObjectUnlockall();
    return true;
}

bool ViewCommandHandler::OnUpdateObjectUnlockall(EnablementParms& parms)
{
    parms.checked = false;
    parms.enabled = m_view && m_view->CanUnlockall();
    return true;
}

namespace {

} // namespace

// The align rows are enabled whenever there is a stage view; with nothing
// selected they do nothing.
#define KESTO_VIEW_ALIGN_ROW(handler, enabler, code)                                                            \
    bool ViewCommandHandler::handler(int32_t)                                                                   \
    {                                                                                                           \
        if (m_view)                                                                                             \
            TarvelOnAlign(m_view, code, nullptr);                                                               \
        return true;                                                                                            \
    }                                                                                                           \
    bool ViewCommandHandler::enabler(EnablementParms& parms)                                                    \
    {                                                                                                           \
        parms.checked = false;                                                                                  \
        parms.enabled = m_view != nullptr;                                                                      \
        return true;                                                                                            \
    }
// The last argument is the code given to TarvelOnAlign. The codes follow neither the order of the
// menu nor an unbroken count, as 8 is followed by 10, so a new row needs a code which that
// function knows and not simply the next number.
KESTO_VIEW_ALIGN_ROW(OnAlignLeft, OnUpdateAlignLeft, 1)
KESTO_VIEW_ALIGN_ROW(OnAlignVerticalCenter, OnUpdateAlignVerticalCenter, 2)
KESTO_VIEW_ALIGN_ROW(OnAlignRight, OnUpdateAlignRight, 3)
KESTO_VIEW_ALIGN_ROW(OnAlignTop, OnUpdateAlignTop, 4)
KESTO_VIEW_ALIGN_ROW(OnAlignHorizontalCenter, OnUpdateAlignHorizontalCenter, 5)
KESTO_VIEW_ALIGN_ROW(OnAlignBottom, OnUpdateAlignBottom, 6)
KESTO_VIEW_ALIGN_ROW(OnAlignDistributeWidths, OnUpdateAlignDistributeWidths, 7)
KESTO_VIEW_ALIGN_ROW(OnAlignDistributeHeights, OnUpdateAlignDistributeHeights, 8)
KESTO_VIEW_ALIGN_ROW(OnAlignMakeSameWidth, OnUpdateAlignMakeSameWidth, 10)
KESTO_VIEW_ALIGN_ROW(OnAlignMakeSameHeight, OnUpdateAlignMakeSameHeight, 11)
#undef KESTO_VIEW_ALIGN_ROW

bool ViewCommandHandler::OnAlignToStage(int32_t)
{
    // Goes through the same function as the align rows, but with a code that concerns the setting
    // and not the objects. The row is a switch, and its enabler below reads the state.
    if (m_view)
        TarvelOnAlign(m_view, 20, nullptr);
    return true;
}

// Without a view the row keeps what it came with.
bool ViewCommandHandler::OnUpdateAlignToStage(EnablementParms& parms)
{
    if (!m_view)
        return true;
    parms.enabled = true;
    // The check mark comes from a preference and not from the view or its document, so it is the
    // same whichever stage is in front.
    parms.checked = AlignToStagePreference();
    return true;
}

// ----- Modify > Shape: Convert Lines to Fills and Soften Fill Edges

bool ViewCommandHandler::OnShapeConvertLinesToFills(int32_t)
{
    // The two flags select which kind of shape selection is accepted. Each handler of the Shape
    // menu must pass the same pair as its enabler: false and false here and for the fill commands,
    // true and false for the quick refits, true and true for the commands with a form.
    if (m_view && m_view->CanModifyShapeSelection(false, false))
        m_view->OnLinestofills();
    return true;
}

bool ViewCommandHandler::OnUpdateShapeConvertLinesToFills(EnablementParms& parms)
{
    parms.checked = false;
    parms.enabled = m_view && m_view->CanModifyShapeSelection(false, false);
    return true;
}

// The dialog keeps its settings in the preferences; the view reads them.
bool ViewCommandHandler::OnShapeSoftenFillEdges(int32_t)
{
    if (!m_view || !m_view->CanModifyShapeSelection(false, false) || !m_view->GetDocument())
        return true;
    // Only an answer of 1 changes the shapes; with any other the selection stays as it was. The
    // values do not pass through this method: the dialog has already stored them in the
    // preferences, from where the view takes them, so the dialog must have finished before the
    // call.
    if (tarvel::dialogs::DoSoftenEdgesIlskDialog(m_view->GetDocument()) == 1)
        m_view->SoftenFillEdgesFromPreferences();
    return true;
}

bool ViewCommandHandler::OnUpdateShapeSoftenFillEdges(EnablementParms& parms)
{
    parms.checked = false;
    parms.enabled = m_view && m_view->CanModifyShapeSelection(false, false);
    return true;
}

// Expand Fill: the dialog applies its change itself, as one step.
bool ViewCommandHandler::OnShapeExpandFills(int32_t)
{
    if (m_view && m_view->CanModifyShapeSelection(false, false) && m_view->GetDocument())
        tarvel::dialogs::DoExpandFillIlskDialog(m_view);
    return true;
}

bool ViewCommandHandler::OnUpdateShapeExpandFills(EnablementParms& parms)
{
    parms.checked = false;
    parms.enabled = m_view && m_view->CanModifyShapeSelection(false, false);
    return true;
}

// ----- Modify > Bitmap: Trace Bitmap, for one selected bitmap object only.

namespace {

// Returns the selected bitmap object, or null for a missing view, for none or several selected
// objects, and for an object of another kind. A result that is not null therefore also proves that
// the view exists, which OnBitmapTraceBitmap relies on.
CPicObj* SingleSelectedBitmapObject(CSketchView* view)
{
    CPicObj* object = view ? view->GetSingleSelectedObject(true) : nullptr;
    return object && object->IsPicBitmap() ? object : nullptr;
}

} // namespace

bool ViewCommandHandler::OnBitmapTraceBitmap(int32_t)
{
    CPicObj* bitmap = SingleSelectedBitmapObject(m_view);
    // The bitmap is tested first, so m_view is followed only when it is known to be set. Unlike
    // most commands on the selection this one returns false when it has nothing to act on, and is
    // then passed on.
    if (!bitmap || !m_view->GetDocument())
        return false;
    tarvel::dialogs::DoTraceSettingsIlskDialog(m_view, bitmap);
    return true;
}

bool ViewCommandHandler::OnUpdateBitmapTraceBitmap(EnablementParms& parms)
{
    parms.checked = false;
    parms.enabled = SingleSelectedBitmapObject(m_view) != nullptr;
    return true;
}

// ----- Modify > Swatches: the document's swatch lists from and to files,
// the default swatch file, the built-in colours and the cleared lists.

bool ViewCommandHandler::OnSwatchCommand(int32_t id)
{
    // All seven swatch rows share this handler, and the id alone tells which one was chosen. The
    // swatches belong to a document, so without one the command is passed on.
    if (!m_view || !m_view->GetDocument())
        return false;
    CommandRegistry& registry = CommandRegistry::Get();
    // Pairs the command names with what they do. Codes of zero and above go to UpdateColorSwatch
    // as they are, while the two saving commands are marked with negative numbers of this method's
    // own and go to SaveColorSwatch.
    struct Mode {
        const char16_t* name;
        int mode;   // -1: save, -2: save as the default
    } const modes[] = {
        {u"Swatches.AddColors", kSwatchAddColors},     {u"Swatches.ReplaceColors", kSwatchReplaceColors},
        {u"Swatches.LoadDefaultColors", kSwatchLoadDefault}, {u"Swatches.ClearColors", kSwatchClearColors},
        {u"Swatches.Web216", kSwatchWeb216},          {u"Swatches.SaveColors", -1},
        {u"Swatches.SaveAsDefault", -2},
    };
    // The names are turned into ids at the time of the call and compared with the one received. A
    // swatch command added to the big table also needs an entry here, or it reaches the end of the
    // loop and is passed on.
    for (const Mode& m : modes) {
        if (registry.CommandIDForName(m.name) != id)
            continue;
        // The sign separates updating from saving, which relies on the kSwatch codes not being
        // negative. Of the two saving codes, -2 makes the second argument true and saves the
        // default file, and -1 makes it false.
        if (m.mode >= 0)
            UpdateColorSwatch(m_view, m.mode);
        else
            SaveColorSwatch(m_view, m.mode == -2);
        return true;
    }
    return false;
}

bool ViewCommandHandler::OnUpdateSwatchCommand(EnablementParms& parms)
{
    parms.checked = false;
    parms.enabled = m_view && m_view->GetDocument();
    return true;
}

// ----- Modify > Shape: Smooth and Straighten (quick refit)

bool ViewCommandHandler::OnShapeSmooth(int32_t)
{
    // Asks with the first flag true, unlike the fill commands above, and its enabler and the
    // Straighten pair do the same. The refit is applied at once with no dialog in between.
    if (m_view && m_view->CanModifyShapeSelection(true, false))
        m_view->OnSmooth();
    return true;
}

bool ViewCommandHandler::OnUpdateShapeSmooth(EnablementParms& parms)
{
    parms.checked = false;
    parms.enabled = m_view && m_view->CanModifyShapeSelection(true, false);
    return true;
}

bool ViewCommandHandler::OnShapeStraighten(int32_t)
{
    if (m_view && m_view->CanModifyShapeSelection(true, false))
        m_view->OnStraighten();
    return true;
}

bool ViewCommandHandler::OnUpdateShapeStraighten(EnablementParms& parms)
{
    parms.checked = false;
    parms.enabled = m_view && m_view->CanModifyShapeSelection(true, false);
    return true;
}

// The dialog previews the command on the document and keeps its settings
// in the preferences.
bool ViewCommandHandler::OnShapeOptimize(int32_t)
{
    // The document is tested besides the selection because the dialog previews on it. The enabler
    // does not ask for it, so a view without a document ends here quietly.
    if (!m_view || !m_view->CanModifyShapeSelection(true, true) || !m_view->GetDocument())
        return true;
    // Closed without OK over a standing preview: the preview is taken back.
    if (tarvel::dialogs::DoOptimizeCurvesIlskDialog(m_view) == 2)
        m_view->HandleEditUndo();
    return true;
}

bool ViewCommandHandler::OnUpdateShapeOptimize(EnablementParms& parms)
{
    parms.checked = false;
    parms.enabled = m_view && m_view->CanModifyShapeSelection(true, true);
    return true;
}

// Smooth Curves and Straighten Curves: their forms, then one step each.
bool ViewCommandHandler::OnShapeAdvancedSmooth(int32_t)
{
    if (!m_view || !m_view->CanModifyShapeSelection(true, true) || !m_view->GetDocument())
        return true;
    tarvel::dialogs::DoSmoothCurvesIlskDialog(m_view);
    return true;
}

bool ViewCommandHandler::OnUpdateShapeAdvancedSmooth(EnablementParms& parms)
{
    parms.checked = false;
    parms.enabled = m_view && m_view->CanModifyShapeSelection(true, true);
    return true;
}

bool ViewCommandHandler::OnShapeAdvancedStraighten(int32_t)
{
    if (!m_view || !m_view->CanModifyShapeSelection(true, true) || !m_view->GetDocument())
        return true;
    // The same arrangement as in OnShapeOptimize: an answer of 2 means that the dialog left a
    // preview standing, which is a step in the undo list, and one undo removes it. For other
    // answers there must be no undo here, since it would take back the change just confirmed or an
    // earlier step of the user.
    if (tarvel::dialogs::DoStraightenCurvesIlskDialog(m_view) == 2)
        m_view->HandleEditUndo();
    return true;
}

bool ViewCommandHandler::OnUpdateAdvancedStraighten(EnablementParms& parms)
{
    parms.checked = false;
    parms.enabled = m_view && m_view->CanModifyShapeSelection(true, true);
    return true;
}

bool ViewCommandHandler::OnTransformRotate90CW(int32_t)
{
    if (m_view)
        m_view->OnRotateright();
    return true;
}

// Holds for the two rotations and the two flips, which all reshape the selection in one step. No
// check mark is possible, so the form of CanApplyTransformToSelection without a mode is used; the
// tools further down pass one.
bool ViewCommandHandler::OnUpdateTransformRotate90CW(EnablementParms& parms)
{
    parms.checked = false;
    parms.enabled = m_view && m_view->CanApplyTransformToSelection();
    return true;
}

bool ViewCommandHandler::OnTransformRotate90CCW(int32_t)
{
    if (m_view)
        m_view->OnRotateleft();
    return true;
}

bool ViewCommandHandler::OnUpdateTransformRotate90CCW(EnablementParms& parms)
{
    return OnUpdateTransformRotate90CW(parms);
}

bool ViewCommandHandler::OnTransformFlipVertical(int32_t)
{
    if (m_view)
        m_view->OnFlipvertical();
    return true;
}

bool ViewCommandHandler::OnUpdateTransformFlipVertical(EnablementParms& parms)
{
    return OnUpdateTransformRotate90CW(parms);
}

bool ViewCommandHandler::OnTransformFlipHorizontal(int32_t)
{
    if (m_view)
        m_view->OnFliphorizontal();
    return true;
}

bool ViewCommandHandler::OnUpdateTransformFlipHorizontal(EnablementParms& parms)
{
    return OnUpdateTransformRotate90CW(parms);
}

bool ViewCommandHandler::OnTransformRemoveTransform(int32_t)
{
    if (m_view)
        m_view->OnModifyRemoveTransform();
    return true;
}

// Has a condition of its own, since the command needs a selection with a transform to remove and
// not merely one that could be transformed.
bool ViewCommandHandler::OnUpdateTransformRemoveTransform(EnablementParms& parms)
{
    parms.checked = false;
    parms.enabled = m_view && m_view->CanRemoveTransformOnSelection();
    return true;
}

bool ViewCommandHandler::OnTransformFreeTransform(int32_t)
{
    if (m_view)
        m_view->OnFreeXform();
    return true;
}

bool ViewCommandHandler::OnUpdateTransformFreeTransform(EnablementParms& parms)
{
    // A local variable receives the state, because the parameter is a pointer that the view fills
    // in. It starts as false and stays so when there is no view, as the call is then skipped.
    bool checked = false;
    // This command switches on a tool mode, so the view reports two things: whether the selection
    // allows it, and whether that mode is in use now. The number says which mode is meant: 7 here,
    // 2 for scaling, 1 for rotating and skewing.
    parms.enabled = m_view && m_view->CanApplyTransformToSelection(&checked, 7);
    parms.checked = checked;
    return true;
}

bool ViewCommandHandler::OnTransformDistort(int32_t)
{
    if (m_view)
        m_view->OnDistort();
    return true;
}

bool ViewCommandHandler::OnUpdateTransformDistort(EnablementParms& parms)
{
    bool checked = false;
    // Distorting has a question of its own, narrower or wider than the general one as the view
    // decides; the check mark works as for the free transform. The envelope below is done the same
    // way.
    parms.enabled = m_view && m_view->CanDistortSelection(&checked);
    parms.checked = checked;
    return true;
}

bool ViewCommandHandler::OnTransformEnvelope(int32_t)
{
    if (m_view)
        m_view->OnEnvelope();
    return true;
}

bool ViewCommandHandler::OnUpdateTransformEnvelope(EnablementParms& parms)
{
    bool checked = false;
    parms.enabled = m_view && m_view->CanEnvelopeSelection(&checked);
    parms.checked = checked;
    return true;
}

bool ViewCommandHandler::OnTransformScale(int32_t)
{
    if (m_view)
        m_view->OnScale();
    return true;
}

bool ViewCommandHandler::OnUpdateTransformScale(EnablementParms& parms)
{
    bool checked = false;
    parms.enabled = m_view && m_view->CanApplyTransformToSelection(&checked, 2);
    parms.checked = checked;
    return true;
}

// Scale and Rotate: the dialog applies its change itself, as one step.
bool ViewCommandHandler::OnTransformScaleAndRotate(int32_t)
{
    // The call needs somewhere to put the state of the mode, but this command opens a dialog and
    // has no use for it. The test is the one for scaling, mode 2, as in the enabler.
    bool checked = false;
    if (m_view && m_view->CanApplyTransformToSelection(&checked, 2) && m_view->GetDocument())
        tarvel::dialogs::DoScalePercentDialog(m_view);
    return true;
}

bool ViewCommandHandler::OnUpdateTransformScaleAndRotate(EnablementParms& parms)
{
    bool checked = false;
    parms.enabled = m_view && m_view->CanApplyTransformToSelection(&checked, 2);
    // The state reported for mode 2 is left aside on purpose: it tells that the scaling tool is on
    // and says nothing about a dialog. Copying it would put a check mark on this row together with
    // Transform > Scale.
    parms.checked = false;
    return true;
}

bool ViewCommandHandler::OnTransformRotateAndSkew(int32_t)
{
    if (m_view)
        m_view->OnRotate();
    return true;
}

bool ViewCommandHandler::OnUpdateTransformRotateAndSkew(EnablementParms& parms)
{
    bool checked = false;
    parms.enabled = m_view && m_view->CanApplyTransformToSelection(&checked, 1);
    parms.checked = checked;
    return true;
}

// ----- Window

bool ViewCommandHandler::OnWindowDuplicate(int32_t)
{
    // The application makes the second window from its own active tab; the view is tested just to
    // make sure that a stage is in front. The application can be absent, in which case nothing
    // happens.
    kestopro::Application* app = kestopro::Application::Get();
    if (m_view && app)
        app->DuplicateSketchViewPanel();
    return true;
}

bool ViewCommandHandler::OnUpdateWindowDuplicate(EnablementParms& parms)
{
    kestopro::Application* app = kestopro::Application::Get();
    parms.enabled = m_view && !m_actionsPanel && app && app->HasOpenDocument();
    return true;
}

// ----- File

bool ViewCommandHandler::OnFileSaveCommand(int32_t)
{
    // Without a document view the shell's own row serves.
    if (!m_activeView)
        return false;
    // Goes through m_activeView and not through m_view, so a script or text tab is saved by the
    // same command as a stage document. Save As and Revert do the same.
    m_activeView->HandleFileSave();
    return true;
}

bool ViewCommandHandler::OnUpdateFileSaveCommand(EnablementParms& parms)
{
    // Only the enabled flag is written, and only with an active view. Without one the row keeps
    // the state it came with.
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
    // The application's Save as Template warning and dialog, on the view's
    // document.
    kestopro::Application* app = kestopro::Application::Get();
    // The runner is a callable installed by the application and may be empty, so it is tested
    // before it is called. It gets the document of the stage view: a text tab has no m_view and
    // therefore cannot be saved as a template.
    if (app && app->GetSaveAsTemplateRunner() && m_view && m_view->GetDocument())
        app->GetSaveAsTemplateRunner()(m_view->GetDocument());
    return true;
}

bool ViewCommandHandler::OnUpdateFileSaveAsTemplateCommand(EnablementParms& parms)
{
    kestopro::Application* app = kestopro::Application::Get();
    // Everything that the handler asks for, and in addition the active view's own permission to be
    // saved under another name. The order lets each test rely on the pointer tested before it.
    parms.enabled = m_activeView && m_activeView->CanFileSaveAs() && m_view && m_view->GetDocument() && app &&
                    app->GetSaveAsTemplateRunner();
    return true;
}

bool ViewCommandHandler::OnFileSaveAllCommand(int32_t)
{
    if (kestopro::Application* app = kestopro::Application::Get())
        app->SaveAllOpenDocuments();
    return true;
}

bool ViewCommandHandler::OnUpdateFileSaveAllCommand(EnablementParms& parms)
{
    // The command works on all open documents, but its state is taken from the active one alone:
    // the row is on when that view can be saved under a name.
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
    parms.enabled = m_activeView && m_activeView->CanFileRevert();
    return true;
}

bool ViewCommandHandler::OnFileCloseAllCommand(int32_t)
{
    if (kestopro::Application* app = kestopro::Application::Get())
        app->CloseAllOpenDocuments(true);
    return true;
}

bool ViewCommandHandler::OnUpdateFileCloseAllCommand(EnablementParms& parms)
{
    kestopro::Application* app = kestopro::Application::Get();
    parms.enabled = app && app->AreAnyDocumentsOpen(false);
    return true;
}

// Tells whether something can be placed on the stage at the current position. There must be a
// parent that can take it and an active layer, and neither the selected frames nor the frame under
// the playhead may belong to a motion object. A null view gives false, so callers may pass m_view
// untested.
bool ViewCommandHandler::ImportToStageAllowed(CSketchView* view)
{
    if (!view || !view->DestParent(false, false))
        return false;
    CPicLayer* layer = view->ActiveLayer();
    if (!layer)
        return false;
    CFrameSelection selection;
    // The selected frames count only if the view reports a selection and that selection names a
    // layer. With none, this part of the rule is skipped and the current frame decides.
    if (view->GetSelection(0, &selection) && selection.layer) {
        // Filled in by the call below because it asks for a place to put the value; the rule
        // itself uses only the return value.
        bool single = false;
        if (selection.FrameSelectionIsAllNewMotionTween(&single))
            return false;
    }
    // A layer may have no frame span at the current position, for example beyond its last frame.
    // FindFrame then gives null, which does not forbid the import.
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
    // The order protects the second call: ImportToStageAllowed is false for a null view, so m_view
    // is followed only when it is set. Importing to the library needs no layer or frame and
    // therefore asks only the view.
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

// Serves both the image and the movie export rows; exporting video has its own enabler, because it
// also depends on the ability to capture.
bool ViewCommandHandler::OnUpdateFileExport(EnablementParms& parms)
{
    parms.enabled = m_view && m_view->CanFileOperation(CSketchView::FileOperation::kExportImage);
    return true;
}

// Proposes where an exported video should go, without extension, trying three sources in turn.
// With a stored folder "/out" that exists and the title "Ball.abc" it gives "/out/Ball". Else a
// saved document "/work/Ball.abc" gives "/work/Ball", beside itself. An unsaved "Untitled-1" goes
// into the folder last opened from or, failing that, the documents folder. All inputs are
// parameters, so the result depends only on them and on which folders exist.
std::u16string ViewCommandHandler::ProposedVideoExportPath(const std::u16string& storedFolder,
                                                           const std::u16string& documentPath,
                                                           const std::u16string& documentTitle,
                                                           const std::u16string& lastOpenFolder,
                                                           const std::u16string& documentsFolder)
{
    namespace fs = std::filesystem;
    // Passing an error_code selects the form of is_directory that does not throw. A folder that
    // cannot be examined thus counts as missing and the next choice is tried. The code itself is
    // not read.
    std::error_code error;
    auto exists = [&error](const std::u16string& folder) {
        return !folder.empty() && fs::is_directory(fs::path(folder), error);
    };
    // Removes the last extension of the title, so that the result does not become something like
    // "Ball.abc.mov" when the caller adds its own. The stem is used with the stored folder; the
    // fallback at the end takes the title as it is.
    const std::u16string stem = fs::path(documentTitle).stem().u16string();
    if (exists(storedFolder))
        return storedFolder + u"/" + stem;
    // The document's own folder is not tested for existence, unlike the others: a path here means
    // that the document has been saved there. A stored folder still comes before it, so the last
    // export place wins over the place of the document.
    if (!documentPath.empty()) {
        const fs::path path(documentPath);
        return (path.parent_path() / path.stem()).u16string();
    }
    // If neither folder exists the string is empty and the result is "/" followed by the title. It
    // is only a proposal, which the options dialog shows before anything is written.
    std::u16string folder = exists(lastOpenFolder) ? lastOpenFolder : exists(documentsFolder) ? documentsFolder : u"";
    return folder + u"/" + documentTitle;
}

bool ViewCommandHandler::OnFileExportVideo(int32_t)
{
    CSketchDoc* doc = m_view ? m_view->GetDocument() : nullptr;
    if (!doc)
        return true;
    using kestoprocore::KSPreferences;
    namespace fs = std::filesystem;
    // HOME may be unset, and building a path from null is not allowed, so an empty string stands
    // in. ProposedVideoExportPath treats an empty folder as one that does not exist.
    const char* home = std::getenv("HOME");
    const std::u16string documents = home ? (fs::path(home) / "Documents").u16string() : std::u16string();
    const std::u16string path =
        ProposedVideoExportPath(KSPreferences::GetProfileString(u"QuickTime", u"Export Dir", u"").Str(),
                                doc->GetPathName().Str(), doc->GetTitle().Str(),
                                KSPreferences::GetProfileString(u"Settings", u"lastFileOpenDirectory", u"").Str(),
                                documents) +
        u".mov";
    // The steps depend on each other: Setup gives the exporter its path and document, LoadProfile
    // fetches the options of the last time, and EditOptions lets the user change them. If the user
    // cancels, the method returns before any write, so the stored options and the stored folder
    // stay as they were.
    EnhancedQuickTimeExport exporter;
    exporter.Setup(CString(path), doc, true);
    exporter.LoadProfile();
    if (!exporter.EditOptions())
        return true;
    // The confirmed options are stored before the movie is written, so they are kept for the next
    // time independently of how long the export takes. The folder is stored after it, from the
    // exporter's path and not from the proposal, and becomes the first choice of
    // ProposedVideoExportPath at the next export.
    exporter.WriteProfile();
    exporter.ExportMovie(true, nullptr);
    // The folder of the file the options chose.
    KSPreferences::WriteProfileString(u"QuickTime", u"Export Dir",
                                      CString(fs::path(exporter.outputPath.Str()).parent_path().u16string()).GetString());
    return true;
}

bool ViewCommandHandler::OnUpdateFileExportVideo(EnablementParms& parms)
{
    parms.enabled = m_view && m_view->GetDocument() && CPlayerCapture::CanCaptureVideo();
    return true;
}

bool ViewCommandHandler::OnPublishMovie(int32_t)
{
    // The movie of the target stage is published, which may be the one chosen for a script tab.
    // The focus step below uses m_view instead: with a script in front it is null, the
    // dynamic_cast of null is null again, and the keyboard stays with the script. The open script
    // is committed first so that it is part of what is published.
    if (CSketchView* target = TargetStageView()) {
        SaveASChanges();
        target->OnFilePublishMovie();
        // The keys go back to the stage that was published (a progress
        // window may have held them).
        if (auto* node = dynamic_cast<nubraui::ui::UI_SubView*>(m_view))
            node->UI_GainKeyboardFocus(3);
    }
    return true;
}

bool ViewCommandHandler::OnUpdatePublishMovie(EnablementParms& parms)
{
    // Two different views can be involved: the active one, which may be a script tab, must be
    // savable, and there must be a stage to publish.
    parms.enabled = m_activeView && m_activeView->CanFileSaveAs() && TargetStageView();
    return true;
}

bool ViewCommandHandler::OnPublishSettings(int32_t)
{
    // Opening the settings builds no movie, so the open script is not committed here as it is for
    // publishing.
    if (CSketchView* target = TargetStageView())
        target->OnFilePublishSettings();
    return true;
}

bool ViewCommandHandler::OnUpdatePublishSettings(EnablementParms& parms)
{
    CSketchView* target = TargetStageView();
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

// The item names the runtime the document targets: "<runtime> Settings...".
bool ViewCommandHandler::OnUpdateVayloSettings(EnablementParms& parms)
{
    // The disabled state is set before the test for a view, so this row does not keep an old state
    // as some others do. The caption is left alone in that case, since there is no document to
    // name a runtime.
    parms.enabled = false;
    if (!m_view)
        return true;
    CString name;
    // Returns the state and fills in the name at the same time, so it has to run before the label
    // is put together.
    parms.enabled = m_view->CanLaunchVayloSettings(name);
    CStringZ label;
    // The placeholder @0 takes the name just received: a name of "Runtime 2" gives the caption
    // "Runtime 2 Settings...". This is done on each update, because the document's target can
    // change while the menu exists.
    label.ReplaceInString("$$$/IDS_FILE_MENU_VAYLO_SETTINGS_LABEL=@0 Settings...", name);
    parms.itemText = label.GetString();
    return true;
}

// ----- Grid, guides and snapping

bool ViewCommandHandler::OnViewShowGrid(int32_t)
{
    if (CSketchDoc* doc = m_view ? m_view->GetDocument() : nullptr)
        StageOf(*doc).ToggleGrid();
    return true;
}

bool ViewCommandHandler::OnUpdateViewShowGrid(EnablementParms& parms)
{
    CSketchDoc* doc = m_view ? m_view->GetDocument() : nullptr;
    parms.enabled = doc != nullptr;
    // The grid has no flag of its own: a paper type other than 0 means that it is shown.
    // ToggleGrid in the handler acts on the same stage data of the document.
    parms.checked = doc && StageOf(*doc).GetPaperType() != 0;
    return true;
}

bool ViewCommandHandler::OnViewEditGrid(int32_t)
{
    tarvel::dialogs::DoGridSetupIlskDialog(m_view);
    return true;
}

bool ViewCommandHandler::OnViewShowGuides(int32_t)
{
    if (CSketchDoc* doc = m_view ? m_view->GetDocument() : nullptr)
        StageOf(*doc).ToggleGuides();
    return true;
}

bool ViewCommandHandler::OnUpdateViewShowGuides(EnablementParms& parms)
{
    CSketchDoc* doc = m_view ? m_view->GetDocument() : nullptr;
    parms.enabled = doc != nullptr;
    parms.checked = doc && StageOf(*doc).GetGuidesVisible();
    return true;
}

bool ViewCommandHandler::OnViewLockGuides(int32_t)
{
    if (CSketchDoc* doc = m_view ? m_view->GetDocument() : nullptr)
        StageOf(*doc).ToggleGuidesLock();
    return true;
}

bool ViewCommandHandler::OnUpdateViewLockGuides(EnablementParms& parms)
{
    CSketchDoc* doc = m_view ? m_view->GetDocument() : nullptr;
    parms.enabled = doc != nullptr;
    parms.checked = doc && StageOf(*doc).GetGuidesLocked();
    return true;
}

bool ViewCommandHandler::OnViewClearGuides(int32_t)
{
    // Guides belong to a page, so the current page of the view is passed along; the guides of
    // other scenes and symbols are not concerned. The enabler asks HasGuides for the same page.
    if (CSketchDoc* doc = m_view ? m_view->GetDocument() : nullptr)
        StageOf(*doc).ClearGuides(m_view->GetPage());
    return true;
}

bool ViewCommandHandler::OnUpdateViewClearGuides(EnablementParms& parms)
{
    // On only if the current page has guides to clear. Without a document the flag is not written
    // and keeps the value it came with.
    if (CSketchDoc* doc = m_view ? m_view->GetDocument() : nullptr)
        parms.enabled = StageOf(*doc).HasGuides(m_view->GetPage());
    return true;
}

bool ViewCommandHandler::OnViewEditGuides(int32_t)
{
    tarvel::dialogs::DoGuidesSetupIlskDialog(m_view);
    return true;
}

bool ViewCommandHandler::OnViewEditSnapping(int32_t)
{
    tarvel::dialogs::DoSnapAlignIlskDialog(m_view);
    return true;
}

bool ViewCommandHandler::OnViewSnapAlign(int32_t)
{
    // The snapping commands are carried out by the view, while their check marks are read from the
    // document's stage in UpdateSnap. The view's method must therefore change the document's
    // setting, or the mark would not follow.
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

// Answers the five snapping rows. The number picks the setting: 0 align, 1 grid, 2 guides, 3
// pixels, and any other value, which is 4 in the calls below, objects. The rows are on whenever
// there is a document, and each shows its setting by the check mark.
bool ViewCommandHandler::UpdateSnap(int which, EnablementParms& parms)
{
    CSketchDoc* doc = m_view ? m_view->GetDocument() : nullptr;
    parms.enabled = doc != nullptr;
    parms.checked = false;
    if (!doc)
        return true;
    // Snapping to pixels is stored as a number and not as a flag, hence the comparison with 0. The
    // last setting sits in the default branch, so a new one needs a case of its own above it, or
    // it would show the state of object snapping.
    switch (which) {
    case 0: parms.checked = StageOf(*doc).GetSnapAlign(); break;
    case 1: parms.checked = StageOf(*doc).GetSnapToGrid(); break;
    case 2: parms.checked = StageOf(*doc).GetSnapToGuides(); break;
    case 3: parms.checked = StageOf(*doc).GetSnapToPixels() != 0; break;
    default: parms.checked = StageOf(*doc).GetSnapToObjects(); break;
    }
    return true;
}


bool ViewCommandHandler::OnUpdateViewEditGrid(EnablementParms& parms)
{
    parms.enabled = m_view && m_view->GetDocument();
    return true;
}

bool ViewCommandHandler::OnUpdateViewEditGuides(EnablementParms& parms)
{
    parms.enabled = m_view && m_view->GetDocument();
    return true;
}

bool ViewCommandHandler::OnUpdateViewEditSnapping(EnablementParms& parms)
{
    parms.enabled = m_view && m_view->GetDocument();
    return true;
}

bool ViewCommandHandler::OnUpdateViewSnapAlign(EnablementParms& parms)
{
    return UpdateSnap(0, parms);
}

bool ViewCommandHandler::OnUpdateViewSnapToGrid(EnablementParms& parms)
{
    return UpdateSnap(1, parms);
}

bool ViewCommandHandler::OnUpdateViewSnapToGuides(EnablementParms& parms)
{
    return UpdateSnap(2, parms);
}

bool ViewCommandHandler::OnUpdateViewSnapToPixels(EnablementParms& parms)
{
    return UpdateSnap(3, parms);
}

bool ViewCommandHandler::OnUpdateViewSnapToObjects(EnablementParms& parms)
{
    return UpdateSnap(4, parms);
}

// ----- The pasteboard and hide-edges view options.
bool ViewCommandHandler::OnViewPasteboard(int32_t)
{
    if (m_view)
        m_view->OnViewPasteboard();
    return true;
}

bool ViewCommandHandler::OnViewHideEdges(int32_t)
{
    if (m_view)
        m_view->OnHideEdges();
    return true;
}

// Off while a symbol is open on its own (not in place).
bool ViewCommandHandler::OnUpdateViewPasteboard(EnablementParms& parms)
{
    // A symbol opened on its own has no stage around it, so there is no pasteboard to show. Edited
    // in place it appears within its scene, and the row stays on. For a plain scene IsSymbolMode
    // is false and the rest is not asked.
    parms.enabled = m_view && !(m_view->IsSymbolMode() && !m_view->InSymbolInPlace());
    // Independent of the enabled flag: while the row is off the mark still shows the view's mode.
    parms.checked = m_view && m_view->GetPasteboardMode() == CStageView::kWithPasteboard;
    return true;
}

bool ViewCommandHandler::OnUpdateViewHideEdges(EnablementParms& parms)
{
    parms.enabled = m_view != nullptr;
    parms.checked = m_view && m_view->HideEdges();
    return true;
}

bool ViewCommandHandler::OnTextScrollable(int32_t)
{
    if (m_view)
        m_view->OnScrollingMode();
    return true;
}

bool ViewCommandHandler::OnUpdateTextScrollable(EnablementParms& parms)
{
    // The view returns whether the selected text can scroll and reports through the pointer
    // whether it does. The start value of false is what shows when there is no view.
    bool checked = false;
    parms.enabled = m_view && m_view->ScrollingModeState(&checked);
    parms.checked = checked;
    return true;
}

// ----- Text size, character position and alignment on the stage's text.
namespace {

// The points of the Text > Size items, in menu order.
constexpr struct {
    // Links each size command to its points. The names have to match those of the big table letter
    // for letter: a row that is registered there but missing here is still bound, but choosing it
    // does nothing, because TextSizePoints gives 0 for it.
    const char16_t* command;
    int points;
} kTextSizes[] = {
    {u"TextSize.Size8", 8},   {u"TextSize.Size9", 9},   {u"TextSize.Size10", 10}, {u"TextSize.Size11", 11},
    {u"TextSize.Size12", 12}, {u"TextSize.Size14", 14}, {u"TextSize.Size18", 18}, {u"TextSize.Size24", 24},
    {u"TextSize.Size36", 36}, {u"TextSize.Size48", 48}, {u"TextSize.Size72", 72}, {u"TextSize.Size96", 96},
    {u"TextSize.Size120", 120},
};

// The points of a size command, or 0 if the id is none of them. The ids are looked up by name at
// each call and not stored, as they are known only to the registry.
int TextSizePoints(int32_t id)
{
    for (const auto& row : kTextSizes)
        if (orrin::uisupport::CommandRegistry::Get().CommandIDForName(row.command) == id)
            return row.points;
    return 0;
}

} // namespace

// A font of the Font menu: with nothing selected it is the text tool's;
// the Actions panel's text takes none.
bool ViewCommandHandler::OnFont(int32_t id)
{
    // The id is itself the font manager's key for the chosen face, so it is passed on without a
    // table. This is why the range has to follow the font manager in use, see FollowFontKeys.
    if (m_view && !m_actionsPanel)
        m_view->ApplyFontFromMenu(static_cast<uint32_t>(id));
    return true;
}

// One enabler serves the entire font range, so the item is recognized by the command id in the
// parameters, which the caller must have set. The check mark does not depend on the focus; the
// enabled flag does.
bool ViewCommandHandler::OnUpdateFont(EnablementParms& parms)
{
    parms.enabled = m_view && !m_actionsPanel;
    parms.checked = m_view && m_view->FontMenuItemChecked(static_cast<uint32_t>(parms.commandID));
    return true;
}

// Bold and Italic choose the family's real faces.
bool ViewCommandHandler::OnTextStyleBold(int32_t)
{
    // The call needs this variable for its second answer, but the command only wants to know
    // whether the style is available. The toggle finds out the present state for itself.
    bool checked = false;
    if (m_view && !m_actionsPanel && m_view->RealFaceStyleEnabled(kFRStyleBold, checked))
        m_view->ToggleRealFaceStyle(kFRStyleBold);
    return true;
}

bool ViewCommandHandler::OnTextStyleItalic(int32_t)
{
    bool checked = false;
    if (m_view && !m_actionsPanel && m_view->RealFaceStyleEnabled(kFRStyleItalic, checked))
        m_view->ToggleRealFaceStyle(kFRStyleItalic);
    return true;
}

bool ViewCommandHandler::OnUpdateTextStyleBold(EnablementParms& parms)
{
    bool checked = false;
    // Bold is off if the family has no real bold face to switch to, which is what sets it apart
    // from the faux styles further down. The next line drops the check mark of a disabled row,
    // whatever the view reported.
    parms.enabled = m_view && !m_actionsPanel && m_view->RealFaceStyleEnabled(kFRStyleBold, checked);
    parms.checked = parms.enabled && checked;
    return true;
}

bool ViewCommandHandler::OnUpdateTextStyleItalic(EnablementParms& parms)
{
    bool checked = false;
    parms.enabled = m_view && !m_actionsPanel && m_view->RealFaceStyleEnabled(kFRStyleItalic, checked);
    parms.checked = parms.enabled && checked;
    return true;
}

bool ViewCommandHandler::OnTextSize(int32_t id)
{
    // All the size rows share this handler; the id is turned into points here. An id without
    // points gives 0 and is ignored, so a text is not set to size 0.
    if (const int points = TextSizePoints(id); m_view && points > 0)
        m_view->ApplyTextSize(points);
    return true;
}

bool ViewCommandHandler::OnUpdateTextSize(EnablementParms& parms)
{
    parms.enabled = m_view && m_view->HasTextToFormat();
    parms.checked = false;
    if (parms.enabled) {
        CTextStyle style;
        // The result is a mask of the attributes that have the same value throughout the text
        // concerned, and the style holds those values. Attributes outside the mask are mixed and
        // their values must not be shown.
        const uint32_t same = m_view->CurrentTextStyle(style);
        // The size is held in twentieths of a point, so a stored 240 is 12 points and checks
        // "TextSize.Size12". A selection with both 12 and 18 points lacks the size bit in the
        // mask, and then none of the rows is checked.
        parms.checked = (same & CTextStyle::kSize) && TextSizePoints(parms.commandID) == style.size / 20;
    }
    return true;
}

// Answers the rows of the attributes that have several values. The bit does two jobs: it is looked
// up in the mask of common attributes, and it chooses which field of the style to compare. Any bit
// other than kAlignment reads the character position, so a third attribute needs its own branch
// here.
bool ViewCommandHandler::UpdateTextAttribute(uint32_t bit, int value, EnablementParms& parms)
{
    parms.enabled = m_view && m_view->HasTextToFormat();
    parms.checked = false;
    if (parms.enabled) {
        CTextStyle style;
        const uint32_t same = m_view->CurrentTextStyle(style);
        const int current = bit == CTextStyle::kAlignment ? style.alignment : style.characterPosition;
        parms.checked = (same & bit) && current == value;
    }
    return true;
}

bool ViewCommandHandler::OnTextStyleSubscript(int32_t)
{
    // The value 2 stands for subscript and 1 for superscript, and the enablers below pass the same
    // numbers for the check mark. The view is given the position to toggle, so choosing the
    // checked one again is its way back to normal.
    if (m_view && m_view->HasTextToFormat())
        m_view->ToggleCharacterPosition(2);
    return true;
}

bool ViewCommandHandler::OnTextStyleSuperscript(int32_t)
{
    if (m_view && m_view->HasTextToFormat())
        m_view->ToggleCharacterPosition(1);
    return true;
}

// Static text only: an edited static or rich text, or selected texts none
// of which is a dynamic or input classic text.
bool ViewCommandHandler::UpdateCharacterPosition(int position, EnablementParms& parms)
{
    // Takes the general answer first and then narrows it: the row is already off without text to
    // format, and the check mark is already worked out, so only the rule about text types is added
    // here. As enabled implies a view, m_view may be followed after the return.
    UpdateTextAttribute(CTextStyle::kCharacterPosition, position, parms);
    if (!parms.enabled)
        return true;
    // True for a dynamic or input classic text. Rich text is not a CPicText, so for it the cast
    // gives null and the answer is false, which allows it. A null object is allowed for the same
    // reason.
    auto editableClassic = [](CPicObj* object) {
        auto* text = object && object->IsPicText() ? dynamic_cast<CPicText*>(object) : nullptr;
        return text && text->IsEditable();
    };
    // A text that is being edited decides alone, and the selection is not looked at. Otherwise one
    // dynamic or input text among the selected objects is enough to turn the row off for all of
    // them.
    if (CPicObj* edited = m_view->ActiveText()) {
        parms.enabled = !editableClassic(edited);
    } else {
        for (CPicObj* object : m_view->GetSelectedStageObjects())
            if (editableClassic(object))
                parms.enabled = false;
    }
    // The mark was worked out before the type rule was applied, so it is removed here; without
    // this the row could appear disabled and checked at once.
    if (!parms.enabled)
        parms.checked = false;
    return true;
}

bool ViewCommandHandler::OnUpdateTextStyleSubscript(EnablementParms& parms)
{
    return UpdateCharacterPosition(2, parms);
}

bool ViewCommandHandler::OnUpdateTextStyleSuperscript(EnablementParms& parms)
{
    return UpdateCharacterPosition(1, parms);
}

// Makes the handler and the enabler of one alignment, with the name pasted into both method names.
// One value serves both, so the alignment that is applied is also the one that is compared for the
// check mark.
#define KESTO_VIEW_ALIGN_ROWS(name, value)                                                                      \
    bool ViewCommandHandler::OnTextAlign##name(int32_t)                                                         \
    {                                                                                                           \
        if (m_view && m_view->HasTextToFormat())                                                                \
            m_view->ApplyAlignment(value);                                                                      \
        return true;                                                                                            \
    }                                                                                                           \
    bool ViewCommandHandler::OnUpdateTextAlign##name(EnablementParms& parms)                                    \
    {                                                                                                           \
        return UpdateTextAttribute(CTextStyle::kAlignment, value, parms);                                       \
    }
// The values are those of the text style's alignment field, not the order of the menu: right is 1
// and center is 2, while the menu shows center first. Renumbering them by the menu would swap
// these two alignments.
KESTO_VIEW_ALIGN_ROWS(Left, 0)
KESTO_VIEW_ALIGN_ROWS(Right, 1)
KESTO_VIEW_ALIGN_ROWS(Center, 2)
KESTO_VIEW_ALIGN_ROWS(Justify, 3)
#undef KESTO_VIEW_ALIGN_ROWS

bool ViewCommandHandler::UpdateFauxStyle(uint32_t bit, EnablementParms& parms)
{
    // Faux styles are not offered for a selection that contains what SelectionHasVeldspar looks
    // for, although there is text to format.
    parms.enabled = m_view && m_view->HasTextToFormat() && !m_view->SelectionHasVeldspar();
    parms.checked = false;
    if (parms.enabled) {
        CTextStyle style;
        const uint32_t same = m_view->CurrentTextStyle(style);
        // The mark needs both: the attribute is the same throughout the text, and it is on. Text
        // that is partly bold shows no mark. Any bit other than kBold is read as italic, so the
        // method serves these two styles only.
        parms.checked = (same & bit) && (bit == CTextStyle::kBold ? style.bold : style.italic);
    }
    return true;
}

bool ViewCommandHandler::OnTextStyleFauxBold(int32_t)
{
    if (m_view && m_view->HasTextToFormat())
        m_view->ToggleFauxStyle(CTextStyle::kBold);
    return true;
}

bool ViewCommandHandler::OnTextStyleFauxItalic(int32_t)
{
    if (m_view && m_view->HasTextToFormat())
        m_view->ToggleFauxStyle(CTextStyle::kItalic);
    return true;
}

bool ViewCommandHandler::OnUpdateTextStyleFauxBold(EnablementParms& parms)
{
    return UpdateFauxStyle(CTextStyle::kBold, parms);
}

bool ViewCommandHandler::OnUpdateTextStyleFauxItalic(EnablementParms& parms)
{
    return UpdateFauxStyle(CTextStyle::kItalic, parms);
}

bool ViewCommandHandler::OnTextLetterSpacingIncrease(int32_t)
{
    // The argument of ApplyKern gives the direction: 1 wider, -1 narrower, and 0 in the reset
    // command. The same question guards the three commands and their shared enabler.
    if (m_view && m_view->EnableKernMenuItem())
        m_view->ApplyKern(1);
    return true;
}

bool ViewCommandHandler::OnTextLetterSpacingDecrease(int32_t)
{
    if (m_view && m_view->EnableKernMenuItem())
        m_view->ApplyKern(-1);
    return true;
}

bool ViewCommandHandler::OnTextLetterSpacingReset(int32_t)
{
    if (m_view && m_view->EnableKernMenuItem())
        m_view->ApplyKern(0);
    return true;
}

// One answer for the three letter spacing rows. They are steps and not states, so there is no
// check mark, and Reset is offered even when the spacing is already normal.
bool ViewCommandHandler::OnUpdateTextLetterSpacing(EnablementParms& parms)
{
    parms.enabled = m_view && m_view->EnableKernMenuItem();
    parms.checked = false;
    return true;
}

