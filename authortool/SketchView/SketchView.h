// CSketchView: the stage view of one drawing document, the object that
// stage editing works through. It adds to the view base the observer links
// through which the page and the objects being edited report changes, the
// zoom, scrolling and extents of the stage with the scroll view of the
// hosting node, the drawing of the page's layers with masks and onion skins
// and of the overlays, and the iteration over the frames that the view's
// operations act on (CViewParentIter).
//
// The hosting node fills the scroll view (SketchScrollHost), the client
// rectangle (SPV_GetClientRect) and the window operations; without a scroll
// host the scroll operations do nothing and the offset stays 0, 0.
//
// Units: twips in the document, 16.16 zoom scales (3277 is 100 %, limits
// 128 and 65536), view pixels for the client area and scroll sizes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>
#include <utility>

#include "SketchView/SelectionWalkKey.h"
#include "SketchView/ViewTools.h"
#include "MFCInfrastructure/ObserverLink.h"
#include "nubraui/ui/Input.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicShapeIter.h"
#include "StageView/StageView.h"
#include "orrin/Messaging.h"

class CPersistentDisplay;
class CPubFormatsProperties;
class JsksDoc;
class CPicFrame;
class CPicLayer;
class CPicShape;
class CPicSymbol;
class CInPlaceObj;
class TVectorOfPicFrame;
class TransactionDescriptor;
struct PATH_SMOOTH_INFO;
namespace nubraui::clipboard {
struct Content;
}
namespace orrin::uisupport {
class Menu;
}
class CDocumentPage;
class CSketchDoc;
// Moves the scene to the document's trash as one step (nothing without a
// document).
void DeletePage(CDocumentPage* page, CSketchDoc* document);
class CPicFrame;
class CPicShape;
namespace viewdistribute {
// The keyframe's selected loose drawing art as objects, one per separate
// area, put behind its objects (SketchViewDistribute.cpp): drawing objects,
// or with `floating` loose art lifted off the keyframe's drawing, which
// goes back into it when the selection is merged.
std::vector<CPicShape*> SplitSelectedArt(CPicFrame* key, bool floating = false);
}
class TVectorOfPicObj;
class TLibraryItemID;
class TVectorOfLibraryItems;
class CFrameSelection;
class CFrameSelectionList;
class CPicUpdate;
class CSketchView;
namespace tarvel {
class TarvelTrackControl;
}
struct SHAPE;
struct SHAPE_EDGE;
struct SHAPE_FILL;
struct SHAPE_LINE;
struct PATH;
class CColorDef;
class CTextStyle;
class ITextBehavior;
class CObList;
class CMediaElem;
class CMediaBits;
class CMediaSound;
class CMediaVideoStream;
class CPicVideoStream;
class CLaunchAndEditItem;
class CLaunchAndEditList;
class ThreeDInstance;
struct FMATRIX;

// Messages of the view's own broadcasters and of the global ones.
struct UpdateDocStatusBarMessage
{
    CSketchView* view;
};
struct UpdateRulerTrackingMessage
{
    CSketchView* view;
    const SRECT* rect;   // document twips
};
struct StageviewSizeOrPosChangedMessage
{
    CSketchView* view;
};
struct SetTimelineHasFocusMessage
{
    CSketchView* view;
    bool focus;
};
struct UnlinkSketchViewMessage
{
    CSketchView* view;
};
// What lies under a point of the page: the caller sets the point and the
// request flags, FindTarget fills the results (guide, object, shape part,
// tweened instance or motion path).
struct CSketchViewTarget {
    SPOINT point{0, 0};          // request: page twips
    bool textByBounds = false;   // request: texts are hit anywhere in their box
    bool betweenFrames = true;   // request: keyframes whose tween span covers the frame
    class CPicPage* page = nullptr;   // request: page to search (null: the view's)
    bool motionPaths = true;     // request: motion paths may be hit
    uint8_t lockedLayers = 0;    // request: exactly 1 searches locked visible layers too
    CPicObj* obj = nullptr;
    class CPicFrame* tweenFrame = nullptr;   // the tween keyframe covering the frame
    int frameNum = -1;
    bool inTween = false;        // `obj` is a tweened instance at an in-between frame
    bool onMotionPath = false;
    class CPicShape* shapeObj = nullptr;   // the object whose shape holds the part hit
    struct SHAPE* shape = nullptr;
    struct SHAPE_CONTOUR* contour = nullptr;
    struct SHAPE_EDGE* edge = nullptr;
    struct SHAPE_VERTEX* vertex = nullptr;
    class CGuideLine* guide = nullptr;
    uint8_t primitiveHandles = 0;   // request: bit 0, oval primitives hit on their handles
    bool colorFound = false;
    uint32_t* colorOut = nullptr;   // request: receives the colour under the point
};

// A multiple selection as one transformable thing: its objects, bounds and
// the transform applied since (proxy space to page), its transformation
// point (undefined: 0x80000000), the one object standing for it, and the
// distort and envelope points (proxy space).
struct SelectionProxy {
    static constexpr size_t kMaxObjects = 100;
    bool initialised = false;
    std::vector<CPicObj*> objects;
    SRECT bounds{rectEmptyValue, rectEmptyValue, rectEmptyValue, rectEmptyValue};
    MATRIX matrix{fixed1, 0, 0, fixed1, 0, 0};
    SPOINT centre{rectEmptyValue, rectEmptyValue};
    CPicObj* group = nullptr;
    int changes = 0;
    // The whole selection (listed or not): its count and a signature of
    // its objects in walk order, so that a change beyond the list makes
    // the proxy stale too.
    size_t selected = 0;
    uint64_t signature = 0;
    bool distortValid = false;
    SPOINT distort[4]{};
    bool envelopeValid = false;
    SPOINT envelope[25]{};
};

// The lines that show how a dragged selection lines up with other objects
// or the stage, in page twips: a vertical line at vx from vy1 to vy2 and a
// horizontal line at hy from hx1 to hx2, each when present.
struct SnapAlignGuide {
    bool hasVertical = false;
    int32_t vx = 0;
    int32_t vy1 = 0;
    int32_t vy2 = 0;
    bool hasHorizontal = false;
    int32_t hy = 0;
    int32_t hx1 = 0;
    int32_t hx2 = 0;
};

// The rectangles a dragged selection's rectangle lines up with, gathered
// once for a drag that leaves the document as it is until it ends, in the
// order GetSnapAlignDelta asks them: each object's bounds (`object` set:
// passed over while it is selected and Option is up) and each frame
// drawing's contours (or its vertices' bounds).
struct SnapAlignTargets {
    struct Target {
        SRECT rect;
        CPicObj* object;
    };
    std::vector<Target> targets;
    // The targets by each coordinate a line-up tests (left, right and
    // centre; top, bottom and centre), made by Index(): a query asks only
    // the targets with a coordinate within the threshold of one of the
    // moving rectangle's. Each coordinate's targets lie in buckets of equal
    // ranges of its values, in target order within a bucket.
    struct Buckets {
        int64_t from = 0;                // the first bucket's lowest value
        int64_t last = -1;               // the highest value
        int64_t width = 1;               // values per bucket
        std::vector<int64_t> values;     // per target
        std::vector<uint32_t> starts;    // per bucket, its first entry (and the end)
        std::vector<uint32_t> entries;   // targets, bucket by bucket
        void Make(std::vector<int64_t> byTarget);
        // Adds the targets whose value v has |v - at| < threshold.
        void Near(int64_t at, int64_t threshold, std::vector<uint32_t>& out) const;
    };
    // The index is a cache of the targets: made at the second query after
    // they were gathered (the first asks every target, as making the index
    // for one query would cost more), or at gathering where
    // CSketchView::SetIndexesSnapAlignTargetsAtSecondQuery is off. It is
    // made with a copy of the targets it was made over and kept for later
    // gatherings (a later drag's): one whose targets differ from those only
    // in one short stretch takes it again. The index's targets before the
    // stretch are this gathering's, those after it this gathering's from
    // `looseEnd` on; the stretch's own (`sameBefore` to `looseEnd`) are
    // each asked.
    struct BucketIndex {
        std::vector<Target> targets;
        Buckets left, right, centreX, top, bottom, centreY;
    };
    mutable std::shared_ptr<const BucketIndex> index;
    mutable bool indexed = false;
    mutable bool takenAgain = false;
    mutable uint32_t sameBefore = 0;
    mutable uint32_t indexAfter = 0;   // the index's first target of the equal end
    mutable uint32_t looseEnd = 0;     // this gathering's first target of the equal end
    mutable uint32_t queries = 0;
    void Index() const;
    // Takes the kept index again when it fits these targets (true then).
    bool TakeKeptIndex() const;
    // A query over the targets: counted, and the index made at the second.
    void Queried() const;
};

// The edit path that the edit bar shows follows these: a level pushed (a
// group is kind 5), one popped (the listener may write back the level it
// removed), the levels popped down to a group (null: to the nearest level
// that is not a group), and a symbol opened in a new window.
struct PushPageMessage
{
    CSketchView* view;
    CPicObj* object;
    int kind;
};
struct PopPageMessage
{
    CSketchView* view;
    mutable CPicObj* object;
};
struct PopPageToGroupMessage
{
    CSketchView* view;
    CPicObj* group;
};
struct EditNewWindowMessage
{
    CSketchView* view;
};
// The edit path starts again (the view pushes its levels next).
struct ResetPageMessage
{
    CSketchView* view;
};

orrin::messaging::Broadcaster<const SetTimelineHasFocusMessage&>& GetSetTimelineHasFocusBroadcaster();
orrin::messaging::Broadcaster<const UnlinkSketchViewMessage&>& GetUnlinkSketchViewBroadcaster();

// The scroll view around the hosting node, in view pixels: the content
// rectangle (its size is the scrollable size) and the part of it in view
// (its top left corner is the scroll position).
class SketchScrollHost
{
public:
    virtual ~SketchScrollHost() = default;
    virtual SRECT GetContentRect() = 0;
    virtual void SetContentRect(const SRECT& rect) = 0;
    virtual SRECT GetViewedContentRect() = 0;
    // Brings the rectangle into view (the scroll view clamps as it must).
    virtual void ScrollIntoView(const SRECT& rect) = 0;
};

// An observer link that also tells its view when the linked object is
// cleared and, when asked for, when it is invalidated.
class CViewObserverLink : public CObserverLink,
                          private orrin::messaging::Listener<const CPicObj::ObjectClearedMessage&>,
                          private orrin::messaging::Listener<const CPicObj::ObjectInvalidateMessage&>
{
public:
    CViewObserverLink(CSketchView* view, bool listenToInvalidations);
    ~CViewObserverLink() override;
    void Set(CPicObj* object) override;
    void Unlink() override;

private:
    void ListenToMessage(const CPicObj::ObjectClearedMessage& message) override;
    void ListenToMessage(const CPicObj::ObjectInvalidateMessage& message) override;
    using CObserverLink::ListenToMessage;

    CSketchView* m_view;
    bool m_invalidations;
};

// The keyframes that a view's operations act on: one per layer of the page
// at the active frame (each keyframe of the onion range while editing
// multiple frames), skipping hidden and locked layers.
class CViewParentIter : public CPicShapeIter
{
public:
    enum Option : int {
        kReverse = 1,        // from the first layer onwards, frames downwards
        kVisibleLayers = 2,  // locked layers too (not hidden ones); also while playing
        kAllSpanFrames = 4,  // every keyframe whose span covers the index
        kAllFrames = 8,      // all layers and all frames
    };
    // `page` null: the view's page object.
    CViewParentIter(CSketchView* view, int options, CPicPage* page = nullptr);
    void Reset() override;
    CPicObj* Next() override;
    // The next keyframe, or the group edited in place.
    CPicShape* NextFrame();
    // The frame index at which the last NextFrame found its frame.
    int VisitedIndex() const { return m_visited; }

private:
    enum State { kDone, kAtLayer, kNextLayer, kScanning, kGroup };
    int m_flags;
    CSketchView* m_view;
    CPicPage* m_page;
    State m_state = kDone;
    CPicObj* m_group = nullptr;
    CPicLayer* m_layer = nullptr;
    int m_index = 0;
    int m_first = 0;
    int m_last = 0;
    int m_visited = 0;
};

// The same walk under the name the bottom-up callers use.
class CViewParentIterBU : public CViewParentIter
{
public:
    using CViewParentIter::CViewParentIter;
};

// The selected objects of the frames the walk gives, in child order.
class CPicViewSelectedChildrenIter : public CViewParentIter
{
public:
    using CViewParentIter::CViewParentIter;
    void Reset() override;
    CPicObj* Next() override;

private:
    CPicObj* m_child = nullptr;
    bool m_started = false;
};

// The view is the node its mouse and keys arrive on: tools take presses on
// it as input captures of the toolkit.
// The matrix that applies `m` to an object with 3D placement about `point`
// moved by the shift the 3D placement gives the centre of the object's flat
// bounds on the stage (projected by the live stage player, when there is
// one): translate(-pivot), then `m`, then translate(pivot), with pivot =
// point + centre - projected centre. `frame` 16000: no particular frame.
void GetTransformMatrix(IStagePlayer* player, CPicObj* object, MATRIX* m, SPOINT* point, MATRIX* out, int frame);

class CSketchView : public CStageView, public virtual nubraui::ui::UI_Node
{
public:
    // Bits of the onion mode.
    enum : int { kEditMultiple = 1, kShowBetween = 2, kBetweenAsOutlines = 4 };
    static constexpr SFIXED kMinScale = 128;
    static constexpr SFIXED kMaxScale = 65536;
    static constexpr int32_t kStageMargin = 14400;    // pasteboard around the stage
    static constexpr int32_t kObjectMargin = 5760;    // pasteboard around the objects
    static constexpr int32_t kScrollLine = 30;

    CSketchView();
    ~CSketchView() override;

    // ----- Page (SketchViewPages.cpp).
    // What the view remembers of the last scene, and of the last symbol
    // page, that it left.
    struct SavedViewState
    {
        bool valid = false;
        CString pageName;
        int pasteboardMode = 0;
        MATRIX zoom{fixed1, 0, 0, fixed1, 0, 0};
        SPOINT scroll{0, 0};
        int activeFrame = 0;
        int playOptions = 0;
    };
    // The page a view opened next starts on (null: the view chooses).
    static inline CDocumentPage* initialPage = nullptr;
    // First set-up for a page (null: the document's current page, else its
    // first scene): page, draw mode, pasteboard, extents and zoom.
    void InitialUpdate(CDocumentPage* page);
    virtual void OnInitialUpdate() { InitialUpdate(initialPage); }
    // The fitted stage with the fit flag, else 100 % centred on the stage.
    void SetInitialView();
    // Shows a page, keeping the zoom and scroll of the kind of page left
    // (scene or symbol) and bringing back those of the kind entered.
    // `pathAction` 0 resets the edit path, 1 pushes a level, 2 pops one;
    // `frame` at least 0 becomes the active frame.
    void SetPage(CDocumentPage* page, int pathAction = 0, int pathValue = 0, int frame = -1) override;
    // SetPage as one undoable step ("Change Scene") carrying the page's
    // number; nothing for a null page.
    void ChangePage(CDocumentPage* page, int pathAction);
    // Tells the edit path of the page: `pathAction` 0 starts it again with
    // the page, 1 pushes the page as a level of kind `pathValue`, 2 pops one;
    // any other value changes nothing.
    virtual void SetStatusPage(CDocumentPage* page, int pathAction, int pathValue);
    // The document tab of the view became the current one, or stopped
    // being it.
    virtual void ActivateView(bool activate);
    // Called after a page change; nothing here.
    virtual void PageChangeWarning() {}
    // The hosting tab shows or hides its rulers (nothing without a tab).
    virtual void ShowPanelRulers(bool) {}
    const SavedViewState* GetSavedViewState(bool symbol) const
    {
        return symbol ? m_savedSymbolState.get() : m_savedSceneState.get();
    }
    int GetPlayOptions() const { return m_playOptions; }
    CDocumentPage* GetRootPage() const { return m_rootPage; }
    // Makes a frame (pulled into the page's frames) the active one:
    // ShowFrame(frame, false, true).
    virtual void SetActiveFrame(int frame);
    // Makes a frame the active one (SketchViewTimeline.cpp): text and group
    // editing end, and what differs between the old and the new frame (over
    // the onion range while onion skins or multiple frames show) is redrawn,
    // at once into the buffer with `redrawNow`, else as the page's own
    // change that every view of the page hears. The live stage draws when
    // something changed or with `forceStageDraw`. The page remembers the
    // frame as this view's edit frame.
    void ShowFrame(int frame, bool redrawNow, bool forceStageDraw);
    // Ask the timeline to redraw frames of its tracks, or its layer list.
    void UpdateTracks(int first, int last);
    void UpdateLayers();
    // The document's frame rate changed (16.16).
    virtual void FrameRateChanged(int32_t oldRate, int32_t newRate);
    // The application came to the front (or left it): the files edited in
    // other applications are checked, and the caret of an edited text
    // blinks again (or stops).
    void AppActivated(bool front);
    // The caret of the edited text; the hosting node blinks it.
    virtual void StartBlinkingTextCursor() {}
    virtual void StopBlinkingTextCursor() {}
    bool Playing() override { return m_playing; }
    bool PlaybackLocked() const { return m_playbackLock; }
    // Playback as the timeline sets it: playing raises the playback lock.
    void SetPlaying(bool playing)
    {
        m_playing = playing;
        m_playbackLock = playing;
    }

