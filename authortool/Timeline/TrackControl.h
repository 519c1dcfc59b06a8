// The timeline view (track control): for the page of one stage view, the
// layer-name column on the left, the frame grid on the right and the frame
// header with the playhead and the onion-skin markers on top. It binds
// itself to the active stage view, mirrors the view's display modes, keeps
// the timeline's frame selection in step with the stage selection, lays its
// areas out, answers what lies under a point and draws itself. Free of Qt:
// a sub-view of the toolkit that the Timeline panel hosts.
//
// Coordinates are floating-point pixels of the control (x, y, width,
// height); frames are 0-based; rows count only the layers whose folders are
// all open.
//
// The timeline commands (TimelineModel) reach the control of the Timeline
// panel through FindTimelineTrackControl and its virtual members, so that
// the command layer does not link the view.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "SketchView/SketchViewMessages.h"
#include "ObjectStore/FrameSelection.h"
#include "Timeline/TimelineChildren.h"
#include "nubraui/drawbot/ColorRGBA.h"
#include "nubraui/ui/SubView.h"
#include "orrin/Messaging.h"

class CDocumentPage;
class CBitBuffer;
class CPicFrame;
class CPicLayer;
class CPicPage;
class CSketchView;
struct SetTimelineHasFocusMessage;
struct UnlinkSketchViewMessage;
struct TimelineFocusChangedMessage;
class TimelineModel;

namespace nubraui::drawbot {
class Drawbot;
}
namespace nubraui::controls {
class UI_PictureButton;
class UI_ScrollBar;
class UI_View;
}
namespace kestopro {
namespace messaging {
struct NewActivePageMessage;
} // namespace messaging
} // namespace kestopro
namespace ksadocmodel::messaging {
struct CompleteTransactionMessage;
}
namespace applicationviews {
class FrontViewFollower;
}

namespace tarvel {

using TRect = nubraui::ui::RectF;
using TPoint = nubraui::ui::PointF;

// What lies under a point of the control.
struct TCHitTestInfo {
    enum Kind : int32_t {
        kNothing = 0, kFrame = 1, kLayer = 2, kHeader = 3, kSplitter = 4, kLayerStatus = 5, kFrameControl = 6,
        kAboveLayers = 7, kBelowLayers = 8,
    };
    enum Part : int32_t {
        kZone = 0, kOnionStart = 1, kOnionEnd = 2, kResizeGrip = 10, kFolderTriangle = 13, kIcon = 14, kName = 15,
        kEye = 16, kLock = 17, kOutline = 18, kInSelection = 23, kIntoFolder = 24, kAbove = 25, kBelow = 26,
    };
    enum Mode : int32_t { kFull = 0, kHeaderOnly = 1, kLayerMove = 2, kFrameOnly = 3, kLayerList = 4 };

