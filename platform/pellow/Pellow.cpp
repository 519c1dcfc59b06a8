/*
 * Keeps an in-memory tree of docks, tab panes, tab groups, palettes, documents and toolbars, and
 * serves it through functions that return a status code. The state sits in one Framework object
 * reached by F(), and PELLOWInitialize must run first because it makes the workspace target, the
 * root under which docks are placed. A typical call checks its handles with Alive, edits the tree,
 * tells the presenter through Changed and lets Refresh work out which widgets became visible or
 * hidden. Events run handlers synchronously, and those may call back in and destroy widgets, so
 * deletion is put off until the outermost dispatch ends. After a call that can run handlers, a
 * widget pointer has to pass Alive again before it is relied on.
 */
#include "pellow/Pellow.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>

// The handlers installed on one widget, asked in the order they were installed. The pair of
// userData and callback identifies a handler: installing the same pair again extends its codes,
// and removing it drops all of them at once.
struct PellowHostEventTarget {
    struct Handler {
        void* userData = nullptr;
        PELLOWHostEventCallback callback = nullptr;
        // The event codes this handler wants; Dispatch passes over the handler for other codes.
        std::vector<PELLOWFourCC> codes;
    };
    std::vector<Handler> handlers;
};

// The parameters of an event, keyed by four-character code. A value carries a type tag that says
// which of its other fields counts; a setter replaces the whole value, so a key holds one type at
// a time.
struct PellowDictionary {
    struct Value {
        PELLOWFourCC type = 0;
        bool boolean = false;
        std::int32_t number = 0;
        // A plain handle: holding it here does not keep the widget alive.
        PELLOWWidgetRef view = nullptr;
    };
    std::map<PELLOWFourCC, Value> values;
};

// One struct serves all widget kinds, and the kind decides which fields matter. The links to
// parent and children are plain pointers; a widget is made by NewWidget, belongs to
// Framework::live while it is valid, and is freed only by way of DestroyTree or LeaveDispatch.
struct PellowWidget {
    PellowWidgetKind kind = PellowWidgetKind::Palette;
    PellowWidget* parent = nullptr;
    std::vector<PellowWidget*> children;
    // The widget's own switch. An open widget can still be invisible, because an ancestor is
    // closed or another tab is selected.
    bool closed = false;
    bool visible = false;  // cached effective visibility
    // Mirrors membership of Framework::occluded; the flag and the list have to change together.
    bool occluded = false;
    // Set once the widget has left the live set. The memory may outlast this while an event is
    // being dispatched, which is why loops over widgets can still read the flag.
    bool destroyed = false;
    bool dying = false;  // its tree is being destroyed
    bool minimized = false;
    bool miniaturized = false;  // of a platform window: shown as an icon of the desktop
    bool hasMenu = false;
    // Indexed by the label variant, 0 to 2. Creating a palette or toolbar fills 0 and 1 with the
    // title and leaves 2 empty.
    std::u16string labels[3];
    // Borrowed pointers, stored as given and not freed here.
    const void* icons[2] = {nullptr, nullptr};
    PELLOWSize preferred, current, minimum, maximum, unconstrained;
    std::int32_t stateSizeCount = 1;
    // docks
    std::int32_t anchor = kPellowAnchorFloating;
    // A bit mask of what the dock accepts; PELLOWTabPaneCreate refuses a dock without the tab pane
    // bit.
    std::uint32_t contentKinds = kPellowContentTabPanes;
    std::int32_t dockMode = 0;
    // Gives the position of a floating dock only; a docked one takes its place from the container
    // frame.
    PELLOWPoint origin;
    std::uint32_t frontOrder = 0;  // higher is nearer the front
    // tab panes
    std::int32_t paneMode = kPellowPaneExpanded;
    float iconicLength = 0;
    // tab groups
    PellowWidget* selected = nullptr;
    // toolbars
    std::int32_t sizeVariant = 0;
    // documents
    float widthRange[2] = {0, 0};
    float heightRange[2] = {0, 0};
    PELLOWRect preferredWindowBounds;  // of a document floating in its own window
    // bounds the screen side reported (else computed)
    bool hasReportedBounds = false;
    // Meaningful only while hasReportedBounds is set, and then it overrides everything
    // ComputeBounds would work out.
    PELLOWRect reportedBounds;
    nubraui::ui::UI_SubView* view = nullptr;
    PellowHostEventTarget target;
};

namespace {

constexpr PELLOWFourCC kVisb = PellowFourCC("visb");
constexpr PELLOWFourCC kDiro = PellowFourCC("diro");
constexpr PELLOWFourCC kTypeBool = PellowFourCC("bool");
constexpr PELLOWFourCC kTypeView = PellowFourCC("view");
constexpr PELLOWFourCC kTypeLong = PellowFourCC("long");

// All state of the library. PELLOWTerminate resets it by assigning a fresh object, so a new field
// is cleared there without further code unless it is carried over by hand, as the presenter and
// the screen are.
struct Framework {
    bool initialized = false;
    PellowWidget* target = nullptr;
    PellowWidget* container = nullptr;
    PellowWidget* documentDock = nullptr;
    PellowWidget* hostViews[2] = {nullptr, nullptr};
    PellowWidget* welcome = nullptr;
    bool welcomeEnabled = false;
    // Counts nested suspensions; layouts are performed only at zero.
    std::int32_t suspend = 0;
    std::int32_t layouts = 0;
    std::uint32_t screenMode = 0;
    bool uiHidden = false;
    std::int32_t workspaceMenuItem = 0;
    std::int32_t logLevel = 0;
    PELLOWRect screen;
    PELLOWRect containerFrame;
    bool containerZoomed = false;
    PELLOWSize hostViewPreferred[2];
    std::map<std::string, std::u16string> strings;
    std::map<std::string, bool> booleans;
    float brightness = 0.268f;
    PELLOWFocusSpecifier focus;
    PellowPresenter* presenter = nullptr;
    // How many dispatches or guarded sections are under way. Above zero, destroyed widgets go to
    // the graveyard instead of being freed.
    int dispatchDepth = 0;
    std::vector<PellowWidget*> graveyard;
    // The widgets whose handles are valid. Alive looks a pointer up here before it reads through
    // it.
    std::set<PellowWidget*> live;
    std::vector<PellowWidget*> occluded;  // in the order they were reported
    // The last front order given out. It only grows while the framework runs, so the dock raised
    // last has the highest number.
    std::uint32_t frontCounter = 0;
};

// The object is built on first use, so code that runs during static initialization elsewhere can
// already call in.
Framework& F()
{
    static Framework framework;
    return framework;
}

// Ends what `++F().dispatchDepth` began: the widgets destroyed while
// handlers ran go once the outermost one has returned.
void LeaveDispatch()
{
    // Each raise of dispatchDepth needs exactly one call of this on every way out. A path that
    // returned early without it would hold the depth above zero, and the graveyard would never be
    // emptied.
    Framework& f = F();
    if (--f.dispatchDepth != 0)
        return;
    // The list is moved into a local first, so the graveyard is already empty when the deletes
    // begin.
    std::vector<PellowWidget*> dead;
    dead.swap(f.graveyard);
    for (PellowWidget* d : dead)
        delete d;
}

// The order of the tests matters: the set lookup compares only the pointer value, so a handle to a
// freed widget is turned down before anything is read through it. Null gives false.
bool Alive(PELLOWWidgetRef w)
{
    return w && F().live.count(w) != 0 && !w->destroyed;
}

// Items are the kinds that sit as tabs in a tab group, where only the selected one can be visible.
bool IsItem(const PellowWidget* w)
{
    return w->kind == PellowWidgetKind::Palette || w->kind == PellowWidgetKind::Document;
}

// The widget whose window a widget shows in: its floating dock, else the
// top of its tree (the workspace target stands for the main window).
PellowWidget* PlatformWindowOf(PellowWidget* w)
{
    // For example, a palette in the left dock climbs through tab group, pane, dock and container
    // to the workspace target, while one in a floating dock of kind Dock stops at that dock. A
    // widget without a parent is its own window.
    PellowWidget* top = w;
    while (top->parent && !(top->kind == PellowWidgetKind::Dock && top->anchor == kPellowAnchorFloating))
        top = top->parent;
    return top;
}

// Does nothing without a presenter or with a null widget, so callers may pass a parent that might
// not exist.
void Changed(PellowWidget* w)
{
    if (F().presenter && w)
        F().presenter->WidgetChanged(w);
}

// Puts the dock that holds the widget in front of every other dock.
void MoveDockToFront(PellowWidget* w)
{
    // A widget that lies in no dock of this kind runs the loop to null, and the order stays as it
    // was.
    while (w && w->kind != PellowWidgetKind::Dock)
        w = w->parent;
    if (w)
        w->frontOrder = ++F().frontCounter;
}

// Makes the widget and enters it in the live set, but tells nobody: callers send Changed and any
// creation event. A negative index, or one at or past the end, appends. With three children, index
// 1 inserts between the first and second, and 3 appends. The new widget starts open but with
// visible false, until a caller sets it or a Refresh reaches it.
PellowWidget* NewWidget(PellowWidgetKind kind, PellowWidget* parent, std::int32_t index = -1)
{
    auto* w = new PellowWidget;
    w->kind = kind;
    F().live.insert(w);
    if (parent) {
        w->parent = parent;
        if (index < 0 || index >= static_cast<std::int32_t>(parent->children.size()))
            parent->children.push_back(w);
        else
            parent->children.insert(parent->children.begin() + index, w);
    }
    return w;
}

// Sends an event; the widget lives on until the outermost dispatch ends,
// whatever the handlers do to it.
std::int32_t Dispatch(PellowWidget* w, PELLOWFourCC code, PellowDictionary* dictionary)
{
    // A null or dead widget gives the same answer as a live one whose handlers all passed, so the
    // answer alone does not tell the two apart.
    if (!Alive(w))
        return kPellowNotHandled;
    // Every event names the widget it is about under 'diro'.
    PellowDictionary local;
    if (!dictionary)
        dictionary = &local;
    // A 'diro' entry the caller has set is kept. Otherwise the receiver is written in, which also
    // changes the dictionary the caller passed.
    if (!dictionary->values.count(kDiro))
        dictionary->values[kDiro] = {kTypeView, false, 0, w};
    Framework& f = F();
    ++f.dispatchDepth;
    std::int32_t answer = kPellowNotHandled;
    // Handlers may install or remove handlers while they run: walk a copy
    // and skip those that were removed meanwhile.
    const std::vector<PellowHostEventTarget::Handler> handlers = w->target.handlers;
    for (const auto& handler : handlers) {
        // Reading the flag is possible even if a handler destroyed the widget, because the raised
        // depth keeps its memory until LeaveDispatch below.
        if (w->destroyed)
            break;
        // The codes are read from the copy, so a code added to a handler during this dispatch
        // counts from the next event on.
        if (std::find(handler.codes.begin(), handler.codes.end(), code) == handler.codes.end())
            continue;
        const bool stillInstalled = std::any_of(w->target.handlers.begin(), w->target.handlers.end(), [&](auto& h) {
            return h.userData == handler.userData && h.callback == handler.callback;
        });
        if (!stillInstalled)
            continue;
        answer = handler.callback(code, nullptr, handler.userData, dictionary);
        // The first handler that answers with anything but kPellowNotHandled ends the walk and
        // supplies the result, so handlers installed earlier take precedence.
        if (answer != kPellowNotHandled)
            break;
    }
    LeaveDispatch();
    return answer;
}

// Sends an event to one widget about another. Setting 'diro' beforehand keeps Dispatch from
// writing the receiver there; the creation events use this to tell the workspace target about a
// new dock, tab group or toolbar.
std::int32_t DispatchWithView(PellowWidget* to, PELLOWFourCC code, PellowWidget* about)
{
    PellowDictionary dictionary;
    dictionary.values[kDiro] = {kTypeView, false, 0, about};
    return Dispatch(to, code, &dictionary);
}

// Works out visibility without changing anything. In a visible group with palettes A and B both
// open and A selected, A is visible and B is not; if the group or anything above it is hidden,
// neither is.
bool ComputeVisible(const PellowWidget* w, bool parentVisible)
{
    if (w->closed || !parentVisible)
        return false;
    if (IsItem(w) && w->parent && w->parent->kind == PellowWidgetKind::TabGroup)
        return w->parent->selected == w;
    return true;
}

// Walks parents before children and stores the new value before going down, since the children
// depend on it. No handler runs during the walk, so the tree cannot change under it; events are
// left to Refresh.
void Collect(PellowWidget* w, bool parentVisible, std::vector<std::pair<PellowWidget*, bool>>& changes)
{
    const bool now = ComputeVisible(w, parentVisible);
    if (now != w->visible) {
        w->visible = now;
        changes.emplace_back(w, now);
    }
    for (PellowWidget* c : w->children)
        Collect(c, now, changes);
}

// Recomputes the effective visibility below `w` (inclusive) and sends
// 'wevc' for each change.
void Refresh(PellowWidget* w)
{
    if (!Alive(w))
        return;
    std::vector<std::pair<PellowWidget*, bool>> changes;
    // Uses the parent's cached value, so a parent whose own state changed must be refreshed
    // itself. A widget without a parent counts as lying in a visible one.
    Collect(w, w->parent ? w->parent->visible : true, changes);
    if (changes.empty())
        return;
    ++F().dispatchDepth;  // keeps the changed widgets alive while handlers run
    for (auto& [widget, visible] : changes) {
        // A handler for an earlier entry may have destroyed this one. Its memory is still there
        // because the depth was raised above.
        if (widget->destroyed)
            continue;
        PellowDictionary dictionary;
        dictionary.values[kVisb] = {kTypeBool, visible, 0, nullptr};
        Dispatch(widget, PellowFourCC("wevc"), &dictionary);
        if (!widget->destroyed)
            Changed(widget);
    }
    LeaveDispatch();
}

// Goes by child order and returns null when no open child is left; pass null for except to
// consider them all.
PellowWidget* FirstOpenItem(PellowWidget* group, PellowWidget* except)
{
    for (PellowWidget* c : group->children)
        if (c != except && !c->closed)
            return c;
    return nullptr;
}

// Unlinks the widget from its parent but neither frees it nor takes it out of the live set. No
// visibility is recomputed here, so callers refresh the old parent when that matters.
void Detach(PellowWidget* w)
{
    PellowWidget* parent = w->parent;
    if (!parent)
        return;
    auto& siblings = parent->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), w), siblings.end());
    // With tabs A, B and C and B selected, taking B out selects A, or C if A is closed. If no tab
    // is open, the group ends up with no selection.
    if (parent->selected == w)
        parent->selected = FirstOpenItem(parent, nullptr);
    w->parent = nullptr;
    Changed(parent);
}