    // ----- Playback of the timeline (SketchViewPlayback.cpp). The clock is
    // the sound mix's (CAuthorSoundMix::Time); the hosting node runs the
    // timer that calls DoPlay.
    // Play options (also the high nibble of the document's display flags).
    static constexpr int kPlayLoop = 1;
    static constexpr int kPlayAllScenes = 2;
    static constexpr int kPlayFrameActions = 4;
    static constexpr int kPlaySounds = 8;
    // One frame at a 16.16 rate in milliseconds, rounded half up;
    // 2^31 - 1 for a rate of 0 or one too slow to count.
    static int32_t FramePeriod(int32_t rate);
    // Sets the document's frame rate (16.16) as one undoable step.
    void SetFPS(int32_t rate);
    virtual void Play(bool startSounds);
    virtual void Stop();
    virtual void DoPlay();
    int32_t GetFramePeriod() const { return m_framePeriod; }
    // The hosting node's playback timer (nothing here).
    virtual void StartPlaybackTimer() {}
    virtual void StopPlaybackTimer() {}
    // The Control menu.
    void OnVCRPlay();
    void OnVCRStop() { Stop(); }
    void OnVCRRewind();
    void OnVCRFastForward();
    void OnVCRStepForward();
    void OnVCRStepBack();
    bool HasFrames();
    bool StepBackEnabled();
    bool StepForwardEnabled();
    void OnPlayLoop();
    void OnPlayPlayallpages();
    bool PlayLoopChecked() const { return (m_playOptions & kPlayLoop) != 0; }
    bool PlayPlayallpagesChecked() const { return (m_playOptions & kPlayAllScenes) != 0; }
    void OnViewButtonsActive();
    void OnPlayMuteSounds();
    bool SoundsMuted() const { return (m_playOptions & kPlaySounds) == 0; }
    // The next and previous scene of the view's page outside the trash.
    CDocumentPage* NextScene(CDocumentPage* page) const;
    CDocumentPage* PrevScene(CDocumentPage* page) const;
    // Sounds while playing (the stream sounds' sync channel drives the
    // playhead): the channel starts when the current frame is covered by a
    // stream sound on a visible layer.
    bool StartSyncChannel();
    void StopSyncChannel();
    bool SyncChannelRunning() const { return m_syncChannel != nullptr; }
    // Starts the sounds of the next sound frame (the sync channel's
    // callbacks, handed over to the main thread).
    void DoSoundFrame();
    // One frame of every stream sound at the current frame (playhead drags).
    void DoScrubSound();
    // Tells the script host of a move of this view ("frameChanged",
    // "layerChanged"), through its master script event handler.
    void ScriptViewEvent(const char16_t* event);
    // Suspends the property inspector's updates until the answer is
    // released (the inspector installs it; unset or null: nothing to hold).
    static inline std::function<std::shared_ptr<void>()> s_suspendInspectorUpdates;
    // Failed frame actions in a row; three stop playback.
    int GetFailedSteps() const { return m_failedSteps; }
    // ----- Shape hints (SketchViewHints.cpp): the keyframe at hand is the
    // current layer's keyframe beginning at the active frame; handle mode 4
    // shows its hints.
    CPicFrame* HintKeyframe();
    bool CanShowShapeHintsOnActiveFrame(bool& inMode);
    bool CanAddShapeHints();
    bool CanRemoveShapeHints();
    void OnToolsShowHints();
    // Adds a hint as one undoable step; the 27th is refused with a message.
    void OnToolsAddHint();
    void OnToolsRemoveHints() { RemoveHints(false); }
    void OnToolsRemoveSelectedHints() { RemoveHints(true); }
    void RemoveHints(bool selectedOnly);
    // ----- Live buttons (SketchViewButtons.cpp): while ButtonsActive, the
    // stage node offers every mouse event here before the tools.
    // The button instance under a point of the node; none in outline mode.
    class CPicSymbol* HitButton(const nubraui::ui::PointF& point);
    // True when a live button took the event.
    bool HandleMouseEventsOnHitButton(const nubraui::ui::MouseEvent& event);
    bool HandleHitButtonOnMouseDown(class CPicSymbol* button);
    bool HandleHitButtonOnMouseOver(class CPicSymbol* button);
    class CPicSymbol* GetPressedButton() const { return m_pressedButton; }
    void SetButtonShown(class CPicSymbol* button, int state);
    // The live button tracked under the mouse, if any, shows its up state
    // again (before the view shows another page).
    void ClearButton();
    // The button lies on the stage at the active frame.
    bool ButtonOnStage(class CPicSymbol* button);

    // ----- Scaling the content with the stage (SketchViewScaleContent.cpp).
    // The point an anchor (0..8, row by row from the top left) names on `a`
    // and on `b`; other anchors change nothing.
    static void GetAnchorBounds(SRECT* a, SRECT* b, SPOINT* pa, SPOINT* pb, int anchor);
    bool PreScaleContentWithStage(bool includeLockedHidden);
    // After the document's stage changed from `oldStage`: every scene's
    // content (locked and hidden layers only with `includeLockedHidden`)
    // scaled by one factor, each scene one undoable "Scale" step; with an
    // anchor, the content's anchor point lands on the new stage's. False
    // when there is nothing to do (tiny or unchanged stages).
    bool ScaleContentWithStage(SRECT* oldStage, bool includeLockedHidden, int anchor);
    // The timeline's frame selections and the selected stage objects, kept
    // across playback and the Control menu's moves, and given back.
    void SaveFrameSelectionForVCR();
    void RestoreFrameSelectionForVCR();
    // The timeline's frame selection and the selection proxy are cleared.
    void ClearTimelineSelection();
    // The timeline's frame selection becomes the one span (nothing without
    // a timeline); the page's listeners hear of the new selection.
    void SetSelection(const CFrameSelection& span);
    // The play options again from the document.
    void RefreshPlayOptions();
    // The sync channel's callbacks for this view are dropped from now on.
    void ForgetSoundToken();

    // ----- The timeline's frame selection, motion tweens and the motion
    // clipboard (SketchViewMotion.cpp).
    // The frame selection of the timeline bound to the view; the hosting
    // node answers it (null here: no timeline).
    virtual CFrameSelectionList* GetFrameSelectionList() { return nullptr; }
    // The rectangular selection of that frame selection; false without one.
    virtual bool GetRectSelection(CFrameSelection* out) { return false; }
    // The track control of the workspace's first Timeline panel, or null.
    virtual tarvel::TarvelTrackControl* GenerallyDontUseThisTrackControl() { return nullptr; }
    // Item `index` of that selection; false without one.
    bool GetSelection(int index, CFrameSelection* out);
    // With a live stage player: a selected object of the editable frames
    // has a 3D matrix other than the identity.
    bool HasSelected3DMovieClip();
    // With a live stage player: `markOnly` marks whether a selected object
    // carries 3D, otherwise the selected objects with a 3D matrix are
    // deselected. `includeLocked` walks visible locked layers too.
    void Select3DMovieClips(bool, bool markOnly, bool includeLocked);
    // Create Motion Tween on the timeline's selection as one step; with
    // `removeIfTweened` a selection of motion tweens only (or of classic
    // tweens only) loses them instead. `silent` asks nothing.
    void CreateNewMotionTween(bool silent, bool removeIfTweened);
    // Create Motion Tween for the script interface: silent.
    void CreateMotionObjectForJSKS() { CreateNewMotionTween(true, false); }
    // Whether no motion tween can be made for the selection because the
    // keyframe of its single object carries a frame script; unless
    // `silent`, the reason is shown. Every way of making a tween (the menu,
    // the motion presets) asks before it changes anything.
    bool MotionTweenRefusedForFrameScript(bool silent);
    // The motion clipboard: a file in the user's configuration folder.
    static CString GetMotionClipboardFilename();
    static bool MotionClipboardFileExists();
    static bool MotionClipboardContainsNewTween();
    bool CopyMotion();
    bool PasteMotion();
    bool PasteMotionSpecial();
    // Motion tween commands. The preflight check makes the stage selection
    // something a tween (with 3D properties for `threeD`) can take,
    // converting it to a movie clip after asking (unless `silent`); true
    // when a tween may be made.
    bool ApplyMotionObjectPreflightCheck(bool silent, bool threeD);
    // Gives the one selected object of a keyframe a tween layer of its own.
    bool DistributeSelectedItemsToTweenLayers();
    // Applies the motion XML file at `path` (a motion preset) as one step.
    bool ApplyMotionTweenFromXML(const char16_t* path, bool silent, bool keepPosition);
    // The selected motion as script code on the system clipboard; false.
    bool CopyAsActionScript();
    // The folder of the configuration's scripts ("JavaScript/" in the
    // user's configuration folder); empty without one.
    static CString GetConfigJavaScriptDir();
    // The configuration script `name` can run: a script host, and the file
    // in the script folder.
    static bool CanRunMotionScript(const char16_t* name);
    // A new document frame rate (16.16) for the motion tweens of the shown
    // page and of every loaded symbol.
    void NotifyMotionObjectsOfNewFrameRate(int oldRate, int newRate);
    void ForceRecalcOnAllMotionObjects(bool recalc3D, bool recalc2D);
    // Distribute to Layers / to Keyframes (SketchViewDistribute.cpp).
    void OnDistributeToLayers();
    void OnDistributeToKeyFrames();
    bool OnUpdateDistributeToLayers();
    bool OnUpdateDistributeToKeyFrames();
    // Group, Union, Ungroup and Break Apart (SketchViewGroup.cpp). Each
    // command is one undo step; Group with nothing selected adds an empty
    // group and enters it.
    bool UpdateGroup();
    void OnGroup();
    // Groups (true) or unites into one drawing object (false) inside the
    // caller's transaction.
    void DoGroupUnion(bool group);
    // Joins the selected drawing objects (and shape parts) of every edited
    // frame into one drawing object, one "Union" step.
    void OnUnionShapes();
    bool UpdateUngroup();
    void OnUngroup();
    bool OnUpdateObjectBreakApart();
    void OnObjectBreakApart();
    // Arrange and Align (SketchViewArrange.cpp), one step each. Objects are
    // selected and no shape parts are.
    bool CanArrangeSelection();
    void OnMovetofront();
    void OnMoveahead();
    void OnMovebehind();
    void OnMovetoback();
    // Locks the selected objects (not loose shape art); Unlock All unlocks
    // and selects every locked object of the editable frames.
    void OnSpecialLock();
    bool CanUnlockall();
    void OnObjectUnlockall();
    // Entering what is selected, leaving groups and the scene pages
    // (SketchViewScenes.cpp). Pages in the trash are skipped throughout;
    // a view that shows a symbol's own timeline walks the symbols in the
    // order of their names instead of the scenes.
    // Enters the first selected group or drawing object, text or symbol
    // instance of the edited frames.
    void OnGroupEntergroup();
    // Opens the single selected instance's symbol, one "Enter Edit Mode" step.
    void OnCmdButtonEdit();
    bool CanSelectionEnterGroup();
    // Leaves the edited group; a group left empty goes as a step of its own.
    void OnGroupExitgroup();
    bool CanEditInPlace();
    void OnCmdButtonEditInPlace();
    // A new scene after the current one (after the last scene while a symbol
    // is shown), shown at its first frame, one "New Scene" step.
    void OnPageAddpage();
    bool UpdatePageFirst();
    bool UpdatePageLast();
    bool UpdatePageNext();
    bool UpdatePagePrevious();
    // The scenes menu: item 5 names the first page, up to 31 items of
    // commands from `firstCommandId` follow it for the next pages.
    bool OnUpdatePageList(orrin::uisupport::Menu* menu, int firstCommandId, bool& checked, CString& name);
    // The name of the index-th page after the first (1 to 31).
    bool OnUpdatePageList(int index, bool& checked, CString& name);
    // Shows the index-th page after the first (0 the first).
    void OnPageList(int index);
    // Tells the page listeners that the pages changed.
    void UpdatePage();
    // Flip, quarter turns and Remove Transform (SketchViewModify.cpp), one
    // step each: flips and turns about the selection's transformation
    // point; Remove Transform takes every selected object's matrix away
    // keeping its visual centre, or in the fill transform mode gives an
    // edited bitmap fill its own size again.
    void OnFliphorizontal();
    void OnFlipvertical();
    void OnRotateleft();
    void OnRotateright();
    bool CanRemoveTransformOnSelection();
    void OnModifyRemoveTransform();
    void RemoveOneTransform(CPicObj* object);
    // Applies `m` about the pivot as one step of `editType` (184 scale with
    // the two factors, 180 rotate with the angle).
    void TransformSelectionStep(int editType, const MATRIX& m, double first, double second);
    // While curve handles show, the destination shape's edges take the
    // selection of its curves (before a command works on selected edges).
    void SyncBezierSelectionToDest();

    // ----- Onion skins and frame markers (SketchViewOnion.cpp). The onion
    // and loop markers of each page live in the page's record for this view;
    // markers relative (the default) are offsets from the current frame and
    // move with it, anchored ones are frame numbers.
    int GetOnionMode() const { return m_onionMode; }
    // A new mode redraws the whole buffer.
    void SetOnionMode(int mode);
    // The onion markers from frame numbers (stored as offsets while they
    // are relative).
    void SetOnionMarkers(int first, int last);
    // The stored markers of the view's page (-2, 2, 0, 0 without a page).
    int GetFrameMarkStart();
    int GetFrameMarkEnd();
    int GetLoopStartFrame();
    int GetLoopEndFrame();
    void SetFrameMarkStart(int frame);
    void SetFrameMarkEnd(int frame);
    void SetLoopStartFrame(int frame);
    void SetLoopEndFrame(int frame);
    // Whether the markers are relative; switching converts the markers of
    // every page (SetFrameMarkerMode).
    bool GetMarkersFollowPlayhead() const { return m_markersFollow; }
    void SetMarkersFollowPlayhead(bool follow) { SetFrameMarkerMode(follow); }
    void SetFrameMarkerMode(bool relative);
    void AdjustEditMultipleRangeForAnchorMarkers(CDocumentPage* page, bool relative);
    bool GetAlwaysShowMarkers() const { return m_alwaysShowMarkers; }
    void SetAlwaysShowMarkers(bool show) { m_alwaysShowMarkers = show; }
    // Loop range playback: playback stays inside the loop markers, and the
    // marker operations address them. Turning it on with no loop range
    // gives seven frames each side of the current one.
    bool GetLoopPlayback() const { return m_loopPlayback; }
    void SetLoopPlayback(bool loop);
    // The loop range from frame numbers.
    void SetLoopRange(int first, int last)
    {
        SetLoopStartFrame(first);
        SetLoopEndFrame(last);
    }
    // Where the timeline shows the markers of the current set.
    int FirstFrameMarker();
    int LastFrameMarker();
    // Sets the current set's markers from frame numbers.
    void SetFrameMarkers(int first, int last, bool redraw);
    // The onion popup's operations.
    void OnOnionShowThree();
    void OnOnionShowFive();
    void OnOnionShowAll();
    void OnOnionAnchorMarks();
    void OnLoopShiftMarkers();
    // With loop range playback on the loop range is taken from the onion
    // markers (from frame 0 when `anchoredBeforeLoop`), otherwise the onion
    // markers from the loop range.
    void OnLoopOnionExchangeMarkers(bool anchoredBeforeLoop);
    bool EditMultiple() override { return (m_onionMode & kEditMultiple) != 0; }
    bool ShowBetween() override { return (m_onionMode & kShowBetween) != 0; }
    bool BetweenAsOutlines() override { return (m_onionMode & kBetweenAsOutlines) != 0; }
    int FirstOnion() override;
    int LastOnion() override;
    bool ButtonsActive() override { return m_buttonsActive; }
    int GetMode() override { return m_handleMode; }
    // The whole view drawn at full quality.
    bool PreviewDrawMode() override { return m_drawMode == kDrawFull; }
    // The whole view drawn as outlines.
    bool OutlineDrawMode() override { return m_drawMode == kDrawOutlines; }
    bool InATransformMode() override;
    bool InA3DTransformMode() override { return m_handleMode == 13 || m_handleMode == 14; }
    bool HideEdges() override { return m_hideEdges; }
    void SetHideEdges(bool hide) { m_hideEdges = hide; }
    bool IsThumbnailPreview() override { return false; }
    // The product of the in-place levels' instance matrices, innermost
    // first: the edited symbol's space to the root page.
    void SymbolToRoot(MATRIX* out) override;
    // A symbol is edited in place on a scene.
    bool InSymbolInPlaceOnPage() override;
    // The live stage player: none while suppressed, for a floating symbol
    // view, or when the stage movie file is missing.
    IStagePlayer* GetStagePlayer(bool create) override;
    void SetStagePlayerSuppressed(bool suppressed) { m_stagePlayerSuppressed = suppressed; }
    // Looks once whether the stage movie file exists in the user's
    // configuration folder.
    static void CheckStageSWF();
    static bool StageSWFExists() { return s_stageSWFExists; }
    // The buffer goes; a stage player drawing into it lets go first.
    void FreeBuffer() override;
    bool GetExtentsSeeded() const { return m_extentsSeeded; }
    bool GetFitFlag() const { return m_fit; }
    bool GetRefreshFlag() const { return m_refresh; }
    void SetRefreshFlag() { m_refresh = true; }

