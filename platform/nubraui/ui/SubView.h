// Sub-views: the toolkit nodes that draw themselves and take the mouse and
// the keyboard, free of Qt. A sub-view's screen side is its peer (on Qt a
// QWidget, see QtSubView.h); without one a sub-view still records its size,
// invalid area, timers and focus, so that tests drive it headless.
//
// Coordinates: a sub-view's own coordinates start at its top left corner;
// inside a scroll view (UI_ScrollView) they are the scroll view's content
// coordinates, so the visible part starts at the scroll position.
//
// Events: the toolkit hands each mouse event first to the mouse filter
// nodes (UI_DoPreMouseEvent, never consumed there for long), then to a
// running input capture (which owns the mouse until its button is
// released; Escape cancels it), else to the sub-view under the mouse
// (UI_DoMouseEvent, UI_DoCursor). Keys go first to the running capture (an
// Escape press cancels it), then to the keyboard filter nodes that are
// shown (UI_DoPreKeyboardEvent), then to the sub-view with the keyboard
// focus (UI_DoKeyboardEvent).
#pragma once

#include <string>

#include <cstdint>
#include <map>
#include <vector>

#include "nubraui/ui/Input.h"

namespace nubraui::drawbot {
class Drawbot;
}

namespace nubraui::ui {

struct RectF {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
};

class UI_SubView;
class UI_ScrollView;

// The screen side of a sub-view (the Qt front's widget). Rectangles are in
// the sub-view's own coordinates.
class SubViewPeer {
public:
    virtual ~SubViewPeer() = default;
    virtual void PeerInvalidate(const RectF* rect) = 0;   // null: all of it
    virtual void PeerUpdateNow() = 0;                      // paints the invalid part now
    virtual void PeerInstallTimer(int id, double seconds, bool precise) = 0;
    virtual void PeerRemoveTimer(int id) = 0;
    virtual void PeerGainKeyboardFocus() = 0;
    virtual bool PeerIsShown() const = 0;                  // on screen (its tab is the current one)
    virtual PointF PeerGlobalToLocal(PointF global) const = 0;
    virtual PointF PeerGlobalMousePosition() const = 0;
    // Whether the sub-view takes input-method text, or where its caret is,
    // changed.
    virtual void PeerInputMethodChanged() {}
    // The platform's window object that shows the sub-view (on Qt its
    // QWidget), for a component that lays a window of its own over it; null
    // without one.
    virtual void* PeerPlatformWindow() const { return nullptr; }
};

class UI_SubView : public virtual UI_Node {
public:
    UI_SubView();
    ~UI_SubView() override;

    // ----- Tree and peer.
    UI_SubView* UI_GetParent() const { return m_parent; }
    void UI_SetParent(UI_SubView* parent) { m_parent = parent; }
    // The nearest scroll view around this one, or null.
    UI_ScrollView* UI_GetScrollViewAncestor() const;
    virtual UI_ScrollView* AsScrollView() { return nullptr; }
    SubViewPeer* UI_GetPeer() const { return m_peer; }
    // The peer tells its sub-view when it comes and goes (not owned).
    // A timer installed before the peer came runs on it from now on.
    void UI_SetPeer(SubViewPeer* peer);

    // ----- Size.
    // The local rectangle: origin 0, 0 and the sub-view's size; `screen`
    // true gives the same rectangle (one screen per sub-view here).
    RectF UI_GetLocalRectF(bool screen = false) const;
    void UI_SetSize(float width, float height);
    virtual void UI_SizeChanged() {}
    // The scroll view around this sub-view scrolled it.
    virtual void UI_ScrollPositionChanged() {}
    // Pixels of the screen per point of the sub-view (2 on a high-density
    // screen).
    double UI_GetScaleFactor() const { return m_scaleFactor; }
    void UI_SetScaleFactor(double scale) { m_scaleFactor = scale > 0 ? scale : 1.0; }

    // ----- Drawing.
    // Marks a rectangle (null: all) for repaint; `flags` are kept for callers.
    void UI_Invalidate(const RectF* rect = nullptr, int flags = 0);
    // Paints the invalid part now (without a peer: clears it).
    void UI_UpdateNow(int flags = ~0);
    // The part marked for repaint and not painted yet (width 0: none).
    RectF UI_GetInvalidRect() const { return m_invalid; }
    // The toolkit paints the sub-view: what lies in `clip` is drawn.
    void UI_Paint(drawbot::Drawbot& drawbot, const RectF& clip);
    virtual void UI_Draw(drawbot::Drawbot&) {}
    virtual void UI_ThemeChanged() {}

