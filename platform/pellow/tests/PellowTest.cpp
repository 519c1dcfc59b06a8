/*
 * Drives the PELLOW widget model through its C calls and checks the statuses, the widget tree and
 * the events that handlers hear. The fixture starts the framework and creates a container before
 * each test, then ends the framework after it. Most palette tests build on MakeGroup, attach a
 * Recorder to a widget's event target, act as the application or as the user (the PELLOWUser
 * calls), and read the outcome back through getters. Handlers receive the address of a local of
 * the test, so the events under test are raised while that local is alive.
 */
#include "pellow/Pellow.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class PellowModel : public ::testing::Test {
protected:
    // The framework has to be running before the workspace target and the container are asked for.
    // A failed ASSERT here makes GoogleTest skip the test body, so tests may use both members
    // without checking them.
    void SetUp() override
    {
        PELLOWInitRecord record;
        ASSERT_EQ(PELLOWInitialize(&record), kPellowOK);
        ASSERT_EQ(PELLOWGetWorkspaceTarget(&target), kPellowOK);
        ASSERT_EQ(PELLOWOSXApplicationContainerCreate(nullptr, {0, 0, 1000, 700}, &container), kPellowOK);
    }
    // GoogleTest calls this even when SetUp failed. A test that ends the framework itself starts
    // it again before it returns, so that this call has a running framework to end.
    void TearDown() override { PELLOWTerminate(); }

    // A floating dock with one pane and one group holding `count` palettes.
    PELLOWWidgetRef MakeGroup(int count, std::vector<PELLOWWidgetRef>& palettes)
    {
        // ASSERT macros return without a value and so can't be used in a function that returns a
        // widget. EXPECT reports a failed step and lets the next one run, with a null parent, so
        // the first failure printed is the one to look at.
        PELLOWWidgetRef dock = nullptr, pane = nullptr, group = nullptr;
        EXPECT_EQ(PELLOWDockCreate(kPellowAnchorFloating, kPellowContentTabPanes, &dock), kPellowOK);
        EXPECT_EQ(PELLOWTabPaneCreate(dock, nullptr, kPellowPaneExpanded, &pane), kPellowOK);
        EXPECT_EQ(PELLOWTabGroupCreate(pane, 0, &group), kPellowOK);
        for (int i = 0; i < count; ++i) {
            PELLOWWidgetRef palette = nullptr;
            // The sizes {1, 1} and {100, 100} are the limits that the resize test depends on.
            // Changing them here changes the results expected there.
            EXPECT_EQ(PELLOWPaletteCreate(group, 0, u"P", {10, 10}, {50, 40}, {1, 1}, {100, 100}, {10, 10}, 0, 1,
                                          &palette),
                      kPellowOK);
            // Pushed in creation order, so p[0] is the first palette of the group. A failed
            // creation still pushes its null, which keeps the indexes in step.
            palettes.push_back(palette);
        }
        return group;
    }

    PELLOWWidgetRef target = nullptr;
    PELLOWWidgetRef container = nullptr;
};

// Writes down each event with the value of its 'visb' entry, and can destroy one widget from
// inside the handler. It answers kPellowNotHandled, so recording an event doesn't claim it.
struct Recorder {
    std::vector<std::pair<PELLOWFourCC, bool>> events;
    bool destroyOnEvent = false;
    PELLOWWidgetRef toDestroy = nullptr;
    // Static because the framework takes a plain function pointer; Listen passes the Recorder
    // itself as the user pointer, which is cast back here.
    static std::int32_t Callback(PELLOWFourCC code, void*, void* user, PELLOWDictionaryRef dictionary)
    {
        auto* self = static_cast<Recorder*>(user);
        // Stays false when the event has no dictionary or no 'visb' entry, so a false in the
        // record means "hidden" only for events that carry the entry.
        bool visible = false;
        if (dictionary)
            PELLOWDictionaryGetBool(dictionary, PellowFourCC("visb"), &visible);
        self->events.emplace_back(code, visible);
        if (self->destroyOnEvent && self->toDestroy) {
            PELLOWWidgetRef w = self->toDestroy;
            // Cleared before the destroy call because destroying the widget sends 'dlet', which
            // enters this function again before the first call has returned. With the pointer
            // still set, the nested call would destroy the same widget a second time.
            self->toDestroy = nullptr;
            PELLOWWidgetDestroy(w);
        }
        return kPellowNotHandled;
    }
    // Installs `this` as the user pointer, so the Recorder must not be moved or go away while its
    // events can still arrive. A failed ASSERT leaves only this function; the calling test goes
    // on.
    void Listen(PELLOWWidgetRef widget, std::vector<PELLOWFourCC> codes)
    {
        PELLOWHostEventTargetRef t = nullptr;
        ASSERT_EQ(PELLOWWidgetGetHostEventTarget(widget, &t), kPellowOK);
        ASSERT_EQ(PELLOWHostEventInstallHandler(t, this, &Callback, static_cast<std::int32_t>(codes.size()),
                                                codes.data()),
                  kPellowOK);
    }
};