// The nesting rules: items go in tab groups, groups in panes, panes in either kind of dock, and
// docks in the workspace target or the container. Kinds that reach the default, such as the
// document dock and host views, can't be placed by PELLOWWidgetMove.
bool CanHold(const PellowWidget* parent, const PellowWidget* child)
{
    switch (child->kind) {
    case PellowWidgetKind::Palette:
    case PellowWidgetKind::Document: return parent->kind == PellowWidgetKind::TabGroup;
    case PellowWidgetKind::TabGroup: return parent->kind == PellowWidgetKind::TabPane;
    case PellowWidgetKind::TabPane:
        return parent->kind == PellowWidgetKind::Dock || parent->kind == PellowWidgetKind::DocumentDock;
    case PellowWidgetKind::Toolbar:
        return parent->kind == PellowWidgetKind::Dock || parent->kind == PellowWidgetKind::WorkspaceTarget;
    case PellowWidgetKind::Dock:
        return parent->kind == PellowWidgetKind::WorkspaceTarget ||
               parent->kind == PellowWidgetKind::ApplicationContainer;
    default: return false;
    }
}

// Does nothing if the flag already has the wanted value, so closing twice sends its events once.
void Close(PellowWidget* w, bool closed)
{
    if (w->closed == closed)
        return;
    w->closed = closed;
    PellowWidget* parent = w->parent;
    // A tab's state can change which sibling is selected, so the refresh starts at the group.
    // Closing selected A while B is open hides A and shows B in the same pass. Other widgets
    // affect only what lies below them.
    if (parent && parent->kind == PellowWidgetKind::TabGroup && IsItem(w)) {
        // A closed selected item stays selected while no other item is
        // open, so that the group still knows its front palette.
        if (closed && parent->selected == w) {
            if (PellowWidget* other = FirstOpenItem(parent, w))
                parent->selected = other;
        }
        else if (!closed && (!parent->selected || parent->selected->closed))
            parent->selected = w;
        Changed(w);
        Refresh(parent);
    } else {
        Changed(w);
        Refresh(w);
    }
    // The refresh ran handlers that may have destroyed the widget, so Alive has to come before its
    // kind is read. Only groups, panes and docks send 'wedi', and only on closing.
    if (closed && Alive(w) &&
        (w->kind == PellowWidgetKind::TabGroup || w->kind == PellowWidgetKind::TabPane ||
         w->kind == PellowWidgetKind::Dock))
        Dispatch(w, PellowFourCC("wedi"), nullptr);
}

// Marks the whole tree before the first deletion event, so that PruneEmpty and the refresh after a
// child's removal leave alone parents that are about to go anyway.
void MarkDying(PellowWidget* w)
{
    w->dying = true;
    for (PellowWidget* c : w->children)
        MarkDying(c);
}

void DestroyTree(PellowWidget* w)
{
    // Handlers run at several points below, so the liveness of the widget is tested again after
    // each of them.
    MarkDying(w);
    // Children first hear that they go, then the widget itself.
    const std::vector<PellowWidget*> children = w->children;
    // The walk uses a copy because Detach, called for a child, edits the real vector. A child may
    // also be gone already through a sibling's handler.
    for (PellowWidget* c : children)
        if (Alive(c))
            DestroyTree(c);
    if (!Alive(w))
        return;
    Dispatch(w, PellowFourCC("dlet"), nullptr);
    // A handler for 'dlet' may itself have destroyed the widget; the nested call has then done all
    // the steps below.
    if (!Alive(w))
        return;
    Framework& f = F();
    // The presenter hears of it while the widget is still linked to its parent and still in the
    // live set, so it can look at both.
    if (f.presenter)
        f.presenter->WidgetDestroyed(w);
    // Keeps the focus from naming a widget that no longer exists; PELLOWSetKeyboardFocus accepts
    // only live widgets for the same reason.
    if (f.focus.widget == w)
        f.focus = {};
    if (w->occluded)
        f.occluded.erase(std::remove(f.occluded.begin(), f.occluded.end(), w), f.occluded.end());
    PellowWidget* parent = w->parent;
    Detach(w);
    // From here on Alive rejects the handle. The memory may stay a little longer.
    w->destroyed = true;
    f.live.erase(w);
    // The shortcuts to well-known widgets are cleared, so their getters report an error rather
    // than hand out a dead handle.
    if (w == f.target)
        f.target = nullptr;
    if (w == f.container)
        f.container = nullptr;
    if (w == f.documentDock)
        f.documentDock = nullptr;
    for (auto& host : f.hostViews)
        if (host == w)
            host = nullptr;
    if (w == f.welcome)
        f.welcome = nullptr;
    // During a dispatch a caller further up the stack may still hold this pointer, so
    // LeaveDispatch does the delete later.
    if (f.dispatchDepth > 0)
        f.graveyard.push_back(w);
    else
        delete w;
    // Detach may have selected another tab, which now has to become visible. A dying parent is
    // skipped, since its tabs are all on their way out.
    if (parent && Alive(parent) && !parent->dying && parent->kind == PellowWidgetKind::TabGroup)
        Refresh(parent);
}

// A tab group, tab pane or floating dock left empty goes, and so on up.
void PruneEmpty(PellowWidget* w)
{
    // The docks on the container's edges have other anchors and stay when empty. The container's
    // document dock keeps the default floating anchor, so the test for the workspace target as
    // parent is what spares it. When the last document of a floating window goes, its group, pane
    // and dock follow, and the loop ends at the target. A null widget ends it at once.
    while (Alive(w) && !w->dying && w->children.empty() &&
           (w->kind == PellowWidgetKind::TabGroup || w->kind == PellowWidgetKind::TabPane ||
            ((w->kind == PellowWidgetKind::Dock || w->kind == PellowWidgetKind::DocumentDock) &&
             w->anchor == kPellowAnchorFloating && w->parent == F().target))) {
        // Read before the destruction, after which the widget may be freed.
        PellowWidget* parent = w->parent;
        DestroyTree(w);
        w = parent;
    }
}

PELLOWSize ItemSize(const PellowWidget* item)
{
    return item->current;
}

PELLOWSize GroupSize(const PellowWidget* group)
{
    // A group takes the size of its selected tab, else of its first open one, else zero. The
    // const_cast only serves to call FirstOpenItem, which changes nothing.
    const PellowWidget* item = group->selected ? group->selected : FirstOpenItem(const_cast<PellowWidget*>(group), nullptr);
    return item ? ItemSize(item) : PELLOWSize{};
}

// Children stand one below another: the width is the widest, the height the sum. Parts of 200 by
// 100 and 250 by 50 give 250 by 150. The same rule stacks groups in a pane, and panes and toolbars
// in a dock.
PELLOWSize StackSize(const PellowWidget* w)
{
    PELLOWSize size;
    for (const PellowWidget* c : w->children) {
        PELLOWSize s;
        if (c->kind == PellowWidgetKind::TabGroup)
            s = GroupSize(c);
        else if (c->kind == PellowWidgetKind::TabPane)
            s = StackSize(c);
        else if (c->kind == PellowWidgetKind::Toolbar)
            s = c->current;
        size.width = std::max(size.width, s.width);
        size.height += s.height;
    }
    return size;
}

PELLOWRect ComputeBounds(const PellowWidget* w)
{
    // What was reported wins over the computed layout, so code that moves or resizes a widget has
    // to clear or adjust it, or the change will not show here.
    if (w->hasReportedBounds)
        return w->reportedBounds;
    Framework& f = F();
    switch (w->kind) {
    case PellowWidgetKind::ApplicationContainer: return f.containerFrame;
    case PellowWidgetKind::WorkspaceTarget: return f.screen;
    case PellowWidgetKind::DocumentDock:
        // The document dock in the container takes the container's corner and its own current
        // size; only one that floats under the target goes on to the dock rules.
        if (w->anchor != kPellowAnchorFloating || w->parent != f.target) {
            const PELLOWRect parent = w->parent ? ComputeBounds(w->parent) : PELLOWRect{};
            return {parent.x, parent.y, w->current.width, w->current.height};
        }
        [[fallthrough]];
    case PellowWidgetKind::Dock: {
        const PELLOWSize size = StackSize(w);
        if (w->anchor == kPellowAnchorFloating)
            return {w->origin.x, w->origin.y, size.width, size.height};
        // Docked sides span the container and take their thickness from the stack. With a
        // container at x 0 and 1000 wide, a right dock 300 wide starts at 700 and has the
        // container's full height. The default is the bottom edge, placed the same way from below.
        const PELLOWRect c = f.containerFrame;
        switch (w->anchor) {
        case kPellowAnchorLeft: return {c.x, c.y, size.width, c.height};
        case kPellowAnchorRight: return {c.x + c.width - size.width, c.y, size.width, c.height};
        case kPellowAnchorTop: return {c.x, c.y, c.width, size.height};
        default: return {c.x, c.y + c.height - size.height, c.width, size.height};
        }
    }
    case PellowWidgetKind::TabPane:
    case PellowWidgetKind::Toolbar: {
        const PELLOWRect dock = w->parent ? ComputeBounds(w->parent) : PELLOWRect{};
        // Sums the heights of the siblings above this one. After a pane 100 high and a toolbar 30
        // high, the next child starts 130 below the dock's top.
        float offset = 0;
        if (w->parent)
            for (const PellowWidget* sibling : w->parent->children) {
                if (sibling == w)
                    break;
                offset += sibling->kind == PellowWidgetKind::TabPane ? StackSize(sibling).height : sibling->current.height;
            }
        const PELLOWSize size = w->kind == PellowWidgetKind::TabPane ? StackSize(w) : w->current;
        return {dock.x, dock.y + offset, size.width, size.height};
    }
    case PellowWidgetKind::TabGroup: {
        const PELLOWRect pane = w->parent ? ComputeBounds(w->parent) : PELLOWRect{};
        float offset = 0;
        if (w->parent)
            for (const PellowWidget* sibling : w->parent->children) {
                if (sibling == w)
                    break;
                offset += GroupSize(sibling).height;
            }
        const PELLOWSize size = GroupSize(w);
        return {pane.x, pane.y + offset, size.width, size.height};
    }
    default: {
        // Tabs of a group share its corner, since only one of them shows at a time. Other kinds
        // without a rule of their own land here too.
        const PELLOWRect group = w->parent ? ComputeBounds(w->parent) : PELLOWRect{};
        return {group.x, group.y, w->current.width, w->current.height};
    }
    }
}