    // ----- Input handlers (the toolkit calls them).
    virtual bool UI_DoPreMouseEvent(UI_Node*, const MouseEvent&) { return false; }
    virtual bool UI_DoPreKeyboardEvent(UI_Node*, const KeyboardEvent&) { return false; }
    // Chooses the cursor at a point of `node`; true when one was set.
    virtual bool UI_DoCursor(UI_Node*, PointF, uint8_t) { return false; }
    virtual bool UI_DoTimerNotify(int) { return false; }
    virtual void UI_FocusChanged(bool) {}
    // A sub-view inside this one took the keyboard focus (after its own
    // UI_FocusChanged); told to every enclosing sub-view, innermost first.
    virtual void UI_DescendantFocusGained(UI_SubView*) {}
    virtual bool UI_WantsKeyboardFocus() { return false; }
    // Whether Tab and Shift+Tab may move the focus onto the sub-view; as a
    // rule when it wants the focus at all. A view that answers false still
    // takes the focus from a click.
    virtual bool UI_WantsKeyboardFocusFromAdvance() { return UI_WantsKeyboardFocus(); }
    // The help text shown while the mouse rests at a point of the sub-view
    // (empty: none).
    virtual std::u16string UI_GetToolTipAt(PointF) const { return {}; }

    // ----- Drops. What a drag carries: data under MIME types, plain text
    // and local files.
    struct DropData {
        std::map<std::string, std::vector<uint8_t>> data;
        bool hasText = false;
        std::u16string text;
        std::vector<std::u16string> files;
        // The drag moves over the sub-view (false: it enters, or drops).
        bool dragOver = false;
        // The drag started in this application.
        bool fromThisApplication = false;
    };
    // Whether the sub-view takes the drag (at a point of it); false: no drop.
    virtual bool UI_AcceptsDrop(const DropData&) { return false; }
    // The drop at a point of the sub-view; true when it was taken.
    virtual bool UI_DoDrop(PointF, const DropData&) { return false; }

    // ----- Focus.
    bool UI_HasKeyboardFocus() const { return s_focus == this; }
    // `reason` is kept for callers (2 a click, 3 a document asking).
    // Takes the keyboard focus; the enclosing views are told (also when
    // this view had it already).
    void UI_GainKeyboardFocus(int reason = 0);
    // The reason given by the last UI_GainKeyboardFocus (0 before any).
    static int UI_GetFocusReason() { return s_focusReason; }
    static UI_SubView* UI_GetKeyboardFocus() { return s_focus; }
    // Whether a sub-view at this address exists now (a node remembered
    // without owning it may have gone away).
    static bool UI_Exists(const UI_SubView* view);
    // The peer reports that its widget lost the focus to something else.
    void UI_LoseKeyboardFocus();

    // ----- Timers: one per id, notified through UI_DoTimerNotify. A
    // precise timer keeps its interval to the millisecond (playback),
    // a coarse one may drift (the caret).
    void UI_InstallTimer(double seconds, int id, bool precise = true);
    void UI_RemoveTimer(int id, bool = false);
    // The interval of an installed timer in seconds, or a negative value.
    double UI_GetTimerInterval(int id) const;
    // How often a timer has been installed (tests watch reinstalls).
    int UI_GetTimerInstallCount(int id) const;
    // The peer's timer fired: the sub-view, then a capture, hear of it.
    void UI_FireTimer(int id);

    // ----- Filters: a filter node is offered every event of the
    // application before the node it is addressed to, while it is shown.
    void UI_RegisterMouseFilter(bool on);
    void UI_RegisterKeyboardFilter(bool on);
    bool UI_IsShown() const { return m_peer ? m_peer->PeerIsShown() : m_shown; }
    // Without a peer: whether the sub-view counts as shown (tests).
    void UI_SetShown(bool shown) { m_shown = shown; }

    // ----- Positions.
    PointF UI_GlobalToLocal(PointF global) const;
    PointF UI_GetGlobalMousePosition() const;