TEST_F(PellowModel, ContainerHoldsFourEdgeDocksAndCallsAnswerStatuses)
{
    std::uint16_t count = 0;
    ASSERT_EQ(PELLOWWidgetGetChildCount(container, &count), kPellowOK);
    // Filled in child order, so the comparison below pins the order of the docks as well as their
    // number: anchors 0, 2, 1, 3, not sorted.
    std::vector<std::int32_t> anchors;
    for (std::uint16_t i = 0; i < count; ++i) {
        PELLOWWidgetRef child = nullptr;
        ASSERT_EQ(PELLOWWidgetGetNthChild(container, i, &child), kPellowOK);
        std::int32_t anchor = -1;
        PellowWidgetKind kind;
        PELLOWWidgetGetKind(child, &kind);
        // The kind is tested as well as the status because PELLOWDockGetAnchor also answers
        // kPellowOK for a dock of kind DocumentDock, as the floating document test shows. The
        // status alone would let such a dock into the list.
        if (kind == PellowWidgetKind::Dock && PELLOWDockGetAnchor(child, &anchor) == kPellowOK)
            anchors.push_back(anchor);
    }
    EXPECT_EQ(anchors, (std::vector<std::int32_t>{0, 2, 1, 3}));
    PELLOWWidgetRef out = nullptr;
    // Valid indexes run from 0 to count - 1, so count itself is the first one that must be
    // refused.
    EXPECT_EQ(PELLOWWidgetGetNthChild(container, count, &out), kPellowErrNotFound);
    // A live widget of the wrong kind and a null widget get different statuses: the container
    // can't hold a pane, while the null on the next line is a bad parameter.
    EXPECT_EQ(PELLOWTabPaneCreate(container, nullptr, 1, &out), kPellowErrWrongKind);
    EXPECT_EQ(PELLOWWidgetGetParent(nullptr, &out), kPellowErrBadParameter);
    PELLOWInitRecord bad;
    // SetUp has already initialized the framework, so this also shows that the record's version is
    // judged on a repeated call.
    bad.version = 3;
    EXPECT_EQ(PELLOWInitialize(&bad), kPellowErrBadParameter);
}

TEST_F(PellowModel, VisibilityFollowsClosedFlagsAndSelectionAndIsReported)
{
    std::vector<PELLOWWidgetRef> p;
    PELLOWWidgetRef group = MakeGroup(2, p);
    Recorder first, second;
    // Both handlers are installed before anything is shown, so the event counts below include the
    // first change of each palette.
    first.Listen(p[0], {PellowFourCC("wevc")});
    second.Listen(p[1], {PellowFourCC("wevc")});
    bool visible = true;
    PELLOWWidgetGetEffectiveVisibility(p[0], &visible);
    EXPECT_FALSE(visible) << "a new palette and its dock start hidden";

    ASSERT_EQ(PELLOWPaletteShow(p[1], 1), kPellowOK);
    PELLOWWidgetGetEffectiveVisibility(p[1], &visible);
    EXPECT_TRUE(visible);
    PELLOWWidgetRef selected = nullptr;
    PELLOWTabGroupGetSelectedItem(group, &selected);
    EXPECT_EQ(selected, p[1]);
    // The show opens the palette, brings its hidden dock into view and moves the selection, yet
    // the effective visibility flips just once, so one event is expected.
    ASSERT_EQ(second.events.size(), 1u);
    EXPECT_TRUE(second.events[0].second);
    EXPECT_TRUE(first.events.empty()) << "a closed palette stays hidden";

    // Closing the workspace hides everything; opening it shows it again.
    PELLOWWidgetChangeIsClosed(target, true);
    PELLOWWidgetChangeIsClosed(target, false);
    // One event from the show, one from closing the workspace target and one from opening it again
    // make three. They sit at indexes 0, 1 and 2, with true, false and true.
    ASSERT_EQ(second.events.size(), 3u);
    EXPECT_FALSE(second.events[1].second);
    EXPECT_TRUE(second.events[2].second);

    // Opening the other palette leaves the selection; choosing it swaps.
    PELLOWWidgetChangeIsClosed(p[0], false);
    // A group shows its selected palette alone. After p[0] is opened the selection is still p[1],
    // so it takes this choice to hide p[1] and show p[0].
    PELLOWUserSelectTab(p[0]);
    PELLOWWidgetGetEffectiveVisibility(p[1], &visible);
    EXPECT_FALSE(visible);
    PELLOWWidgetGetEffectiveVisibility(p[0], &visible);
    EXPECT_TRUE(visible);
}