    CPicLayer* layer = nullptr;
    int32_t frame = 0;
    TRect rect;
    int32_t hitKind = 0;
    int32_t hitPart = 0;
    int32_t mode = 0;
    CPicLayer* parentLayer = nullptr;
};

// The result of a layer drag (the constructor clears every field).
struct CLayerMoveParam {
    bool move = false;
    bool remove = false;
    bool duplicate = false;
    CPicLayer* target = nullptr;
    bool after = false;
    bool keepScroll = false;
    bool intoFolder = false;
    CPicLayer* parent = nullptr;
};

// One entry of the control's record of the page's layer sequence.
struct CLayerData {
    CPicLayer* layer = nullptr;
};
// The record, kept in blocks of 10 entries.
class CLayerList {
public:
    void Clear() { m_entries.clear(); }
    void Append(CPicLayer* layer)
    {
        if (m_entries.size() == m_entries.capacity())
            m_entries.reserve(m_entries.size() + 10);
        m_entries.push_back(CLayerData{layer});
    }
    size_t Count() const { return m_entries.size(); }
    std::vector<CLayerData>& Entries() { return m_entries; }
    const std::vector<CLayerData>& Entries() const { return m_entries; }

private:
    std::vector<CLayerData> m_entries;
};

// The insertion line of a layer drag: a layer-move hit and its control.
class TarvelTrackControl;
class PlaybackControl;
struct TCLayerHitFeedbacker {
    explicit TCLayerHitFeedbacker(TarvelTrackControl* c) : control(c) {}
    TCLayerHitFeedbacker(const TCHitTestInfo& h, TarvelTrackControl* c) : hit(h), control(c) {}
    void CalcInsertionLineRect(TRect& rect) const;
    TCHitTestInfo hit;
    TarvelTrackControl* control = nullptr;
    bool blink = false;
};

class TarvelTrackControl
    : public nubraui::controls::UI_View,
      public orrin::messaging::Listener<const kestopro::messaging::NewActivePageMessage&>,
      public orrin::messaging::Listener<const kestopro::messaging::SyncTimelineSelectionMessage&>,
      public orrin::messaging::Listener<const UnlinkSketchViewMessage&>,
      public orrin::messaging::Listener<const kestopro::messaging::InvalidateLayerSelectionMessage&>,
      public orrin::messaging::Listener<const SetTimelineHasFocusMessage&>,
      public orrin::messaging::Listener<const ksadocmodel::messaging::CompleteTransactionMessage&>
{
public:
    TarvelTrackControl();
    ~TarvelTrackControl() override;
    TarvelTrackControl(const TarvelTrackControl&) = delete;
    TarvelTrackControl& operator=(const TarvelTrackControl&) = delete;

    // ----- Toolkit node.
    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override;
    void UI_SizeChanged() override { SizeControl(0); }
    // The timers of the running input capture.
    bool UI_DoTimerNotify(int id) override;
    // Presses: a cell or a row is selected and the playhead moves to the
    // pressed cell, a press on the frame header moves the playhead, presses
    // with modifiers on a row act as F4_DoLayerHit. (Drags, double clicks
    // and the menus come with the input captures.) Always false.
    bool UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& event) override;
    // The cursor over a point: the drag cursor over the selection, the
    // select cursor over other cells, the horizontal arrow where an edge
    // may be dragged, the splitter over the splitter and the grip, the
    // direct-select cursor over the onion markers, else the arrow.
    bool UI_DoCursor(nubraui::ui::UI_Node* node, TPoint point, uint8_t modifiers) override;
    // The cursor id UI_DoCursor shows at a point (0: the standard arrow).
    unsigned CursorAt(TPoint point, uint8_t modifiers);
    // A double click: on a name (no modifiers) opens its field, on the
    // frame numbers moves the playhead, on a cell selects its keyframe's
    // whole span. Always true.
    bool HandleMouseDouble(const nubraui::ui::MouseEvent& event);
    // The wheel scrolls the layers, or the frames for a horizontal wheel,
    // through the scroll bar; nothing over a disabled or missing bar.
    bool DoWheel(const nubraui::ui::MouseEvent& event);

    // ----- Messages.
    void ListenToMessage(const kestopro::messaging::NewActivePageMessage& message) override;
    void ListenToMessage(const kestopro::messaging::SyncTimelineSelectionMessage& message) override;
    void ListenToMessage(const UnlinkSketchViewMessage& message) override;
    void ListenToMessage(const kestopro::messaging::InvalidateLayerSelectionMessage& message) override;
    void ListenToMessage(const ksadocmodel::messaging::CompleteTransactionMessage& message) override;
    void ListenToMessage(const SetTimelineHasFocusMessage& message) override;

    // ----- Binding to a view and a page.
    void DocumentViewActivationChanged(CSketchView* view);
    void SetViewForTimeline(CSketchView* view);
    void OnShowWindow(bool = true, unsigned = 0);
    void SetPage(CDocumentPage* page);
    // Listens to the application's view activations and binds the control
    // to its active stage view now (the last step of building the panel's
    // child controls); nothing without an application object.
    void FollowApplicationViews();
    CSketchView* GetCurrentView() const { return mView; }
    CSketchView* GetView() const { return mView; }
    CDocumentPage* GetPage() const { return mPage; }
    virtual CPicLayer* SelectedLayer() const;
    // The layer the layer commands take as selected, as a click on its
    // name makes it (null: the view's active layer again).
    void SetSelectedLayer(CPicLayer* layer) { mClickedLayer = layer; }
    // The rows shown: the layers of the displayed list.
    int GetNumLayers() const { return static_cast<int>(mLayerList.Count()); }
    // The playhead's frame (-1 before any).
    int GetFrameNum() const { return mCurrentFrame; }
    // The Layer Properties dialog: of the layers selected as a whole when
    // there are two or more, else of the selected layer.
    void OnLayerProperties();
    CFrameSelectionList* GetFrameSelectionList() { return &mSelection; }
    // The child controls the panel builds (not owned; null: none).
    void SetScrollBars(nubraui::controls::UI_ScrollBar* horizontal, nubraui::controls::UI_ScrollBar* vertical);
    // Widths the panel's playback control and status window take in the
    // bottom row (negative: the child is missing).
    void SetBottomChildWidths(float playback, float status);
    // ----- The child controls: the panel builds them and hands them over
    // by node id; the control finds, connects and places them, then binds
    // itself to the active stage view. A missing child is skipped.
    void InitControls(const TimelineNodes& nodes);
    void LayerHiddenButtonChanged() { F4_TrackHeaderHiddenBtnHit(); }
    void LayerLockButtonChanged() { F4_TrackHeaderLockBtnHit(); }
    void LayerColorButtonChanged() { F4_TrackHeaderColorBtnHit(); }
    void AddLayerButtonChanged();
    void AddMotionGuideButtonChanged();
    void AddFolderButtonChanged();
    void DeleteButtonChanged();
    // Hands the frame rate (16.16) to the status window.
    void SetFPS(int32_t fps);
    // The document's frame rate (16.16) becomes `fps`, as one undo step.
    void SetDocumentFPS(int32_t fps);
    // The buttons are enabled exactly with a stage view; the status window
    // follows the page and the view.
    void EnableChildControls();
    TimelineStatusWindow* GetStatusWindow() const { return mStatusWindow; }
    nubraui::controls::UI_PictureButton* mHiddenButton = nullptr;
    nubraui::controls::UI_PictureButton* mLockButton = nullptr;
    nubraui::controls::UI_PictureButton* mColorButton = nullptr;
    nubraui::controls::UI_PictureButton* mNewLayerButton = nullptr;
    nubraui::controls::UI_PictureButton* mNewGuideButton = nullptr;
    nubraui::controls::UI_PictureButton* mNewFolderButton = nullptr;
    nubraui::controls::UI_PictureButton* mDeleteButton = nullptr;
    TimelineStatusWindow* mStatusWindow = nullptr;
    PlaybackControl* mPlaybackControl = nullptr;