    // The text being edited on the stage (its object), or null.
    CPicObj* ActiveText() override { return m_editedTextLink.Get(); }
    void SetEditedText(CPicObj* text) { m_editedTextLink.Set(text); }
    // Makes a text the one being edited (null ends text editing) and tells
    // the tool machine.
    void ActivateText(CPicObj* text);
    // Ends the editing of rich text (ActivateText(null)) when the view's
    // live stage reports a rich text container being edited; classic text
    // being edited stays so.
    void EndRichTextEditing();
    void EndActiveTextEditing() override { ActivateText(nullptr); }
    // Set by the swatch popup while it (or its colour dialog) is open over
    // the edited text; cleared when it closes.
    bool GetColorPopupFlag() const { return m_colorPopupFlag != 0; }
    void SetColorPopupFlag(bool open) { m_colorPopupFlag = open ? 1 : 0; }
    // Whether the next gradient edit starts an undoable change of its own:
    // cleared while a gradient editor drags a stop, set again when the
    // drag ends, so that the edits of one drag make one change.
    bool NewUndoableChange() const { return m_newUndoableChange; }
    void SetNewUndoableChange(bool startNew) { m_newUndoableChange = startNew; }
    // While set, the view's activation leaves the edited text edited (a
    // menu of the Properties panel over it takes the focus for a moment).
    void SetKeepActiveText(bool keep) { m_keepActiveText = keep; }
    bool KeepsActiveText() const { return m_keepActiveText; }

private:
    uint8_t m_colorPopupFlag = 0;
    bool m_newUndoableChange = true;
    bool m_keepActiveText = false;
    bool m_testingScene = false;
    // The script scope of the launcher calls, bound to no document; made by
    // the first call.
    std::unique_ptr<JsksDoc> m_scriptScope;

public:

    // ----- Tools.
    // The temporary tool machine of this view.
    ViewToolKeys& GetToolMachine() { return *m_toolMachine; }
    // The transform handle mode (0 ordinary, 3 fill transform, 4, 7 free
    // transform, 10 script-tool handles, 11 fill edit under the selection
    // tool, 13 and 14 the 3D tools). Every mode but 3 and 11 ends the
    // editing of a fill.
    void SetMode(int mode);
    // The handle mode of the shape hints.
    static constexpr int kHintMode = 4;
    // Deselects the objects, and the strokes and fills of the drawings, of the frames the view edits and
    // of the keyframes whose tweens span the active frame (no floater is merged back).
    void DeselectAll();
    // ----- The selection proxy: a multiple selection as one transformable
    // thing (SketchViewHandles.cpp). Its list holds the first 100 selected
    // objects of the editable frames; it is stale once the selection
    // differs from the list.
    void ClearSelProxy();
    bool ValidateSelProxy();
    void RebuildSelProxy();
    int SelProxyCount() const { return static_cast<int>(m_proxy.objects.size()); }
    bool HasProxyGroup() const { return m_proxy.group != nullptr; }
    void GetSelProxyMat(MATRIX* out);
    void SetSelProxyMat(const MATRIX* m);
    void GetSelProxyBounds(SRECT* out);
    void SetProxyBounds(const SRECT* r) { m_proxy.bounds = *r; }
    // The transformation point in proxy space (null: none, the centre).
    void SetProxyCenter(const SPOINT* point);
    void GetProxyCenter(SPOINT* out);
    bool GetProxyDistortPoints(SPOINT out[4]);
    void SetProxyDistortPoints(const SPOINT* points);
    bool GetProxyEnvelopePoints(SPOINT out[25]);
    void SetProxyEnvelopePoints(const SPOINT* points);
    // The eight anchors of an envelope round the rectangle from its bottom
    // left, with control points a third of the way between them; point 24
    // repeats point 0.
    static void MakeEnvelopeFromBounds(const SRECT* r, SPOINT out[25]);
    // Selected objects of the editable frames, a keyframe with selected
    // parts of its drawing counting once; 0 while a text is edited.
    int CountSelectedObjects();
    int GetSelectionCount() override { return CountSelectedObjects(); }
    // A selected object of the editable frames can carry filters (with
    // `needFilters`: carries some already).
    bool CanApplyEffectToSelection(bool needFilters);
    // The one selected thing (an object, else a keyframe with selected
    // parts), or null.
    CPicObj* GetTheSingleSelectedObject(bool allowTransformableChildren);
    CPicObj* GetTheSingleSelectedObject() override { return GetTheSingleSelectedObject(false); }
    // The bounds of the selected edges of a drawing (twips), or empty.
    static SRECT SelectedShapeBounds(SHAPE* shape);
    // Adds what SelectionBounds counts of `frame` to `out`; true when
    // anything in it is selected.
    bool AddFrameSelectionBounds(CPicShape* frame, SRECT* out);

    // ----- Handles. The handle rectangle (page twips) follows the mode:
    // the selection's bounds, or the edited fill's handle box; modes with
    // nothing to show fall back to 7 (12 to 0).
    void UpdateHandles();
    // Set until the first box handles of the run lifted the selected parts
    // (LiftForFirstTransformHandles).
    static inline bool firstTransformHandles = true;
    const SRECT& GetHandleRect() const { return m_handleRect; }
    // The edited fill's handles in the fill's own space.
    const SRECT& GetFillHandleBox() const { return m_fillHandleBox; }
    // The point a scripted transform of the selection turns or scales
    // about: a handle point (0 to 8, null: the transformation point) of the
    // selection's bounds, on the page or in the selection's own space.
    SPOINT GetTransformOrigin(bool localSpace, const int* handle);
    // (SketchViewHandleHits.cpp.) How a handle of the box `r` placed by `m`
    // points on the screen: 0 horizontal, 1 vertical, 2 the top-left to
    // bottom-right diagonal, 3 the other one.
    int BestDirection(const SRECT* r, const MATRIX* m, int handle);
    // Point `index` of a handle box, y growing downwards: 0 top left, 1 top
    // right, 2 bottom right, 3 bottom left, 4 to 7 the middles of the top,
    // right, bottom and left sides, 8 the centre.
    static SPOINT HandlePoint(const SRECT& r, int index);
    // Whether the point (page twips) lies on a handle of the current mode;
    // the cursor of the handle is set. The handle: 0 to 7 the box's points,
    // 8 the transformation point, 9 to 12 the rotation zones beyond the
    // corners, 18 to 21 the skew edges (distort and envelope: the index of
    // their points).
    bool HitHandles(SPOINT* point, signed char);
    // (SketchViewFillHits.cpp.) The handles of the edited gradient or bitmap
    // fill (modes 3 and 11): code -1 and cursor 0 unless a handle of the
    // fill's kind lies nearer than the hit distance; then its code, its
    // cursor and its page position. Leaves the edit-fill matrix multiplied
    // by the shape's matrix (callers keep and restore it).
    bool HitLinearGradientHandle(SPOINT* point, int& code, unsigned& cursor, SPOINT& handlePoint);
    bool HitRadialGradientHandle(SPOINT* point, int& code, unsigned& cursor, SPOINT& handlePoint);
    bool HitBitmapFillHandle(SPOINT* point, int& code, unsigned& cursor, SPOINT& handlePoint);
    // The keyframe whose shape hints show in mode 4: the hint keyframe when
    // it has hints; else null.
    CPicFrame* ShownHintKeyframe();

private:
    // The common start of the fill hit tests: false when no fill is edited
    // in modes 3 or 11; otherwise the fill and its matrix to the page.
    bool PrepareFillHit(SPOINT* point, int& code, unsigned& cursor, SHAPE_FILL& fill, MATRIX& toPage);
    // The page area the 3D handle of modes 13 and 14 covers now (empty
    // without one), with room for its line and centre handle.
    SRECT Handle3DArea();
    SRECT m_handle3DArea{rectEmptyValue, rectEmptyValue, rectEmptyValue, rectEmptyValue};

public:
    // Redraws where the 3D handle of modes 13 and 14 was last drawn and
    // where it stands now; the 3D tools call it after each step of a drag.
    void Refresh3DHandleArea();
    int GetHandleHit() const { return m_handleHit; }
    unsigned GetHandleCursor() const { return m_handleCursor; }
    // Only the active view draws handles, for a mode other than 0 with a
    // handle rectangle.
    void DrawHandles(CDraw* draw) override;
    void DrawObjSpaceBounds(const SRECT* r, CDraw* draw, bool drawHandles, uint16_t style, bool drawCentre,
                            const SPOINT* centre);
    void DrawPicObjSpaceBounds(CPicObj* object, CDraw* draw, bool drawHandles, uint16_t style, bool drawCentre);
    void DrawDistortBounds(const SPOINT points[4], CDraw* draw, uint16_t style);
    void DrawEnvelopeBounds(const SPOINT points[25], CDraw* draw);
    // A cubic in 20 straight pieces, with its tangents when a control point
    // lies more than 10 twips off the chord.
    void DrawEnvelopeSeg(const SPOINT points[4], CDraw* draw);
    // Where the pen is, in document twips; the hosting node reports it.
    void SetPenPosition(SPOINT point) { m_penPosition = point; }
    void PenPosition(SPOINT* out, bool) const { *out = m_penPosition; }
    // The current tool (the eraser-tip tool while a pen's eraser end is
    // near) chooses the cursor for the pen position; false outside the
    // active area or without a tool.
    bool UpdateCursor(bool, bool);
    // A view pixel point lies in the visible part of the extents.
    bool IsInActiveArea(SPOINT* point);
    void SetScreenHasPIFocus(bool, bool) {}
    // The snapping settings and held keys show the pixel grid.
    bool ShowPixelGrid() override;
    // From 400 % zoom: a line every 20 twips (one document pixel) across
    // the stage, or across 720 by 720 pixels around the origin of a symbol
    // edited on its own, 1 twip wide in the document's grid colour.
    void DrawPixelGrid(CDraw* draw) override;

    // The button under the mouse while buttons are live.
    void SetLiveButton(CPicObj* button) { m_liveButtonLink.Set(button); }
    CPicObj* GetLiveButton() const { return m_liveButtonLink.Get(); }

    // ----- In-place editing levels (SketchViewInPlace.cpp). The stack's
    // head is the innermost level; a pushed level belongs to the stack.
    void PushInPlaceStack(CInPlaceObj** level);
    // Removes the innermost level; answers the page it lay on.
    CDocumentPage* PopInPlaceStack();
    // Pops levels until the innermost edits `group` (null: until it is not
    // a group) or its object is gone.
    void PopInPlaceStackToGroup(CPicObj* group);
    void ClearInPlaceStack();
    // The frame of the innermost level lying on the page; -1 when none.
    int FindInPlaceFrameNumberByPage(CDocumentPage* page);
    MATRIX GetInPlaceMatrix();
    // Leaves the edited group for its parent; a drawing object that now
    // holds more than shapes asks first (Cancel stays inside).
    void ExitGroupToParent();
    // Opens the instance's symbol in place as one step ("Enter Edit Mode");
    // an exception leaves the stack and the page as they were.
    void EditSymbolInPlace(CPicSymbol* symbol);
    void InternalEditSymbolInPlace(CPicSymbol* symbol);
    void InternalEditSymbol(CPicSymbol* symbol);
    CPicSymbol* GetSingleSelectedSymbol();
    // Leaves the innermost level as one step ("Exit Edit Mode"); false when
    // there is none or the drawing-object warning was cancelled.
    bool ExitSymbolInPlace();
    CDocumentPage* InternalExitSymbolInPlace();
    // Shows another page while keeping the stack; `frame` at least 0
    // becomes the active frame.
    void SetPageInPlace(CDocumentPage* page, int statusMode, int kind, int frame);
    // A click on the edit path: shows the page of a level (with `group`,
    // the group's level), leaving the levels inside it.
    void GotoPageInPlace(CPicPage* pageObject, CPicShape* group);
    // Edit Symbols mode: on shows the selected instance's symbol (or the
    // first symbol), off the scene left last (or the first scene).
    void EditSymbols(bool on);
    // A library item opened for editing from the library, as one step
    // ("Edit Library Item") whose undo returns to the scene.
    void DoEditDocumentPage(CDocumentPage* page);
    // With a live stage player: the objects (every one of the editable
    // frames, or the selected ones, when both lists are empty) that hold 3D
    // are redrawn with their 3D children, the listed 3D objects too; the
    // selection proxy is cleared when anything was.
    void Invalidate3DChildren(std::vector<CPicObj*>& objects2D, std::vector<CPicObj*>& objects3D, bool selectedOnly,
                              bool deep);
    // The edit context an undone or redone step brings back (the codes of
    // the document's edit-context undo items).
    void UndoChangeEditContext(long code, CDocumentPage* page, CDocumentPage* page2, CPicSymbol* symbol);
    // Opens a new stage tab for the document and answers its view (null:
    // none could be opened). The application installs it.
    using NewWindowOpener = std::function<CSketchView*(CSketchDoc*)>;
    static inline NewWindowOpener openNewWindow;
    // The symbol page edited in a new window (an edit-context code 9): a new
    // tab's view shows it; without one this view shows it, opens it for
    // editing and broadcasts EditNewWindowMessage.
    void EditInNewWindow(CDocumentPage* page, CPicSymbol* symbol);
    orrin::messaging::Broadcaster<const PushPageMessage&>& GetPushPageBroadcaster() { return m_pushPage; }
    orrin::messaging::Broadcaster<const PopPageMessage&>& GetPopPageBroadcaster() { return m_popPage; }
    orrin::messaging::Broadcaster<const PopPageToGroupMessage&>& GetPopPageToGroupBroadcaster()
    {
        return m_popPageToGroup;
    }
    orrin::messaging::Broadcaster<const EditNewWindowMessage&>& GetEditNewWindowBroadcaster() { return m_editNewWindow; }
    orrin::messaging::Broadcaster<const ResetPageMessage&>& GetResetPageBroadcaster() { return m_resetPage; }

    // ----- Hit testing (SketchViewHitTest.cpp). Tolerances in twips: the
    // drawing assistant's pixel distances times the view's pixel size.
    int32_t DragErr() const;
    int32_t HitMinErr() const;
    int32_t HitMaxErr() const;
    int32_t HitHandleErr() const;
    // Fills the target with what lies under its point, in stacking order:
    // ruler guides, scale-9 guides, the text being edited, then the layers
    // from the top down, each frame's objects from the front before its own
    // drawing. True when anything was hit.
    bool FindTarget(CSketchViewTarget* target);
    // Whether the motion path of a span may be hit from this view.
    bool MotionPathHittable(CSketchViewTarget* target, CPicFrame* frame);
    void InvalidateMotionObjectPath(CPicObj*) override;

    // ----- Selection queries and edits (SketchViewSelection.cpp).
    // Bits of HasSelection's kind mask. A drawing object is a shape object
    // of a drawing-object kind (drawing object, oval, rectangle), a
    // drawing-object group included.
    enum SelectionKind : int {
        // Selected frame-shape parts, a selected floater or drawing object,
        // or a selected motion path: what the shape commands work on.
        kSelShapeOrDrawing = 0x1,
        kSelObject = 0x2,                  // any selected object
        kSelDrawingObject = 0x4,           // a selected drawing object
        kSelEnvelope = 0x8,                // a selected drawing object with an envelope
        kSelShapeOrFloater = 0x10,         // selected frame-shape parts or a selected floater
        kSelEditableText = 0x20,           // an editable text, selected or not
        kSelDrawingObjectNotGroup = 0x40,  // a selected drawing object that is no drawing-object group
        kSelMotionPath = 0x80,             // a selected motion path
        kSelTwoDrawingObjects = 0x100,     // two or more selected drawing objects
    };
    // False while a text is edited; else true at the first editable frame
    // (every layer with `allLayers`) that matches a bit of the mask.
    bool HasSelection(int kindMask, bool allLayers);
    // Whether a keyframe whose tween spans the active frame without
    // starting there (a frame the view does not edit) holds a selected
    // object: one selected there, as by a click on its in-between state or
    // to be edited in place. Deselecting reaches it.
    bool HasSelectionBetweenKeyframes();
    bool DoesFloaterExist();
    // The only selected object of the editable frames, or null.
    CPicObj* GetSingleSelectedObject(bool countMotionPaths);
    // Top-down: each frame's selected objects, then the frame when its
    // drawing has selected parts. Empty while playing.
    std::vector<CPicObj*> GetSelectedStageObjects();
    // What a drag on the live stage takes: as GetSelectedStageObjects, but
    // a frame whose motion path is selected gives its path and then every
    // object of the frame (the path moves its tween).
    std::vector<CPicObj*> GetSelectedStageObjectsAndPaths();
    // Bottom-up, the selected objects.
    void GetSelectedStageObjectsBU(std::vector<CPicObj*>& out);
    // Bottom-up, the selected objects: those with a 3D matrix (their
    // highlight colour into `highlight`) and the others.
    void GetSelectedObjectList(std::vector<CPicObj*>& objects2D, std::vector<CPicObj*>& objects3D, SRGB& highlight,
                               bool withTweenTargets);
    // Under the subselection or pen tool: a cubic curve of an editable
    // frame's drawing (or of its drawing-object groups) is selected.
    bool HasBezierSelection();
    // The keyframes of the timeline's frame selection (of one frame type
    // with `byType`), and its motion tween spans.
    TVectorOfPicFrame GetSelectedFrames(bool byType, uint8_t frameType);
    TVectorOfPicFrame GetSelectedMotionObjFrames();
    CPicFrame* GetSingleSelectedMotionObjFrame(bool* exactSpan);
    // The selected Bezier curves of the destination's drawing and of its
    // drawing-object groups (their anchors and handles), grown by 10 device
    // pixels; empty without a destination or a selected curve.
    void BezierSelectionBounds(SRECT* out);
    // Whether the fonts of the selected texts differ for the text panels'
    // style buttons: `sameFamily` tells whether they share one font family,
    // `allHaveStyle` whether every font has all style bits of `styleMask`.
    // Two or more texts answer true unless they share a family whose fonts
    // all have the style; one text (or the edited one) answers whether its
    // characters mix families; no text answers false.
    bool HasDifferentFontsSelection(bool& sameFamily, int styleMask, bool& allHaveStyle);
    // The page bounds of the selection without effects, in each frame's
    // own space; in the point box mode (12) the Bezier selection's bounds.
    virtual void SelectionRawBounds(SRECT* out);
    // Selects or deselects every object of the editable frames (every layer
    // with `allLayers`) but `except`, with their drawings; `skipText` leaves
    // texts as they are. One step unless deselecting with nothing selected.
    void SelectAll(bool select, bool skipText, bool merge, CPicObj* except, bool allLayers);
    // Selects what the path (page twips) encloses, or touches with
    // `contactSensitive` and the tools' contact-sensitive option on.
    void SelectArea(PATH* path, bool contactSensitive, bool allLayers, bool keepMotionPaths);
    // Deletes the selection (visible locked layers too with
    // `includeLockedLayers`) as one step.
    void DeleteSelection(bool includeLockedLayers);
    // Lifts the selected parts of each frame's drawing into a new selected
    // floater shape in front of it; an empty lift leaves nothing behind.
    void ExtractSelection(bool refreshStage, std::vector<CPicShape*>* out, bool allLayers);
    // Chooses the gradient or bitmap fill the fill handles edit from the
    // selected parts.
    void ResetEditFillFromSelection(const SPOINT* point);
    void DeselectMotionTweenPairs();
    void ClearMarked();
    // Merges the floaters of the editable frames back into their frames'
    // drawings as one step ("Change Selection" with `changeSelection`).
    void MergeSelection(bool changeSelection, bool allLayers);