// Hiding all panels is the framework's flag alone: the palettes keep their
// states, so showing them again restores exactly what showed.
TEST_F(PellowModel, HidingAllPanelsTogglesAFlagAndLeavesThePalettesAsTheyWere)
{
    std::vector<PELLOWWidgetRef> p;
    MakeGroup(2, p);
    ASSERT_EQ(PELLOWPaletteShow(p[1], 1), kPellowOK);
    bool hidden = true;
    ASSERT_EQ(PELLOWGetUIHidden(&hidden), kPellowOK);
    EXPECT_FALSE(hidden);
    struct Step {
        std::int32_t flag;
        PELLOWStatus status;
        bool hidden;
    };
    // Flag 0 toggles, flag 1 shows, and 2 is refused without touching the state. From shown, the
    // steps give hidden, still hidden after the refusal, shown, hidden, shown, and shown again, so
    // repeating flag 1 has no further effect.
    for (const Step& step : {Step{0, kPellowOK, true}, Step{2, kPellowErrBadParameter, true},
                             Step{0, kPellowOK, false}, Step{0, kPellowOK, true}, Step{1, kPellowOK, false},
                             Step{1, kPellowOK, false}}) {
        SCOPED_TRACE(step.flag);
        EXPECT_EQ(PELLOWAdjustUIVisibility(step.flag), step.status);
        PELLOWGetUIHidden(&hidden);
        EXPECT_EQ(hidden, step.hidden);
        // Read on each step, including those where the panels are hidden: the effective visibility
        // of p[1] doesn't take the flag into account, and p[0], which was not opened, stays
        // closed.
        bool visible = false, closed = true;
        PELLOWWidgetGetEffectiveVisibility(p[1], &visible);
        EXPECT_TRUE(visible) << "the model keeps the shown palette";
        PELLOWWidgetGetIsClosed(p[0], &closed);
        EXPECT_TRUE(closed);
    }
    // Sets the flag once more, so that the framework is ended while the panels are hidden and the
    // check below can tell a reset from a leftover.
    PELLOWAdjustUIVisibility(0);
    PELLOWTerminate();
    EXPECT_EQ(PELLOWAdjustUIVisibility(0), kPellowErrNotInitialized);
    PELLOWGetUIHidden(&hidden);
    EXPECT_FALSE(hidden) << "a new start shows the panels";
    PELLOWInitRecord record;
    // Starts the framework again for TearDown. The widgets made before the terminate call are not
    // used after it.
    ASSERT_EQ(PELLOWInitialize(&record), kPellowOK);
}

