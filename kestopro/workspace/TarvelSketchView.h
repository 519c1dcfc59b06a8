// The stage node of a document tab: at once a toolkit sub-view, the shell's
// document view and the stage view of one drawing document. It paints the
// view's off-screen buffer, hands mouse events to the current tool, routes
// keys to temporary tools, tools and the view, sets the cursor, runs the
// playback, caret and live stage timers, and follows the document's
// messages. Free of Qt: the tab (ui/SketchViewPanel) gives it a widget and
// a scroll view.
#pragma once

#include <cstdint>
#include <memory>

#include "AppFramework/SketchDocMessages.h"
#include "SketchView/SketchView.h"
#include "ColorManagement/manager/ColorManager.h"
#include "ksadocmodel/messaging/src/Messages.h"
#include "nubraui/ui/SubView.h"
#include "orrin/Messaging.h"
#include "AppDocuments/Documents.h"
#include "kestopro/workspace/SketchViewTextInput.h"

namespace kestopro {
class KsDocument;
}

namespace tarvel {
class SketchScrollAdapter;
}

// The theme's pasteboard colour lives with the view base (GetNUBRAPasteboardColor).

class TarvelSketchView : public nubraui::ui::UI_SubView,
                         public kestopro::DocumentView,
                         public CSketchView,
                         private orrin::messaging::Listener<const InvalidateViewMessage&>,
                         private orrin::messaging::Listener<const DocumentPageChangedMessage&>,
                         private orrin::messaging::Listener<const DocumentPageDeletedMessage&>,
                         private orrin::messaging::Listener<const DocumentTitleChangedMessage&>,
                         private orrin::messaging::Listener<const ksadocmodel::messaging::FontsChangedMessage&>,
                         private orrin::messaging::Listener<const ksadocmodel::messaging::FramePerSecondChangedMessage&>,
                         private orrin::messaging::Listener<const FillChangedMessage&>,
                         private orrin::messaging::Listener<const StrokeColorChangedMessage&>,
                         private orrin::messaging::Listener<const StrokeStyleChangedMessage&>,
                         private orrin::messaging::Listener<const StrokeSizeChangedMessage&>,
                         private orrin::messaging::Listener<const StrokePatternChangedMessage&>,
                         private orrin::messaging::Listener<const StrokeParameterChangedMessage&>
{
public:
    // The node of a tab for the document; AttachDoc follows.
    explicit TarvelSketchView(kestopro::KsDocument& document);
    ~TarvelSketchView() override;

    // ----- Document.
    void AttachDoc(kestopro::BaseDocument* document);
    void ReleaseAttachedDocument();
    kestopro::KsDocument* GetKsDocument() const { return m_attached; }
    CSketchDoc* GetDocument() override;
    bool IsKsDocumentView() const override { return true; }
    CSketchView* GetSketchView() override { return this; }
    // The application's active stage view is this one.
    bool IsActiveView() override;
    void ActivateView(bool activate) override;
    // The whole buffer is redrawn in the new theme colours.
    void ThemeChanged();

    // ----- Scrolling: the scroll view around the node (null: none).
    void SetScrollView(nubraui::ui::UI_ScrollView* scroll);

    // ----- Toolkit.
    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override;
    void UI_ThemeChanged() override { ThemeChanged(); }
    void UI_SizeChanged() override;
    void UI_ScrollPositionChanged() override;
    bool UI_DoPreMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& event) override;
    bool UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& event) override;
    bool UI_DoCursor(nubraui::ui::UI_Node* node, nubraui::ui::PointF point, uint8_t flags) override;
    bool UI_DoPreKeyboardEvent(nubraui::ui::UI_Node* node, const nubraui::ui::KeyboardEvent& event) override;
    bool UI_DoKeyboardEvent(nubraui::ui::UI_Node* node, const nubraui::ui::KeyboardEvent& event) override;
    bool UI_WantsKeyboardFocus() override { return true; }
    bool UI_WantsKeyboardFocusFromAdvance() override { return true; }
    bool UI_DoTimerNotify(int id) override;
    // Objects, images and text dragged from the clipboard's kinds, and
    // files (documents opened, PNG images placed).
    bool UI_AcceptsDrop(const DropData& data) override;
    bool UI_DoDrop(nubraui::ui::PointF point, const DropData& data) override;
    // While a text is edited the caret blinks only with the keyboard focus.
    void UI_FocusChanged(bool) override;
    bool UI_WantsKeyBeforeShortcuts(const nubraui::ui::KeyboardEvent& event) override;

    // ----- Window operations of the stage view.
    void SPV_GetClientRect(StageDeviceRect& out) override;
    void SPV_GetClientRect(SRECT* out);
    void GetScreenRect(SRECT* out);
    // The buffer's size: the visible area in device pixels.
    SRECT GetScreenRect() override;
    void SPV_UpdateWindow() override;
    void InvalidateWindow() override;
    void InvalidateWindowRect(const SRECT* rect) override;
    // The mouse now, in document twips.
    void PenPosition(SPOINT* out, bool flag);

    // ----- The Timeline panel: its track control and frame selection
    // (null and false while no Timeline panel is open).
    tarvel::TarvelTrackControl* GenerallyDontUseThisTrackControl() override;
    CFrameSelectionList* GetFrameSelectionList() override;
    bool GetRectSelection(CFrameSelection* out) override;
    // The Timeline panel's track control always shows the onion-skin
    // markers; false without one.
    bool TrackControlAlwaysShowMarkers();
    // The Timeline panel's edit-multiple-frames mode, and its selection
    // taken from the stage's.
    bool TimelineEditsMultipleFrames() override;
    void SetTimelineEditsMultipleFrames(bool on) override;
    void SyncTimelineSelectionWithStage() override;
    void UpdateSelectionForPastedLayers(const TVectorOfPicObj& layers) override;
    // A layer or a span of frames selected in the Timeline panel when it
    // shows this view, else in the view's frame selection.
    void SelectTimelineLayer(CPicLayer* layer, bool clear) override;
    void SelectTimelineFrames(const CFrameSelection& span, bool clear) override;

    // ----- Playback and frames.
    void SetActiveFrame(int frame) override { SetActiveFrame(frame, false, true); }
    void SetActiveFrame(int frame, bool repaint, bool);
    // Playback runs on the node's playback timer at one frame of the
    // document's rate; each tick is a playback step (DoPlay).
    void Play() { CSketchView::Play(true); }
    void Play(bool startSounds) override { CSketchView::Play(startSounds); }
    void StartPlaybackTimer() override;
    void StopPlaybackTimer() override;

    // ----- The Edit menu (the shell's document view operations). Every
    // handler answers true; Paste is the centred one.
    bool HandleEditUndo() override;
    bool CanEditUndo() override;
    std::u16string GetUndoMenuString() override;
    bool HandleEditRedo() override;
    bool CanEditRedo() override;
    std::u16string GetRedoMenuString() override;
    bool CanEditCut() override { return CanEditCopy(); }
    bool CanEditCopy() override { return CSketchView::CanEditCopy(); }
    bool HandleEditCut() override
    {
        CSketchView::HandleEditCut();
        return true;
    }
    bool HandleEditCopy() override
    {
        CSketchView::HandleEditCopy();
        return true;
    }
    bool HandleEditPaste() override
    {
        CSketchView::HandleEditPaste(true, false);
        return true;
    }
    bool CanEditPaste() override { return IsPasteDataAvailable(); }
    bool HandleEditClear() override;
    bool CanEditClear() override { return CSketchView::CanEditClear(); }
    bool HandleEditSelectAll() override;
    bool CanEditSelectAll() override { return CSketchView::CanEditSelectAll(); }

    // ----- Tab.
    void ShowPanelRulers(bool show) override;
    // A guide being dragged out of a ruler is drawn with the page.
    void DrawRulerCapture(CDraw* draw) override;

    // ----- State, for the tab and tests.
    int GetPlaybackTimerID() const { return mPlaybackTimerID; }
    int GetCaretTimerID() const { return mCaretTimerID; }
    int GetStagePlayerTimerID() const { return mStagePlayerTimerID; }
    bool IsInDraw() const { return mInDraw; }
    // The interval of one frame of the document in seconds; a rate of 0 or
    // less takes the lowest rate's interval.
    static double FrameInterval(int32_t rate);
    // How many times the node has repainted itself at once (SPV_UpdateWindow).
    int GetUpdateNowCount() const { return m_updateNowCount; }
    // A right click at a point of the node: the selection follows it, then
    // the menu that fits opens there and its chosen command runs before
    // the call returns.
    void DoContextMenu(nubraui::ui::PointF point);
    // The caret of the edited text blinks on the caret timer every 0.5 s.
    void StartBlinkingTextCursor() override;
    void StopBlinkingTextCursor() override;
    void UpdateTextSel(int how) override;
    bool IsCaretOn() const { return mCaretOn; }
    // The input-method client, alive while the caret of a classic text
    // blinks (null otherwise): composed text is marked in the edited text,
    // committed text typed, and the candidates stand by the caret's cell.
    SketchViewTextInput* GetTextInput() const { return mTextInput.get(); }
    bool UI_AcceptsInputMethod() const override { return mTextInput != nullptr; }
    void UI_DoInputMethod(const std::u16string& composing, std::int64_t location, std::int64_t length,
                          const std::u16string& committed) override;
    bool UI_GetInputMethodCursorRect(nubraui::ui::RectF& out) override;
    // Tab walks the stage's objects (or types into the edited text).
    bool UI_TakesTabKey() const override { return true; }
    // The tool manager's message keeps CSketchView's handler beside the
    // listeners below.
    using CSketchView::ListenToMessage;