// Where the limits contradict each other the minimum wins: with minimum 100 and maximum 50, the
// upper limit is first raised to 100, so the result is 100 for any input.
PELLOWSize Clamp(PELLOWSize size, PELLOWSize minimum, PELLOWSize maximum)
{
    size.width = std::max(minimum.width, std::min(size.width, std::max(minimum.width, maximum.width)));
    size.height = std::max(minimum.height, std::min(size.height, std::max(minimum.height, maximum.height)));
    return size;
}

// Returns from the calling function when the condition fails. The status is evaluated only in that
// case, which PELLOWToolbarCreate uses to clean up inside the argument. The do/while makes the
// macro a single statement, so it works under an if without braces.
#define PELLOW_CHECK(cond, status)                                                                                     \
    do {                                                                                                               \
        if (!(cond))                                                                                                   \
            return (status);                                                                                           \
    } while (0)
// Has to come before any field of the handle is read, PELLOW_KIND included, since that one reads
// through the pointer.
#define PELLOW_LIVE(w) PELLOW_CHECK(Alive(w), kPellowErrBadParameter)
#define PELLOW_KIND(w, k) PELLOW_CHECK((w)->kind == (k), kPellowErrWrongKind)

} // namespace

std::string PellowFourCCText(PELLOWFourCC code)
{
    // The highest byte becomes the first character: 0x77657663 gives "wevc". Bytes that can't be
    // printed are passed through as they are.
    std::string text(4, ' ');
    for (int i = 0; i < 4; ++i)
        text[i] = static_cast<char>((code >> (24 - 8 * i)) & 0xFF);
    return text;
}

// ---- dictionaries

PELLOWStatus PELLOWDictionaryCreate(PELLOWDictionaryRef* out)
{
    // The dictionary belongs to the caller, who frees it with PELLOWDictionaryDestroy.
    PELLOW_CHECK(out, kPellowErrBadParameter);
    *out = new PellowDictionary;
    return kPellowOK;
}

PELLOWStatus PELLOWDictionaryDestroy(PELLOWDictionaryRef dictionary)
{
    // Deleting null is harmless in C++, so a null handle also returns success.
    delete dictionary;
    return kPellowOK;
}

PELLOWStatus PELLOWDictionarySetBool(PELLOWDictionaryRef d, PELLOWFourCC key, bool value)
{
    PELLOW_CHECK(d, kPellowErrBadParameter);
    d->values[key] = {kTypeBool, value, 0, nullptr};
    return kPellowOK;
}

PELLOWStatus PELLOWDictionaryGetBool(PELLOWDictionaryRef d, PELLOWFourCC key, bool* out)
{
    PELLOW_CHECK(d && out, kPellowErrBadParameter);
    auto it = d->values.find(key);
    // A value of another type is reported as not found, just like a missing key, and the output is
    // left untouched. PELLOWDictionaryGetValueType tells the two cases apart.
    PELLOW_CHECK(it != d->values.end() && it->second.type == kTypeBool, kPellowErrNotFound);
    *out = it->second.boolean;
    return kPellowOK;
}

PELLOWStatus PELLOWDictionarySetView(PELLOWDictionaryRef d, PELLOWFourCC key, PELLOWWidgetRef value)
{
    PELLOW_CHECK(d, kPellowErrBadParameter);
    // The handle is stored without a liveness check, so a view read back later may be dead by then
    // and still has to pass the checks of the call it is given to.
    d->values[key] = {kTypeView, false, 0, value};
    return kPellowOK;
}

PELLOWStatus PELLOWDictionaryGetView(PELLOWDictionaryRef d, PELLOWFourCC key, PELLOWWidgetRef* out)
{
    PELLOW_CHECK(d && out, kPellowErrBadParameter);
    auto it = d->values.find(key);
    PELLOW_CHECK(it != d->values.end() && it->second.type == kTypeView, kPellowErrNotFound);
    *out = it->second.view;
    return kPellowOK;
}

PELLOWStatus PELLOWDictionarySetLong(PELLOWDictionaryRef d, PELLOWFourCC key, std::int32_t value)
{
    PELLOW_CHECK(d, kPellowErrBadParameter);
    d->values[key] = {kTypeLong, false, value, nullptr};
    return kPellowOK;
}

PELLOWStatus PELLOWDictionaryGetLong(PELLOWDictionaryRef d, PELLOWFourCC key, std::int32_t* out)
{
    PELLOW_CHECK(d && out, kPellowErrBadParameter);
    auto it = d->values.find(key);
    PELLOW_CHECK(it != d->values.end() && it->second.type == kTypeLong, kPellowErrNotFound);
    *out = it->second.number;
    return kPellowOK;
}

PELLOWStatus PELLOWDictionaryGetValueType(PELLOWDictionaryRef d, PELLOWFourCC key, PELLOWFourCC* out)
{
    PELLOW_CHECK(d && out, kPellowErrBadParameter);
    auto it = d->values.find(key);
    PELLOW_CHECK(it != d->values.end(), kPellowErrNotFound);
    *out = it->second.type;
    return kPellowOK;
}

// ---- life

PELLOWStatus PELLOWInitialize(const PELLOWInitRecord* record)
{
    PELLOW_CHECK(record && record->version == 4, kPellowErrBadParameter);
    Framework& f = F();
    // A repeated call succeeds and changes nothing, so the existing tree survives it.
    if (f.initialized)
        return kPellowOK;
    f.initialized = true;
    f.target = NewWidget(PellowWidgetKind::WorkspaceTarget, nullptr);
    // The root is visible from the start, and the visibility of everything below it is worked out
    // from that.
    f.target->visible = true;
    // Made now but handed out only while PELLOWWorkspaceEnableWelcomeScreen has switched it on.
    f.welcome = NewWidget(PellowWidgetKind::WelcomeScreen, nullptr);
    return kPellowOK;
}

PELLOWStatus PELLOWTerminate()
{
    Framework& f = F();
    PELLOW_CHECK(f.initialized, kPellowErrNotInitialized);
    // The main tree goes first, then the welcome screen, which stands outside it, and last the
    // widgets without a parent, such as palettes never put in a group.
    if (f.target)
        DestroyTree(f.target);
    if (f.welcome)
        DestroyTree(f.welcome);
    // Works on a copy because DestroyTree erases from the live set. Alive is asked again since a
    // handler may have destroyed a later entry; widgets with a parent go along with their root.
    for (PellowWidget* w : std::vector<PellowWidget*>(f.live.begin(), f.live.end()))
        if (Alive(w) && !w->parent)
            DestroyTree(w);
    // The presenter and the screen frame are set from outside and outlive the reset, so a later
    // PELLOWInitialize finds them in place.
    PellowPresenter* presenter = f.presenter;
    PELLOWRect screen = f.screen;
    f = Framework();
    f.presenter = presenter;
    f.screen = screen;
    return kPellowOK;
}

bool PELLOWIsInitialized()
{
    return F().initialized;
}

// ---- workspace

PELLOWStatus PELLOWGetWorkspaceTarget(PELLOWWidgetRef* out)
{
    PELLOW_CHECK(out, kPellowErrBadParameter);
    PELLOW_CHECK(F().target, kPellowErrNotInitialized);
    *out = F().target;
    return kPellowOK;
}

PELLOWStatus PELLOWWorkspacePerformLayout()
{
    Framework& f = F();
    PELLOW_CHECK(f.initialized, kPellowErrNotInitialized);
    // A layout asked for while suspended is neither counted nor passed to the presenter, yet the
    // call succeeds; the last resume makes up for it.
    if (f.suspend > 0)
        return kPellowOK;
    ++f.layouts;
    if (f.presenter)
        f.presenter->LayoutPerformed();
    return kPellowOK;
}

PELLOWStatus PELLOWWorkspaceSuspendResumeLayout(std::int32_t suspend, std::int32_t)
{
    Framework& f = F();
    PELLOW_CHECK(f.initialized, kPellowErrNotInitialized);
    // Calls nest: after two suspensions the first resume only lowers the count and the second
    // performs one layout. A resume without a matching suspension does nothing. The second
    // parameter is ignored.
    if (suspend)
        ++f.suspend;
    else if (f.suspend > 0 && --f.suspend == 0)
        PELLOWWorkspacePerformLayout();
    return kPellowOK;
}

PELLOWStatus PELLOWWorkspaceGetLayoutSuspendCount(std::int32_t* out)
{
    PELLOW_CHECK(out, kPellowErrBadParameter);
    *out = F().suspend;
    return kPellowOK;
}

PELLOWStatus PELLOWWorkspaceGetLayoutCount(std::int32_t* out)
{
    PELLOW_CHECK(out, kPellowErrBadParameter);
    *out = F().layouts;
    return kPellowOK;
}

PELLOWStatus PELLOWWorkspaceGetWelcomeScreen(PELLOWWidgetRef* out)
{
    PELLOW_CHECK(out, kPellowErrBadParameter);
    // The screen exists since initialization, but while it is disabled callers are told it is not
    // found.
    PELLOW_CHECK(F().welcome && F().welcomeEnabled, kPellowErrNotFound);
    *out = F().welcome;
    return kPellowOK;
}

PELLOWStatus PELLOWWorkspaceEnableWelcomeScreen(bool enable)
{
    F().welcomeEnabled = enable;
    return kPellowOK;
}

PELLOWStatus PELLOWWorkspaceInvalidateUI()
{
    PELLOW_CHECK(F().initialized, kPellowErrNotInitialized);
    if (F().presenter && F().target)
        F().presenter->WidgetChanged(F().target);
    return kPellowOK;
}

PELLOWStatus PELLOWGetDocumentArea(PELLOWRect* out)
{
    PELLOW_CHECK(out, kPellowErrBadParameter);
    Framework& f = F();
    // Needs the container's document dock to exist, but the area returned is the whole container
    // frame, with no room taken off for docks.
    PELLOW_CHECK(f.documentDock, kPellowErrNotFound);
    *out = f.containerFrame;
    return kPellowOK;
}

PELLOWStatus PELLOWAdjustUIVisibility(std::int32_t flag)
{
    Framework& f = F();
    PELLOW_CHECK(f.initialized, kPellowErrNotInitialized);
    PELLOW_CHECK(flag == 0 || flag == 1, kPellowErrBadParameter);
    // Flag 0 toggles and flag 1 always shows. From the visible state, 0 hides, another 0 shows
    // again, and 1 changes nothing and so sends no notice.
    const bool hidden = flag == 0 ? !f.uiHidden : false;
    if (hidden != f.uiHidden) {
        f.uiHidden = hidden;
        if (f.target)
            Changed(f.target);
    }
    return kPellowOK;
}

PELLOWStatus PELLOWGetUIHidden(bool* out)
{
    PELLOW_CHECK(out, kPellowErrBadParameter);
    *out = F().uiHidden;
    return kPellowOK;
}

PELLOWStatus PELLOWGetScreenMode(std::uint32_t* out)
{
    PELLOW_CHECK(out, kPellowErrBadParameter);
    *out = F().screenMode;
    return kPellowOK;
}

PELLOWStatus PELLOWChangeScreenMode(std::uint32_t mode)
{
    PELLOW_CHECK(mode <= 2, kPellowErrBadParameter);
    Framework& f = F();
    if (f.screenMode != mode) {
        f.screenMode = mode;
        if (f.target)
            Changed(f.target);
    }
    return kPellowOK;
}