    // ----- Groups edited in place and the destination (SketchViewEdit.cpp).
    // A group is being edited where it stands.
    bool InGroup() const { return m_groupLink.Get() != nullptr; }
    CPicObj* GetEditGroup() const { return m_groupLink.Get(); }
    // Edits `group` in place: text editing ends, the whole view is redrawn
    // and the group becomes the edit group; a group that is not a keyframe
    // bakes its matrix into its edges in one undoable step ("Enter Edit
    // Mode").
    void EditGroup(CPicShape* group, bool push);
    // Leaves the edited group (nothing without one). With `popLevels` and
    // without `toNonGroupLevel` an enclosing group becomes the edit group.
    // The group left is removed when it became empty, and a group of
    // drawing objects only is merged, each as its own step, except while an
    // Undo is being recorded.
    void ExitGroup(bool popLevels, bool toNonGroupLevel);
    // Where new content goes: the edited group, else the current layer's
    // keyframe at the active frame when it may be drawn into (with
    // `motionPath`, a motion tween span's path shape). Null while playing,
    // or with the reason (GetDestReason) set: 1 no usable current layer, 2
    // no drawable keyframe. `anyLayer` falls back to the first drawable
    // keyframe of any layer when the current layer has none.
    CPicObj* DestParent(bool anyLayer, bool motionPath);
    SHAPE* DestShape(bool anyLayer, bool motionPath);
    int GetDestReason() const { return m_destReason; }
    // (SketchViewDest.cpp.) Whether the destination is a motion tween
    // span's keyframe; with `setReason` a yes sets the reason to 4, without
    // it the reason stays as it was.
    bool DestBelongsToMotionTweenSpan(bool setReason);
    bool DestBelongsSpanHelper(bool, bool motionTweens, bool tweenSpansOnly, bool setReason);
    // Tells the user why the last DestParent found nothing: a caution, or
    // for a locked or hidden current layer the question whether to unlock
    // and show it (Yes does so as one step).
    void WarnNoDest();
    // An object with 3D placement outside a classic tween and under no
    // mask layer (on its page and on every level edited in place).
    bool CanApply3D(CPicObj* object);
    void InvalidateAllDocViewRects(const SRECT* rect, bool rootCoordinates, bool updateNow);
    // The stage takes a new size (twips) keeping its top-left corner; the
    // document keeps `documentFlag` (whether its views hear of stage size
    // changes). Anchor mode 2 with an offset moves every scene's content
    // by (-dx, -dy) and zooms again around the new stage centre. The caller
    // holds the undo transaction.
    void UpdateStageSize(CSketchDoc* doc, int width, int height, bool documentFlag, int anchorMode, int dx, int dy);
    // The page's current layer; null while playing or without a page.
    CPicLayer* ActiveLayer();
    // A hook of other kinds of view: a stage view runs no actions.
    virtual void DoActions(class CActionContainer*) {}

    // ----- The gradient or bitmap fill being edited with the fill handles.
    // Starts editing the fill `fillIndex` of `shape` (or the fill of the
    // edge's stroke when it is a gradient or bitmap), in mode 11 under the
    // selection tool and 3 otherwise; a solid fill, no shape, or the
    // selection tool without its fill editing option end it (mode 0).
    // `point` (page twips) is kept in the fill's own space.
    void EditFill(CPicShape* shape, uint16_t fillIndex, const SPOINT* point, SHAPE_EDGE* edge);
    CPicShape* GetEditFillShape() const;
    uint16_t GetEditFillIndex() const { return m_editFillIndex; }
    uint16_t GetEditLineIndex() const { return m_editLineIndex; }
    const MATRIX& GetEditFillMatrix() const { return m_editFillMatrix; }
    void SetEditFillMatrix(const MATRIX& m) { m_editFillMatrix = m; }
    SPOINT GetEditFillPoint() const { return m_editFillPoint; }
    // The fill being edited as `shape` holds it: the stroke's fill with an
    // edit line index, else the fill style.
    void GetEditFill(SHAPE* shape, SHAPE_FILL* out);
    // Gives the edited fill (or stroke) of `shape` the new fill and keeps
    // editing it under its new index.
    void ChangeEditFill(SHAPE* shape, SHAPE_FILL* fill);

    // ----- Observer reports.
    // The linked object was removed by an edit.
    virtual void ObjectCleared(CPicObj* object);
    // The linked object changed: the update's area and frames are redrawn.
    virtual void Invalidate(CPicUpdate* update, CPicObj* object);
    // Redraws a document rectangle (null or empty: the whole view), mapped
    // through the in-place matrix unless in root coordinates and widened by
    // 5 device pixels on the left and top, 6 on the right and bottom.
    void InvalidateDocRect(const SRECT* rect, bool rootCoordinates, bool updateNow);
    // The editable frames' objects grown by 5760 twips, joined with the
    // stage grown by 14400 and, once seeded, with the previous extents.
    bool GetStageObjectBounds(SRECT& out);
    void SetTimelineHasFocus(bool focus, bool);
    // Ruler tracking of a drag: broadcasts the rectangle (a point makes an
    // empty one at it).
    void Track(const SRECT* rect);
    void Track(const SPOINT* point);
    // Snaps a document point to the page's guides nearer than `distance`.
    bool SnapToGuide(SPOINT* point, int distance);

    // ----- Zoom, scrolling and extents.
    void SetScrollHost(SketchScrollHost* host) { m_scrollHost = host; }
    void Zoom(SFIXED scale, const SPOINT* centre, int = 0);
    void ZoomIn();
    void ZoomOut();
    void ZoomView(SFIXED factor, bool force);
    void ZoomArea(const SRECT* rect, bool keepAspect);
    void ZoomShowAll();
    void ZoomShowPage();
    void BringToCenter();
    void SetZoomToFit(bool fit, bool zoomNow);
    void ViewRect(SRECT* out, bool symbolCoordinates);
    void GetZoomViewRect(SRECT* out);
    void SelectionBounds(SRECT* out, bool allFrames);
    // What a walk of the view's frames for its selection reads (the key the
    // selection queries keep their answers under).
    using SelectionWalkKey = SketchSelectionWalkKey;
    SelectionWalkKey CurrentSelectionWalkKey();
    // SelectionBounds(out, false) from `frames`, those a walk of the view's
    // frames under `key` found holding anything selected (its selected
    // children, drawing parts or motion path), in any order: while the
    // view's key is still `key`, outside the point mode and with no text
    // edited, only those frames are measured; otherwise, or while
    // SetSelectionBoundsFromWalkedFrames is off, every frame is walked.
    // SelectionBounds(out, false) itself measures only the frames its last
    // walk (or the last such call) found holding the selection while the
    // view's key stands as it read it.
    void SelectionBounds(SRECT* out, const std::vector<CPicShape*>& frames, const SelectionWalkKey& key);
    static void SetSelectionBoundsFromWalkedFrames(bool on);
    static bool SelectionBoundsFromWalkedFrames();
    // The walks of every frame SelectionBounds has made so far.
    static std::uint64_t SelectionBoundsWalks();
    // What ZoomIn and ZoomView centre on: SelectionBounds of the view's
    // frames, kept from the last zoom while nothing it reads has changed
    // (the change clock, the view's page, group, frames, edited text and
    // handle mode); the Bezier point mode, whose bounds grow with the
    // device pixel, measures each time.
    void ZoomSelectionBounds(SRECT* out);
    virtual void UpdateExtents();
    int GetLOGPIXELSX() const { return 96; }
    int GetLOGPIXELSY() const { return 96; }
    SPOINT GetScrolledOffset() override;
    virtual void SEV_GetScrollPosition(SPOINT* out);
    virtual void SEV_GetScrollSizes(SPOINT& total, SPOINT& page, SPOINT& line);
    virtual void SEV_SetScrollSizes(SPOINT total, SPOINT page, SPOINT line);
    virtual void SEV_ScrollToPosition(const SPOINT& position);
    virtual void SEV_GetClientRect(SRECT* out);
    virtual void SEV_InvalidateRect(const SRECT* rect) { InvalidateWindowRect(rect); }

    // ----- Drawing.
    void DrawContent(CDraw* draw) override;
    void DrawPageObj(CDraw* draw) override;
    void DrawPageContents(CDraw* draw, CPicPage* page, int frame, bool noOnion) override;
    void DrawGuides(CDraw* draw) override;
    void DrawOverLay(CDraw* draw) override;
    // The player's under- and overlay: context and renderer at the screen
    // scale, antialiased above outline mode (and for an edited text's
    // overlay in it), colour drawing only above outline mode.
    void DrawUnderOverLay(CBitBuffer* buffer, const StageDeviceRect& rect, bool under) override;
    // Besides the stage view's cases, a rich text edited in place, levels
    // edited in place the stage does not show as the renderer does, and a
    // selection where the player does not show selections are drawn
    // through the renderer.
    bool DrawsOnStage() override;
    // Objects whose selection changed since the view last drew through the
    // stage (selected or deselected, or other parts of a shape selected)
    // are handed to the player to show it.
    void PrepareStageDraw(IStagePlayer* player) override;
    // What the renderer draws selected may be left shown on the stage: the
    // stage is brought up to date for it when the view next draws there.
    void PrepareRendererDraw() override;
    // What the stage was last told of the selection (see PrepareStageDraw
    // and PrepareRendererDraw), in no particular order.
    const std::vector<std::pair<const CPicObj*, std::uint64_t>>& StageSelectionMarks() const
    {
        return m_stageSelection;
    }
    // On (the default), a draw through the renderer leaves the marks as the
    // last one left them while neither the selection (the change clock and
    // the view's frames) nor the marks have changed since, instead of
    // walking every frame for the selected objects again; off, every draw
    // walks.
    static void SetKeepsRendererMarks(bool on);
    static bool KeepsRendererMarks();
    // On (the default), GetSelectedStageObjects answers what its last walk
    // found, and a draw through the stage looks again only at the objects
    // the last one marked, while neither the selection (the change clock and
    // the view's frames) nor the marks have changed since; off, each walks
    // every frame.
    static void SetKeepsStageSelectionWalks(bool on);
    static bool KeepsStageSelectionWalks();
    // A drag's own move, which the panels measure by moving the selection
    // there and back (the change clock moving while nothing else does):
    // OwnMoveBegins is taken before the move is heard of; after it, the
    // stage selection walks kept when the clock stood as it did then stand
    // for the next draw, where the history, the view's page, group, frames
    // and playback stand too and the objects kept are still selected. Off
    // (the reference): they are walked again after the clock moved.
    struct OwnMove {
        std::uint64_t clock = 0;
        const void* undo = nullptr;
        const void* redo = nullptr;
    };
    OwnMove OwnMoveBegins();
    void KeepSelectionWalksThroughOwnMove(const OwnMove& before);
    static void SetKeepsSelectionWalksThroughOwnMoves(bool on);
    static bool KeepsSelectionWalksThroughOwnMoves();
    // On (the default), those kept walks also stand where the change clock
    // moved only by changes of objects' places and sizes
    // (changeclock::TickPlace: a move, a drawing reshaped and its bounds
    // marked to be worked out again) with the view's page, group, frames
    // and playback as they were; off (the reference), any tick walks again.
    static void SetKeepsSelectionWalksThroughPlaceChanges(bool on);
    static bool KeepsSelectionWalksThroughPlaceChanges();
    // Whether lifting the selected parts of the frames' drawings into
    // objects of their own (ExtractSelection) tells the views and the live
    // stage that each drawing changed only where its lifted parts were
    // (true, the default), or that the drawing changed whole (false, the
    // reference).
    static void SetLiftRepaintsOnlyLiftedParts(bool on);
    static bool LiftRepaintsOnlyLiftedParts();
    // Whether a frame of the view's drawings has selected parts: answered
    // from the last walk of GetSelectedStageObjects while it stands, as
    // ExtractSelection (without `out` or all layers) takes the frames to
    // lift from; with SetLiftFindsPartsInKeptWalk(false) (the reference)
    // each walks the frames. LiftWalks() counts the walks of the frames
    // either made for that since the process began.
    bool HasSelectedDrawingParts();
    static void SetLiftFindsPartsInKeptWalk(bool on);
    static bool LiftFindsPartsInKeptWalk();
    static std::uint64_t LiftWalks();
    // The whole walks of the frames for the selected objects and their
    // marks GetSelectedStageObjects and the stage draws made since the
    // process began.
    static std::uint64_t StageSelectionWalks();
    // Whether every selected object is of a kind the stage shows selected
    // as the renderer does: parts of shapes, drawing objects, instances
    // (not between a tween's keyframes, in motion tweens or in 3D), texts,
    // bitmaps and videos (or the player shows every kind).
    bool SelectionDrawsOnStage(IStagePlayer* player);
    // The levels edited in place as the live stage shows them: the page the
    // outermost was entered from, then each symbol instance entered where
    // it stands (outermost first) and the group being edited. Whether the
    // stage shows them as the renderer does; and the player told when the
    // view enters or leaves one.
    CPicObj* InPlaceRootPage() override;
    void InPlaceLevels(std::vector<StageInPlaceLevel>& out) override;
    bool InPlaceDrawsOnStage();
    bool DimsAroundSymbols() override;
    void TellStageInPlaceLevels();
    // The live stage player draws the stage for the view, then steps twice
    // so that what it draws settles.
    void DrawStage(bool redrawNow) override;
    // Hooks of the live stage player and the selection display. A loaded
    // stage movie has the 3D motions recalculated.
    // Motion tweens compute again; rich text whose font references this
    // platform names otherwise gets them rewritten and is drawn again.
    void OnStageMovieLoaded() override;
    void SetDisplayBezierCurveHandles(bool on) override;
    // The selected objects of the editable frames (and a selected frame)
    // prepare their selection feedback on this view's stage again, as the
    // current mode has it.
    void RefreshSelectionHandles() override;
    // Escape: playback stops; text editing ends, or the selection is
    // cleared and "Edit.DeselectAll" runs through the command chain.
    virtual void OnCancelEdit();
    // The path of a motion tween keyframe, drawn over the live stage by
    // the keyframe (SketchViewMotionPath.cpp).
    virtual void DrawMotionPath(CDraw* draw, CPicShape* frame);
    // Hooks the hosting node and the tools fill.
    virtual void DrawRulerCapture(CDraw*) {}
    // The active tool's feedback, while this view is the active one.
    virtual void DrawToolFeedback(CDraw* draw);

    // ----- Snap-align guides, drawn over the page while shown.
    // Shows the guide's lines (the area of the old and the new ones is
    // redrawn).
    void ShowSnapAlignGuide(const SnapAlignGuide& guide);
    // Ends the display of the guides (their area is redrawn).
    void ClearSnapAlignGuide();
    // (SketchViewSnapAlign.cpp.) The correction to add to a drag `offset` of
    // the selection's rectangle `bounds` so that it lines up with another
    // object's edge or centre, keeps the document's spacing from it, or
    // keeps the border spacing from the stage edge; an axis without a
    // candidate gets 0. True when a guide line was found; the lines are
    // shown when the document's snap-align guides are.
    bool GetSnapAlignDelta(const SRECT& bounds, const SPOINT& offset, SPOINT* delta);
    // The same over targets gathered by GatherSnapAlignTargets while the
    // document stayed as it was (null: the frames are walked).
    bool GetSnapAlignDelta(const SRECT& bounds, const SPOINT& offset, SPOINT* delta,
                           const SnapAlignTargets* gathered);
    void GatherSnapAlignTargets(SnapAlignTargets* out);
    // The same over `frames`, those a walk of the view's visible layers
    // from the top (CViewParentIter::kReverse | kVisibleLayers) meets, met
    // by the caller's own walk while the document stood as it is (a drag's
    // gathering of its snap targets); with SnapAlignSetGathersOverGivenFrames
    // off, the frames are walked here again.
    void GatherSnapAlignTargets(SnapAlignTargets* out, const std::vector<CPicShape*>& frames);
    // On (the default), a query over gathered targets asks only those the
    // targets' index finds within the threshold of the moving rectangle's
    // edges and centres (in the order the targets were gathered, so the
    // same one wins); off, it asks every gathered target.
    static void SetIndexesSnapAlignTargets(bool on);
    static bool IndexesSnapAlignTargets();
    // Whether gathered snap-align targets are indexed at their second
    // query (on by default) or when gathered (off).
    static void SetIndexesSnapAlignTargetsAtSecondQuery(bool on);
    // Whether a gathering of snap-align targets takes the index an earlier
    // gathering made when their targets differ in one short stretch only
    // (on by default); off, each gathering's index is made anew and none is
    // kept.
    static void SetKeepsSnapAlignIndex(bool on);
    // Whether the next index made would be kept and none is yet (the
    // gathering after a press then makes one in idle time).
    static bool WantsSnapAlignIndexKept();
    bool SnapAlignGuideVisible() const { return m_snapAlignVisible; }
    const SnapAlignGuide& GetSnapAlignGuide() const { return m_snapAlign; }