TEST_F(PellowModel, AWidgetDestroyedByItsOwnHandlerLivesUntilTheDispatchReturns)
{
    std::vector<PELLOWWidgetRef> p;
    MakeGroup(1, p);
    Recorder recorder;
    recorder.destroyOnEvent = true;
    recorder.toDestroy = p[0];
    // Focusing the palette sends 'plsf'; the callback records it and destroys the palette, which
    // sends 'dlet' into the same callback before the first call returns. That nesting gives
    // exactly two events, in this order.
    recorder.Listen(p[0], {PellowFourCC("plsf"), PellowFourCC("dlet")});
    Recorder after;  // installed after the destroyer: never called on a dead widget
    after.Listen(p[0], {PellowFourCC("plsf")});
    ASSERT_EQ(PELLOWUserFocusPalette(p[0]), kPellowOK);
    ASSERT_EQ(recorder.events.size(), 2u);
    EXPECT_EQ(recorder.events[0].first, PellowFourCC("plsf"));
    EXPECT_EQ(recorder.events[1].first, PellowFourCC("dlet"));
    EXPECT_TRUE(after.events.empty());
    // The handle is stale by now. The model answers false, and kPellowErrBadParameter on the next
    // line, so callers may still ask about a widget that has gone.
    EXPECT_FALSE(PELLOWIsPalette(p[0]));
    EXPECT_EQ(PELLOWUserFocusPalette(p[0]), kPellowErrBadParameter);
}

TEST_F(PellowModel, OccludedWidgetsAreCountedBeyondTheBuffer)
{
    std::vector<PELLOWWidgetRef> p;
    MakeGroup(3, p);
    for (auto w : p)
        PELLOWWidgetChangeIsOccluded(w, true);
    // Null at the start so that an untouched entry can be recognized. Three widgets are occluded
    // and the list has room for two: the call still succeeds and reports 3, which tells the caller
    // how long a list to bring.
    PELLOWWidgetRef small[2] = {};
    std::int32_t count = 0;
    ASSERT_EQ(PELLOWWidgetGetOccludedWidgets(small, 2, &count), kPellowOK);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(small[0], nullptr) << "nothing is copied into a list that is too short";
    PELLOWWidgetRef list[3] = {};
    ASSERT_EQ(PELLOWWidgetGetOccludedWidgets(list, 3, &count), kPellowOK);
    // Looks for p[1] anywhere in the list, since the order of the occluded widgets is not part of
    // what is checked.
    EXPECT_EQ(std::count(list, list + 3, p[1]), 1);
}

TEST_F(PellowModel, LayoutWaitsWhileSuspendedAndTheCountNeverGoesBelowZero)
{
    std::int32_t before = 0, after = 0, suspended = 0;
    PELLOWWorkspaceGetLayoutCount(&before);
    // Suspensions nest. Two calls bring the count to 2, and the layout asked for next has to wait;
    // the first resume leaves 1 and still lays nothing out.
    PELLOWWorkspaceSuspendResumeLayout(1, 1);
    PELLOWWorkspaceSuspendResumeLayout(1, 1);
    PELLOWWorkspacePerformLayout();
    PELLOWWorkspaceSuspendResumeLayout(0, 1);
    PELLOWWorkspaceGetLayoutCount(&after);
    EXPECT_EQ(after, before);
    // This resume brings the count to 0 and lets the waiting layout run once. The one after it has
    // nothing to undo: the count stays 0 and no second layout runs, hence before + 1.
    PELLOWWorkspaceSuspendResumeLayout(0, 1);
    PELLOWWorkspaceSuspendResumeLayout(0, 1);
    PELLOWWorkspaceGetLayoutCount(&after);
    PELLOWWorkspaceGetLayoutSuspendCount(&suspended);
    EXPECT_EQ(after, before + 1);
    EXPECT_EQ(suspended, 0);
}