PELLOWStatus PELLOWCloseDrawer()
{
    // Accepted for callers that expect it; no state is read or changed.
    return kPellowOK;
}

PELLOWStatus PELLOWSetLogLevel(std::int32_t level)
{
    F().logLevel = level;
    return kPellowOK;
}

PELLOWStatus PELLOWGetMainScreenVisibleFrame(PELLOWRect* out)
{
    PELLOW_CHECK(out, kPellowErrBadParameter);
    *out = F().screen;
    return kPellowOK;
}

PELLOWStatus PELLOWSetMainScreenVisibleFrame(const PELLOWRect& frame)
{
    // This frame also serves as the bounds of the workspace target in ComputeBounds.
    F().screen = frame;
    return kPellowOK;
}

// ---- application container

PELLOWStatus PELLOWOSXApplicationContainerCreate(const void* icon, const PELLOWRect& frame, PELLOWWidgetRef* out)
{
    Framework& f = F();
    PELLOW_CHECK(out, kPellowErrBadParameter);
    PELLOW_CHECK(f.target, kPellowErrNotInitialized);
    // There can be one container at a time; a second is refused until the first is destroyed,
    // which clears f.container.
    PELLOW_CHECK(!f.container, kPellowErrRefused);
    f.containerFrame = frame;
    f.container = NewWidget(PellowWidgetKind::ApplicationContainer, f.target);
    f.container->icons[0] = icon;
    // The order of creation fixes the order of the container's children: left, right, top and
    // bottom dock, then the document dock, then the two host views.
    for (std::int32_t anchor : {kPellowAnchorLeft, kPellowAnchorRight, kPellowAnchorTop, kPellowAnchorBottom}) {
        PellowWidget* dock = NewWidget(PellowWidgetKind::Dock, f.container);
        dock->anchor = anchor;
        dock->contentKinds = anchor == kPellowAnchorLeft || anchor == kPellowAnchorRight ? 3u : 2u;
    }
    // The anchor is left at its default, which is the floating one. Code that looks for floating
    // document windows therefore also checks that the parent is the workspace target.
    f.documentDock = NewWidget(PellowWidgetKind::DocumentDock, f.container);
    for (auto& host : f.hostViews)
        host = NewWidget(PellowWidgetKind::HostView, f.container);
    // The new widgets were made with visible false; this pass gives them their real state in one
    // go.
    Refresh(f.container);
    Changed(f.container);
    *out = f.container;
    return kPellowOK;
}

PELLOWStatus PELLOWGetApplicationContainer(PELLOWWidgetRef* out)
{
    PELLOW_CHECK(out, kPellowErrBadParameter);
    PELLOW_CHECK(F().container, kPellowErrNotFound);
    *out = F().container;
    return kPellowOK;
}

PELLOWStatus PELLOWApplicationContainerChangeIcon(PELLOWWidgetRef container, const void* icon)
{
    PELLOW_LIVE(container);
    PELLOW_KIND(container, PellowWidgetKind::ApplicationContainer);
    container->icons[0] = icon;
    if (F().presenter)
        F().presenter->WidgetChanged(container);
    return kPellowOK;
}

PELLOWStatus PELLOWApplicationContainerGetIcon(PELLOWWidgetRef container, const void** out)
{
    PELLOW_LIVE(container);
    PELLOW_CHECK(out, kPellowErrBadParameter);
    PELLOW_KIND(container, PellowWidgetKind::ApplicationContainer);
    *out = container->icons[0];
    return kPellowOK;
}

PELLOWStatus PELLOWApplicationContainerGetDocumentDock(PELLOWWidgetRef container, PELLOWWidgetRef* out)
{
    PELLOW_LIVE(container);
    PELLOW_CHECK(out, kPellowErrBadParameter);
    PELLOW_KIND(container, PellowWidgetKind::ApplicationContainer);
    // Answers from the framework-wide state, as there is only one container; the handle passed in
    // serves only to be checked.
    PELLOW_CHECK(F().documentDock, kPellowErrNotFound);
    *out = F().documentDock;
    return kPellowOK;
}

PELLOWStatus PELLOWApplicationContainerGetHostView(PELLOWWidgetRef container, std::int32_t index, PELLOWWidgetRef* out)
{
    PELLOW_LIVE(container);
    PELLOW_CHECK(out && index >= 0 && index < 2, kPellowErrBadParameter);
    PELLOW_KIND(container, PellowWidgetKind::ApplicationContainer);
    PELLOW_CHECK(F().hostViews[index], kPellowErrNotFound);
    *out = F().hostViews[index];
    return kPellowOK;
}

PELLOWStatus PELLOWApplicationContainerGetHostViewPreferredSize(PELLOWWidgetRef container, std::int32_t index,
                                                              PELLOWSize* out)
{
    PELLOW_LIVE(container);
    PELLOW_CHECK(out && index >= 0 && index < 2, kPellowErrBadParameter);
    PELLOW_KIND(container, PellowWidgetKind::ApplicationContainer);
    *out = F().hostViewPreferred[index];
    return kPellowOK;
}

PELLOWStatus PELLOWApplicationContainerChangeHostViewPreferredSize(PELLOWWidgetRef container, std::int32_t index,
                                                                   const PELLOWSize& size)
{
    PELLOW_LIVE(container);
    PELLOW_CHECK(index >= 0 && index < 2, kPellowErrBadParameter);
    PELLOW_KIND(container, PellowWidgetKind::ApplicationContainer);
    // Kept as a wish of the caller: the host view's own size does not change and the presenter is
    // not told.
    F().hostViewPreferred[index] = size;
    return kPellowOK;
}

PELLOWStatus PELLOWApplicationContainerSelectWorkspaceMenuItem(PELLOWWidgetRef container, std::int32_t commandID)
{
    PELLOW_LIVE(container);
    F().workspaceMenuItem = commandID;
    return kPellowOK;
}

PELLOWStatus PELLOWApplicationContainerChangePreferredBounds(PELLOWWidgetRef container, const PELLOWRect& frame)
{
    PELLOW_LIVE(container);
    // A frame of zero size is accepted, a negative one is not. The new frame moves the docked
    // sides as well, since their bounds are computed from it on demand.
    PELLOW_CHECK(frame.width >= 0 && frame.height >= 0, kPellowErrBadParameter);
    Framework& f = F();
    PELLOW_CHECK(container == f.container, kPellowErrBadParameter);
    f.containerFrame = frame;
    Refresh(f.container);
    Changed(f.container);
    return kPellowOK;
}

PELLOWStatus PELLOWApplicationContainerGetPreferredBounds(PELLOWWidgetRef container, PELLOWRect* out)
{
    PELLOW_LIVE(container);
    PELLOW_CHECK(out, kPellowErrBadParameter);
    *out = F().containerFrame;
    return kPellowOK;
}

PELLOWStatus PELLOWApplicationContainerChangeZoomed(PELLOWWidgetRef container, bool zoomed)
{
    PELLOW_LIVE(container);
    Framework& f = F();
    PELLOW_CHECK(container == f.container, kPellowErrBadParameter);
    // Only the flag changes; the container frame keeps its value, so the bounds before zooming are
    // not lost.
    if (f.containerZoomed != zoomed) {
        f.containerZoomed = zoomed;
        Changed(f.container);
    }
    return kPellowOK;
}

PELLOWStatus PELLOWApplicationContainerGetZoomed(PELLOWWidgetRef container, bool* out)
{
    PELLOW_LIVE(container);
    PELLOW_CHECK(out, kPellowErrBadParameter);
    *out = F().containerZoomed;
    return kPellowOK;
}

PELLOWStatus PELLOWApplicationContainerGetSelectedWorkspaceMenuItem(PELLOWWidgetRef container, std::int32_t* out)
{
    PELLOW_LIVE(container);
    PELLOW_CHECK(out, kPellowErrBadParameter);
    *out = F().workspaceMenuItem;
    return kPellowOK;
}

// ---- widgets

PELLOWStatus PELLOWWidgetGetKind(PELLOWWidgetRef w, PellowWidgetKind* out)
{
    PELLOW_LIVE(w);
    PELLOW_CHECK(out, kPellowErrBadParameter);
    *out = w->kind;
    return kPellowOK;
}

PELLOWStatus PELLOWWidgetGetParent(PELLOWWidgetRef w, PELLOWWidgetRef* out)
{
    PELLOW_LIVE(w);
    PELLOW_CHECK(out, kPellowErrBadParameter);
    *out = w->parent;
    return kPellowOK;
}

PELLOWStatus PELLOWWidgetGetChildCount(PELLOWWidgetRef w, std::uint16_t* out)
{
    PELLOW_LIVE(w);
    // The count is capped at 65535, the most the 16-bit result can hold; without the cap 65536
    // children would read as 0.
    PELLOW_CHECK(out, kPellowErrBadParameter);
    *out = static_cast<std::uint16_t>(std::min<std::size_t>(w->children.size(), 0xFFFF));
    return kPellowOK;
}

PELLOWStatus PELLOWWidgetGetNthChild(PELLOWWidgetRef w, std::uint16_t index, PELLOWWidgetRef* out)
{
    PELLOW_LIVE(w);
    PELLOW_CHECK(out, kPellowErrBadParameter);
    PELLOW_CHECK(index < w->children.size(), kPellowErrNotFound);
    *out = w->children[index];
    return kPellowOK;
}

PELLOWStatus PELLOWWidgetGetIsClosed(PELLOWWidgetRef w, bool* out)
{
    // Reports the widget's own flag only; PELLOWWidgetGetEffectiveVisibility also takes ancestors
    // and tab selection into account.
    PELLOW_LIVE(w);
    PELLOW_CHECK(out, kPellowErrBadParameter);
    *out = w->closed;
    return kPellowOK;
}

PELLOWStatus PELLOWWidgetChangeIsClosed(PELLOWWidgetRef w, bool closed)
{
    PELLOW_LIVE(w);
    Close(w, closed);
    return kPellowOK;
}

PELLOWStatus PELLOWWidgetGetEffectiveVisibility(PELLOWWidgetRef w, bool* out)
{
    // Returns the cached value from the last refresh, so a tab that is open but not selected gives
    // false.
    PELLOW_LIVE(w);
    PELLOW_CHECK(out, kPellowErrBadParameter);
    *out = w->visible;
    return kPellowOK;
}

PELLOWStatus PELLOWWidgetShow(PELLOWWidgetRef w)
{
    PELLOW_LIVE(w);
    // Opens from the top down so that each level hears of it once.
    std::vector<PellowWidget*> chain;
    // Collected from the widget upwards and then walked backwards, so opening begins at the root.
    for (PellowWidget* p = w; p; p = p->parent)
        chain.push_back(p);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        PellowWidget* p = *it;
        // Opening an upper level runs handlers, which may destroy a lower one. The levels already
        // opened then stay open.
        if (!Alive(p))
            return kPellowErrBadParameter;
        if (p->kind == PellowWidgetKind::WorkspaceTarget)
            continue;  // the workspace opens only when it is told to
        Close(p, false);
        // Close alone changes the selection only when there is none or the selected tab is closed.
        // If A is open and selected, opening B leaves A in front, so B has to be selected here.
        if (IsItem(p) && p->parent && p->parent->kind == PellowWidgetKind::TabGroup && p->parent->selected != p) {
            p->parent->selected = p;
            Changed(p->parent);
            Refresh(p->parent);
        }
    }
    MoveDockToFront(w);
    // A widget shown in a window kept as a desktop icon brings the window back.
    PellowWidget* window = PlatformWindowOf(w);
    if (window->miniaturized) {
        window->miniaturized = false;
        if (F().container)
            Changed(F().container);
    }
    Changed(w);
    return kPellowOK;
}

PELLOWStatus PELLOWWidgetBringToFront(PELLOWWidgetRef w)
{
    PELLOW_LIVE(w);
    // Only raises the dock; a closed widget stays closed, unlike with PELLOWWidgetShow.
    MoveDockToFront(w);
    Changed(w);
    return kPellowOK;
}