    // ----- Drawing that scripts leave on the stage.
    CPersistentDisplay& GetPersistentDisplay() { return *m_persistentDisplay; }
    void ClearPersistentData();
    void DrawPersistentData(CDraw* draw);
    bool HasPersistentData() const;

    // ----- File, snapping and transform-mode commands
    // (SketchViewFileCommands.cpp).
    // The file operations of the File menu, as their enablers ask: with a
    // document, Publish, the imports and the exports; Import Video and
    // Publish Settings when their dialogs are installed; Vaylo Settings for
    // a runtime-application target. Save as Template is not there yet.
    // Publishing runs the publish driver with the current profile
    // (SketchViewPublish.cpp).
    enum class FileOperation { kImport, kImportToLibrary, kImportVideo, kExportImage, kExportMovie,
                               kPublish, kPublishSettings, kVayloSettings, kSaveAsTemplate };
    bool CanFileOperation(FileOperation operation);
    bool OnFilePublishMovie();
    bool OnFileImport();
    bool OnFileImportToLibrary();
    bool OnFileImportVideo();

    // ----- Import to Stage and Import to Library (SketchViewImport.cpp).
    // Shows the import dialog (every readable format, or with `imagesOnly`
    // the image formats alone) and imports the chosen files, to the library
    // or to the stage. True when every chosen file was imported.
    bool FileImportProc(bool toLibrary, bool imagesOnly);
    // Imports the files the dialog chose (the pending list), to the library
    // or to the stage by the pending flag: one still image that starts a
    // numbered series may bring the series; the import and the settling of
    // library name clashes are one undo step. True when every file was
    // imported.
    bool DoFileImport();
    // The files one after the other as one undo step ("Import" or "Import
    // to Library"); a cancel takes the step back after the command.
    void DoNonSequentialMultipleFileImport(const std::vector<CString>& files, bool& toLibrary);
    // The same inside the caller's step: true when the user cancelled.
    // Failures are counted and shown once at the end.
    bool DoNonSequentialMultipleFileImportWithoutUndo(const std::vector<CString>& files, bool& toLibrary);
    // One file into the library folder `folderID` (kNoParentID: the top
    // level), as one "Import to Library" step; the holder page is kept as a
    // symbol only when the file made more than one frame or more than
    // library instances. True when the file was imported without error.
    bool DoFileImportToLibrary(const CString& path, const TLibraryItemID& folderID);
    // Takes back a cancelled import, leaving one empty "Modify Document" step.
    void OnUndoUserCancel();
    // Ends the pending import: no list, to the stage.
    void FileImportDone();
    // The colour panel's bitmap fill imports through FileImportProc with
    // this set: the stage selection is neither cleared nor centred.
    void SetBitmapFillImport(bool on) { m_bitmapFillImport = on; }
    bool IsBitmapFillImport() const { return m_bitmapFillImport; }
    const std::vector<CString>* GetPendingImport() const { return m_pendingImport; }

private:
    // After a cancelled import: OnUndoUserCancel once the command has
    // returned, when the import left a step (else only the empty step).
    void UndoCancelledImportLater(size_t undoDepthBefore);

public:
    // Whether to import the numbered series that starts at `path`: asked
    // only when the next file of the series exists and both files read as
    // still images. Yes sets `asSequence`, Cancel sets `cancel`.
    void ShouldImportAsSequence(const CString& path, bool& asSequence, bool& cancel);
    // Imports the file (with `sequence`, the series that starts at it, one
    // file a frame) onto the active layer from the current frame on, as one
    // "Import" step, the content moved into the middle of the visible area;
    // the last frame filled becomes the current one. With
    // `resolveConflicts`, library name clashes are settled afterwards. True
    // when every file was imported; a cancel takes the import back.
    bool DoFileImport(const CString& path, bool sequence, bool resolveConflicts);
    // ----- Export Image and Export Movie (SketchViewExport.cpp).
    // The frame the view shows as a SWF movie or a JPEG, GIF or PNG image:
    // the name's extension chooses (".jpeg" too), else the dialog's row,
    // whose extension is added (asking before replacing a file of that
    // name). An empty stage makes a 72 by 72 pixel image.
    bool OnFileExport();
    // Export Movie; a running debug session ends first and runs it again.
    bool OnFileBuildmovie();
    // The document as a SWF movie, a JPEG, GIF or PNG series or an animated
    // GIF: an empty `path` asks in the save dialog; a given one without a
    // known extension gets ".swf". True when the exporter wrote it.
    bool DoBuildmovieInternal(CString path, bool skipOptions);
    // Opens the Publish Settings dialog the application installed (true
    // when it was closed with OK); a change of "Invisible Layer" redraws the
    // live stage's symbols.
    bool OnFilePublishSettings();
    using PublishSettingsRunner = std::function<bool(CSketchView*)>;
    static void SetPublishSettingsRunner(PublishSettingsRunner runner);
    static bool HasPublishSettingsRunner();

    // ----- Publishing (SketchViewPublish.cpp).
    // Publishes the document through the publish driver, then hands a
    // runtime-application target's movie to its packaging.
    bool DoExportImageInternal(const CString& fileName, bool* cancelled, unsigned formatSelector,
                               signed char ignored);
    bool PublishMovie(bool* cancelled, signed char flag, signed char ignored);
    // Publishes the document and opens its HTML page in the web browser
    // (the page's file address, percent-encoded).
    bool TestMovieInBrowser();
    // The Vaylo settings of a runtime-application target; another target
    // gets the message that it is none.
    bool OnFileVayloSettings();
    // The menu item's text: the target's player version text, else "Vaylo".
    bool CanLaunchVayloSettings(CString& name);
    // Runs the publish object's packaging of the published movie.
    void PublishVayloMovie(const CString& documentPath, const CString& swfPath, const CString& publishObjectId,
                           const CString& publishObjectVersion);
    // The free transform tool's sub-modes (1 rotate and skew, 2 scale, 8
    // distort, 9 envelope) toggle; OnFreeXform chooses the tool (mode 7).
    void OnRotate();
    void OnScale();
    void OnDistort();
    void OnEnvelope();
    void OnFreeXform();
    // The gates of the transform and shape commands; `checked` (optional)
    // tells whether the view is in the command's mode.
    bool CanApplyTransformToSelection(bool* checked, int mode);
    bool CanApplyTransformToSelection();
    bool CanDistortSelection(bool* checked);
    bool CanEnvelopeSelection(bool* checked);
    bool CanModifyShapeSelection(bool objectsToo, bool bezierToo);
    // The view's Undo: the free transform tool stays the chosen tool.
    void HandleEditUndo();

    // ----- Shape commands of Modify > Shape (SketchViewShapeCommands.cpp).
    // Soften Fill Edges as one step: the selected parts of the drawings are
    // lifted into floaters, then the fills of every selected floater,
    // drawing object and group of drawing objects are replaced by their
    // softened copies (ShapeSoftenFillEdges); rectangle and oval objects
    // become plain drawing objects first. Returns the number of shapes
    // softened; shapes above the edge cap are left whole and traced.
    int SoftenFillEdges(bool expand, int steps, int distance);
    // The same with the settings of the preference section "Soften Edges"
    // ("Expand" 0, "Steps" 4, "Distance" 80 when missing).
    int SoftenFillEdgesFromPreferences();
    // Convert Lines to Fills as one step: the floaters are merged back, then
    // each editable frame's selected strokes and every stroke of its
    // selected drawing objects become fills.
    void OnLinestofills();

    // ----- Smooth, Straighten and Optimize Curves
    // (SketchViewCurveCommands.cpp). Each is one undo step over the
    // editable frames: their drawings' selected edges and every selected
    // drawing object whole.
    // The quick refit of the menu (OnSmooth, OnStraighten) and the arrow
    // tool (OldSmooth, OldStraighten): mode 0 smooths, 1 straightens
    // (RefitShape); pressed again with no other edit in between it grows
    // stronger up to the third press. `level`, `flag` and `totals` are 0
    // and false from every caller.
    void OnSmooth();
    void OnStraighten();
    void OldSmooth();
    void OldStraighten();
    void Refit(int mode, int level, bool flag, bool totals);
    // The repeat count the last quick refit used (0 for a first press).
    int RefitRepeat() const { return m_refitRepeat; }
    // Smooth Curves (SmoothShape: strength 0-100, junction angles in
    // degrees: 0 and 360 when a limit is off) and Straighten Curves.
    void SmoothCurves(int strength, double lowAngle, double highAngle);
    void StraightenCurves(int strength);
    // Optimize Curves (OptimizeShape). With undoIfWorse, a result with more
    // curves than before is undone at once and false returned, the counts
    // then equal. The counts are written when both pointers are given.
    bool OptimizeCurves(int strength, int* before, int* after, bool undoIfWorse);

    // ----- Transforming the selection (SketchViewTransform.cpp).
    // Applies `m` to the selected objects of the editable frames (every
    // layer with `allLayers`), the selected parts of their drawings lifted
    // first. With `aboutCentre` the matrix turns about the selection's pivot
    // (the one object's transformation point, else the bounds' centre) and
    // its own translation is replaced. `preTransform` applies it inside the
    // objects; `rectTransform` lets rectangle primitives and texts reshape
    // instead of taking a matrix. With `undoable` one "Reshape" step.
    // A selected object with 3D placement takes `m3D` instead, turned about
    // its projected centre (GetTransformMatrix) with `point3D`, when both
    // are given. An object of a 3D motion tween takes the transform panel's
    // values instead of a matrix when any is given (scale factors and degrees,
    // null for a value left as it is; scales multiply, angles add): its keyframe
    // saves undo and sets them at the playhead (at the span's first frame
    // while several frames are edited).
    void TransformSelection(MATRIX* m, bool aboutCentre, bool preTransform, bool rectTransform, bool moveOnly,
                            bool undoable, bool allLayers = false, MATRIX* m3D = nullptr, SPOINT* point3D = nullptr,
                            double* scaleX = nullptr, double* scaleY = nullptr, double* rotation = nullptr,
                            double* skewX = nullptr, double* skewY = nullptr);
    void ApplyTransformSelection(MATRIX* m, bool preTransform, bool rectTransform, bool moveOnly, bool allLayers,
                                 MATRIX* m3D = nullptr, SPOINT* point3D = nullptr, double* scaleX = nullptr,
                                 double* scaleY = nullptr, double* rotation = nullptr, double* skewX = nullptr,
                                 double* skewY = nullptr);
    // Fits the selection from one rectangle into another (a side below one
    // pixel counts as one); with `undoable` one "Reshape" step. A target
    // wider than 79999 twips with an object exported as a bitmap is refused
    // with a caution.
    void TransformSelection(SRECT* from, SRECT* to, bool rectTransform, bool undoable);
    // Distorts the selection by a projective map of the editable frames'
    // space as one "Reshape" step: the selected drawing parts (lifted into
    // floaters first), floaters and drawing objects with their members;
    // other objects stay as they are.
    void DistortSelection(FMATRIX* m);
    void ApplyTransformSelection(SRECT* from, SRECT* to, bool rectTransform);
    // Moves each selected object's transformation point (or bounds' centre)
    // onto the pixel grid (whole document pixels, else device pixels), a
    // bitmap of odd pixel size to the pixel's centre, as one step.
    void NudgeSelectionToPixel(bool wholePixels);
    // The first object (layers from the top, skipping hidden and locked
    // ones, at the active frame) that can carry an instance name, is not
    // selected and whose bounds hold the point; null when none.
    CPicObj* GetValidTarget(SPOINT* point);
    // ----- Snapping the selection onto a target, component orientation,
    // symbols to recache, 3D motion (SketchViewSnapTarget.cpp).
    // As one "Reshape" step: selected component instances with a scroll
    // target parameter attach to `target` by its snap transform (the
    // target is named when unnamed and becomes their scroll target); when
    // `target` is a drop target, the selected instances without one become
    // its first children at its origin.
    void SnapSelectionToTarget(CPicObj* target, SPOINT* point);
    // A component instance's parameters: whether it names a scroll target
    // ("_targetInstanceName", "scrollTargetName") and its orientation
    // ("horizontal" 1/0, "direction" "horizontal" 1, else 0); outputs are
    // left alone for other objects. The setter writes the target name and
    // the orientation into the same parameters, recorded for undo.
    void GetSymbolInfo(CPicObj* object, bool* hasScrollTarget, int* horizontal);
    void SetSymbolInfo(CPicObj* object, const CString& targetName, bool horizontal);
    // Turns the object a quarter turn within its bounds: to horizontal
    // (non-zero) or back to vertical. No step of its own.
    void UpdateSymbolRotation(CPicObj* object, int toHorizontal);
    // Symbols whose cached bitmaps wait for an update (documents of script
    // version 3 and above); the first call after the view was made empties
    // the list.
    void AddToUpdateSymbolBitmapList(CPicObj* object);
    const std::vector<CPicObj*>& GetUpdateSymbolBitmapList() const { return m_updateSymbolBitmaps; }
    // Whether the shown timeline, another scene or a symbol timeline of the
    // library holds a motion tween with 3D properties; removing them all (no
    // step of its own: the caller's check holds it).
    bool Has3DMotionInside();
    void Convert3DMotionTo2DMotion();

private:
    std::vector<CPicObj*> m_updateSymbolBitmaps;
    bool m_updateSymbolBitmapsUsed = false;

public:
    // Replaces the objects (the selection) with one bitmap of them, placed
    // in the keyframe of the last object's layer and selected. The objects
    // are rendered from a scratch page with undo off; they go back where
    // they were (with their blend modes) whatever the rendering does, and a
    // refused rendering changes nothing. The caller holds the undo step.
    void ConvertSelectionToBitmap(std::vector<CPicObj*>& objects);
    // Renders a page's content within `bounds` into a new library bitmap
    // and answers an instance of it (null when refused).
    virtual class CPicBitmap* RenderPageToBitmap(CSketchDoc* doc, CPicPage* page, const SRECT& bounds);
    // Modify > Convert to Bitmap: the selection (its selected drawing parts
    // lifted first) becomes one bitmap, as one step. Objects of tweened
    // frames are deselected and left out; the command is enabled only
    // while something outside tweens is selected.
    void OnConvertSelectionToBitmap();
    bool CanConvertSelectionToBitmap();
    // Moves the selection by whole pixels with pixel snapping, else by
    // screen pixels in the edited symbol's own space, as one step.
    void NudgeSelection(int dx, int dy);
    // The arrow keys without Command or Option nudge the selection 1 pixel
    // (10 with Shift); Home, Page Up, End and Page Down without modifiers go
    // to the first, previous, last and next scene. True when the key was
    // used.
    bool HandleNavigationKeyDown(unsigned key, unsigned, unsigned, bool shift, bool second, bool option);
    // The scene navigation of the Goto rows, through the command chain.
    void OnPageFirst();
    void OnPagePrevious();
    void OnPageNext();
    void OnPageLast();
    // Toggles the relative tab-order display of the document.
    void OnShowTabOrderRelative();
    // ----- The 3D handle of modes 13 (rotation) and 14 (translation)
    // (SketchView3DHandles.cpp). Stage twips; the handle size d is 50 view
    // pixels.
    // The object that carries the handle: the one that carried it last while
    // it stays selected and 3D-capable, else the front-most candidate of the
    // top-most layer; null when none.
    virtual CPicObj* GetSelected3DObj();
    // The selected 3D object when the point lies on a part of its handle
    // (0 centre, 1 to 3 the X, Y, Z axis, 4 the free rotation circle).
    CPicObj* Hit3DHandle(SPOINT* point, int* handle, SRECT* bounds, bool centreFirst);
    bool Hit3DInstanceHandle(ThreeDInstance* record, SPOINT* point, int* handle, int tolerance, SRECT* bounds,
                             bool centreFirst);
    // The rotation point set (17: the centre, five points per ring, then the
    // two radii) or 0; the translation set (19: the centre, the three tips,
    // five points per arrowhead), the axes-only set (4) or 0.
    int Get3DRotationPts(ThreeDInstance* record, SPOINT* points, MATRIX* matrix);
    int Get3DTranslatePts(ThreeDInstance* record, SPOINT* points, MATRIX* matrix);
    void Draw3DHandle(CDraw* draw, ThreeDInstance* record, int handleMode);
    void DrawFeedBackPath(CDraw* draw, ThreeDInstance* record, SPOINT* rotationPoints, MATRIX* matrix);
    // Appends the 3D-capable objects of the editable frames (selected ones
    // only with `selectedOnly`; with 3D inside only with `with3DInside`).
    void GetMovieClipList(CObList* list, bool selectedOnly, bool with3DInside);
    // The vanishing-point guide: while on, a horizontal and a vertical line
    // through the point (stage twips) across the document area.
    void SetVanishingPointGuide(bool on, const SPOINT& point)
    {
        m_vanishGuide = on;
        m_vanishGuidePoint = point;
    }
    bool HasVanishingPointGuide() const { return m_vanishGuide; }
    const SPOINT& GetVanishingPointGuide() const { return m_vanishGuidePoint; }
    // Draws the guide while it is on (the overlay passes of the views).
    void DrawVanishingPointGuide(CDraw* draw);