    // The broadcaster of the timeline's keyboard focus; the selection
    // manager listens when it exists.
    orrin::messaging::Broadcaster<const TimelineFocusChangedMessage&>& GetFocusBroadcaster();
    // Where the control finds the selection manager's focus listener (the
    // application installs it; null: none).
    using FocusListenerSource = orrin::messaging::Listener<const TimelineFocusChangedMessage&>* (*)();
    static void SetFocusListenerSource(FocusListenerSource source);

    // ----- Sizes, grid dimensions and layer scrolling.
    void SetControlStyle(int style, int size);
    void SetHeightStyle(int style);
    void SetLayerHeight(float height);
    void SizeControl(float);
    void CalcGridDims();
    void OnHeaderZoom(int size);
    void OnHeaderZoomShort();
    void OnHeaderPreview(bool inContext);
    void OnHeaderSpan();
    // The options-menu enablers: whether the item is enabled and checked.
    struct ItemState {
        bool enabled = false;
        bool checked = false;
    };
    ItemState OnUpdateHeaderZoom(int size) const;
    ItemState OnUpdateHeaderZoomShort() const;
    ItemState OnUpdateHeaderPreview(bool inContext) const;
    ItemState OnUpdateHeaderSpan() const;
    CPicLayer* GetFirstLayer() const;
    int NumFullyVisibleLayers() const;
    int GetTopmostVisibleLayer() const;
    bool CanScrollLayers(int delta) const;
    bool ScrollLayers(int delta);
    void SetFirstVisibleLayerByNum(int index, bool invalidate);
    virtual void SetFirstVisibleLayer(CPicLayer* layer);
    void ResetLayerList();
    bool UpdateLayerList();

    // ----- Playhead, display modes and refresh.
    virtual void SetFrameNum(int frame);
    int SetStartFrame(int first, bool redrawAll);
    void SetPlayMode(bool playing, bool = false);
    bool InPlayMode() const { return mPlaying; }
    // The playing state of a drag that moves the playhead (the selection
    // and the view stay as they are): only the frame header redraws.
    void F4_SetPlayMode(bool playing);
    void EditMultiple(bool on, bool invalidate);
    bool EditsMultiple() const { return mEditMultiple; }
    void ShowBetween(bool onion, bool outlines, bool invalidate);
    void MarkAbsolute(bool anchored, bool = false) { mAnchorOnion = anchored; }
    void SetLoopPlayback(bool loop, bool fromUser);
    bool AlwaysShowMarkers() const { return mAlwaysShowMarkers; }
    void SetAlwaysShowMarkers(bool show);
    bool ShowMarkers() const;
    bool ShowMarkAbsoluteButton() const { return false; }
    bool ShowOnionPopupButton() const { return true; }
    bool UseScrubAudio() const { return true; }
    void DisableTimelineRefresh() { mRefreshDisabled = true; }
    void EnableTimelineRefresh(bool invalidate);
    bool TimelineRefreshDisabled() const { return mRefreshDisabled; }
    void Invalidate();
    void UpdateWindow();
    void InvalidateRect(const TRect* rect, bool = false);
    void InvalidateRect(const TRect& rect, bool = false) { InvalidateRect(&rect); }
    void InvalidateFrames(int first, int last);
    void InvalidateLayer(CPicLayer* layer);
    void InvalidateLayerLabels();
    void CalcLayerRect(CPicLayer* layer, TRect* rect) const;
    void GetClientRect(TRect* rect) const;