PELLOWStatus PELLOWWidgetMove(PELLOWWidgetRef w, PELLOWWidgetRef parent, std::int32_t index)
{
    PELLOW_LIVE(w);
    PELLOW_LIVE(parent);
    PELLOW_CHECK(CanHold(parent, w), kPellowErrWrongKind);
    // Turns down the widget itself and anything below it as the new parent, as this would make a
    // loop and the walks along parents would never end.
    for (PellowWidget* p = parent; p; p = p->parent)
        PELLOW_CHECK(p != w, kPellowErrBadParameter);
    PellowWidget* old = w->parent;
    // The widget is taken out before the index is applied, so within one parent the index counts
    // without it. Moving A in [A, B, C] to index 2 first leaves [B, C], then appends, giving [B,
    // C, A].
    Detach(w);
    w->parent = parent;
    if (index < 0 || index >= static_cast<std::int32_t>(parent->children.size()))
        parent->children.push_back(w);
    else
        parent->children.insert(parent->children.begin() + index, w);
    // An open tab becomes the selected one only if the group had no open selection, so a move does
    // not pull a visible tab from the front.
    if (IsItem(w) && parent->kind == PellowWidgetKind::TabGroup && !w->closed &&
        (!parent->selected || parent->selected->closed))
        parent->selected = w;
    Changed(parent);
    Changed(w);
    // The old group may have selected another tab in Detach. Handlers run in these refreshes, so
    // the old parent is tested before use.
    if (old && Alive(old))
        Refresh(old);
    Refresh(parent);
    // Comes last, once the widget has its new place, so that emptied groups, panes and floating
    // docks go without taking it along.
    PruneEmpty(old);
    return kPellowOK;
}

PELLOWStatus PELLOWWidgetDestroy(PELLOWWidgetRef w)
{
    PELLOW_LIVE(w);
    // The root can be destroyed only by PELLOWTerminate.
    PELLOW_CHECK(w != F().target, kPellowErrRefused);
    // Read now because the widget may be freed by the next call; PruneEmpty then clears away
    // whatever that left empty.
    PellowWidget* parent = w->parent;
    DestroyTree(w);
    PruneEmpty(parent);
    return kPellowOK;
}

PELLOWStatus PELLOWWidgetGetBounds(PELLOWWidgetRef w, PELLOWRect* out)
{
    PELLOW_LIVE(w);
    PELLOW_CHECK(out, kPellowErrBadParameter);
    *out = ComputeBounds(w);
    return kPellowOK;
}

PELLOWStatus PELLOWWidgetGetHostEventTarget(PELLOWWidgetRef w, PELLOWHostEventTargetRef* out)
{
    // The target is part of the widget itself, so the pointer handed out is good only as long as
    // the widget lives.
    PELLOW_LIVE(w);
    PELLOW_CHECK(out, kPellowErrBadParameter);
    *out = &w->target;
    return kPellowOK;
}

PELLOWStatus PELLOWWidgetGetPlatformWindow(PELLOWWidgetRef w, void** out)
{
    PELLOW_LIVE(w);
    // The result is the widget that stands for the window. Two widgets show in the same window
    // exactly when they get the same pointer.
    PELLOW_CHECK(out, kPellowErrBadParameter);
    *out = PlatformWindowOf(w);
    return kPellowOK;
}

PELLOWStatus PELLOWWidgetGetIsMiniaturized(PELLOWWidgetRef w, bool* out)
{
    PELLOW_LIVE(w);
    PELLOW_CHECK(out, kPellowErrBadParameter);
    *out = PlatformWindowOf(w)->miniaturized;
    return kPellowOK;
}

PELLOWStatus PELLOWWidgetChangeIsMiniaturized(PELLOWWidgetRef w, bool miniaturized)
{
    PELLOW_LIVE(w);
    // The flag is kept on the window's widget, so all widgets shown in one window share a single
    // state.
    PellowWidget* window = PlatformWindowOf(w);
    if (window->miniaturized == miniaturized)
        return kPellowOK;
    window->miniaturized = miniaturized;
    if (F().container)
        Changed(F().container);
    return kPellowOK;
}

PELLOWStatus PELLOWGetAllowApplicationContainerEmbedding(bool* out)
{
    PELLOW_CHECK(out, kPellowErrBadParameter);
    // Documents always show inside the application container here.
    *out = true;
    return kPellowOK;
}

PELLOWStatus PELLOWWidgetGetOccludedWidgets(PELLOWWidgetRef* list, std::int32_t capacity, std::int32_t* count)
{
    // The count is always the full number. If it exceeds the capacity, nothing is copied and the
    // call still succeeds: with 3 widgets and room for 2, count is 3 and the list is untouched.
    // Callers can ask with a null list and capacity 0 first, then come back with enough room.
    PELLOW_CHECK(count && capacity >= 0 && (list || capacity == 0), kPellowErrBadParameter);
    const std::vector<PellowWidget*>& occluded = F().occluded;
    *count = static_cast<std::int32_t>(occluded.size());
    if (*count > capacity)
        return kPellowOK;
    std::copy(occluded.begin(), occluded.end(), list);
    return kPellowOK;
}

PELLOWStatus PELLOWWidgetChangeIsOccluded(PELLOWWidgetRef w, bool occluded)
{
    PELLOW_LIVE(w);
    // Besides saving work, this keeps a widget from being listed twice.
    if (w->occluded == occluded)
        return kPellowOK;
    w->occluded = occluded;
    auto& list = F().occluded;
    if (occluded)
        list.push_back(w);
    else
        list.erase(std::remove(list.begin(), list.end(), w), list.end());
    return kPellowOK;
}

PELLOWStatus PELLOWWidgetInsertView(PELLOWWidgetRef w, nubraui::ui::UI_SubView* view, std::uint32_t)
{
    PELLOW_LIVE(w);
    // Only kinds that show content of their own take a view; docks, panes and groups merely
    // arrange others. The pointer is stored as it is, replacing any earlier one.
    PELLOW_CHECK(IsItem(w) || w->kind == PellowWidgetKind::HostView || w->kind == PellowWidgetKind::WelcomeScreen ||
                     w->kind == PellowWidgetKind::Toolbar,
                 kPellowErrWrongKind);
    w->view = view;
    Changed(w);
    return kPellowOK;
}

PELLOWStatus PELLOWWidgetGetView(PELLOWWidgetRef w, nubraui::ui::UI_SubView** out)
{
    PELLOW_LIVE(w);
    PELLOW_CHECK(out, kPellowErrBadParameter);
    *out = w->view;
    return kPellowOK;
}

bool PELLOWIsDock(PELLOWWidgetRef w)
{
    // Like the other kind tests below, this takes null and dead handles and answers false for
    // them.
    return Alive(w) && (w->kind == PellowWidgetKind::Dock || w->kind == PellowWidgetKind::DocumentDock);
}
bool PELLOWIsTabPane(PELLOWWidgetRef w)
{
    return Alive(w) && w->kind == PellowWidgetKind::TabPane;
}
bool PELLOWIsTabGroup(PELLOWWidgetRef w)
{
    return Alive(w) && w->kind == PellowWidgetKind::TabGroup;
}
bool PELLOWIsPalette(PELLOWWidgetRef w)
{
    return Alive(w) && w->kind == PellowWidgetKind::Palette;
}
bool PELLOWIsDocument(PELLOWWidgetRef w)
{
    return Alive(w) && w->kind == PellowWidgetKind::Document;
}
bool PELLOWIsToolbar(PELLOWWidgetRef w)
{
    return Alive(w) && w->kind == PellowWidgetKind::Toolbar;
}

// ---- docks

PELLOWStatus PELLOWDockCreate(std::int32_t anchor, std::uint32_t contentKinds, PELLOWWidgetRef* out)
{
    Framework& f = F();
    PELLOW_CHECK(out && anchor >= 0 && anchor <= 4, kPellowErrBadParameter);
    PELLOW_CHECK(f.target, kPellowErrNotInitialized);
    // A docked anchor goes into the container if there is one; a floating dock, or any dock made
    // before the container, hangs directly under the workspace target.
    PellowWidget* parent = anchor != kPellowAnchorFloating && f.container ? f.container : f.target;
    PellowWidget* dock = NewWidget(PellowWidgetKind::Dock, parent);
    dock->anchor = anchor;
    dock->contentKinds = contentKinds;
    // New docks start closed and appear only when PELLOWWidgetShow or another call opens them.
    dock->closed = true;
    Changed(dock);
    *out = dock;
    // Handlers of 'dck+' may destroy the new dock, which is then reported as refused. The output
    // was written before that, so it counts only when the call succeeds.
    DispatchWithView(f.target, PellowFourCC("dck+"), dock);
    return Alive(dock) ? kPellowOK : kPellowErrRefused;
}

PELLOWStatus PELLOWDockGetAnchor(PELLOWWidgetRef dock, std::int32_t* out)
{
    PELLOW_LIVE(dock);
    PELLOW_CHECK(out, kPellowErrBadParameter);
    PELLOW_CHECK(PELLOWIsDock(dock), kPellowErrWrongKind);
    *out = dock->anchor;
    return kPellowOK;
}

PELLOWStatus PELLOWDockGetContentKinds(PELLOWWidgetRef dock, std::uint32_t* out)
{
    PELLOW_LIVE(dock);
    PELLOW_CHECK(out, kPellowErrBadParameter);
    PELLOW_CHECK(PELLOWIsDock(dock), kPellowErrWrongKind);
    *out = dock->contentKinds;
    return kPellowOK;
}

PELLOWStatus PELLOWDockChangeContentKinds(PELLOWWidgetRef dock, std::uint32_t kinds)
{
    PELLOW_LIVE(dock);
    PELLOW_CHECK(PELLOWIsDock(dock), kPellowErrWrongKind);
    dock->contentKinds = kinds;
    return kPellowOK;
}

PELLOWStatus PELLOWDockChangeMode(PELLOWWidgetRef dock, std::int32_t mode)
{
    PELLOW_LIVE(dock);
    PELLOW_CHECK(PELLOWIsDock(dock), kPellowErrWrongKind);
    dock->dockMode = mode;
    return kPellowOK;
}

PELLOWStatus PELLOWDockGetPreferredOrigin(PELLOWWidgetRef dock, PELLOWPoint* out)
{
    PELLOW_LIVE(dock);
    PELLOW_CHECK(out, kPellowErrBadParameter);
    PELLOW_CHECK(PELLOWIsDock(dock), kPellowErrWrongKind);
    *out = dock->origin;
    return kPellowOK;
}

PELLOWStatus PELLOWDockChangePreferredOrigin(PELLOWWidgetRef dock, const PELLOWPoint& origin)
{
    PELLOW_LIVE(dock);
    PELLOW_CHECK(PELLOWIsDock(dock), kPellowErrWrongKind);
    dock->origin = origin;
    // Reported bounds take precedence over the origin, so their corner has to move along; their
    // size stays.
    if (dock->hasReportedBounds) {
        dock->reportedBounds.x = origin.x;
        dock->reportedBounds.y = origin.y;
    }
    Changed(dock);
    return kPellowOK;
}

// ---- tab panes

PELLOWStatus PELLOWTabPaneCreate(PELLOWWidgetRef dock, PELLOWWidgetRef neighbour, std::int32_t mode, PELLOWWidgetRef* out)
{
    PELLOW_LIVE(dock);
    PELLOW_CHECK(out && (mode == kPellowPaneExpanded || mode == kPellowPaneIconic), kPellowErrBadParameter);
    PELLOW_CHECK(PELLOWIsDock(dock), kPellowErrWrongKind);
    PELLOW_CHECK(dock->contentKinds & kPellowContentTabPanes, kPellowErrRefused);
    std::int32_t index = -1;
    if (neighbour) {
        // The neighbour must sit in this very dock, otherwise its position would say nothing about
        // where the pane belongs.
        PELLOW_CHECK(Alive(neighbour) && neighbour->parent == dock, kPellowErrBadParameter);
        // The new pane goes right after the neighbour: behind the first child it gets index 1.
        // Behind the last, the index equals the child count and NewWidget appends.
        index = static_cast<std::int32_t>(
            std::find(dock->children.begin(), dock->children.end(), neighbour) - dock->children.begin() + 1);
    }
    PellowWidget* pane = NewWidget(PellowWidgetKind::TabPane, dock, index);
    pane->paneMode = mode;
    // Set directly rather than through Refresh, so a new pane does not send 'wevc' for the state
    // it starts with.
    pane->visible = ComputeVisible(pane, dock->visible);
    Changed(dock);
    *out = pane;
    return kPellowOK;
}