    // (SketchViewExternal.cpp.) Writes the selection (its selected drawing
    // parts lifted first) as a document of its own at `path`, with the
    // library items it uses, in one keyframe as long as the last editable
    // keyframe; the live document keeps its connections. False without a
    // path or a document, or when the writing failed.
    bool WriteXKSForLaunchEdit(const char16_t* path);
    // The media this view opened in other applications: the list takes the
    // item (the list's answer); it checks its files whenever the
    // application comes to the front and, while it watches any, looks at
    // them itself twice a second; it drops the items of a media item that
    // goes away.
    bool AddToExternalEditList(CLaunchAndEditItem* item);
    void RemoveTempImageLink();
    // Null until an item was added.
    CLaunchAndEditList* GetExternalEditList() const;
    // The application came to the front: the edited files are checked
    // (not while a modal window is open).
    void UpdateExternalEdits();
    // The list's own look: the edited files that changed and have stayed as
    // they are since its previous look are taken back (not while a modal
    // window is open).
    void LookAtExternalEdits();
    // For a document read or saved as a folder: each bitmap and sound whose
    // file in the folder's LIBRARY was changed on disk after the item and
    // its working copy is reloaded from it (ReloadLibraryMedia), once.
    // A library name that leads outside LIBRARY is never read.
    void UpdateExternallyModifiedLibraryMedia(CSketchDoc* doc);
    // Reloads a bitmap item's pixels and size from an image file (PNG, JPEG
    // or GIF, through UpdateBitmap; the item keeps its name, source path
    // and identity), or a sound item's samples from a sound file; a read
    // item counts as changed (content and since the last save) and its
    // users are told (kUpdateReloaded). False, the item unchanged, when the
    // file is missing or cannot be read as that kind, and for a sound
    // holding MP3 data (not read back).
    static bool ReloadLibraryMedia(CMediaElem* item, const CString& source);
    // Reads a bitmap or sound item again from its source file, resolved
    // against `documentPath` (an item of a document folder does not copy the
    // file into the folder meanwhile); a read item counts as changed (content and since the
    // last save) and its users are told. False, the item unchanged, for
    // other kinds, an item without a source path, or a file that cannot be
    // read.
    static bool UpdateLibraryMediaFromSource(CMediaElem* item, const CString& documentPath);

private:
    struct ExternalEdits;
    std::shared_ptr<ExternalEdits> m_externalEdits;

public:

    // ----- Fill and stroke of the selection (SketchViewPaint.cpp). Each
    // change reaches the selected parts of the frames' drawings, floaters
    // and drawing objects whole, primitives through their own paint, and
    // groups through every shape inside. Nothing happens unless the view
    // has a page and is the active view.
    // The colour manager's fill or stroke changed: the current colour goes
    // to the selection unless `skipApply`, a swap with a none side, or a
    // colour update of a tool's activation.
    void HandleFillChanged(bool skipApply);
    void HandleStrokeChanged(bool skipApply);
    // What a change of paint reads of the application's current colours
    // (the colour manager, which stands above the view, installs the
    // source; without one nothing reaches the selection). `strokeLine` is
    // the line a stroke starts from on an edge that has none.
    struct PaintState {
        const CColorDef* fill = nullptr;
        const CColorDef* stroke = nullptr;
        const SHAPE_LINE* strokeLine = nullptr;
        bool fillNone = false;
        bool strokeNone = false;
        bool swapping = false;
        bool applyToSelection = false;
        bool keepFocalPoint = false;
        bool live = false;
    };
    static void SetPaintStateSource(std::function<PaintState()> source);
    static PaintState GetPaintState();
    // A live change (the colour manager's live flag) makes or reuses one
    // "Color Preview" step; the next change that is not live names that
    // step after the fill ("Fill Color", "Fill Gradient", "Fill Bitmap").
    void ApplyNewFillColor(const SHAPE_FILL& fill, bool noFill);
    // The same with "Stroke Color"; no stroke removes the strokes.
    void ApplyNewStrokeColor(const CColorDef& colour, bool noStroke);
    // The whole line ("Edit Stroke"); a width of 0 or `removing` removes
    // the strokes and deletes objects left empty.
    void ApplyNewStrokeStyle(const SHAPE_LINE& line, bool removing);
    // The width ("Stroke Size", the width in pixels as argument unless
    // `noArgument`); as its own step only when `undoable`.
    void ApplyNewStrokeSize(const SHAPE_LINE& line, bool noArgument, bool undoable, bool preview);
    void ApplyTempNewStrokeSize(const SHAPE_LINE& line, bool, bool withEnvelopes, bool collectUpdate);
    // The stroke type ("Stroke Style", named "hairline" at 1 twip).
    void ApplyNewStrokePattern(const SHAPE_LINE& line, bool);
    // One stroke parameter: 0 hinting, 1 scale mode, 2 cap, 3 join, 4 miter.
    void ApplyNewStrokeParameters(const SHAPE_LINE& line, int parameter, bool);
    // The tool manager chose a tool: the view takes its handle mode (except
    // in mode 4) and, when asked, deselects (texts stay selected for the
    // text tool; a motion path stays selected for the pen tool).
    virtual void ListenToMessage(const ActiveToolChangedMessage& message);
    // The selection dragged onto the trash: deleted as one step.
    virtual void DoHandleDragToTrash();

private:
    // A fill colour's share of the text: the edited text's selected
    // characters, else every selected text object.
    void ApplyTextColour(CTextStyle& style);

public:

    // ----- The Edit menu of the stage (SketchViewEditMenu.cpp). The texts
    // read "Undo " and "Redo " with the next step's name; false when there
    // is no such step (or no document).
    bool CanEditUndo(CString& text);
    bool CanEditRedo(CString& text);
    // Redoes the next step; with nothing to redo, repeats the newest
    // repeatable step on the page of the newest step.
    void HandleEditRedo();
    // Something selected, a selected curve point while curve handles show,
    // or selected characters of the edited text. Cut follows Copy.
    bool CanEditCopy();
    // One "Delete" step: the selected tool takes a Forward Delete key
    // first; when it does not, the selection is deleted.
    void HandleEditClear();
    bool CanEditClear();
    // Everything on the editable layers, or the edited text's characters as
    // one "Select All Text" step.
    void HandleEditSelectAll();
    bool CanEditSelectAll();
    void HandleEditDeselectAll();
    bool CanEditDeselectAll();
    // One "Duplicate" step: the copies (DuplicateSelection) move 10 device
    // pixels right and down. Never on a motion tween span.
    void HandleEditDuplicate();
    bool CanEditDuplicate();
    // Copies the selected objects in place, each into its own parent (parts
    // of drawings become drawing objects first; objects of motion tween
    // spans are left out); the copies become the selection. False when
    // nothing was copied (SketchViewTransfer.cpp).
    virtual bool DuplicateSelection();
    bool CanMoveSelection();
    // Curve handles show and the destination's drawing has a selected
    // curve point.
    bool HasPointSelection();
    // Toggle the document's snapping switches.
    void OnSnapAlign();
    void OnSnapToGrid();
    void OnSnapToGuides();
    void OnSnapToPixel();
    void OnSnapToObjects();

    // ----- Objects to and from the clipboard (SketchViewTransfer.cpp).
    // Paste needs a destination and, inside an edited text, plain text;
    // elsewhere objects, text, vector art or a PNG image. Paste in Place
    // needs objects or vector art.
    bool IsPasteDataAvailable();
    bool IsPasteInPlaceDataAvailable();
    // Puts the edited text's selected characters, else the selection as
    // objects, a PNG image of them and (for one text object) its text, on
    // the clipboard as one content. Records no undo.
    void HandleEditCopy();
    // One "Cut" step: Copy, then the selection (or selected text) goes.
    void HandleEditCut();
    // One "Paste" step of the first thing the clipboard offers: History
    // steps (replayed, not pasted), objects, vector art (refused: no
    // importer), a PNG image, plain text. `center` centres the result in
    // the view; `libraryOnly` brings only the library items.
    void HandleEditPaste(bool center, bool libraryOnly);
    // Paste keeping the objects' positions, with snapping to pixels off.
    void HandleEditPasteInPlace();
    // Places the objects of a clipboard document; true when it was read.
    // On a motion tween span the first object becomes its target (or a
    // shape its path) and the others are not pasted.
    bool DoPaste(bool center, bool libraryOnly, const std::vector<uint8_t>& data);
    // True when the active frame is a motion tween span: the object was
    // taken there (`placed`) or refused with a caution.
    bool PasteIntoMotionTween(CPicObj* object, bool, bool& placed, bool inPlace);
    // The PNG image as a new bitmap item (of the default name), placed and
    // selected, through a temporary file and the import dispatcher.
    bool PastePNG(const std::vector<uint8_t>& data);
    // Vector artwork of another application imported onto the destination
    // frame through a temporary file and the import dispatcher (any
    // importer that takes it, a plug-in among them); false when nothing
    // took it.
    bool PasteMereth(const std::vector<uint8_t>& data);
    // An image file (PNG, JPEG or GIF, by its type and then by what it
    // holds) imported through the import dispatcher onto the destination
    // frame, the new items named `itemName` (when given), placed and
    // selected; a JPEG item keeps the file's bytes for publishing, an
    // animated GIF becomes a run of keyframes. False for other or
    // undecodable files, with nothing placed.
    bool PlaceImageFile(const CString& path, const CString& itemName);
    // The same file as a new bitmap item of the library's root, not placed;
    // null for other or undecodable files.
    CMediaBits* ImportImageFile(const CString& path, const CString& itemName);
    // A sound file (WAV, AIFF and other uncompressed or lossless kinds) as a
    // new sound item of the library's root; null for other files.
    CMediaSound* ImportSoundFile(const CString& path, const CString& itemName);
    // A video file (FLV) as a new embedded video item of that name, its
    // instance placed and selected; false for other files.
    bool PlaceVideoFile(const CString& path, const CString& itemName);
    // A new text object holding the text, placed and selected.
    void PasteText(const std::u16string& text);
    // Replays History steps from the clipboard: one step under its own
    // kind, several as one Paste of the clipboard's text; steps this
    // process did not write, or a text other than their scripts each
    // followed by "\r", run only after the user agrees.
    void PasteHistorySteps(const std::vector<uint8_t>& payload);
    // Runs the step's script on the page as one step of its kind; false
    // when it may not run or no script runner is installed.
    static bool ExecuteTransactionDescriptor(const TransactionDescriptor& descriptor, CDocumentPage* page);
    // Replays the document's newest repeatable step on the page (through
    // ExecuteTransactionDescriptor); false without a page, a document or
    // such a step.
    static bool RepeatPage(CDocumentPage* page);
    // Moves the selection's centre to the visible area's centre; in a scene
    // its left and top edges stay on the stage.
    void CenterSelection();

    // ----- New symbols (SketchViewSymbolCreate.cpp). Symbol types 0
    // graphic, 1 button, 2 movie clip, 5 IK container; registration points
    // -1 undefined and 0 to 8 by rows from the top left.
    // New Symbol: the dialog's symbol, opened for editing.
    CDocumentPage* OnSymbolCreate();
    // The dialog's symbol (null when cancelled: the modified flag is put
    // back); with `convert` the selection moves into it.
    CDocumentPage* DoSymbolCreate(TLibraryItemID folder, bool convert);
    // A symbol in the folder: an empty name gives "Symbol n" with the first
    // free n, a taken name shows the name-taken message and gives null.
    // `name` receives the final name ("/" and "\" become "-").
    CDocumentPage* CreateNewSymbolNoDialog(int type, CString& name, int regPoint, const TLibraryItemID& folder);
    // "Symbol n" with the first n whose name no item of the folder has
    // (empty without a document); `number` receives n.
    CString ProposeNewSymbolName(const TLibraryItemID& folder, int* number = nullptr);
    // Moves the selection (with `convert`) or the listed objects into the
    // symbol as two steps, the stage's (an instance takes their place at
    // the registration point) and the symbol's; without either, opens the
    // new symbol for editing. Objects that cannot travel stay where they
    // are.
    void FinishSymbolCreate(CDocumentPage* page, const TLibraryItemID& folder, bool convert, bool lockedToo,
                            const std::vector<CPicObj*>* objects);
    // Without a dialog; null with a null instance selected.
    CDocumentPage* DoConvertToSymbol(int type, CString& name, int regPoint, const TLibraryItemID& folder,
                                     bool lockedToo, const std::vector<CPicObj*>* objects);
    // Convert to Symbol: refuses a selected instance without symbol with a
    // message.
    void OnConvertToSymbol();
    bool CanConvertToSymbol();
    // A selected symbol instance has no symbol.
    bool SelectionHasNullInstance();
    // The objects of a clipboard document read for `page`'s timeline.
    virtual bool ReadTransferObjects(CDocumentPage* page, const std::vector<uint8_t>& bytes, TVectorOfPicObj& objects);

    // ----- Symbol commands (SketchViewSymbolEdit.cpp).
    // Edit Symbols: one step into the selected instance's symbol, or back
    // to the scene (an unmodified document stays unmodified).
    void OnSymbolEdit();
    bool CanEditSymbols();
    // The symbol has an instance that opens it for editing (one whose
    // double-click-edit flag is clear).
    static bool HasEditableInstance(CDocumentPage* page);
    // Edit in New Window: one "Enter Edit Mode" step; a new tab shows the
    // selected instance's symbol (this view when none opens).
    void OnSymbolEditNewWindow();
    bool CanEditSymbolNewWindow();
    // Duplicate Symbol: a copy of the single selected instance's symbol,
    // named through the prompt (empty: cancelled), in the same folder; the
    // instance then shows the copy, the symbol's other instances stay. One
    // "Duplicate Library Item" step; the copy or null.
    CDocumentPage* OnSymDupe();
    bool CanDuplicateSymbol();
    // Asks the name of a copy that will live in `folder` among `items`,
    // given the proposed one; empty for Cancel. The application installs
    // its name dialog; without one the proposal is taken.
    using SymbolNamePrompt =
        std::function<CString(const TVectorOfLibraryItems& items, const TLibraryItemID& folder, const CString& proposed)>;
    static SymbolNamePrompt SetSymbolNamePrompt(SymbolNamePrompt prompt);
    // The name the prompt gives for a copy (the proposal without a prompt).
    static CString PromptSymbolName(const TVectorOfLibraryItems& items, const TLibraryItemID& folder,
                                    const CString& proposed);

    // ----- Swaps (SketchViewSwap.cpp). The selected objects are both
    // selection lists joined.
    std::vector<CPicObj*> GetSelectedObjects();
    // Every selected object is a symbol instance that is not a screen object.
    bool CanSwapSymbol();
    // Every selected object is a bitmap.
    bool CanSwapBitmap();
    // The single selected object is a bitmap.
    bool SelectContainsBitmap();
    // The single selected object is a video.
    bool CanSwapVideo();
    // Makes each symbol instance of `instances` show `symbol`: one "Swap
    // Symbol" step for one instance, one "Swap Multiple Symbols" step for
    // several. An instance is left as it is when `symbol` is the timeline
    // this view edits or holds it (the instance would hold itself). The
    // answer follows the last instance: whether it shows `symbol` now.
    bool SwapSymbolInstances(const std::vector<CPicObj*>& instances, CDocumentPage* symbol);
    // Points each bitmap of `instances` at `bits` (one step, "Swap Multiple
    // Symbols" around several); false when none is a bitmap or no item.
    bool SwapBitmapInstances(const std::vector<CPicObj*>& instances, CMediaBits* bits);
    // Points the video instance at `stream` in one "Swap Symbol" step.
    bool SwapVideoInstance(CPicVideoStream* video, CMediaVideoStream* stream);
    // Edit With: the single selected object is a bitmap whose item an
    // outside application can edit.
    bool CanEditWith();
    // Hands the bitmap's file to an application the user chooses and
    // watches it (AddToExternalEditList); false when nothing was opened.
    bool OnEditWith();
    // The script's edit with the web graphics editor: the single selected
    // bitmap's file goes to the primary editor when that is Bexley 2 or
    // later (its command line hidden when asked) and is watched; false when
    // nothing was opened (no such bitmap, no such editor, no file).
    bool EditSelectedBitmapWithBexley(bool hidden);

    // ----- Drops (SketchViewDrop.cpp).
    // The dragged image's grab offset and size (document twips) while a
    // drag is over the view.
    void SetDragFeedback(const SPOINT& grabOffset, const SPOINT& size);
    // Where a drop at the device point lands: the dragged image's rectangle,
    // or a square of 32 device pixels around the point when the image is
    // empty, larger than the visible area or outside it.
    void GetDropRect(const SPOINT& point, SRECT* rect);
    // Moves the selection's centre to the centre of the drop rectangle and
    // snaps it onto a valid target there.
    void AlignSelection(const SPOINT& point);
    // One "Add Library Item To Document" step placing the first thing the
    // data offers (a drag container or objects, vector art refused, a PNG
    // image, text) at the drop point.
    void HandleDrop(const SPOINT& point, const nubraui::clipboard::Content& data);
    // Opens or imports dropped files; a name among the new library items
    // that clashes asks how to resolve it: declined, the new items go and
    // the import is undone; replace hands the old items' instances to the
    // new ones and removes the old; the rest get unique names.
    void HandleDropFiles(const std::vector<std::u16string>& files);