TEST_F(PellowModel, UserMovesAndClosesPanes)
{
    std::vector<PELLOWWidgetRef> p;
    PELLOWWidgetRef group = MakeGroup(1, p);
    PELLOWWidgetRef pane = nullptr, dock = nullptr, left = nullptr;
    // MakeGroup hands back only the group, so its pane and floating dock are found by climbing.
    // The dock has to be read before the move, which gives the pane another parent.
    PELLOWWidgetGetParent(group, &pane);
    PELLOWWidgetGetParent(pane, &dock);
    PELLOWPaletteShow(p[0], 1);
    ASSERT_EQ(PELLOWUserMoveTabPane(pane, kPellowAnchorLeft, {}), kPellowOK);
    PELLOWWidgetGetParent(pane, &left);
    std::int32_t anchor = -1;
    PELLOWDockGetAnchor(left, &anchor);
    EXPECT_EQ(anchor, kPellowAnchorLeft);
    EXPECT_FALSE(PELLOWIsDock(dock)) << "the emptied floating dock goes";
    bool visible = false;
    PELLOWWidgetGetEffectiveVisibility(p[0], &visible);
    EXPECT_TRUE(visible);

    // A refused 'dctg' keeps the group open.
    Recorder recorder;
    // Refuses whatever event it is installed for. It is installed on the same target as the
    // Recorder but for 'dctg' alone, so the 'wedi' that the Recorder waits for is not affected by
    // it.
    struct Refuser {
        static std::int32_t Callback(PELLOWFourCC, void*, void*, PELLOWDictionaryRef) { return kPellowRefused; }
    };
    PELLOWHostEventTargetRef t = nullptr;
    PELLOWWidgetGetHostEventTarget(group, &t);
    const PELLOWFourCC dctg = PellowFourCC("dctg");
    PELLOWHostEventInstallHandler(t, nullptr, &Refuser::Callback, 1, &dctg);
    recorder.Listen(group, {PellowFourCC("wedi")});
    PELLOWUserCloseTabPane(pane);
    bool closed = true;
    PELLOWWidgetGetIsClosed(group, &closed);
    EXPECT_FALSE(closed);
    // Named by the same target, user pointer and function as when it was installed. With the
    // refusal gone, the same user action closes the group.
    PELLOWHostEventRemoveHandler(t, nullptr, &Refuser::Callback);
    PELLOWUserCloseTabPane(pane);
    PELLOWWidgetGetIsClosed(group, &closed);
    EXPECT_TRUE(closed);
    // Two closes were tried and one 'wedi' is recorded, so the refused attempt sent none.
    ASSERT_EQ(recorder.events.size(), 1u);
    EXPECT_EQ(recorder.events[0].first, PellowFourCC("wedi"));
}

TEST_F(PellowModel, AUserResizeStaysWithinThePalettesLimitsAndMovesThePaneBounds)
{
    std::vector<PELLOWWidgetRef> p;
    PELLOWWidgetRef group = MakeGroup(1, p);
    PELLOWWidgetRef pane = nullptr;
    PELLOWWidgetGetParent(group, &pane);
    PELLOWPaletteShow(p[0], 1);
    Recorder recorder;
    recorder.Listen(p[0], {PellowFourCC("wobc")});
    // The limits apply to width and height separately: {300, 20} becomes {100, 20}, with the
    // height left alone, and {0.5, 0.5} is raised to {1, 1}. {80, 60} lies inside and passes
    // unchanged.
    struct Case {
        PELLOWSize asked;
        PELLOWSize seen;
    };
    // Limits of MakeGroup: 1 x 1 to 100 x 100.
    for (const Case& c : {Case{{80, 60}, {80, 60}}, Case{{300, 20}, {100, 20}}, Case{{0.5f, 0.5f}, {1, 1}}}) {
        SCOPED_TRACE(c.asked.width);
        ASSERT_EQ(PELLOWUserResizePalette(p[0], c.asked), kPellowOK);
        PELLOWSize size;
        PELLOWPaletteGetSize(p[0], &size);
        EXPECT_EQ(size.width, c.seen.width);
        EXPECT_EQ(size.height, c.seen.height);
        PELLOWRect bounds;
        PELLOWWidgetGetBounds(pane, &bounds);
        EXPECT_EQ(bounds.width, c.seen.width) << "the pane stands as its palettes make it";
    }
    EXPECT_EQ(recorder.events.size(), 3u) << "each change is told with 'wobc'";
    // The last row of the table left the palette at 1 x 1, so asking for that size again changes
    // nothing and the count stays at 3.
    EXPECT_EQ(PELLOWUserResizePalette(p[0], {1, 1}), kPellowOK);
    EXPECT_EQ(recorder.events.size(), 3u) << "no change, no event";
    // Zero is refused outright, unlike 0.5, which is positive and is raised to the lower limit.
    EXPECT_EQ(PELLOWUserResizePalette(p[0], {0, 10}), kPellowErrBadParameter);
    EXPECT_EQ(PELLOWUserResizePalette(group, {10, 10}), kPellowErrWrongKind);
}