    // ----- Pointer queries, drag feedback, clock.
    bool IsMouseDown() const;
    void MousePosition(TPoint* point) const;
    bool SelectionHitTest(TPoint point) const;
    int OnionHitTest(int n, TPoint point) const;
    void CalcNumVisibleLayers();
    void SetFrameDragFeedback(const TRect& rect);
    // One step of a drag: the point is kept to the frame grid widened by a
    // pixel and hit-tested; more than 40 ms after `lastTick` a point beyond
    // the grid asks for a scroll (a new first column, or a row step).
    bool F4_HitTestAndAutoscroll(TPoint* point, TCHitTestInfo* info, int lastTick, int* newStartFrame, int* rowStep);
    static int32_t GetCurrentMilliseconds();
    // Whole milliseconds of a span of microseconds, in their low 31 bits.
    static int32_t MillisecondsOf(int64_t microseconds)
    {
        return static_cast<int32_t>(static_cast<uint64_t>(microseconds / 1000) & 0x7FFFFFFFu);
    }

    // ----- Layout.
    void F4_CalcTimelineRects();
    void F4_RepositionControls();
    void F4_CalcLayerParams(const TRect& row);
    void F4_CalcOnionButtonSizes();
    void F4_CalcLayerRect(CPicLayer* layer, int row, TRect* rect) const;
    float GetLayerHeight(CPicLayer* layer) const;
    void F4_CalcLayerLabelRect(CPicLayer* layer, int row, TRect* rect) const;
    void F4_CalcLayerIconRect(CPicLayer* layer, TRect* rect) const;
    void F4_CalcLayerDropFlagRect(CPicLayer* layer, TRect* rect) const;
    void F4_CalcLayerTextRect(CPicLayer* layer, TRect* rect) const;
    long F4_GetLayerBitmapID(CPicLayer* layer, signed char, bool& out) const;
    void F4_CalcLayerHeaderButtonRects(const TRect& header, TRect* eye, TRect* lock, TRect* outline,
                                       TRect* mark) const;
    void F4_CalcLayerStatusButtonRects(TRect* a, TRect* b, TRect* c, TRect* d, TRect* grip) const;
    void F4_CalcFrameRectByRange(TRect* rect, int first, int last) const;
    bool F4_CalcSelectionRect(const CFrameSelection* selection, TRect* rect) const;
    void F4_CalcEntireFrameRect(TRect* rect) const { *rect = mFrameGridRect; }
    bool F4_CalcLayerRangeByRect(const TRect* rect, CPicLayer** first, int* firstIndex, int* count) const;
    bool F4_CalcFrameRangeByRect(const TRect* rect, int* first, int* last) const;
    void F4_CalcFrameMarkerRect(TRect* rect, int frame, const TRect* reference = nullptr) const;
    void F4_CalcHeaderCounterRect(TRect* rect) const;
    void F4_CalcHeaderCounterRectByFrames(TRect* rect, int first, int last) const;
    void F4_CalcOnionRects(TRect* start, TRect* end) const;
    void F4_CalcOnionFrames(int* start, int* end) const;

    // ----- Hit testing.
    bool HitTest(TPoint point, TCHitTestInfo* info);
    bool F4_SelectionHitTest(TPoint point) const;

    // ----- Frame selection and its synchronisation with the stage.
    virtual void SetSelection(const CFrameSelection& selection);
    bool GetSelection(int n, CFrameSelection* out) const { return mSelection.GetItem(n, out); }
    int NumSelections() const { return mSelection.GetCount(); }
    bool HasSelection() const { return mSelection.HasSelection(); }
    bool IsLayerSelected(CPicLayer* layer) const;
    bool IsFrameSelected(CPicLayer* layer, CPicFrame* keyframe, int offset) const;
    bool IsFrameSelected(CPicLayer* layer, int frame) const;
    int GetLayerIndex(CPicLayer* first, CPicLayer* layer) const;
    CPicLayer* FindLayerByIndex(CPicLayer* first, int row) const;
    virtual void MakeSureLayerIsVisible(CPicLayer* layer);
    virtual void F4_InvalidateSelection();
    void F4_InvalidateLayerLabels() { InvalidateRect(mLayerListRect); }
    virtual void ClearSelection(bool redraw);
    virtual void F4_ClearSelection(bool redraw);
    void F4_ClearSelection() { F4_ClearSelection(true); }
    void F4_ResetSelectionList();
    void F4_SyncTimelineToDocument();
    void F4_SyncDocumentToTimeline();
    void ResetTabFocusVars();