    // ----- The stage's context menu and view options
    // (SketchViewContextMenu.cpp, SketchViewViewOptions.cpp).
    // Makes the selection follow a right click at a point of the node (a
    // click on nothing is one "Select None" step; on an object the selection
    // tool taps it) and answers the name of the menu resource that fits what
    // is then selected; empty: no menu.
    std::u16string DoContextMenuPrep(const nubraui::ui::PointF& point);
    // Pasteboard on (the whole stage and its margin shown) or off (100 %);
    // the document's display flags keep the choice.
    void OnViewPasteboard();
    // Flips hiding the selection's edges; a selection is drawn anew.
    void OnHideEdges();
    // Text > Scrollable: the edited text field, else the selected dynamic
    // and input fields, all scrolling or (when all did) none, as one "Text
    // Property" step. Static text is left as it is.
    void OnScrollingMode();
    // Whether the switch applies (an edited text, or selected dynamic or
    // input fields), and its check mark.
    bool ScrollingModeState(bool* checked);
    // The style of the edited text, else of the selected text objects (the
    // answer holds the attribute bits they agree on), else the default text
    // style (SketchViewTextFormat.cpp).
    uint32_t CurrentTextStyle(class CTextStyle& style);
    // Applies the attributes of the mask to the edited text's selection, or
    // to every selected classic text object (selected rich text is handed
    // the style through RichTextStyle), as one step named after the
    // attribute; nothing is recorded without text. True when text took it.
    bool ApplyStyle(class CTextStyle& style, int mask);
    void ApplyTextSize(int points);
    // Superscript (1) or subscript (2); back to normal when all have it.
    void ToggleCharacterPosition(int position);
    // 0 left, 1 right, 2 center, 3 justify.
    void ApplyAlignment(int alignment);
    // A text is edited or a text object is selected.
    bool HasTextToFormat();
    // Faux bold (kBold) or faux italic (kItalic): turned over when the text
    // agrees on it, else on.
    void ToggleFauxStyle(uint32_t bit);
    // Letter spacing up (positive) or down (negative) by that many half
    // screen pixels, or back to 0.
    void ApplyKern(int direction);
    // An edited text, or exactly one selected text object.
    bool EnableKernMenuItem();
    // The edited text, or a selected object, is rich text.
    bool SelectionHasVeldspar();
    // The style of a text's selection and the attributes it holds alike: a
    // classic text's own; for rich text the style of all selected rich text
    // together, read from the live stage's format data and kept while the
    // same rich texts stay selected.
    uint32_t GetFastSelectionTextStyle(ITextBehavior* text, class CTextStyle& style);
    // What rich text needs of the Properties panel's conversions: the style
    // of selected rich texts (with the attributes they hold alike) and the
    // hand-over of a style to them, and the properties the text of a new
    // container starts with (the text tool's rich text defaults). Without
    // them rich text has the default style and takes nothing.
    struct RichTextStyleServices {
        std::function<uint32_t(const std::vector<CPicObj*>& texts, CTextStyle& style)> styleOfTexts;
        std::function<void(const CTextStyle& style, int mask, const std::vector<CPicObj*>& texts)>
            setTextObjectPropertiesFromStyle;
        std::function<std::vector<std::pair<CString, CString>>()> newTextProperties;
    };
    static RichTextStyleServices& RichTextStyle();
    // Gives a new, still empty rich text container the properties new rich
    // text starts with, so that what is typed into it takes them; each one
    // the stage takes is an edit of the transaction that is open.
    void StartNewRichText(class CPicVeldsparText* container);
    // Selects all of the edited rich text container's text, as one "Select
    // All" step; false when no container is edited.
    bool SelectAllRichText();
    // The selected characters of the edited rich text container (its
    // paragraphs end with U+000D); false when no container is edited or
    // nothing of it is selected.
    bool RichTextSelection(CString* selected);
    // Deletes the edited rich text container's selection as an edit of the
    // transaction that is open; false when there is none.
    bool DeleteRichTextSelection();
    // Puts `with` (its line ends become paragraph ends) in place of the
    // edited rich text container's selection as an edit of the transaction
    // that is open; false when no container is edited.
    bool ReplaceRichTextSelection(const CString& with);
    // The Properties panel may apply its text values live while they are
    // dragged: the edited text, or else the selected texts together, hold
    // fewer than 1000 characters (on the active view, or this one).
    bool CanDoHotTextLiveDragForTextPI();
    // As ApplyStyle, but the edited text takes the style over all of its
    // text; one step (nothing recorded without text).
    void ApplyStyleAll(class CTextStyle& style, int mask);
    // Shows a style on the edited text, else the selected classic texts,
    // without recording a step (the live values of the Properties panel).
    void ApplyStylePreview(class CTextStyle& style, int mask);
    // The options of the edited classic text field, else of every selected
    // one, each one "Text Property" step.
    void SetEditTextFlag(int flag, bool on);
    void SetIncludedChars(const CString& chars);
    void SetUniGlyphRanges(const CString& ranges, bool on);
    // A count above 65,535 is held to 65,535, a negative one is 0.
    void SetMaxLength(int count);

    // ----- Typing into the edited text (SketchViewTextKeys.cpp).
    // The edited object when it is classic text, else null.
    class CPicText* GetActivePicText();
    // A character event: typed into the edited text; false when no text is
    // edited or nothing was typed.
    bool OnChar(const nubraui::ui::KeyboardEvent& event);
    // Types the key's character (Return, Enter, Tab and Space included) in
    // place of the edited text's selection, merged into the "Text Change"
    // step of the typing before it; Control or Command keys are refused.
    bool HandleTextChar(const nubraui::ui::KeyboardEvent& event);
    // A key-down while a text is edited: Delete and Forward Delete, the
    // caret keys (Shift extends the selection; each move is its own "Select
    // Text" step), letter spacing with Command and Option; other keys type.
    // True when the key was used.
    bool DoOnKeyDownForText(const nubraui::ui::KeyboardEvent& event);
    // Input-method text for the edited classic text: it replaces the
    // selection (while composing, the text marked before), stays selected
    // while `composing`, and merges into the typing's "Text Change" step.
    void IMEChangeText(const CString& text, bool composing, int caretIndex);

    // ----- Broadcasters.
    orrin::messaging::Broadcaster<const UpdateDocStatusBarMessage&>& GetStatusBarBroadcaster() { return m_statusBar; }
    orrin::messaging::Broadcaster<const UpdateRulerTrackingMessage&>& GetRulerTrackingBroadcaster()
    {
        return m_rulerTracking;
    }
    orrin::messaging::Broadcaster<const StageviewSizeOrPosChangedMessage&>& GetSizeOrPosBroadcaster()
    {
        return m_sizeOrPos;
    }

protected:
    // Text editing ends before a level is pushed or popped; the text is
    // deselected.
    void EndTextForLevelChange();
    // The distort (4) or envelope (25) points stored with the one selected
    // object, when it holds that kind.
    bool StoredEnvelopePoints(CPicObj* single, bool twentyFive, SPOINT* out);
    // The first time in the program's run that the box handles of a
    // transform mode (1, 2, 7) are computed, the selected parts of the
    // frames' drawings are lifted into floaters (one step), so that the box
    // takes them as objects. This runs where the handles are computed, never
    // while the view paints.
    void LiftForFirstTransformHandles();
    // A level for the group unless the innermost level edits it already.
    void PushGroupLevel(CPicShape* group);
    // The handle frame: rectangle, matrix and transformation point of the
    // one selected object (`single`), else of the proxy; false when empty.
    bool HandleFrame(SRECT* r, MATRIX* m, SPOINT* centre, CPicObj** single);
    void ResetProxyList();
    void InvalidateHandleArea(const SRECT& r);
    // The edited fill: its matrix to the page, its handle rectangle (page
    // twips, before the shape's matrix), its handles.
    MATRIX FillToPage(const SHAPE_FILL& fill);
    SRECT FillHandleRect();
    void DrawFillHandles(CDraw* draw);
    // The keyframe drawing of one layer over the onion range.
    void DrawOnionRange(CDraw* draw, CPicLayer* layer, int frame, bool colour);
    void DrawOnionSkin(CDraw* draw, CPicObj* key, CPicLayer* layer, int index, bool colour);
    // The client rectangle as a document rectangle of its size centred on
    // the stage (fit-to-window extents).
    SRECT ClientSizedStageRect();
    void ComputePixelSizes();
    // A selected object exported as a bitmap cannot take a width of `to`.
    bool SelectionTooLargeForBitmap(const SRECT& to);

    CViewObserverLink m_groupLink{this, false};
    // What the stage was last told of the selection: each object selected
    // then, with a mark of its selected parts (only compared, never read
    // through).
    std::vector<std::pair<const CPicObj*, std::uint64_t>> m_stageSelection;
    // The objects of the levels last told to the player (as keys only).
    std::vector<const CPicObj*> m_stageLevelObjects;
    // Listens to invalidations only while a symbol is edited in place (the
    // page link reports the page's own).
    CViewObserverLink m_rootPageLink{this, false};
    CDocumentPage* m_rootPage = nullptr;
    // The page shown is held loaded as long as it is shown: a binary
    // document reads a page's content at its first hold and lets it go at
    // the last release. The link tells whether the held page still lives
    // (its content goes with it when the document deletes its pages).
    void HoldRootPage(CDocumentPage* page);
    CDocumentPage* m_heldPage = nullptr;
    CObserverLink m_heldPageLink;
    CViewObserverLink m_liveButtonLink{this, false};
    CViewObserverLink m_editedTextLink{this, false};
    CViewObserverLink m_editFillShapeLink{this, false};
    // The cache of GetSelected3DObj.
    CViewObserverLink m_selected3DLink{this, false};
    uint16_t m_editFillIndex = 0;
    uint16_t m_editLineIndex = 0;
    MATRIX m_editFillMatrix{fixed1, 0, 0, fixed1, 0, 0};
    SPOINT m_editFillPoint{0, 0};
    int m_destReason = 0;
    SnapAlignGuide m_snapAlign;
    SelectionProxy m_proxy;
    int m_handleHit = -1;
    unsigned m_handleCursor = 0;
    orrin::messaging::Broadcaster<const PushPageMessage&> m_pushPage;
    orrin::messaging::Broadcaster<const PopPageMessage&> m_popPage;
    orrin::messaging::Broadcaster<const PopPageToGroupMessage&> m_popPageToGroup;
    orrin::messaging::Broadcaster<const EditNewWindowMessage&> m_editNewWindow;
    orrin::messaging::Broadcaster<const ResetPageMessage&> m_resetPage;
    SRECT m_handleRect{rectEmptyValue, rectEmptyValue, rectEmptyValue, rectEmptyValue};
    SRECT m_fillHandleBox{rectEmptyValue, rectEmptyValue, rectEmptyValue, rectEmptyValue};
    bool m_snapAlignVisible = false;
    bool m_vanishGuide = false;
    SPOINT m_vanishGuidePoint{0, 0};
    std::unique_ptr<CPersistentDisplay> m_persistentDisplay;
    bool m_playing = false;
    bool m_playbackLock = false;
    int m_onionMode = 0;
    bool m_markersFollow = true;
    bool m_alwaysShowMarkers = false;
    bool m_loopPlayback = false;
    bool m_buttonsActive = false;
    int m_handleMode = 0;
    // The kept style of the selected rich texts (GetFastSelectionTextStyle).
    std::vector<CPicObj*> m_richStyleTexts;
    std::shared_ptr<CTextStyle> m_richStyle;
    uint32_t m_richStyleSame = 0;
    bool m_fit = false;
    bool m_refresh = false;
    bool m_extentsSeeded = false;
    bool m_hideEdges = false;
    bool m_updatingExtents = false;
    SketchScrollHost* m_scrollHost = nullptr;
    bool m_stagePlayerSuppressed = false;
    std::unique_ptr<ViewToolKeys> m_toolMachine = MakeViewToolKeys();
    SPOINT m_penPosition{0, 0};
    std::unique_ptr<SavedViewState> m_savedSceneState;
    std::unique_ptr<SavedViewState> m_savedSymbolState;
    int m_playOptions = 0;
    // Playback state.
    int m_savedOnionMode = 0;
    int32_t m_framePeriod = 0;
    int64_t m_nextFrameTime = 0;
    int32_t m_advanceCount = 0;
    int64_t m_advanceTimes[8]{};
    bool m_advancing = false;
    bool m_soundSynced = false;
    int m_failedSteps = 0;
    class CAuthorSoundChannel* m_syncChannel = nullptr;
    int m_nextSoundFrame = -1;
    uintptr_t m_soundToken = 0;
    bool m_keepPlayingAcrossPage = false;
    class CPicSymbol* m_pressedButton = nullptr;
    std::shared_ptr<CFrameSelectionList> m_savedFrameSelection;
    std::vector<CPicObj*> m_savedStageObjects;
    bool m_replayingHistory = false;
    SPOINT m_dragGrabOffset{0, 0};
    SPOINT m_dragSize{0, 0};
    // The import dialog's chosen files while their import runs (owned by
    // FileImportProc), and where they go.
    const std::vector<CString>* m_pendingImport = nullptr;
    bool m_pendingImportToLibrary = false;
    bool m_bitmapFillImport = false;
    // Files imported by the last DoNonSequentialMultipleFileImportWithoutUndo.
    int m_importedCount = 0;
    // Calls posted for later check that the view still lives.
    std::shared_ptr<int> m_lifeToken = std::make_shared<int>(0);
    int m_lastAutoSymbolNumber = 0;
    // The Font menu is to be filled again for this view.
    bool m_fontMenuStale = true;
    static inline bool s_stageSWFLooked = false;
    static inline bool s_stageSWFExists = false;

public:
    // The object that carries the 3D handle (null: the front-most selected
    // 3D object from now on).
    void SetSelected3DObj(CPicObj* object)
    {
        if (object)
            m_selected3DLink.Set(object);
        else
            m_selected3DLink.Unlink();
    }

    // ----- Trace Bitmap (SketchViewTraceBitmap.cpp).
    // Traces a bitmap object (BRegionTracer) into a new selected floater
    // that takes its place in the stacking order, the bitmap removed, as one
    // "Trace Bitmap" step. Curve fit 0 ("pixels") to 5 ("very smooth"),
    // corner threshold 0 ("many corners") to 2 ("few corners"); other
    // values, anything but a bitmap object with pixels, a tracer that gives
    // up or a cancelled progress change nothing and answer false.
    bool Tracebitmap(CPicObj* bitmap, int colorThreshold, int curveFit, int minimumArea, int cornerThreshold,
                     bool optimise, bool showProgress);
    // The same with the settings of the preference section "Trace"
    // (Threshold 100, Smoothing 3, MinPixels 8, Corners 1, Optimize 1 when
    // missing) and the progress shown.
    bool TracebitmapFromPreferences(CPicObj* bitmap);
    // The tracer's smoothing settings for a curve fit and corner threshold
    // (all zero outside the tables).
    static PATH_SMOOTH_INFO TraceSmoothingFor(int curveFit, int cornerThreshold);

    // ----- Path handles (SketchViewBezierHandles.cpp), drawn while the
    // curve handles are shown: the selected cubic curves of the unlocked,
    // visible layers' keyframes at the active frame (over the onion range
    // with onion skins or multiple-frame editing), or of the current layer's
    // motion path, in the layer's colour.
    void DrawBezierHandles(CDraw* draw) override;
    // The curves of one shape object (through its matrix), then those of
    // its child shape objects.
    void DrawBezierHandles(CPicShape* shape, CDraw* draw);

private:
    // Messages of the document model.
    struct ModelListeners;
    std::unique_ptr<ModelListeners> m_listeners;
    struct ToolListener;
    std::unique_ptr<ToolListener> m_toolListener;

    orrin::messaging::Broadcaster<const UpdateDocStatusBarMessage&> m_statusBar;
    orrin::messaging::Broadcaster<const UpdateRulerTrackingMessage&> m_rulerTracking;
    orrin::messaging::Broadcaster<const StageviewSizeOrPosChangedMessage&> m_sizeOrPos;

    // The quick refit's memory: the page's transaction count (low 16 bits,
    // -1 before the first) and mode at the last refit, and its repeat count.
    int m_refitCount = -1;
    int m_refitMode = -1;
    int m_refitRepeat = 0;

    // The typing keys' parts: one character deleted (or the selection), a
    // caret move, the latest "Text Change" step told the whole text.
    void DeleteTextChar(bool forward);
    void MoveTextCaret(int direction, bool extend);
    void AfterTextChange(class CPicText* text);

public:
    // The caret of the edited classic text: 0 shown, 1 turned over, 2
    // hidden; the hosting node paints it.
    virtual void UpdateTextSel(int) {}

    // The edge trees of the selection's envelope (EnvelopeEdge roots),
    // owned by the view.
    CObArray* GetEnvelopeEdges();

private:
    CObArray* m_envelopeEdges = nullptr;

public:
    // ----- Hand-offs (SketchViewHandOff.cpp): the primary editor and the
    // inter-application scripts.
    // Edit with the primary editor: the single selected bitmap's file opens
    // in the desktop's default editor for its type and is watched.
    void OnEditWithPrimaryEditor();
    // "Edit with <editor>" and true when that editor exists for the single
    // selected bitmap; else `text` reads "Edit with Tovani" and false.
    bool OnUpdateEditWithPrimaryEditor(CString& text);
    // The subselection or the pen tool is current (and no text is edited).
    bool InBezierCurveMode();