PELLOWStatus PELLOWTabPaneGetMode(PELLOWWidgetRef pane, std::int32_t* out)
{
    PELLOW_LIVE(pane);
    PELLOW_CHECK(out, kPellowErrBadParameter);
    PELLOW_KIND(pane, PellowWidgetKind::TabPane);
    *out = pane->paneMode;
    return kPellowOK;
}

PELLOWStatus PELLOWTabPaneChangeMode(PELLOWWidgetRef pane, std::int32_t mode)
{
    PELLOW_LIVE(pane);
    PELLOW_KIND(pane, PellowWidgetKind::TabPane);
    PELLOW_CHECK(mode == kPellowPaneExpanded || mode == kPellowPaneIconic, kPellowErrBadParameter);
    pane->paneMode = mode;
    Changed(pane);
    return kPellowOK;
}

PELLOWStatus PELLOWTabPaneGetPreferredIconicLength(PELLOWWidgetRef pane, float* out)
{
    PELLOW_LIVE(pane);
    PELLOW_CHECK(out, kPellowErrBadParameter);
    PELLOW_KIND(pane, PellowWidgetKind::TabPane);
    *out = pane->iconicLength;
    return kPellowOK;
}

PELLOWStatus PELLOWTabPaneChangePreferredIconicLength(PELLOWWidgetRef pane, float length)
{
    PELLOW_LIVE(pane);
    PELLOW_KIND(pane, PellowWidgetKind::TabPane);
    pane->iconicLength = length;
    return kPellowOK;
}

// ---- tab groups

PELLOWStatus PELLOWTabGroupCreate(PELLOWWidgetRef pane, std::int32_t, PELLOWWidgetRef* out)
{
    PELLOW_LIVE(pane);
    PELLOW_CHECK(out, kPellowErrBadParameter);
    PELLOW_KIND(pane, PellowWidgetKind::TabPane);
    PellowWidget* group = NewWidget(PellowWidgetKind::TabGroup, pane);
    group->visible = ComputeVisible(group, pane->visible);
    Changed(pane);
    *out = group;
    PellowWidget* target = F().target;
    // As with docks, a 'tgc+' handler can turn the new group down by destroying it, so the output
    // is valid only with kPellowOK.
    DispatchWithView(target, PellowFourCC("tgc+"), group);
    return Alive(group) ? kPellowOK : kPellowErrRefused;
}

PELLOWStatus PELLOWTabGroupGetSelectedItem(PELLOWWidgetRef group, PELLOWWidgetRef* out)
{
    PELLOW_LIVE(group);
    PELLOW_CHECK(out, kPellowErrBadParameter);
    PELLOW_KIND(group, PellowWidgetKind::TabGroup);
    *out = group->selected;
    return kPellowOK;
}

PELLOWStatus PELLOWTabGroupChangeSelectedItem(PELLOWWidgetRef group, PELLOWWidgetRef item)
{
    PELLOW_LIVE(group);
    PELLOW_KIND(group, PellowWidgetKind::TabGroup);
    // Null is allowed and clears the selection, after which no tab of the group is visible. A
    // closed tab can be selected too, but it stays invisible until it is opened.
    PELLOW_CHECK(!item || (Alive(item) && item->parent == group), kPellowErrBadParameter);
    if (group->selected == item)
        return kPellowOK;
    group->selected = item;
    Changed(group);
    Refresh(group);
    return kPellowOK;
}

PELLOWStatus PELLOWTabGroupSelectNextOpenTabItem(PELLOWWidgetRef group, bool forward)
{
    PELLOW_LIVE(group);
    PELLOW_KIND(group, PellowWidgetKind::TabGroup);
    const auto& items = group->children;
    const std::int32_t n = static_cast<std::int32_t>(items.size());
    PELLOW_CHECK(n > 0, kPellowErrNotFound);
    // A selection that is not among the tabs gives n, and the start is then put just outside the
    // row: -1 going forward, so the first step lands on 0, or n going backward, so it lands on n -
    // 1.
    std::int32_t at = static_cast<std::int32_t>(std::find(items.begin(), items.end(), group->selected) - items.begin());
    if (at >= n)
        at = forward ? -1 : n;
    for (std::int32_t step = 1; step <= n; ++step) {
        // The second modulo makes up for C++ giving negative remainders. With three tabs, forward
        // from 2 gives 3 % 3 = 0, and backward from 0 gives -1, then 2. The last step comes back
        // to the starting tab, so a sole open tab simply stays selected.
        const std::int32_t i = ((at + (forward ? step : -step)) % n + n) % n;
        if (!items[i]->closed)
            return PELLOWTabGroupChangeSelectedItem(group, items[i]);
    }
    return kPellowErrNotFound;
}

// ---- palettes

PELLOWStatus PELLOWPaletteCreate(PELLOWWidgetRef parent, std::int32_t, const std::u16string& title,
                                 const PELLOWSize& preferred, const PELLOWSize& current, const PELLOWSize& minimum,
                                 const PELLOWSize& maximum, const PELLOWSize& unconstrained, std::int32_t,
                                 std::int32_t stateSizeCount, PELLOWWidgetRef* out)
{
    PELLOW_CHECK(out && stateSizeCount >= 1, kPellowErrBadParameter);
    // A palette may be made without a parent; it then belongs to no window until it is moved into
    // a tab group.
    PELLOW_CHECK(!parent || Alive(parent), kPellowErrBadParameter);
    PELLOW_CHECK(!parent || parent->kind == PellowWidgetKind::TabGroup, kPellowErrWrongKind);
    PellowWidget* palette = NewWidget(PellowWidgetKind::Palette, parent);
    palette->labels[0] = palette->labels[1] = title;
    palette->minimum = minimum;
    palette->maximum = maximum;
    palette->preferred = preferred;
    // The current size is held within the limits, while the preferred and unconstrained sizes are
    // kept exactly as passed.
    palette->current = Clamp(current, minimum, maximum);
    palette->unconstrained = unconstrained;
    palette->stateSizeCount = stateSizeCount;
    // Starting closed means invisible, which is what NewWidget already set, so no refresh is
    // needed. The group's selection is left alone until the palette is opened.
    palette->closed = true;
    if (parent)
        Changed(parent);
    *out = palette;
    return kPellowOK;
}

PELLOWStatus PELLOWPaletteChangeMenu(PELLOWWidgetRef palette, std::int32_t, std::int32_t hasMenu)
{
    PELLOW_LIVE(palette);
    PELLOW_KIND(palette, PellowWidgetKind::Palette);
    palette->hasMenu = hasMenu != 0;
    Changed(palette);
    return kPellowOK;
}

PELLOWStatus PELLOWPaletteGetHasMenu(PELLOWWidgetRef palette, bool* out)
{
    PELLOW_LIVE(palette);
    PELLOW_CHECK(out, kPellowErrBadParameter);
    *out = palette->hasMenu;
    return kPellowOK;
}

PELLOWStatus PELLOWWidgetChangeLabel(PELLOWWidgetRef w, std::int32_t variant, const std::u16string& label)
{
    PELLOW_LIVE(w);
    PELLOW_CHECK(variant >= 0 && variant <= 2, kPellowErrBadParameter);
    w->labels[variant] = label;
    Changed(w);
    return kPellowOK;
}

PELLOWStatus PELLOWWidgetGetLabel(PELLOWWidgetRef w, std::int32_t variant, std::u16string* out)
{
    PELLOW_LIVE(w);
    PELLOW_CHECK(out && variant >= 0 && variant <= 2, kPellowErrBadParameter);
    *out = w->labels[variant];
    return kPellowOK;
}

PELLOWStatus PELLOWPaletteChangeIcon(PELLOWWidgetRef palette, std::int32_t variant, const void* icon)
{
    PELLOW_LIVE(palette);
    PELLOW_CHECK(variant == 0 || variant == 1, kPellowErrBadParameter);
    palette->icons[variant] = icon;
    Changed(palette);
    return kPellowOK;
}

PELLOWStatus PELLOWPaletteGetIcon(PELLOWWidgetRef palette, std::int32_t variant, const void** out)
{
    PELLOW_LIVE(palette);
    PELLOW_CHECK(out && (variant == 0 || variant == 1), kPellowErrBadParameter);
    *out = palette->icons[variant];
    return kPellowOK;
}

PELLOWStatus PELLOWPaletteChangeSizes(PELLOWWidgetRef palette, const PELLOWSize& minimum, const PELLOWSize& preferred,
                                      const PELLOWSize& current, const PELLOWSize& maximum)
{
    PELLOW_LIVE(palette);
    PELLOW_CHECK(IsItem(palette) || palette->kind == PellowWidgetKind::Toolbar, kPellowErrWrongKind);
    palette->minimum = minimum;
    palette->maximum = maximum;
    palette->preferred = preferred;
    // Clamped against the new limits, which is why they are stored first.
    palette->current = Clamp(current, minimum, maximum);
    Changed(palette);
    return kPellowOK;
}

PELLOWStatus PELLOWPaletteChangePreferredSizes(PELLOWWidgetRef palette, const PELLOWSize& preferred)
{
    PELLOW_LIVE(palette);
    PELLOW_CHECK(IsItem(palette), kPellowErrWrongKind);
    palette->preferred = preferred;
    palette->unconstrained = preferred;
    // Both stored wishes keep the full value and only the current size is limited: a preferred
    // width of 500 under a maximum of 300 leaves preferred at 500 and current at 300.
    palette->current = Clamp(preferred, palette->minimum, palette->maximum);
    Changed(palette);
    return kPellowOK;
}

PELLOWStatus PELLOWPaletteGetSize(PELLOWWidgetRef palette, PELLOWSize* out)
{
    PELLOW_LIVE(palette);
    PELLOW_CHECK(out, kPellowErrBadParameter);
    *out = palette->current;
    return kPellowOK;
}

PELLOWStatus PELLOWPaletteGetMinimumSize(PELLOWWidgetRef palette, PELLOWSize* out)
{
    PELLOW_LIVE(palette);
    PELLOW_CHECK(out, kPellowErrBadParameter);
    *out = palette->minimum;
    return kPellowOK;
}

PELLOWStatus PELLOWPaletteGetMaximumSize(PELLOWWidgetRef palette, PELLOWSize* out)
{
    PELLOW_LIVE(palette);
    PELLOW_CHECK(out, kPellowErrBadParameter);
    *out = palette->maximum;
    return kPellowOK;
}

PELLOWStatus PELLOWPaletteGetPreferredSize(PELLOWWidgetRef palette, PELLOWSize* out)
{
    PELLOW_LIVE(palette);
    PELLOW_CHECK(out, kPellowErrBadParameter);
    *out = palette->preferred;
    return kPellowOK;
}

PELLOWStatus PELLOWPaletteGetUnconstrainedPreferredSize(PELLOWWidgetRef palette, PELLOWSize* out)
{
    PELLOW_LIVE(palette);
    PELLOW_CHECK(out, kPellowErrBadParameter);
    *out = palette->unconstrained;
    return kPellowOK;
}

PELLOWStatus PELLOWPaletteGetIsMinimized(PELLOWWidgetRef palette, bool* out)
{
    PELLOW_LIVE(palette);
    PELLOW_CHECK(out, kPellowErrBadParameter);
    *out = palette->minimized;
    return kPellowOK;
}

PELLOWStatus PELLOWPaletteChangeIsMinimized(PELLOWWidgetRef palette, bool minimized)
{
    PELLOW_LIVE(palette);
    // Only a flag for the presenter; the sizes are not touched, so they need no restoring
    // afterwards.
    palette->minimized = minimized;
    Changed(palette);
    return kPellowOK;
}

PELLOWStatus PELLOWPaletteShow(PELLOWWidgetRef palette, std::int32_t)
{
    PELLOW_LIVE(palette);
    PELLOW_CHECK(IsItem(palette) || palette->kind == PellowWidgetKind::Toolbar, kPellowErrWrongKind);
    return PELLOWWidgetShow(palette);
}