    // ----- Layer selection, moves, scrubbing, header toggles, scroll bars.
    bool F4_DoLayerSelection(CPicLayer* layer, CPicLayer* activeLayer, bool extend, bool toggle, bool clearFirst);
    // A press on a layer row: the eye, lock and outline columns with a
    // modifier and the folder triangle act at once; the gestures that need
    // the pointer (scrubbing a column, dragging rows) are the Timeline
    // panel's captures and are not started here. True when it acted.
    bool F4_DoLayerHit(const TCHitTestInfo& info, bool shift, bool option, bool command);
    // Redraws the frame cells of the block the whole selection covers.
    void F4_UpdateSelection(nubraui::drawbot::Drawbot* d) const;
    void F4_UpdateScrubLayers(CPicLayer* layer, bool force, CPicLayer** first, CPicLayer** last, bool value,
                              bool hide, bool lock, bool outline);
    void HandleLayerMoveParam(TimelineModel& model, CLayerMoveParam param, bool removeFromGroup);
    CPicLayer* F4_MoveLayer(CPicLayer* layer, CPicLayer* target, CLayerMoveParam* param, bool removeFromGroup);
    void DrawLayerDragFeedback(TCLayerHitFeedbacker* now, TCLayerHitFeedbacker* before);
    void F4_TrackHeaderHiddenBtnHit();
    void F4_TrackHeaderLockBtnHit();
    void F4_TrackHeaderColorBtnHit();
    virtual void F4_UpdateVertScrollBar();
    virtual void F4_UpdateHorzScrollBar();
    void OnHScroll(int kind, double value);
    void OnVScroll(int kind, double value);
    void F4_InvalidateCounter(int first, int last, TRect* out);
    void F4_InvalidateFrameAndMarkers(bool headerOnly, int frame, bool force);
    void CenterFrameChanged();
    void LoopControlChanged() { SetLoopPlayback(!mLoopPlayback, true); }
    void OnionSkinChanged() { ShowBetween(!mOnionSkin, false, true); }
    void OnionOutlineChanged() { ShowBetween(!mOnionOutline, !mOnionOutline, true); }
    void EditMultipleChanged() { EditMultiple(!mEditMultiple, true); }
    // The selection step of a secondary press (the menus come with the
    // Timeline panel); true when a row or a cell was pressed.
    bool F4_TrackContextSelection(TPoint point);

    // ----- Duration drags: a press on the first or last frame of a span
    // may drag that edge (with Command in the frame-based style, always on a
    // motion tween's edges).
    static bool FrameBasedSelection();
    bool DoDurationChange(CPicFrame* keyframe, int duration, bool shift, bool command, bool option, bool atEnd,
                          bool atStart) const;
    // The frames an edge on `frame` may be dragged between; false for a
    // frame inside a span.
    bool F5_CalcMinMaxFrame(CPicLayer* layer, int frame, int* min, int* max) const;
    bool F5_FindDragLimits(const CFrameSelection& selection, int* min, int* max) const;
    // Drops the edge under the selection's first frame at `target` (one
    // step); a target outside the limits changes nothing.
    void F5_DoDragFrameSpanBased(const CFrameSelection& selection, int target, bool noScale, bool, bool noAbsorb);
    // Drops the edge of a span tied to a classic or shape tween on every
    // layer of the selection: the neighbour gives or takes the frames, and
    // a last one-frame keyframe ending a tween moves as a whole. With
    // `insertKey` a keyframe is made at the target instead. Targets outside
    // the drag limits change nothing.
    void F5_DoDragFrameChangeDuration(const CFrameSelection& selection, int target, bool insertKey);
    // Whether a span's drop changes durations rather than moving the span:
    // the span, its next or its previous keyframe carries a classic or
    // shape tween.
    static bool SpanDropChangesDuration(CPicFrame* key);
    // The frames a press on the keyframe selects in the span-based style:
    // its span, or a whole classic or shape tween through the keyframe
    // that ends it. Nothing is written for a null keyframe.
    static void SelectSpan(CPicFrame* key, int* first, int* length);
    // Some selection item covers the keyframe's whole span.
    bool IsSpanSelected(CPicFrame* key) const;
    // Motion tween spans that end their layers and are all selected resize
    // together: a press on the last frame of one of them names the others
    // (with their first frames) in mResizeSpans, and the pressed layer's
    // frame count under the null layer. Otherwise mResizeSpans is empty.
    void FilterSpansToResize(CPicLayer* layer, int frame);
    // Moves the ends of the other spans of mResizeSpans: to `frame` with
    // `sameEnd`, else by as much as the pressed span's end moved.
    void ResizeSelectedSpans(int frame, bool sameEnd);
    // A frame press of the span-based style (or the frame-based style with
    // Command, or on a motion tween span): selects whole spans and drags
    // them. False when the press is left to the frame-based handling.
    bool F5_TrackSpanPress(const nubraui::ui::MouseEvent& event, const TCHitTestInfo& info, TPoint point, bool shift,
                           bool command, bool option);
    // A press that selects cells without a drag: the block from the anchor
    // to the pressed cell with `extend` (Shift), else the pressed cell
    // becomes the anchor (added to the selection with `add`).
    void F4_TrackFrameHit(const TCHitTestInfo& info, bool extend, bool add);