    // One script waiting for the messaging pump.
    struct HarrowbyScript {
        CString script;
        CString fileName;
        bool afterConfiguration = false;
        int passes = 0;  // passes it was held back
    };
    // The queue's bounds: a script beyond the first 256 is dropped, and so
    // is one held back for 600 passes; each drop writes one trace line.
    static constexpr int kMaxQueuedHarrowbyScripts = 256;
    static constexpr int kMaxHarrowbyScriptPasses = 600;
    // Runs the script now (true), or queues it (false) when `queue` is set
    // or the pump is busy; an after-configuration script is held back
    // (false, not queued by this call) until a configuration script ran.
    static bool ExecuteHarrowbyScript(const CString& script, const CString& fileName, bool queue,
                                      bool afterConfiguration);
    // After each pump step: the queue from the newest script to the oldest;
    // the ones held back go back to its front in the order tried.
    static void ExecuteQueuedHarrowbyScripts();
    // Opens a class in the outside code editor when it is installed,
    // launching it first when it is not running.
    static void HarrowbyEditClassInBuilder(const CString& first, const CString& second, const CString& third,
                                           bool flag);
    static bool IsKestoBuilderInstalled();
    // The message script HarrowbyEditClassInBuilder sends.
    static CString HarrowbyEditClassScript(const CString& first, const CString& second, const CString& third,
                                           bool flag);
    static const std::vector<HarrowbyScript>& GetQueuedHarrowbyScripts();
    static bool HarrowbyAppConfigCalled();
    // Empties the queue and clears the configuration mark (tests).
    static void ResetHarrowbyScripts();
    // ----- Stage focus services (SketchViewFocus.cpp).
    // The tool machine takes `key` as held (the lasso's Option at the end of
    // a drag), then the cursor follows.
    void SpringLoadTool(unsigned key);
    // The document's symbols (not in the trash) in library name order: the
    // first, the last, the one before `page` (the last when `page` is not a
    // listed symbol) and the one after it (null at the end or off the list).
    CDocumentPage* GetLexicallyFirstSymbol();
    CDocumentPage* GetLexicallyLastSymbol();
    CDocumentPage* GetLexicallylPreviousSymbol(CDocumentPage* page);
    CDocumentPage* GetLexicallyNextSymbol(CDocumentPage* page);
    // Appends the objects of the view's frames, back to front, that are
    // drawn from a cached bitmap or are shapes but no drawing objects
    // (selected ones only with `selectedOnly`; none in an ActionScript 1-2
    // document with `skipOldScript`).
    void GetSelectedSymbolBitmapObjectList(std::vector<CPicObj*>& list, bool selectedOnly, bool skipOldScript);

private:
    std::vector<CDocumentPage*> SymbolsInNameOrder();

public:
    // ----- Combine Objects (SketchViewCombine.cpp), each one step and
    // only with two selected drawing objects or more. Intersect leaves the
    // part all of them cover (nothing when they do not meet), Punch cuts the
    // top-most out of the others and removes it, Crop keeps of the others
    // the parts under the top-most one and removes it. Other selected
    // objects are deselected and kept.
    void OnIntersectShapes();
    void OnPunchShapes();
    void OnCropShapes();
    // Delete Envelope: the envelope records of the edited frames' objects
    // go, one step; only with a selected object that has one and while no
    // envelope points are shown.
    bool CanDeleteEnvelope();
    void OnDeleteEnvelope();

    // File drops: a document or script file among them opens (true at
    // once); otherwise they are media, which only a stage with a
    // destination frame and an active layer takes, and not over motion
    // tween spans.
    bool CanDropAtLeastOneFileHere(const std::vector<std::u16string>& files);
    bool StageTakesImports();
    // A Font menu item: the face (a family's item: its own face) goes to
    // the texts as one "Apply Font" step (a real face for faux bold or
    // italic), and to the text tool; checked for the current style's face
    // and its family.
    void ApplyFontFromMenu(uint32_t id);
    bool FontMenuItemChecked(uint32_t id);
    // Refills the application's Font menu for this view's document when
    // the view asks for it (fonts changed since its last fill) or the font
    // manager finds the installed fonts changed.
    void UpdateFontsMenu(orrin::uisupport::Menu* menu);
    void SetFontMenuStale() { m_fontMenuStale = true; }
    // Bold and Italic (the font engine's style bit `which`: 2 bold, 1
    // italic) choose the family's real faces: removed when all of the
    // selection has it, else added, one "Apply Font" step; each selected
    // text turns its own face. Enabled for one family with more than one
    // face that can turn the style; checked when the face has it.
    bool RealFaceStyleEnabled(int which, bool& checked);
    void ToggleRealFaceStyle(int which);

public:
    // Test Movie and Debug Movie with the document's remembered target
    // ("TestMovieChecked", "DebugMovieChecked"): the application's own
    // window through the runner the application installs, or a Vaylo
    // target's launcher script. False when nothing ran.
    bool OnControlTestMovie();
    bool OnControlDebugMovie();
    // Test Scene: the scene shown only; false without a scene.
    bool OnControlTestScene();
    // The target codes of a test run: the application's own window, the
    // browser, the device emulation (run as the own window), the Vaylo
    // launchers, the iOS simulator and a connected device; and of a debug
    // run.
    enum TestTarget : unsigned {
        kTestInKestoPro = 32873,
        kTestInBrowser = 51067,
        kTestEmulated = 56001,
        kTestVayloDesktop = 56002,
        kTestVayloMobile = 56003,
        kTestOniOSSimulator = 56005,
        kTestOnDevice = 34839,
        kDebugInKestoPro = 32869,
        kDebugMobileLauncher = 56101,
        kDebugVayloDesktop = 56102,
        kDebugVayloMobile = 56103,
        kDebugOniOSSimulator = 56104,
        kDebugOnDevice = 34840,
        kTestSceneOnVaylo = 0,
    };
    // Runs one target code: the own window while the document names no
    // custom target player (the browser code too: the browser test is not
    // there yet), else the target's launcher script when a script host is
    // there. Test Movie clears the scene mark.
    bool DoTestMovie(unsigned code, signed char abortIfErrors, signed char clearOutput);
    bool DoDebugMovie(unsigned code, signed char abortIfErrors, signed char clearOutput);
    // The targets chosen from the menu: each runs, then becomes the
    // document's remembered target.
    bool OnControlTestMovieKesto();
    bool OnControlTestMovieBrowser();
    bool OnControlTestMovieVDLDesktop();
    bool OnControlTestMovieVDLMobile();
    bool OnControlTestMovieOniOSSimulator();
    bool OnControlTestMovieOnDevice();
    bool OnControlDebugMovieKesto();
    bool OnControlDebugMovieVDLDesktop();
    bool OnControlDebugMovieVDLMobile();
    bool OnControlDebugMovieOniOSSimulator();
    bool OnControlDebugMovieOnDevice();
    // Clear Publish Cache: the publish tag cache, made when no publish made
    // it yet, emptied.
    static void OnControlCleanAS2Cache();
    // The text item `key` of the document's persistent data; empty when
    // there is none or it holds no text.
    CString GetStringDataFromDocument(const CString& key) const;
    // Whether the document's target player names the Vaylo runtime, iOS,
    // Android or the lite player; the browser when it is none of the first
    // three and the profile publishes the HTML page.
    bool IsPublishingForVaylo() const;
    bool IsPublishingForIPA() const;
    bool IsPublishingForAndroid() const;
    bool IsPublishingForKestoLite() const;
    bool IsPublishingForBrowser() const;
    // The custom target player's script object version ("" without one).
    CString GetVayloVersion() const;
    // Whether the runtime is new enough for the iOS simulator: at least 3.4,
    // its parts compared as numbers.
    bool VayloVersionRunsSimulator() const;
    // The last Test Scene's mark, cleared by the next Test Movie.
    bool IsTestingScene() const { return m_testingScene; }
    using TestMovieRunner = std::function<bool(CSketchView* view, CDocumentPage* scene, signed char abortIfErrors,
                                                signed char clearOutput)>;
    static void SetTestMovieRunner(TestMovieRunner runner);
    static bool HasTestMovieRunner();
    // Asked when the movie's folder does not exist: whether the user reset
    // the targets (the application's dialog; none installed: no).
    using MovieFolderCheck = std::function<bool(CSketchDoc* doc, CPubFormatsProperties* formats)>;
    static void SetMovieFolderCheck(MovieFolderCheck check);

    // The Vaylo, device and remote targets. Each launcher call is one line
    // of script text on the target's script object, its arguments script
    // string literals, run under the script name of the call.
    void RunJSScript(const CString& text, const CString& scriptName);
    JsksDoc* GetScriptScope() const { return m_scriptScope.get(); }
    bool TestVayloMovie(const CString& id, const CString& version, unsigned code);
    bool TestVayloMovie(const CString& documentPath, const CString& swfPath, const CString& id,
                        const CString& version, unsigned code);
    bool DebugVayloMovie(const CString& id, const CString& version, unsigned code);
    bool DebugVayloMovie(const CString& documentPath, const CString& swfPath, const CString& id,
                         const CString& version, unsigned code);
    // Debug run in the target player library's mobile launcher.
    bool DebugMobileMovie();
    bool OnControlRefreshAndroidDevices();
    bool OnControlRefreshiOSDevices();
    // Exports the movie for a debugger that waits for a player to connect.
    bool DoBeginRemoteDebugSessionAS3();
    // Brings the application that asked for a run to the front.
    static void HarrowbyBringToFront(const CString& specifier);
    static constexpr const char16_t* kKestoBuilderSpecifier = u"kestobuilder-4.5";
    // The text in double quotation marks with backslashes, quotation marks,
    // line breaks and other control characters escaped.
    static CString ScriptStringLiteral(const CString& text);
    // Object name, method and arguments as one call ("" and a message when
    // the name is no script identifier).
    static CString ScriptCallText(const CString& object, const char16_t* method,
                                  std::initializer_list<CString> arguments);
    // Motion path: a selected motion path of `frame` moves (scales, turns)
    // by `m` with its tween; its start stays where the target starts unless
    // it moved, and then the target moves with it.
    void TransformMotionObject(CPicFrame* frame, MATRIX* m);
    // The selected Bezier points of the destination move by `m`: the pen's
    // path in progress, the destination shape's points and those of its
    // drawing-object groups (each in its own space); with `undoable` as one
    // Reshape step.
    void TransformBezierPoints(MATRIX* m, bool undoable);
    void ApplyTransformBezierPoints(MATRIX* m);

private:
    std::vector<CPicObj*> CombineCandidates();
    void RunCombine(int editType, void (CSketchView::*combine)());
    void IntersectCandidates();
    void PunchCandidates();
    void CropCandidates();

public:
    // ----- The timeline of the hosting node, for stage scaling: its
    // edit-multiple-frames mode (false, and ignored, without a timeline),
    // and asking it to select the frames of the stage selection.
    virtual bool TimelineEditsMultipleFrames() { return false; }
    virtual void SetTimelineEditsMultipleFrames(bool) {}
    virtual void SyncTimelineSelectionWithStage() {}
    // The view's timeline selects on the stage the objects of its selected
    // frames and deselects the others.
    void SyncDocToTimeline();
    // The view's timeline selects the layers just pasted on its page;
    // nothing without a timeline.
    virtual void UpdateSelectionForPastedLayers(const TVectorOfPicObj& layers) {}
    // The view's timeline selects the whole layer (`clear`: alone) and
    // makes it the current layer; without a timeline its frame selection
    // list takes the layer.
    virtual void SelectTimelineLayer(CPicLayer* layer, bool clear);
    // The view's timeline selects `span` of frames (`clear`: alone) in one
    // "Select Frames" step and makes its layer current; without a timeline
    // its frame selection list takes the span.
    virtual void SelectTimelineFrames(const CFrameSelection& span, bool clear);

    // ----- Find: Edit > Find Next on the stage runs the Find and Replace
    // panel's search again; nothing while no panel has set one up.
    void OnEditGlobalFindNext();
    // What Edit > Find Next runs: the find and replace engine, which stands
    // above the view, installs it while it lives (empty: nothing to run).
    static void SetGlobalFindNextHandler(std::function<void()> handler);

private:
    // ----- What the selection queries look at (SketchViewSelection.cpp).
    // What a walk of the frames the view works on (every layer with
    // `allLayers`) finds: the kinds of HasSelection, and what
    // CountSelectedObjects, GetSingleSelectedObject,
    // GetTheSingleSelectedObject, DoesFloaterExist and HasBezierSelection
    // answer from.
    struct SelectionWalk {
        int kinds = 0;
        int count = 0;                       // selected objects and frames with selected parts
        int selectedChildren = 0;
        CPicObj* firstSelectedChild = nullptr;
        int selectedPaths = 0;               // selected motion paths
        CPicObj* firstSelectedPath = nullptr;
        CPicShape* firstPartFrame = nullptr; // the first frame with selected parts
        bool floater = false;                // a floater among the frames' objects
        // Whether a cubic curve of a frame's drawing or of a drawing-object
        // group on it is selected; -1 until HasBezierSelection first asks.
        int curvesSelected = -1;
        // What Group, Ungroup and Break Apart ask of the selected objects: one
        // on a keyframe of a motion tween, one Break Apart takes, a shape
        // among those.
        bool childInMotionSpan = false;
        bool childBreaksApart = false;
        bool shapeBreaksApart = false;
    };
    // Walks until one of `stopKinds` is found (0 walks them all) and
    // answers the kinds found; `out` (whole walks only) gets the rest.
    int WalkSelectionKinds(int stopKinds, bool allLayers, SelectionWalk* out = nullptr);
    // Within an enablement pass: the whole walk for `allLayers`, kept across
    // passes while its key holds. Null outside a pass, where every query
    // walks.
    SelectionWalk* KeptSelectionWalk(bool allLayers);
    // Walks the frames for a selected cubic curve (see HasBezierSelection).
    bool WalkCurveSelection();
    struct KeptSelection {
        bool valid = false;
        SelectionWalkKey key;
        SelectionWalk walk;
    };
    KeptSelection m_keptSelection[2];
    // The marks as the last renderer draw left them, with what it read.
    struct RendererMarks {
        bool valid = false;
        SelectionWalkKey key;
        CPicObj* text = nullptr;
        std::vector<std::pair<const CPicObj*, std::uint64_t>> marks;
    };
    RendererMarks m_rendererMarks;
    // The selected objects GetSelectedStageObjects last walked for, with
    // what it read.
    struct KeptStageObjects {
        bool valid = false;
        SelectionWalkKey key;
        std::uint64_t place = 0;   // changeclock::PlaceNow() with the key
        std::vector<CPicObj*> objects;
        // The frames among them (their drawings' parts selected), the
        // bottom layer's first.
        std::vector<CPicShape*> partFrames;
    };
    // The frames with selected parts as the kept walk found them, while it
    // stands and lifts may take them from it; null otherwise.
    const std::vector<CPicShape*>* KeptFramesWithSelectedParts();
    KeptStageObjects m_keptStageObjects;
    // The marks as the last stage draw left them, with what it read and
    // which of the marked are frames (their drawings' parts marked).
    struct StageMarks {
        bool valid = false;
        SelectionWalkKey key;
        std::uint64_t place = 0;   // changeclock::PlaceNow() with the key
        std::vector<bool> frames;
        std::vector<std::pair<const CPicObj*, std::uint64_t>> marks;
    };
    StageMarks m_stageMarks;
    struct KeptZoomBounds {
        bool valid = false;
        SelectionWalkKey key;
        CPicObj* text = nullptr;
        int handleMode = 0;
        SRECT bounds{};
    };
    KeptZoomBounds m_keptZoomBounds;
    // The frames holding the selection as SelectionBounds last found them
    // for the view's frames, with the key they were found under.
    struct KeptBoundsFrames {
        bool valid = false;
        SelectionWalkKey key;
        std::vector<CPicShape*> frames;
    };
    KeptBoundsFrames m_keptBoundsFrames;
    // GatherSnapAlignTargets over `frames`, or (null) over a walk of them.
    void GatherSnapAlignTargetsOver(SnapAlignTargets* out, const std::vector<CPicShape*>* frames);
};

// Dropped files: document files (by the end of their path, blanks removed,
// without regard to case: ".ksa", ".xks", ".xml", ".asc", "jsks", ".as")
// are opened, other files imported into the view (only where it has a
// destination and its active frame is no motion tween span) one by one
// through DoFileImport. The shell installs the opening; true when anything
// was opened or imported.
struct DropFileHandlers {
    std::function<bool(const std::vector<std::u16string>& paths)> open;
};
DropFileHandlers SetDropFileHandlers(DropFileHandlers handlers);
bool IsDroppedDocumentFile(const std::u16string& path);
bool OpenOrImportDropFiles(const std::vector<std::u16string>& files, CSketchView* view);

// The selected objects of the view's frames drawn into a 32-bit buffer at
// one pixel per 20 twips with 20 twips of margin (72 by 72 pixels with
// nothing selected), over the document's background colour at alpha 0. A
// selection wider or higher than 3999 pixels is scaled down to fit. Raises
// the memory exception when the buffer cannot be made.
void RenderToBits(CBitBuffer* buffer, CSketchView* view, CSketchDoc* document);

// A snap-align guide line from `from` to `to` (page twips): black, and white
// beside it one device pixel up and left, so that it shows on any
// background; only while a stage view is active.
void DrawGuideLine(CDraw* draw, const SPOINT& from, const SPOINT& to);
// Draws `object` clipped by the layer's mask when the layer is masked, the
// mask is shown, colour drawing is on and both layers are locked.
void DrawClipped(CDraw* draw, CPicObj* object, CPicLayer* layer);
// The guides of a gradient or bitmap fill being edited: `rect` through the
// fill's matrix (then `matrix`), a solid black line `width` twips wide.
void DrawGradientGuides(CDraw* draw, SHAPE_FILL* fill, const SRECT* rect, int width, const MATRIX* matrix);
// Whether a mouse capture runs (any capture counts); with `skip` nothing is
// asked and `active` stays as it was.
void CheckActiveInputCapture(bool skip, bool& active);