PELLOWStatus PELLOWPaletteHide(PELLOWWidgetRef palette)
{
    PELLOW_LIVE(palette);
    PELLOW_CHECK(IsItem(palette) || palette->kind == PellowWidgetKind::Toolbar, kPellowErrWrongKind);
    // Hiding by program sends no 'pldc'; that event is kept for PELLOWUserClosePalette.
    Close(palette, true);
    return kPellowOK;
}

// ---- documents

PELLOWStatus PELLOWDocumentCreate(PELLOWWidgetRef group, std::int32_t, PELLOWWidgetRef* out)
{
    PELLOW_CHECK(out, kPellowErrBadParameter);
    if (!group) {
        // A document of its own window: a floating document dock with one
        // tab pane and one tab group holds it.
        Framework& f = F();
        PELLOW_CHECK(f.target, kPellowErrNotInitialized);
        PellowWidget* dock = NewWidget(PellowWidgetKind::DocumentDock, f.target);
        dock->anchor = kPellowAnchorFloating;
        dock->contentKinds = kPellowContentTabPanes | kPellowContentDocuments;
        PellowWidget* pane = NewWidget(PellowWidgetKind::TabPane, dock);
        group = NewWidget(PellowWidgetKind::TabGroup, pane);
        Changed(dock);
    }
    PELLOW_LIVE(group);
    PELLOW_KIND(group, PellowWidgetKind::TabGroup);
    PellowWidget* document = NewWidget(PellowWidgetKind::Document, group);
    // Unlike palettes, documents start open, so the first one in a group can be selected at once.
    // Later ones join behind the current selection.
    if (!group->selected)
        group->selected = document;
    Changed(group);
    Refresh(group);
    *out = document;
    return kPellowOK;
}

PELLOWStatus PELLOWDocumentChangePreferredUnconstrainedSize(PELLOWWidgetRef document, const PELLOWSize& size)
{
    PELLOW_LIVE(document);
    PELLOW_KIND(document, PellowWidgetKind::Document);
    document->unconstrained = size;
    return kPellowOK;
}

PELLOWStatus PELLOWDocumentChangeWidthRange(PELLOWWidgetRef document, float minimum, float maximum)
{
    PELLOW_LIVE(document);
    PELLOW_KIND(document, PellowWidgetKind::Document);
    document->widthRange[0] = minimum;
    document->widthRange[1] = maximum;
    return kPellowOK;
}

PELLOWStatus PELLOWDocumentChangeHeightRange(PELLOWWidgetRef document, float minimum, float maximum)
{
    PELLOW_LIVE(document);
    PELLOW_KIND(document, PellowWidgetKind::Document);
    document->heightRange[0] = minimum;
    document->heightRange[1] = maximum;
    return kPellowOK;
}

PELLOWStatus PELLOWDocumentGetWidthRange(PELLOWWidgetRef document, float* minimum, float* maximum)
{
    PELLOW_LIVE(document);
    PELLOW_KIND(document, PellowWidgetKind::Document);
    PELLOW_CHECK(minimum && maximum, kPellowErrBadParameter);
    *minimum = document->widthRange[0];
    *maximum = document->widthRange[1];
    return kPellowOK;
}

PELLOWStatus PELLOWDocumentGetHeightRange(PELLOWWidgetRef document, float* minimum, float* maximum)
{
    PELLOW_LIVE(document);
    PELLOW_KIND(document, PellowWidgetKind::Document);
    PELLOW_CHECK(minimum && maximum, kPellowErrBadParameter);
    *minimum = document->heightRange[0];
    *maximum = document->heightRange[1];
    return kPellowOK;
}

namespace {

// The floating document dock a document floats in, or null.
PellowWidget* FloatingDocumentDockOf(PellowWidget* document)
{
    if (!Alive(document) || document->kind != PellowWidgetKind::Document)
        return nullptr;
    PellowWidget* w = document->parent;
    // Stops at the nearest dock of either kind. A document inside an ordinary floating dock
    // therefore does not count, nor does one in the container's own document dock, whose parent is
    // not the workspace target.
    while (w && w->kind != PellowWidgetKind::DocumentDock && w->kind != PellowWidgetKind::Dock)
        w = w->parent;
    return w && w->kind == PellowWidgetKind::DocumentDock && w->anchor == kPellowAnchorFloating &&
                   w->parent == F().target
               ? w
               : nullptr;
}

} // namespace

bool PELLOWDocumentIsFloating(PELLOWWidgetRef document)
{
    return FloatingDocumentDockOf(document) != nullptr;
}

PELLOWStatus PELLOWDocumentChangePreferredWindowBounds(PELLOWWidgetRef document, const PELLOWRect& bounds)
{
    PELLOW_LIVE(document);
    PELLOW_KIND(document, PellowWidgetKind::Document);
    document->preferredWindowBounds = bounds;
    // The bounds are always remembered, but they take effect here only if the document already
    // floats.
    if (PellowWidget* dock = FloatingDocumentDockOf(document)) {
        // The window opens there: its dock's origin, the document's size.
        dock->origin = PELLOWPoint{bounds.x, bounds.y};
        // Otherwise an earlier reported rectangle would go on hiding the new origin.
        dock->hasReportedBounds = false;
        document->current = PELLOWSize{bounds.width, bounds.height};
        Changed(dock);
    }
    Changed(document);
    return kPellowOK;
}

PELLOWStatus PELLOWDocumentGetPreferredWindowBounds(PELLOWWidgetRef document, PELLOWRect* out)
{
    PELLOW_LIVE(document);
    PELLOW_KIND(document, PellowWidgetKind::Document);
    PELLOW_CHECK(out, kPellowErrBadParameter);
    *out = document->preferredWindowBounds;
    return kPellowOK;
}

PELLOWStatus PELLOWDocumentGetFloatingWindowMargin(PELLOWWidgetRef document, float* left, float* top, float* right,
                                                   float* bottom)
{
    PELLOW_LIVE(document);
    PELLOW_KIND(document, PellowWidgetKind::Document);
    PELLOW_CHECK(left && top && right && bottom, kPellowErrBadParameter);
    PELLOW_CHECK(PELLOWDocumentIsFloating(document), kPellowErrRefused);
    // The platform window's frame lies outside the document: no margin.
    *left = *top = *right = *bottom = 0;
    return kPellowOK;
}

// ---- toolbars

PELLOWStatus PELLOWToolbarCreate(PELLOWWidgetRef parent, const std::u16string& title, PELLOWWidgetRef* out)
{
    Framework& f = F();
    PELLOW_CHECK(out, kPellowErrBadParameter);
    PELLOW_CHECK(f.target, kPellowErrNotInitialized);
    PellowWidget* into = parent ? parent : f.target;
    PELLOW_LIVE(into);
    // Made without a parent at first, so that CanHold can judge a real toolbar before it becomes
    // part of the tree.
    PellowWidget* toolbar = NewWidget(PellowWidgetKind::Toolbar, nullptr);
    // On failure the comma expression destroys the loose toolbar and yields the status. The macro
    // evaluates it only in that case.
    PELLOW_CHECK(CanHold(into, toolbar), (DestroyTree(toolbar), kPellowErrWrongKind));
    toolbar->parent = into;
    into->children.push_back(toolbar);
    toolbar->labels[0] = toolbar->labels[1] = title;
    toolbar->closed = true;
    Changed(into);
    *out = toolbar;
    // A 'tbg+' handler that destroys the toolbar makes the call report a refusal, as with docks
    // and tab groups.
    DispatchWithView(f.target, PellowFourCC("tbg+"), toolbar);
    return Alive(toolbar) ? kPellowOK : kPellowErrRefused;
}

PELLOWStatus PELLOWToolbarChangeSizeVariant(PELLOWWidgetRef toolbar, std::int32_t variant)
{
    PELLOW_LIVE(toolbar);
    PELLOW_KIND(toolbar, PellowWidgetKind::Toolbar);
    toolbar->sizeVariant = variant;
    return kPellowOK;
}

// ---- theme

PELLOWStatus PELLOWThemeChangeString(const std::string& key, const std::u16string& value)
{
    // Empty keys are turned down on writing only; reading one simply finds nothing.
    PELLOW_CHECK(!key.empty(), kPellowErrBadParameter);
    F().strings[key] = value;
    return kPellowOK;
}

PELLOWStatus PELLOWThemeGetString(const std::string& key, std::u16string* out)
{
    PELLOW_CHECK(out, kPellowErrBadParameter);
    auto it = F().strings.find(key);
    PELLOW_CHECK(it != F().strings.end(), kPellowErrNotFound);
    *out = it->second;
    return kPellowOK;
}

PELLOWStatus PELLOWThemeChangeBoolean(const std::string& key, bool value)
{
    PELLOW_CHECK(!key.empty(), kPellowErrBadParameter);
    F().booleans[key] = value;
    return kPellowOK;
}

PELLOWStatus PELLOWThemeGetBoolean(const std::string& key, bool* out)
{
    PELLOW_CHECK(out, kPellowErrBadParameter);
    auto it = F().booleans.find(key);
    PELLOW_CHECK(it != F().booleans.end(), kPellowErrNotFound);
    *out = it->second;
    return kPellowOK;
}

PELLOWStatus PELLOWThemeGetBrush(const std::string& key, PELLOWColor* out)
{
    PELLOW_CHECK(out, kPellowErrBadParameter);
    // A grey of the theme's brightness: the palette background a little
    // lighter than the brightness, the frame darker.
    const float b = std::clamp(F().brightness, 0.0f, 1.0f);
    float grey;
    // With the initial brightness of 0.268 the background is 0.318, the frame 0.188 and the text
    // 0.86. The text turns dark, 0.1, from a brightness of 0.5 upwards, so it stands out from the
    // background. Values are held within 0 to 1, and an unknown key leaves the output unchanged.
    if (key == "brush:palette.background")
        grey = std::min(1.0f, b + 0.05f);
    else if (key == "brush:palette.frame")
        grey = std::max(0.0f, b - 0.08f);
    else if (key == "brush:palette.text")
        grey = b < 0.5f ? 0.86f : 0.1f;
    else
        return kPellowErrNotFound;
    *out = {grey, grey, grey, 1.0f};
    return kPellowOK;
}

PELLOWStatus PELLOWThemeChangeUIBrightness(float brightness)
{
    // Written as a positive range test, this turns down NaN as well, since comparisons with it are
    // false.
    PELLOW_CHECK(brightness >= 0 && brightness <= 1, kPellowErrBadParameter);
    F().brightness = brightness;
    return kPellowOK;
}

PELLOWStatus PELLOWThemeGetUIBrightness(float* out)
{
    PELLOW_CHECK(out, kPellowErrBadParameter);
    *out = F().brightness;
    return kPellowOK;
}

// ---- host events

PELLOWStatus PELLOWHostEventInstallHandler(PELLOWHostEventTargetRef target, void* userData,
                                           PELLOWHostEventCallback callback, std::int32_t count,
                                           const PELLOWFourCC* codes)
{
    PELLOW_CHECK(target && callback && count > 0 && codes, kPellowErrBadParameter);
    // Installing the same pair again merges the codes into the existing entry, which keeps its
    // place in the order: {a, b} followed by {b, c} gives {a, b, c}. A handler is thus called at
    // most once for an event.
    for (auto& handler : target->handlers)
        if (handler.userData == userData && handler.callback == callback) {
            for (std::int32_t i = 0; i < count; ++i)
                if (std::find(handler.codes.begin(), handler.codes.end(), codes[i]) == handler.codes.end())
                    handler.codes.push_back(codes[i]);
            return kPellowOK;
        }
    target->handlers.push_back({userData, callback, std::vector<PELLOWFourCC>(codes, codes + count)});
    return kPellowOK;
}

PELLOWStatus PELLOWHostEventRemoveHandler(PELLOWHostEventTargetRef target, void* userData,
                                          PELLOWHostEventCallback callback)
{
    PELLOW_CHECK(target, kPellowErrBadParameter);
    auto& handlers = target->handlers;
    const auto before = handlers.size();
    // Takes out the handler with all its codes. This may happen during a dispatch, since Dispatch
    // walks a copy and checks that a handler is still installed before calling it.
    handlers.erase(std::remove_if(handlers.begin(), handlers.end(),
                                  [&](auto& h) { return h.userData == userData && h.callback == callback; }),
                   handlers.end());
    return handlers.size() == before ? kPellowErrNotFound : kPellowOK;
}