    // ----- Context menus: a context click selects, then opens the layer
    // menu over a row or the frame menu over a cell, enabled by the command
    // layer; the chosen command runs through it. The panel shows the menus
    // (without a runner none opens).
    using ContextMenuRunner = std::function<int(const TimelineMenu& menu, TPoint at)>;
    void SetContextMenuRunner(ContextMenuRunner runner);
    int RunContextMenu(const TimelineMenu& menu, TPoint at);
    bool F4_TrackContextMenu(TPoint point);
    void PopupLayerMenu(TPoint point, unsigned, const TCHitTestInfo& info);
    void PopupFrameMenu(TPoint point, unsigned, const TCHitTestInfo& info);
    void BuildLayerMenu(TimelineModel& model, TimelineMenu& menu);
    void BuildFrameMenu(TimelineModel& model, TimelineMenu& menu);
    // The menu of a selection of motion tween frames, with its submenus.
    void BuildFrameMenuMotion(TimelineModel& model, TimelineMenu& menu);
    // Whether a context click on frames opens the motion menu: every
    // selected frame is on a motion tween span (or a motion tween layer)
    // and one of the selected keyframes has its motion.
    bool AllSelectedFramesAreMotionOrIK(bool flag);
    // The Actions panel as the frame menu's Actions item sees it; the
    // hosting panel installs the access (without it the item is disabled).
    struct ActionsPanelAccess {
        std::function<bool()> shown;
        std::function<void()> toggle;
    };
    void SetActionsPanelAccess(ActionsPanelAccess access) { mActionsPanel = std::move(access); }
    ActionsPanelAccess mActionsPanel;
    void HandleLayerMenuCommand(TimelineModel& model, int id);
    void HandleFrameMenuCommands(TimelineModel& model, int id);
    ContextMenuRunner mContextMenuRunner;

    // ----- Layer-name editing: a double click on a name opens a field over
    // it; Return commits the name as one undo step, Escape cancels.
    void TrackLayerLabelEdit(const TCHitTestInfo* info, TPoint = {}, bool = false);
    void NotifyLayerEditChanged(int kind);
    // Renames the layer when committing, then closes the field; nothing
    // without an open field.
    virtual void FinishEditBox(bool commit);
    // The name column's width, in the preferences and the active document.
    void SetLabelWidth(float width);
    LayerTextEdit* GetLabelEdit() const { return mLabelEdit.get(); }
    bool UI_DoKeyboardEvent(nubraui::ui::UI_Node* node, const nubraui::ui::KeyboardEvent& key) override;
    std::shared_ptr<LayerTextEdit> mLabelEdit;
    int32_t mLabelEditState = 0;
    CPicLayer* mLabelEditLayer = nullptr;
    bool mLabelEditChanged = false;

    // ----- Drawing.
    void F4_UpdateFrames(nubraui::drawbot::Drawbot& d, int first, int last, CPicLayer* layer, int row,
                         int count) const;
    void F4_DrawLayerLabel(nubraui::drawbot::Drawbot& d, CPicLayer* layer, const TRect& r, bool selected) const;
    void F4_DrawHeaderCounter(nubraui::drawbot::Drawbot& d, int current, int first, int last) const;
    void F4_DrawLayerHeaderWithButtonLabels(nubraui::drawbot::Drawbot& d, int current) const;
    void F4_DrawLayerHeaderButtons(nubraui::drawbot::Drawbot& d) const;
    void F4_DrawLayerButton(nubraui::drawbot::Drawbot& d, TPoint p, long number, bool small, int* width = nullptr,
                            int* height = nullptr) const;
    void F4_HiliteFrame(nubraui::drawbot::Drawbot& d, const TRect& r, int style) const;
    void DrawLayerInsertion(nubraui::drawbot::Drawbot& d, const TRect& r) const;
    void F4_DrawButtonOnDrag(CPicLayer* layer);