TEST_F(PellowModel, ShowingOrBringingToFrontPutsTheDockInFront)
{
    std::vector<PELLOWWidgetRef> first, second;
    PELLOWWidgetRef a = MakeGroup(1, first);
    PELLOWWidgetRef b = MakeGroup(1, second);
    // Climbs from any widget to the dock that holds it. The parameter is a copy, so overwriting it
    // with the parent leaves the caller's variable alone; the loop also ends on a null parent.
    auto dockOf = [](PELLOWWidgetRef w) {
        while (w && !PELLOWIsDock(w))
            PELLOWWidgetGetParent(w, &w);
        return w;
    };
    auto order = [&](PELLOWWidgetRef w) {
        std::uint32_t value = 0;
        EXPECT_EQ(PELLOWDockGetFrontOrder(dockOf(w), &value), kPellowOK);
        return value;
    };
    // Zero is the value before anything has been shown. Later checks only compare two docks,
    // because the size of the numbers doesn't matter.
    EXPECT_EQ(order(a), 0u);
    PELLOWPaletteShow(first[0], 1);
    PELLOWPaletteShow(second[0], 1);
    EXPECT_GT(order(b), order(a));
    PELLOWWidgetBringToFront(first[0]);
    EXPECT_GT(order(a), order(b));
    std::uint32_t value = 0;
    // The front order belongs to docks. Passing the group itself is refused, which is why the
    // lambda above climbs first.
    EXPECT_EQ(PELLOWDockGetFrontOrder(a, &value), kPellowErrWrongKind);
}

TEST_F(PellowModel, ADocumentWithoutAGroupFloatsInAWindowOfItsOwnUntilItGoes)
{
    // Counted before the document exists, so the last part of the test can show that its window
    // left nothing behind under the target.
    std::uint16_t before = 0;
    ASSERT_EQ(PELLOWWidgetGetChildCount(target, &before), kPellowOK);
    PELLOWWidgetRef floating = nullptr;
    ASSERT_EQ(PELLOWDocumentCreate(nullptr, 0, &floating), kPellowOK);
    EXPECT_TRUE(PELLOWDocumentIsFloating(floating));
    // Its dock is a floating document dock of the workspace target.
    PELLOWWidgetRef dock = floating;
    while (dock && !PELLOWIsDock(dock))
        ASSERT_EQ(PELLOWWidgetGetParent(dock, &dock), kPellowOK);
    ASSERT_TRUE(dock);
    // Starts as a different kind from the one expected, so the check can't pass on the initial
    // value.
    PellowWidgetKind kind = PellowWidgetKind::Dock;
    PELLOWWidgetGetKind(dock, &kind);
    EXPECT_EQ(kind, PellowWidgetKind::DocumentDock);
    std::int32_t anchor = -1;
    EXPECT_EQ(PELLOWDockGetAnchor(dock, &anchor), kPellowOK);
    EXPECT_EQ(anchor, kPellowAnchorFloating);
    std::uint32_t kinds = 0;
    PELLOWDockGetContentKinds(dock, &kinds);
    EXPECT_TRUE(kinds & kPellowContentDocuments);
    PELLOWWidgetRef parent = nullptr;
    PELLOWWidgetGetParent(dock, &parent);
    EXPECT_EQ(parent, target);

    // Its window bounds place the dock and size the document.
    ASSERT_EQ(PELLOWDocumentChangePreferredWindowBounds(floating, {120, 80, 550, 400}), kPellowOK);
    // The rectangle {120, 80, 550, 400} is read back in three places: as the preference itself, as
    // the dock's origin (120, 80), and as the document's bounds with all four numbers.
    PELLOWRect bounds;
    ASSERT_EQ(PELLOWDocumentGetPreferredWindowBounds(floating, &bounds), kPellowOK);
    EXPECT_EQ(bounds.x, 120.0f);
    EXPECT_EQ(bounds.width, 550.0f);
    PELLOWPoint origin;
    ASSERT_EQ(PELLOWDockGetPreferredOrigin(dock, &origin), kPellowOK);
    EXPECT_EQ(origin.x, 120.0f);
    EXPECT_EQ(origin.y, 80.0f);
    ASSERT_EQ(PELLOWWidgetGetBounds(floating, &bounds), kPellowOK);
    EXPECT_EQ(bounds.x, 120.0f);
    EXPECT_EQ(bounds.y, 80.0f);
    EXPECT_EQ(bounds.width, 550.0f);
    EXPECT_EQ(bounds.height, 400.0f);
    // Starting at -1 makes the sum below meaningful: margins that were not written would add up to
    // -4 rather than 0.
    float margins[4] = {-1, -1, -1, -1};
    EXPECT_EQ(PELLOWDocumentGetFloatingWindowMargin(floating, &margins[0], &margins[1], &margins[2], &margins[3]),
              kPellowOK);
    EXPECT_EQ(margins[0] + margins[1] + margins[2] + margins[3], 0.0f);

    // A document of the document dock does not float.
    PELLOWWidgetRef documentDock = nullptr, pane = nullptr, group = nullptr, docked = nullptr;
    ASSERT_EQ(PELLOWApplicationContainerGetDocumentDock(container, &documentDock), kPellowOK);
    ASSERT_EQ(PELLOWTabPaneCreate(documentDock, nullptr, 1, &pane), kPellowOK);
    ASSERT_EQ(PELLOWTabGroupCreate(pane, 0, &group), kPellowOK);
    ASSERT_EQ(PELLOWDocumentCreate(group, 0, &docked), kPellowOK);
    EXPECT_FALSE(PELLOWDocumentIsFloating(docked));
    // The widget is a document, so its kind is right; it is refused because it doesn't float.
    // Setting preferred window bounds is still accepted for it.
    EXPECT_EQ(PELLOWDocumentGetFloatingWindowMargin(docked, &margins[0], &margins[1], &margins[2], &margins[3]),
              kPellowErrRefused);
    EXPECT_EQ(PELLOWDocumentChangePreferredWindowBounds(docked, {1, 2, 3, 4}), kPellowOK);
    EXPECT_EQ(PELLOWWidgetGetParent(docked, &parent), kPellowOK);
    EXPECT_EQ(parent, group) << "a docked document stays where it is";

    // The window goes with its document.
    ASSERT_EQ(PELLOWWidgetDestroy(floating), kPellowOK);
    EXPECT_FALSE(PELLOWIsDock(dock));
    std::uint16_t after = 0;
    ASSERT_EQ(PELLOWWidgetGetChildCount(target, &after), kPellowOK);
    EXPECT_EQ(after, before);
    EXPECT_TRUE(PELLOWIsDock(documentDock));
}