    // ----- Dispatch, used by the toolkit front and by tests. The mouse
    // event's position is in this sub-view's coordinates.
    bool UI_DispatchMouseEvent(const MouseEvent& event);
    // A key for the sub-view with the keyboard focus (null: none).
    static bool UI_DispatchKeyboardEvent(UI_SubView* target, const KeyboardEvent& event);
    // Offers an event to the shown filter nodes; true when one consumed it.
    static bool UI_OfferToMouseFilters(UI_Node* target, const MouseEvent& event);
    static bool UI_OfferToKeyboardFilters(UI_Node* target, const KeyboardEvent& event);
    // Asks the running capture, else this sub-view, for the cursor.
    bool UI_DispatchCursor(PointF position, uint8_t modifiers);

    // Whether the sub-view with the focus takes a key press before the
    // menus' shortcuts do (a field being typed in takes Return).
    virtual bool UI_WantsKeyBeforeShortcuts(const KeyboardEvent&) { return false; }
    // Whether a press at the point (in this sub-view's coordinates) goes on
    // to the window behind the sub-view instead (an empty part of a bar
    // laid over another window).
    virtual bool UI_WantsToLetMouseDownPassThroughAtPoint(PointF) { return false; }

    // ----- Input-method text, for sub-views that take it: the text being
    // composed (empty: composing ended) with its selected range, and the
    // text committed (empty: none). The front sends the composed text first.
    virtual bool UI_AcceptsInputMethod() const { return false; }
    virtual void UI_DoInputMethod(const std::u16string& composing, std::int64_t location, std::int64_t length,
                                  const std::u16string& committed)
    {
    }

    // ----- A drag over the sub-view at a point (entering or moving), and
    // the drag leaving it. By default the answer does not depend on the
    // point.
    virtual bool UI_DoDragMove(PointF, const DropData& data) { return UI_AcceptsDrop(data); }
    virtual void UI_DoDragLeave() {}

private:
    void TellOuterViews();
    UI_SubView* m_parent = nullptr;
    SubViewPeer* m_peer = nullptr;
    float m_width = 0;
    float m_height = 0;
    double m_scaleFactor = 1.0;
    RectF m_invalid;
    bool m_shown = true;
    struct TimerEntry {
        double seconds = -1;
        int installs = 0;
        bool precise = true;
    };
    std::map<int, TimerEntry> m_timers;
    static inline UI_SubView* s_focus = nullptr;
    static inline int s_focusReason = 0;

public:
    // ----- Input method, continued: the rectangle of the text cell that
    // the candidates are placed by, in local coordinates (false: none), and
    // telling the screen side that acceptance or the caret changed.
    virtual bool UI_GetInputMethodCursorRect(RectF&) { return false; }
    // Tab and Shift+Tab reach the sub-view as keys instead of moving the
    // keyboard focus on.
    virtual bool UI_TakesTabKey() const { return false; }
    void UI_InputMethodChanged()
    {
        if (m_peer)
            m_peer->PeerInputMethodChanged();
    }

    // ----- Focus, continued: whether the sub-view takes the keyboard focus
    // asked for with `reason` (UI_GainKeyboardFocus). One that refuses it,
    // or hands it on to a node inside it, answers false: the focus then
    // stays where it is, or is where the sub-view put it.
    virtual bool UI_TakesKeyboardFocus(int /*reason*/) { return true; }
};

// A scroll view: a sub-view that shows part of a larger content area. Its
// content is the one sub-view put into it, whose coordinates are content
// coordinates.
class UI_ScrollView : public UI_SubView {
public:
    ~UI_ScrollView() override;
    UI_ScrollView* AsScrollView() override { return this; }
    // The content size and the visible part's top left corner.
    PointF GetContentSize() const { return m_contentSize; }
    virtual void SetContentSize(PointF size);
    PointF GetScrollPosition() const { return m_position; }
    // Scrolls, clamped to the content (0 .. content - visible size); content
    // smaller than the visible area may be placed anywhere in it (from
    // content - visible size .. 0).
    virtual void ScrollTo(PointF position);
    void SetContent(UI_SubView* content);
    UI_SubView* GetContent() const { return m_content; }
    // The toolkit reports a scroll it made (scroll bars, wheel).
    void ScrollPositionChanged(PointF position);
    virtual void UI_ScrollChanged() {}

private:
    PointF m_contentSize;
    PointF m_position;
    UI_SubView* m_content = nullptr;
};

// Tab (Shift+Tab: backwards) pressed in `node` while it has the keyboard
// focus moves the focus to the next sub-view, in the order they were made,
// under the same outermost sub-view that is shown and wants the focus; the
// focus is asked for with reason 1. True when the focus moved.
bool UI_DoAdvanceKeyboardFocus(UI_Node* node, const KeyboardEvent& event);

} // namespace nubraui::ui