PELLOWStatus PELLOWHostEventSend(PELLOWWidgetRef w, PELLOWFourCC code, PELLOWDictionaryRef dictionary,
                                 std::int32_t* answer)
{
    PELLOW_LIVE(w);
    // The status says only that the widget was alive; what the handlers decided is in the answer,
    // which callers may leave out by passing null.
    const std::int32_t result = Dispatch(w, code, dictionary);
    if (answer)
        *answer = result;
    return kPellowOK;
}

// ---- focus

PELLOWStatus PELLOWWidgetCreateFocusSpecifier(PELLOWWidgetRef w, std::int32_t flags, PELLOWFocusSpecifier* out)
{
    PELLOW_LIVE(w);
    PELLOW_CHECK(out, kPellowErrBadParameter);
    *out = {w, flags};
    return kPellowOK;
}

PELLOWStatus PELLOWGetKeyboardFocus(PELLOWFocusSpecifier* out)
{
    PELLOW_CHECK(out, kPellowErrBadParameter);
    *out = F().focus;
    return kPellowOK;
}

PELLOWStatus PELLOWSetKeyboardFocus(const PELLOWFocusSpecifier& focus)
{
    // A null widget means no focus and is accepted. Otherwise the widget must be alive, and
    // DestroyTree drops the focus when that widget goes.
    PELLOW_CHECK(!focus.widget || Alive(focus.widget), kPellowErrBadParameter);
    F().focus = focus;
    return kPellowOK;
}

PELLOWStatus PELLOWSetNullKeyboardFocus()
{
    F().focus = {};
    return kPellowOK;
}

// ---- the user's actions

PELLOWStatus PELLOWUserClosePalette(PELLOWWidgetRef palette, std::int32_t* answer)
{
    PELLOW_LIVE(palette);
    PELLOW_KIND(palette, PellowWidgetKind::Palette);
    // The palette is closed before 'pldc' is sent, so handlers find it closed, and their answer is
    // passed on but does not reopen it. If closing led to its destruction, Dispatch sends nothing.
    Close(palette, true);
    const std::int32_t result = Dispatch(palette, PellowFourCC("pldc"), nullptr);
    if (answer)
        *answer = result;
    return kPellowOK;
}

PELLOWStatus PELLOWUserCloseTabPane(PELLOWWidgetRef pane)
{
    PELLOW_LIVE(pane);
    PELLOW_KIND(pane, PellowWidgetKind::TabPane);
    PellowWidget* dock = pane->parent;
    ++F().dispatchDepth;  // the pane and its dock stay while handlers run
    const std::vector<PellowWidget*> groups = pane->children;
    for (PellowWidget* group : groups) {
        if (!Alive(group) || group->closed)
            continue;
        // Groups are asked one at a time, and one that refuses stays open while the others still
        // close. A handler may also destroy the group, hence the test below.
        if (Dispatch(group, PellowFourCC("dctg"), nullptr) == kPellowRefused)
            continue;
        if (Alive(group))
            Close(group, true);
    }
    if (Alive(dock) && dock->kind == PellowWidgetKind::Dock && dock->anchor == kPellowAnchorFloating) {
        // The pane itself is not closed, so the dock is judged by its groups: it stays if some
        // open pane still has an open group. With two groups of which one refused, the floating
        // dock remains.
        const bool anyOpen = std::any_of(dock->children.begin(), dock->children.end(), [](PellowWidget* p) {
            return !p->closed && std::any_of(p->children.begin(), p->children.end(),
                                             [](PellowWidget* g) { return !g->closed; });
        });
        if (!anyOpen)
            Close(dock, true);
    }
    LeaveDispatch();
    return kPellowOK;
}

PELLOWStatus PELLOWUserSelectTab(PELLOWWidgetRef item)
{
    PELLOW_LIVE(item);
    PELLOW_CHECK(item->parent && item->parent->kind == PellowWidgetKind::TabGroup, kPellowErrBadParameter);
    const PELLOWStatus status = PELLOWTabGroupChangeSelectedItem(item->parent, item);
    // Palettes are done once they are selected. Documents also get 'dctg' with 'iztg' set, and
    // they get it even when the tab was selected already.
    if (status != kPellowOK || item->kind != PellowWidgetKind::Document)
        return status;
    PellowDictionary dictionary;
    dictionary.values[PellowFourCC("iztg")] = {kTypeBool, true, 0, nullptr};
    Dispatch(item, PellowFourCC("dctg"), &dictionary);
    return kPellowOK;
}

PELLOWStatus PELLOWUserCloseDocument(PELLOWWidgetRef document, std::int32_t* answer)
{
    PELLOW_LIVE(document);
    PELLOW_KIND(document, PellowWidgetKind::Document);
    ++F().dispatchDepth;  // the document stays while its handlers run
    const std::int32_t result = Dispatch(document, PellowFourCC("ddcl"), nullptr);
    // The document stays only if a handler refuses; no answer at all lets it close. If a handler
    // destroyed it itself, there is nothing left to do.
    const bool stays = result == kPellowRefused || !Alive(document);
    PellowWidget* parent = document->parent;
    if (!stays) {
        // The document only goes to the graveyard here, because the depth is still raised;
        // LeaveDispatch frees it.
        DestroyTree(document);
        PruneEmpty(parent);
    }
    LeaveDispatch();
    if (answer)
        *answer = result;
    return kPellowOK;
}

PELLOWStatus PELLOWUserMoveDocument(PELLOWWidgetRef document, std::int32_t index)
{
    PELLOW_LIVE(document);
    PELLOW_KIND(document, PellowWidgetKind::Document);
    PellowWidget* group = document->parent;
    PELLOW_CHECK(group && group->kind == PellowWidgetKind::TabGroup, kPellowErrBadParameter);
    auto& items = group->children;
    const auto at = std::find(items.begin(), items.end(), document);
    const std::int32_t from = static_cast<std::int32_t>(at - items.begin());
    // An index outside the row goes to the nearest end; with three tabs, 9 becomes 2.
    const std::int32_t to = std::clamp(index, 0, static_cast<std::int32_t>(items.size()) - 1);
    if (to != from) {
        // After the erase the row is one shorter, so the highest target equals its new size and
        // the insert appends. Moving A to 2 in [A, B, C] leaves [B, C] and then gives [B, C, A].
        items.erase(at);
        items.insert(items.begin() + to, document);
        Changed(group);
    }
    // Sent even if the tab ended up where it was.
    Dispatch(document, PellowFourCC("dcmv"), nullptr);
    return kPellowOK;
}

PELLOWStatus PELLOWUserFocusPalette(PELLOWWidgetRef palette)
{
    // Only tells the palette's handlers; the stored keyboard focus does not change until someone
    // sets it.
    PELLOW_LIVE(palette);
    PellowDictionary dictionary;
    Dispatch(palette, PellowFourCC("plsf"), &dictionary);
    return kPellowOK;
}

PELLOWStatus PELLOWUserShowFlyout(PELLOWWidgetRef palette)
{
    PELLOW_LIVE(palette);
    Dispatch(palette, PellowFourCC("psfm"), nullptr);
    return kPellowOK;
}

PELLOWStatus PELLOWUserMoveTabPane(PELLOWWidgetRef pane, std::int32_t anchor, const PELLOWPoint& origin)
{
    PELLOW_LIVE(pane);
    PELLOW_KIND(pane, PellowWidgetKind::TabPane);
    PELLOW_CHECK(anchor >= 0 && anchor <= 4, kPellowErrBadParameter);
    Framework& f = F();
    PellowWidget* old = pane->parent;
    PellowWidget* dock = nullptr;
    // Looks for the container's own dock on that side that accepts tab panes. If there is none, or
    // a floating anchor was asked for, the pane goes into a floating dock.
    if (anchor != kPellowAnchorFloating && f.container)
        for (PellowWidget* c : f.container->children)
            if (c->kind == PellowWidgetKind::Dock && c->anchor == anchor && (c->contentKinds & kPellowContentTabPanes)) {
                dock = c;
                break;
            }
    if (!dock) {
        // A pane that is alone in its floating dock takes the whole dock along. Making a new dock
        // and dropping the old one would only change the handle.
        if (old && old->kind == PellowWidgetKind::Dock && old->anchor == kPellowAnchorFloating &&
            old->children.size() == 1) {
            old->origin = origin;
            old->hasReportedBounds = false;
            Changed(old);
            Dispatch(old, PellowFourCC("wobc"), nullptr);
            return kPellowOK;
        }
        const PELLOWStatus status = PELLOWDockCreate(kPellowAnchorFloating, kPellowContentTabPanes, &dock);
        if (status != kPellowOK)
            return status;
        dock->origin = origin;
    }
    // The pane already sits in the wanted dock, so its order there is kept and no event is sent.
    if (dock == old)
        return kPellowOK;
    const PELLOWStatus moved = PELLOWWidgetMove(pane, dock, -1);
    if (moved != kPellowOK)
        return moved;
    // A dock made above starts closed and would keep the pane hidden.
    Close(dock, false);
    // The move normally prunes an emptied dock by itself, so the old one may already be freed;
    // Alive has to be asked before its fields are read.
    if (Alive(old) && old->kind == PellowWidgetKind::Dock && old->anchor == kPellowAnchorFloating &&
        old->children.empty())
        DestroyTree(old);
    Dispatch(pane, PellowFourCC("wobc"), nullptr);
    return kPellowOK;
}

PELLOWStatus PELLOWUserChangeBounds(PELLOWWidgetRef w, const PELLOWRect& bounds)
{
    PELLOW_LIVE(w);
    if (PELLOWIsDock(w) && w->anchor == kPellowAnchorFloating) {
        // A floating dock takes the place; its size stays that of its panes.
        w->origin = {bounds.x, bounds.y};
        w->hasReportedBounds = false;
    } else {
        w->hasReportedBounds = true;
        w->reportedBounds = bounds;
    }
    // Sent in both cases, whether the widget took the full rectangle or only the position.
    Dispatch(w, PellowFourCC("wobc"), nullptr);
    return kPellowOK;
}

PELLOWStatus PELLOWUserResizePalette(PELLOWWidgetRef palette, const PELLOWSize& size)
{
    PELLOW_LIVE(palette);
    PELLOW_KIND(palette, PellowWidgetKind::Palette);
    PELLOW_CHECK(size.width > 0 && size.height > 0, kPellowErrBadParameter);
    const PELLOWSize clamped = Clamp(size, palette->minimum, palette->maximum);
    // Compared after clamping, so pulling a palette at its maximum of 300 out to 400 changes
    // nothing and sends no event.
    if (clamped.width == palette->current.width && clamped.height == palette->current.height)
        return kPellowOK;
    palette->current = clamped;
    // The tab pane now stands as the palettes make it.
    for (PellowWidget* p = palette->parent; p && p->kind != PellowWidgetKind::Dock; p = p->parent)
        p->hasReportedBounds = false;
    Changed(palette);
    // The bounds changed by the user's hand ('user'): the panel may snap.
    PellowDictionary byUser;
    PELLOWDictionarySetBool(&byUser, PellowFourCC("user"), true);
    Dispatch(palette, PellowFourCC("wobc"), &byUser);
    return kPellowOK;
}

PELLOWStatus PELLOWDockGetFrontOrder(PELLOWWidgetRef dock, std::uint32_t* out)
{
    PELLOW_LIVE(dock);
    // Docks of the document kind are refused here. A value of 0 means the dock has not been
    // brought to the front yet.
    PELLOW_KIND(dock, PellowWidgetKind::Dock);
    PELLOW_CHECK(out, kPellowErrBadParameter);
    *out = dock->frontOrder;
    return kPellowOK;
}

// ---- presenters

void PELLOWSetPresenter(PellowPresenter* presenter)
{
    // The pointer is borrowed and must stay valid until it is replaced; it also survives
    // PELLOWTerminate. Null switches the notices off, and a new presenter is not told about
    // widgets that already exist.
    F().presenter = presenter;
}