// What the user does to the tabs of documents: choosing one selects it and
// activates it ('dctg' with 'iztg'), moving one reorders its group and tells
// it ('dcmv'), closing one asks it ('ddcl') and, unless refused, it goes.
TEST_F(PellowModel, TheUsersChoiceMoveAndCloseOfADocumentTabReachTheDocument)
{
    PELLOWWidgetRef documentDock = nullptr, pane = nullptr, group = nullptr;
    ASSERT_EQ(PELLOWApplicationContainerGetDocumentDock(container, &documentDock), kPellowOK);
    ASSERT_EQ(PELLOWTabPaneCreate(documentDock, nullptr, 1, &pane), kPellowOK);
    ASSERT_EQ(PELLOWTabGroupCreate(pane, 0, &group), kPellowOK);
    PELLOWWidgetRef documents[3] = {};
    for (PELLOWWidgetRef& document : documents)
        ASSERT_EQ(PELLOWDocumentCreate(group, 0, &document), kPellowOK);
    // Hears one document's events. Only 'ddcl' gets the configured answer; the other codes are
    // left unhandled, so changing `answer` affects closing alone.
    struct Answering {
        std::vector<PELLOWFourCC> codes;
        bool activated = false;
        std::int32_t answer = kPellowNotHandled;
        static std::int32_t Callback(PELLOWFourCC code, void*, void* user, PELLOWDictionaryRef dictionary)
        {
            auto* self = static_cast<Answering*>(user);
            self->codes.push_back(code);
            if (code == PellowFourCC("dctg") && dictionary)
                PELLOWDictionaryGetBool(dictionary, PellowFourCC("iztg"), &self->activated);
            return code == PellowFourCC("ddcl") ? self->answer : kPellowNotHandled;
        }
    } heard[3];
    const PELLOWFourCC codes[] = {PellowFourCC("dctg"), PellowFourCC("ddcl"), PellowFourCC("dcmv")};
    for (int i = 0; i < 3; ++i) {
        PELLOWHostEventTargetRef t = nullptr;
        ASSERT_EQ(PELLOWWidgetGetHostEventTarget(documents[i], &t), kPellowOK);
        ASSERT_EQ(PELLOWHostEventInstallHandler(t, &heard[i], &Answering::Callback, 3, codes), kPellowOK);
    }
    // Translates the group's children into positions in `documents`, first tab first. {1, 2, 0}
    // means that the first document now stands last.
    const auto order = [&] {
        std::vector<int> at;
        std::uint16_t count = 0;
        PELLOWWidgetGetChildCount(group, &count);
        for (std::uint16_t c = 0; c < count; ++c) {
            PELLOWWidgetRef child = nullptr;
            PELLOWWidgetGetNthChild(group, c, &child);
            for (int i = 0; i < 3; ++i)
                if (documents[i] == child)
                    at.push_back(i);
        }
        return at;
    };

    ASSERT_EQ(PELLOWUserSelectTab(documents[1]), kPellowOK);
    PELLOWWidgetRef selected = nullptr;
    PELLOWTabGroupGetSelectedItem(group, &selected);
    EXPECT_EQ(selected, documents[1]);
    EXPECT_EQ(heard[1].codes, std::vector<PELLOWFourCC>{PellowFourCC("dctg")});
    EXPECT_TRUE(heard[1].activated);
    // A choice by the application is no activation.
    ASSERT_EQ(PELLOWTabGroupChangeSelectedItem(group, documents[2]), kPellowOK);
    EXPECT_TRUE(heard[2].codes.empty());

    // Moves, past either end too, as a table of (document, index, order).
    struct Move {
        int document;
        std::int32_t index;
        std::vector<int> order;
    };
    // Each row starts from the order the row before left, beginning at 0, 1, 2. The index is the
    // place in the finished order, so moving document 0 to 2 gives 1, 2, 0. Index -5 is taken as 0
    // and 9 as the last place. The third row changes nothing, yet the document is still told with
    // 'dcmv'.
    for (const Move& move : {Move{0, 2, {1, 2, 0}}, Move{0, -5, {0, 1, 2}}, Move{2, 9, {0, 1, 2}}, Move{2, 1, {0, 2, 1}}}) {
        SCOPED_TRACE(move.document);
        heard[move.document].codes.clear();
        ASSERT_EQ(PELLOWUserMoveDocument(documents[move.document], move.index), kPellowOK);
        EXPECT_EQ(order(), move.order);
        EXPECT_EQ(heard[move.document].codes, std::vector<PELLOWFourCC>{PellowFourCC("dcmv")});
    }
    PELLOWTabGroupGetSelectedItem(group, &selected);
    EXPECT_EQ(selected, documents[2]) << "a move keeps the selection";

    // A refused close keeps the document; an unanswered one removes it, and
    // the last one takes its group and pane along, the document dock staying.
    heard[0].answer = kPellowRefused;
    std::int32_t answer = 0;
    // The call itself succeeds even though the document refuses; the refusal comes back through
    // the second argument.
    ASSERT_EQ(PELLOWUserCloseDocument(documents[0], &answer), kPellowOK);
    EXPECT_EQ(answer, kPellowRefused);
    EXPECT_TRUE(PELLOWIsDocument(documents[0]));
    // Document 0 goes last and needs its refusal withdrawn first. A null second argument is
    // accepted when the caller doesn't want the answer.
    for (int i : {2, 1, 0}) {
        heard[i].answer = kPellowNotHandled;
        ASSERT_EQ(PELLOWUserCloseDocument(documents[i], nullptr), kPellowOK);
        EXPECT_FALSE(PELLOWIsDocument(documents[i]));
    }
    EXPECT_FALSE(PELLOWIsTabGroup(group));
    EXPECT_FALSE(PELLOWIsTabPane(pane));
    EXPECT_TRUE(PELLOWIsDock(documentDock));
    // The pane went with the last document, so its handle is stale and gives a bad parameter, not
    // a wrong kind.
    EXPECT_EQ(PELLOWUserCloseDocument(pane, nullptr), kPellowErrBadParameter);
}

} // namespace