    // ----- State (fields of the control).
    static inline TarvelTrackControl* sLastMouseFocusedTrackControl = nullptr;
    bool mHasFocus = false;
    // Set while the stage is brought in line with the timeline: the step
    // that does it is no change the timeline follows back.
    bool mFollowingTimeline = false;
    int32_t mStartFrame = 0;
    int32_t mVisibleFrameCount = 0;
    int32_t mVisibleLayerCount = 0;
    int32_t mRowsInView = 0;
    int32_t mCurrentFrame = -1;
    bool mAutoScrollToPlayhead = true;
    bool mNoView = false;
    CDocumentPage* mLastFramePage = nullptr;
    bool mEditMultiple = false;
    bool mOnionSkin = false;
    bool mOnionOutline = false;
    bool mAnchorOnion = false;
    bool mAlwaysShowMarkers = false;
    bool mLoopPlayback = false;
    float mFrameWidth = 0;
    float mLayerHeight = 0;
    float mBaseFrameWidth = 0;
    float mButtonFrameWidth = 10;
    float mLabelWidth = 175;
    float mHeaderHeight = 25;
    int32_t mAutoScrollStep = 5;
    int32_t mScrollExtraFrames = 500;
    TPoint mHitFrameOffset;

    // Layout (F4_CalcTimelineRects).
    TRect mLayerHeaderRect, mFrameHeaderRect, mHeaderCornerRect, mLayerListRect, mLayerButtonBarRect, mSplitterRect,
        mFrameGridRect, mVertScrollRect, mPlaybackRect, mStatusRect, mHorzScrollRect, mBottomCornerRect,
        mFrameControlRect;
    float mScrollBarSize = 0;
    float mBottomBarHeight = 0;
    float mSplitterWidth = 1;
    // Row geometry (F4_CalcLayerParams): offsets from a row's origin.
    float mHeaderButtonWidth = 19;
    TRect mMarkColumnRect, mEyeColumnRect, mLockColumnRect, mOutlineColumnRect, mIconRect, mNameRect;
    float mIconIndent = 15;
    float mStatusSlotWidth = 19;
    float mOutlineBoxSize = 11;
    TRect mOnionButtonRects[6];

    CDocumentPage* mPage = nullptr;
    CSketchView* mView = nullptr;
    CPicLayer* mTopLayer = nullptr;
    int32_t mTopLayerIndex = 0;
    CPicLayer* mClickedLayer = nullptr;
    CLayerList mLayerList;
    CFrameSelectionList mSelection;
    nubraui::drawbot::ColorRGBA mMarkerColor;
    nubraui::drawbot::ColorRGBA mMarkerFillColor;
    CFrameSelection mAnchorSelection;
    int32_t mControlStyle = 0;
    int32_t mSavedControlStyle = 0;
    int32_t mFrameSizeStyle = 2;
    int32_t mSavedFrameSizeStyle = 2;
    bool mPreviewInContext = false;
    int32_t mHeightStyle = 1;
    int32_t mLastHeightStyle = 1;
    bool mPlaying = false;
    TRect mDragSelectionRect, mFrameDragRect, mLayerDragRect;
    std::map<CPicLayer*, int32_t> mResizeSpans;
    std::vector<TRect> mSpanRedrawRects;
    bool mLoopForcedAnchor = false;
    bool mAnchorBeforeLoop = false;
    bool mRefreshDisabled = false;
    // Keyboard navigation among the layer parts.
    int32_t mFocusRow = -1;
    int32_t mFocusFrame = -1;
    TRect mFocusRect;
    int32_t mFocusCounter = 0;
    int32_t mFocusCounter2 = 0;