private:
    void ListenToMessage(const InvalidateViewMessage&) override;
    void ListenToMessage(const DocumentPageChangedMessage& message) override;
    void ListenToMessage(const DocumentPageDeletedMessage& message) override;
    void ListenToMessage(const DocumentTitleChangedMessage&) override;
    void ListenToMessage(const ksadocmodel::messaging::FontsChangedMessage&) override;
    void ListenToMessage(const ksadocmodel::messaging::FramePerSecondChangedMessage& message) override;
    // The colour manager's fill and stroke go to the selection (the view
    // answers only while it is the active one).
    void ListenToMessage(const FillChangedMessage& message) override { HandleFillChanged(message.fromSelection); }
    void ListenToMessage(const StrokeColorChangedMessage& message) override { HandleStrokeChanged(message.fromSelection); }
    // The current stroke's settings go to the selected strokes, unless the
    // change came from the selection.
    void ListenToMessage(const StrokeStyleChangedMessage& message) override;
    void ListenToMessage(const StrokeSizeChangedMessage& message) override;
    void ListenToMessage(const StrokePatternChangedMessage& message) override;
    void ListenToMessage(const StrokeParameterChangedMessage& message) override;
    void InstallStagePlayerTimer();
    void WheelZoom(const nubraui::ui::MouseEvent& event);
    bool CommonKeys(int16_t code, uint8_t modifiers);
    // A key whose character event types it into the edited text.
    static bool TypesWithItsCharacter(const nubraui::ui::KeyboardEvent& event);
    void DrawTextCaret(nubraui::drawbot::Drawbot& drawbot);

    int mPlaybackTimerID = 0;
    int mCaretTimerID = 0;
    int mStagePlayerTimerID = 0;
    bool mCaretOn = false;
    SPOINT mCaretTop{0, 0};
    SPOINT mCaretBottom{0, 0};
    bool mInDraw = false;
    int m_updateNowCount = 0;
    kestopro::KsDocument* m_attached = nullptr;
    nubraui::ui::UI_ScrollView* m_scrollView = nullptr;
    std::unique_ptr<tarvel::SketchScrollAdapter> m_scrollAdapter;
    // Shared so that a call into it outlives the edit it ends.
    std::shared_ptr<SketchViewTextInput> mTextInput;
};