    // The scroll bars and the widths of the bottom-row children.
    nubraui::controls::UI_ScrollBar* mHorzScrollBar = nullptr;
    nubraui::controls::UI_ScrollBar* mVertScrollBar = nullptr;
    float mPlaybackWidth = -1;
    float mStatusWidth = -1;

protected:
    CPicPage* Timeline() const;

private:
    // Drawing helpers (TrackControlDraw.cpp).
    void DrawFrame(nubraui::drawbot::Drawbot& d, CPicLayer* layer, CPicFrame* keyframe, TRect rect, int n,
                   CBitBuffer* thumbnails) const;
    void DrawFrameBackground(nubraui::drawbot::Drawbot& d, CPicLayer* layer, CPicFrame* keyframe, TRect r,
                             int n) const;
    void DrawFrameCounter(nubraui::drawbot::Drawbot& d, TRect r, CPicLayer* layer, int n) const;
    void DrawStaticFrame(nubraui::drawbot::Drawbot& d, CPicFrame* keyframe, CPicLayer* layer, TRect r) const;
    void DrawMotionFrame(nubraui::drawbot::Drawbot& d, CPicFrame* keyframe, TRect r) const;
    void DrawFrameLabel(nubraui::drawbot::Drawbot& d, CPicFrame* keyframe, TRect r) const;
    void DrawHeaderTicks(nubraui::drawbot::Drawbot& d, int first) const;
    void DrawFrameMarker(nubraui::drawbot::Drawbot& d, const TRect& r) const;
    // Adds a frame range as SetSelection does, without redrawing or telling
    // the page (TrackControlSelection.cpp).
    void AddSelectionItem(const CFrameSelection& selection);
    // Hit-test helpers (TrackControlLayout.cpp).
    bool HeaderHitTest(TPoint p, TCHitTestInfo* info, bool force) const;
    bool HorzResizeHitTest(TPoint p, TCHitTestInfo* info) const;
    CPicLayer* CalcLayerHitData(TPoint p, TRect* rect, bool* inBand) const;
    bool LayerStatusHitTest(TPoint p, TCHitTestInfo* info) const;
    bool LayerHitTest(TPoint p, TCHitTestInfo* info, CPicLayer* lastLayer) const;
    bool FrameHitTest(TPoint p, TCHitTestInfo* info);
    bool FrameOnlyHitTest(TPoint p, TCHitTestInfo* info, CPicLayer* lastLayer) const;
    bool LayerMoveHitTest(TPoint p, TCHitTestInfo* info, CPicLayer* lastLayer) const;
    float IconX(CPicLayer* layer, float rowX) const;
    void InvalidateWhole();

    std::unique_ptr<orrin::messaging::Broadcaster<const TimelineFocusChangedMessage&>> mFocusBroadcaster;
    // The tie to the application's views in front (FollowApplicationViews).
    std::unique_ptr<applicationviews::FrontViewFollower> mViewFollower;
    orrin::messaging::Listener<const TimelineFocusChangedMessage&>* mFocusListener = nullptr;

    static inline bool inEditMultiple = false;
    static inline bool inShowBetween = false;
    static inline bool inLoopPlayback = false;

public:
    // ----- What stage scaling asks of the timeline (virtual: the stage
    // view's node reaches them without linking the view): the
    // edit-multiple-frames mode, and the frames of `view`'s stage selection
    // selected.
    virtual void SetEditMultipleFromStage(bool on);
    virtual void SelectFramesOfStageSelection(CSketchView* view);
    // What the stage view asks of its timeline when a search shows its
    // match: the whole layer selected (`clear`: alone) as a click on its
    // name selects it, or a span of frames selected in one "Select Frames"
    // step; each makes the layer current and scrolls it into view.
    virtual void SelectWholeLayer(CPicLayer* layer, bool clear);
    virtual void SelectFrameSpan(const CFrameSelection& span, bool clear);
};

// The layer below a row, or null; the layer above, or null.
CPicLayer* NextLayerOf(CPicLayer* layer);
CPicLayer* PreviousLayerOf(CPicLayer* layer);

// The track control of the Timeline panel (panel type 266), or null.
TarvelTrackControl* FindTimelineTrackControl();
// Shows (or with null hides) the panel's track control; not owned.
void SetTimelineTrackControl(TarvelTrackControl* control);

// The icons of the timeline by number: the number, the icon's name; the
// table ends with number -1.
struct PngIDEntry {
    long number;
    const char* name;
};
extern const PngIDEntry gPngIDLookup[];
// The icon name of a number, "" when the table has none.
const char* PngNameForID(long number);
// Where icons come from: draws the named icon at (x, y) and reports its
// size (the application installs it; without one nothing is drawn).
using IconDrawer = bool (*)(nubraui::drawbot::Drawbot&, const char* name, bool small, float x, float y, int* width,
                            int* height);
void SetTimelineIconDrawer(IconDrawer drawer);

// A translucent veil over a disabled control.
void DrawDisabledRect(nubraui::drawbot::Drawbot& d, const TRect& r);

} // namespace tarvel

namespace kestopro {
// Installs the timeline's theme colours 10101 to 10138, each with its dark
// and light key.
void InstallKestoThemeColors();
} // namespace kestopro

namespace tarvel {
// Gives track controls what the application offers them: the theme
// colours, the selection manager as the listener of their focus, and the
// icons of the application's resources.
void InstallTrackControlServices();
} // namespace tarvel
