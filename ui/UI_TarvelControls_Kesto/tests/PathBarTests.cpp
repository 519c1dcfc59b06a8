// The path bar headless (text measured by the fixed measurer): items and
// indices, themes, layout and ellipses, clicks and dimming; the whole-path
// popup's rows, placement and closing.
#include "ui/UI_TarvelControls_Kesto/PathBar.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace nubraui_kesto::controls {
namespace {

namespace ui = nubraui::ui;

// A popup presenter that records what it shows, over a monitor.
struct PbHost : nubraui::controls::OS_PopupWindow::Presenter {
    // Records the window as a bare pointer and its rectangle as it stands at that moment. The host
    // owns nothing it records, so the entries serve for counting and comparing; a window may be
    // gone while its pointer is still listed.
    void Show(nubraui::controls::OS_PopupWindow& window) override
    {
        shown.push_back(&window);
        lastRect = window.UI_GetGlobalStructureRect();
    }
    void Hide(nubraui::controls::OS_PopupWindow& window) override { hidden.push_back(&window); }
    // A window moved while shown overwrites lastRect, so the tests read the final placement there
    // whether it came from Show or from a later move.
    void Moved(nubraui::controls::OS_PopupWindow& window) override { lastRect = window.UI_GetGlobalStructureRect(); }
    std::vector<nubraui::controls::OS_PopupWindow*> shown;
    std::vector<nubraui::controls::OS_PopupWindow*> hidden;
    RectF lastRect;
    // The fixture's monitor source returns this by value on every query, so a test can assign a
    // new rectangle between two openings and the next placement uses it.
    RectF monitor{0, 0, 1000, 800};
};

// Puts a bar between two process-wide hooks, the popup presenter and the monitor source. Both
// refer to this fixture's members, so both have to be taken back before the fixture is destroyed.
struct PbFixture : ::testing::Test {
    void SetUp() override
    {
        // SetPresenter returns the presenter it replaces. It is kept so that TearDown can put it
        // back and later tests in the same process see what they started with.
        previousPresenter = nubraui::controls::OS_PopupWindow::SetPresenter(&host);
        nubraui::controls::SetMonitorRectSource([this](const RectF&) { return host.monitor; });
        bar = std::make_shared<UI_PathBar>();
        bar->SetFrame({0, 0, 400, 22});
    }
    void TearDown() override
    {
        // The bar goes first, while the host and the monitor source are still installed, so
        // nothing its popup does on the way out meets a hook that has already been removed.
        bar.reset();
        nubraui::controls::SetMonitorRectSource(nullptr);
        nubraui::controls::OS_PopupWindow::SetPresenter(previousPresenter);
    }
    nubraui::controls::OS_PopupWindow::Presenter* previousPresenter = nullptr;
    // Fills the bar in one batch; `dropDown` marks the atoms with a drop-down.
    void Fill(const std::vector<std::u16string>& labels, std::vector<bool> dropDown = {}, int current = -1)
    {
        // The batch object lives until Fill returns, so all atoms are added within its scope.
        // Tests that need a special width or theme set it before calling Fill.
        UI_ScUpdatePathBar batch(bar.get());
        // Filling again replaces the row instead of extending it: the hyperlink test fills one
        // label and then three, and counts three items. The old atoms are therefore dropped here
        // as well.
        atoms.clear();
        // User data is the position plus one, so even the first atom carries a non-null pointer. A
        // dropDown list shorter than the labels counts as false for the rest, and the default
        // current of -1 matches no atom.
        for (size_t i = 0; i < labels.size(); ++i)
            atoms.push_back(bar->AddPathAtom(nullptr, labels[i], reinterpret_cast<void*>(i + 1), std::string(),
                                             i < dropDown.size() && dropDown[i], static_cast<int>(i) == current));
    }
    // A point inside an atom, in the bar's coordinates.
    PointF PointIn(const UI_View& atom, float fromRight = -1) const
    {
        // An atom's frame is relative to the placard and the placard's to the scroll view, so the
        // three offsets are added up to reach the bar's coordinates.
        const RectF a = atom.GetFrame();
        const RectF placard = bar->GetPlacard()->GetFrame();
        const RectF scroll = bar->GetScrollView()->GetFrame();
        // A negative fromRight means 3 in from the left edge, on the plain part of the atom. For
        // an atom at x 30 and 50 wide that is 33, while fromRight 4 gives 76, which lies on the
        // drop-down part if the atom has one.
        const float x = fromRight < 0 ? a.x + 3 : a.x + a.width - fromRight;
        return {scroll.x + placard.x + x, scroll.y + placard.y + 4};
    }
    bool Press(PointF at)
    {
        // A move with no button comes first, as it would from a real mouse, then the press and the
        // release at the same point. The result is that of the press alone; what the move and the
        // release return is dropped.
        bar->UI_DoMouseEvent(bar.get(), ui::MouseEvent(ui::MouseEvent::kMove, 0, 0, at, 0));
        const bool claimed = bar->UI_DoMouseEvent(bar.get(), ui::MouseEvent(ui::MouseEvent::kPress, 1, 1, at, 0));
        bar->UI_DoMouseEvent(bar.get(), ui::MouseEvent(ui::MouseEvent::kRelease, 1, 1, at, 0));
        return claimed;
    }
    PbHost host;
    std::shared_ptr<UI_PathBar> bar;
    std::vector<std::shared_ptr<UI_PathAtomButton>> atoms;
};

// Collects the indices of the atoms in row order. Arrows are items of the bar too, but the cast
// skips them, so the result can be shorter than GetItems().
std::vector<uint64_t> PbIndices(const UI_PathBar& bar)
{
    std::vector<uint64_t> out;
    for (const auto& item : bar.GetItems())
        if (auto* atom = dynamic_cast<UI_PathAtomButton*>(item.get()))
            out.push_back(atom->GetIndex());
    return out;
}

TEST_F(PbFixture, ArrowsGoBetweenAtomsButNotAfterADropDown)
{
    Fill({u"A", u"B", u"C"}, {false, true, false});
    const auto& items = bar->GetItems();
    ASSERT_EQ(items.size(), 4u);
    EXPECT_TRUE(dynamic_cast<UI_PathAtomButton*>(items[0].get()));
    EXPECT_TRUE(dynamic_cast<UI_PathAtomArrow*>(items[1].get()));
    EXPECT_TRUE(dynamic_cast<UI_PathAtomButton*>(items[2].get()));
    EXPECT_TRUE(dynamic_cast<UI_PathAtomButton*>(items[3].get()));
    // An index counts the items standing before the atom and its own arrow. B has only A before
    // that, so it is 1 although B stands at position 2; C follows A, the arrow and B, so it is 3,
    // and C has no arrow because B has a drop-down.
    EXPECT_EQ(PbIndices(*bar), (std::vector<uint64_t>{0, 1, 3}));
    // A gap of 6 before the first atom; the arrow 12 wide at the middle less 6.
    EXPECT_FLOAT_EQ(items[0]->GetFrame().x, 6);
    EXPECT_FLOAT_EQ(items[1]->GetFrame().width, 12);
    // The row is 18 high, so its middle is 9, and 9 less 6 puts the 12 high arrow at 3.
    EXPECT_FLOAT_EQ(items[1]->GetFrame().y, 3);
    // The drop-down atom takes 12 more in the row.
    EXPECT_FLOAT_EQ(items[3]->GetFrame().x - items[2]->GetFrame().x, atoms[1]->UI_GetRecommendedSize().width + 12);
    EXPECT_TRUE(atoms[2]->IsLast());
    EXPECT_FALSE(atoms[1]->IsLast());
}

TEST_F(PbFixture, HyperlinkThemeHasNoArrowsNorEllipsesAndAMarqueeFromTwoItems)
{
    // The theme is set before the row is filled, so both fills below build their items under it.
    bar->SetThemeToHyperlink(true);
    Fill({u"Scene 1"});
    EXPECT_FALSE(bar->IsShowingMarquee());
    Fill({u"Scene 1", u"Symbol 1", u"Symbol 2"});
    EXPECT_TRUE(bar->IsShowingMarquee());
    // With no arrows in the row, indices and positions agree: 0, 1, 2 here, where the default
    // theme would give 0, 1, 3.
    EXPECT_EQ(PbIndices(*bar), (std::vector<uint64_t>{0, 1, 2}));
    EXPECT_EQ(bar->GetItems().size(), 3u);
    bar->SetFrame({0, 0, 60, 22});
    // The row is already filled when the frame shrinks, so the test lays it out by hand. The
    // narrow-bar test sets its frame before Fill and needs no such call.
    bar->Layout(bar->UI_GetLocalRectF());
    EXPECT_FALSE(bar->GetLeftEllipsis()->IsVisible());
    EXPECT_FALSE(bar->GetRightEllipsis()->IsVisible());
    // Without ellipses no room is kept for one, so the row starts at the bar's left edge and not
    // at kEllipsisWidth as in the default theme.
    EXPECT_FLOAT_EQ(bar->GetScrollView()->GetFrame().x, 0);
}

TEST_F(PbFixture, AWideBarShowsTheRowAsWideAsItsAtomsWithoutEllipses)
{
    Fill({u"Scene 1", u"Symbol"}, {}, 1);
    const RectF scroll = bar->GetScrollView()->GetFrame();
    // Room for the left ellipsis is kept even while it is hidden, so the atoms do not shift
    // sideways when it appears.
    EXPECT_FLOAT_EQ(scroll.x, UI_PathBar::kEllipsisWidth);
    EXPECT_FLOAT_EQ(scroll.y, 2);
    // The bar is 22 high and the row leaves 2 above and 2 below: 22 - 2 - 2 = 18.
    EXPECT_FLOAT_EQ(scroll.height, 18);
    EXPECT_FLOAT_EQ(scroll.width, bar->GetPlacard()->GetRowWidth());
    EXPECT_FALSE(bar->GetLeftEllipsis()->IsVisible());
    EXPECT_FALSE(bar->GetRightEllipsis()->IsVisible());
}

TEST_F(PbFixture, ANarrowBarScrollsToTheCurrentAtomAndShowsBothEllipses)
{
    bar->SetFrame({0, 0, 100, 22});
    Fill({u"Scene 1", u"Symbol 1", u"Symbol 2", u"Symbol 3", u"Symbol 4"}, {}, 2);
    EXPECT_LT(bar->GetScrollView()->GetFrame().width, bar->GetPlacard()->GetRowWidth());
    // The test never scrolls up to this point; making the third atom current during Fill is enough
    // to move the row.
    EXPECT_GT(bar->GetScrollView()->GetScrollPosition().x, 0);
    EXPECT_TRUE(bar->GetLeftEllipsis()->IsVisible());
    EXPECT_TRUE(bar->GetRightEllipsis()->IsVisible());
    EXPECT_FLOAT_EQ(bar->GetRightEllipsis()->GetFrame().x, 100 - 18);
    // Scrolled to the end the right one goes.
    bar->GetScrollView()->ScrollTo({10000, 0});
    // 10000 lies far beyond the end of the row, so the scroll stops at its limit. The ellipses
    // follow the scroll position by themselves, with no new Layout or Fill in between.
    EXPECT_TRUE(bar->GetLeftEllipsis()->IsVisible());
    EXPECT_FALSE(bar->GetRightEllipsis()->IsVisible());
}

TEST_F(PbFixture, TheAtomsBeforeTheCurrentOneAreDimmed)
{
    Fill({u"A", u"B", u"C", u"D", u"E"}, {}, 2);
    std::vector<bool> dimmed;
    for (const auto& atom : atoms)
        dimmed.push_back(atom->IsDimmed());
    EXPECT_EQ(dimmed, (std::vector<bool>{true, true, false, false, false}));
    // Arrows follow: disabled before the current atom.
    EXPECT_FALSE(bar->GetItems()[1]->IsEnabled());
    // The items are A, arrow, B, arrow, C, arrow and so on, so item 1 lies between A and B, before
    // the current C, and item 5 between C and D, after it.
    EXPECT_TRUE(bar->GetItems()[5]->IsEnabled());
    // The current atom is the one held down, which shows as the value 1.
    EXPECT_EQ(atoms[2]->GetValue(), 1);
}

TEST_F(PbFixture, ClicksReachTheActionWithTheAtomCurrentExceptOnTheDropDownPart)
{
    std::vector<UI_PathBarAction> actions;
    std::vector<bool> currentDuringAction;
    // Records each call, and which atom was current while it ran, since the bar has to change the
    // current atom before it calls the action.
    bar->SetActionFunc(std::make_shared<std::function<bool(const UI_PathBarAction&)>>([&](const UI_PathBarAction& a) {
        actions.push_back(a);
        currentDuringAction.push_back(bar->GetDepressed() == atoms[a.mIndex == 0 ? 0 : 1]);
        // Anchors live only during the call.
        if (a.mAnchor) {
            // The anchor has no width: left and right are the same x.
            EXPECT_EQ(a.mAnchor->left, a.mAnchor->right);
        }
        // The pointer would dangle in the stored copy, so it is swapped for a marker that keeps
        // only whether there was an anchor. The marker is compared with null and never read
        // through.
        actions.back().mAnchor = a.mAnchor ? reinterpret_cast<const nubraui::drawbot::RectT<float>*>(1) : nullptr;
        return a.mDropDown;   // a drop-down opens a menu
    }));
    Fill({u"Scene 1", u"Symbol"}, {false, true}, 0);
    // A plain click on the other atom: current before the action, never the
    // button's own handling (its value stays 1, not toggled back).
    Press(PointIn(*atoms[1]));
    // The point lies 3 in from the left edge, so although this atom has a drop-down the click
    // counts as a plain one.
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_FALSE(actions[0].mDropDown);
    EXPECT_EQ(actions[0].mAnchor, nullptr);
    EXPECT_EQ(actions[0].mIndex, 1u);
    // Fill gives the second atom the user data 1 + 1 = 2.
    EXPECT_EQ(actions[0].mUserData, reinterpret_cast<void*>(2));
    EXPECT_TRUE(currentDuringAction[0]);
    EXPECT_EQ(bar->GetDepressed(), atoms[1]);
    // A click on the first atom's drop-down... it has none; on the second's:
    bar->SetDepressed(atoms[0]);
    // 4 from the right edge falls within the 12 that the drop-down adds, so the same atom now
    // reports a drop-down click.
    EXPECT_TRUE(Press(PointIn(*atoms[1], 4)));
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_TRUE(actions[1].mDropDown);
    EXPECT_NE(actions[1].mAnchor, nullptr);
    // A drop-down click leaves the current atom alone, so atoms[0], set just before, still holds.
    EXPECT_EQ(bar->GetDepressed(), atoms[0]);
    // The action returned true, which makes the bar count a menu as open on that atom until
    // PopupWindowClosing is called.
    EXPECT_TRUE(bar->IsPopupUp(atoms[1].get()));
    bar->PopupWindowClosing();
    EXPECT_FALSE(bar->IsPopupUp(atoms[1].get()));
}

TEST_F(PbFixture, WithoutAnActionFunctionAClickChangesNoCurrentAtom)
{
    Fill({u"A", u"B"}, {}, 0);
    // No action function is set in this test, and the press alone must not move the current atom.
    Press(PointIn(*atoms[1]));
    EXPECT_EQ(bar->GetDepressed(), atoms[0]);
    EXPECT_EQ(atoms[1]->GetValue(), 0);   // spring-loaded: back up
}

TEST_F(PbFixture, PlaceholderToolTipsOnlyWhenAsked)
{
    Fill({u"A"});
    EXPECT_TRUE(atoms[0]->UI_GetToolTip().empty());
    // The flag is read when the tip is asked for: the same atom gives an empty tip before this
    // line and the placeholder after it, without a refill.
    bar->mShowPlaceholderToolTips = true;
    EXPECT_EQ(atoms[0]->UI_GetToolTip(), u"tool tips are provided by UI_PathBar client - override virtual GetAtomToolTip()");
    EXPECT_GT(bar->UI_GetRecommendedSize(nullptr).height, atoms[0]->UI_GetRecommendedSize().height);
}

TEST(PbWholePathRows, ItemsWrapIntoRowsNarrowerThanTheBar)
{
    // Rows hold indices into widths, not the widths themselves.
    struct Case {
        std::vector<float> widths;
        float bar;
        std::vector<std::vector<size_t>> rows;
    };
    // In the first case 120 + 12 + 150 + 12 = 294 stays below 300, while another 100 would make
    // 394, so item 4 starts the second row. An arrow may thus end a row. No items give no rows,
    // not one empty row.
    const std::vector<Case> cases{
        {{120, 12, 150, 12, 100}, 300, {{0, 1, 2, 3}, {4}}},
        {{150, 150}, 300, {{0}, {1}}},          // an exact fit starts a new row
        {{100, 400, 10}, 300, {{0}, {1}, {2}}},   // wider than the bar: a row of its own
        {{}, 300, {}},
    };
    for (const Case& c : cases) {
        // The counts 5, 2, 3 and 0 all differ, so the trace is enough to tell which case failed.
        SCOPED_TRACE(c.widths.size());
        EXPECT_EQ(UI_WholePathPopup::WrapItems(c.widths, c.bar), c.rows);
    }
}

TEST_F(PbFixture, ThePopupOfItems120_12_150_12_100InA300WideBarHasTwoRows36High)
{
    bar->SetFrame({0, 0, 300, 22});
    // The bar's row as the client's atoms would make it, with set widths.
    UI_ScUpdatePathBar batch(bar.get());
    // The items go straight into the placard, past AddPathAtom, so their widths are the chosen
    // ones and not measured from labels.
    const auto& placard = bar->GetPlacard();
    const float widths[] = {120, 12, 150, 12, 100};
    for (size_t i = 0; i < 5; ++i) {
        std::shared_ptr<UI_View> item;
        if (i % 2)
            item = std::make_shared<UI_PathAtomArrow>();
        else
            item = std::make_shared<UI_PathAtomButton>(nullptr, bar.get(), i, u"x", std::string(), nullptr, false, true);
        placard->AddChildWithWidth(item, widths[i]);
    }
    // Made directly and never shown: the constructor alone builds the rows from the bar's placard,
    // so they can be checked at once.
    UI_WholePathPopup popup(nullptr, bar.get());
    const auto& rows = popup.GetContainer()->GetChildren();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->GetChildren().size(), 4u);
    EXPECT_FLOAT_EQ(static_cast<UI_PlacardView&>(*rows[0]).GetRowWidth(), 294);
    EXPECT_EQ(rows[1]->GetChildren().size(), 1u);
    EXPECT_FLOAT_EQ(rows[1]->GetFrame().y, 18);
    EXPECT_FLOAT_EQ(popup.GetContainer()->GetFrame().height, 36);
    EXPECT_FLOAT_EQ(popup.UI_GetGlobalStructureRect().height, 36);
    // The popup takes the bar's width of 300, not the 294 of its widest row.
    EXPECT_FLOAT_EQ(popup.UI_GetGlobalStructureRect().width, 300);
}

TEST_F(PbFixture, ThePopupLiesOverTheBarAndMovesUpOrScrollsAtTheMonitorsBottom)
{
    bar->SetFrame({0, 0, 100, 22});
    Fill({u"Scene 1", u"Symbol 1", u"Symbol 2", u"Symbol 3", u"Symbol 4"}, {}, 2);
    bar->OpenWholePathPopup();
    auto popup = std::dynamic_pointer_cast<UI_WholePathPopup>(bar->GetPopup());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetNodeID(), "UI_WholePathPopup");
    EXPECT_TRUE(popup->IsWindowShown());
    const float height = popup->GetContainer()->GetFrame().height;
    // Every row is 18 high, so the height is a multiple of 18, and at least 36 means that the path
    // really wrapped.
    EXPECT_EQ(static_cast<int>(height) % 18, 0);
    EXPECT_GE(height, 36);
    EXPECT_FLOAT_EQ(host.lastRect.width, 100);
    EXPECT_FLOAT_EQ(host.lastRect.y, 0);
    // Every item of the bar is copied once; copies act for their sources.
    size_t copies = 0;
    for (const auto& row : popup->GetContainer()->GetChildren())
        for (const auto& child : row->GetChildren())
            if (auto* copy = dynamic_cast<UI_PathAtomButton*>(child.get())) {
                EXPECT_NE(copy->GetSource(), nullptr);
                EXPECT_EQ(copy->GetIndex(), copy->GetSource()->GetIndex());
                ++copies;
            }
    // Five labels give five atoms; the arrows copied along with them are skipped by the cast.
    EXPECT_EQ(copies, 5u);
    // A second opening while shown does nothing.
    bar->OpenWholePathPopup();
    EXPECT_EQ(bar->GetPopup(), popup);
    bar->ClosePopup();

    struct Case {
        RectF monitor;
        float y;
        float h;
    };
    // The bar's top is at 0. The first monitor ends at -500 + 510 = 10, so the popup moves up
    // until its bottom is there: a height of 36 would give y -26. The second spans -20 to 10, and
    // its 30 cannot hold two rows, so the popup fills it from top to bottom.
    for (const Case& c : {Case{{0, -500, 1000, 510}, 10 - height, height}, Case{{0, -20, 1000, 30}, -20, 30}}) {
        SCOPED_TRACE(c.monitor.y);
        host.monitor = c.monitor;
        bar->OpenWholePathPopup();
        EXPECT_FLOAT_EQ(host.lastRect.y, c.y);
        EXPECT_FLOAT_EQ(host.lastRect.height, c.h);
        auto cut = std::dynamic_pointer_cast<UI_WholePathPopup>(bar->GetPopup());
        // Rows cut off below the monitor stay reachable by scrolling.
        EXPECT_FLOAT_EQ(cut->GetRowsScrollView()->GetContentRect().height, height);
        // The same wheel step is sent in both cases. Where the popup has its full height there is
        // nothing to scroll and the position stays 0; where it was cut the rows move.
        ui::MouseEvent wheel(ui::MouseEvent::kWheel, 0, 0, {5, 5}, 0);
        wheel.SetWheelDelta(-120);
        cut->UI_DoMouseEvent(cut.get(), wheel);
        const bool cutOff = c.h < height;
        EXPECT_EQ(cut->GetRowsScrollView()->GetScrollPosition().y > 0, cutOff);
        EXPECT_TRUE(cut->IsWindowShown()) << "the wheel inside does not close it";
        // The next case needs a closed popup, because opening one that is shown does nothing and
        // would leave the old placement.
        bar->ClosePopup();
    }
}

TEST_F(PbFixture, AnyKeyClosesThePopupAndTheFocusReturns)
{
    Fill({u"A", u"B"}, {}, 0);
    // This view has nothing to do with the bar; it only holds the focus before the opening, so
    // that there is something to give it back to.
    auto focused = std::make_shared<nubraui::controls::UI_View>();
    focused->UI_GainKeyboardFocus();
    bar->OpenWholePathPopup();
    auto popup = bar->GetPopup();
    EXPECT_TRUE(popup->UI_HasKeyboardFocus());
    EXPECT_TRUE(popup->UI_DoKeyboardEvent(popup.get(), ui::KeyboardEvent(ui::KeyboardEvent::kPress, u'x', 7, true)));
    EXPECT_FALSE(popup->IsWindowShown());
    EXPECT_TRUE(focused->UI_HasKeyboardFocus());
    EXPECT_EQ(host.hidden.size(), 1u);

    // A remembered node that went away is dropped.
    bar->OpenWholePathPopup();
    // The first close gave this view the focus back, so the second opening remembered it again.
    // Dropping the test's reference while the popup is open leaves ClosePopup with nothing to
    // return the focus to.
    focused.reset();
    EXPECT_NO_THROW(bar->ClosePopup());
    EXPECT_EQ(bar->GetSavedFocus(), nullptr);
}

TEST_F(PbFixture, APressElsewhereClosesThePopupAndGoesOnAPressInsideDoesNot)
{
    Fill({u"A", u"B"}, {}, 0);
    bar->OpenWholePathPopup();
    auto popup = std::dynamic_pointer_cast<UI_WholePathPopup>(bar->GetPopup());
    const auto& row = popup->GetContainer()->GetChildren().front();
    const ui::MouseEvent press(ui::MouseEvent::kPress, 1, 1, {1, 1}, 0);
    // Inside or outside is decided by the view the press is aimed at, not by its point: the same
    // event at {1, 1} is offered both times. False means that the filter lets the press go on to
    // its target, even when it closes the popup.
    EXPECT_FALSE(ui::UI_SubView::UI_OfferToMouseFilters(row->GetChildren().front().get(), press));
    EXPECT_TRUE(popup->IsWindowShown());
    nubraui::controls::UI_View elsewhere;
    EXPECT_FALSE(ui::UI_SubView::UI_OfferToMouseFilters(&elsewhere, press));
    EXPECT_FALSE(popup->IsWindowShown());
    // Deactivation closes it too.
    bar->OpenWholePathPopup();
    bar->GetPopup()->UI_ActivationChanged(2);
    // Closing hides the window, but the bar keeps the popup object, so GetPopup() can still be
    // asked here.
    EXPECT_FALSE(bar->GetPopup()->IsWindowShown());
}

TEST_F(PbFixture, AClickOnACopyActsForItsSourceAndClosesThePopup)
{
    std::vector<uint64_t> clicked;
    bar->SetActionFunc(std::make_shared<std::function<bool(const UI_PathBarAction&)>>([&](const UI_PathBarAction& a) {
        clicked.push_back(a.mIndex);
        return true;
    }));
    Fill({u"A", u"B", u"C"}, {}, 0);
    bar->OpenWholePathPopup();
    auto popup = std::dynamic_pointer_cast<UI_WholePathPopup>(bar->GetPopup());
    // The copies belong to the popup's rows. The test's own popup pointer keeps them alive while
    // the press below closes the window.
    UI_PathAtomButton* copyOfC = nullptr;
    for (const auto& row : popup->GetContainer()->GetChildren())
        for (const auto& child : row->GetChildren())
            if (auto* copy = dynamic_cast<UI_PathAtomButton*>(child.get()); copy && copy->GetSource() == atoms[2])
                copyOfC = copy;
    ASSERT_NE(copyOfC, nullptr);
    // The press goes to the copy directly, in the copy's own coordinates, and no release follows:
    // the press alone runs the action and closes the popup.
    EXPECT_TRUE(copyOfC->UI_DoMouseEvent(copyOfC, ui::MouseEvent(ui::MouseEvent::kPress, 1, 1, {2, 2}, 0)));
    EXPECT_EQ(clicked, std::vector<uint64_t>{3});   // A, arrow, B came before C
    // The current atom becomes the source in the bar, not the copy that was clicked.
    EXPECT_EQ(bar->GetDepressed(), atoms[2]);
    EXPECT_FALSE(popup->IsWindowShown());
}

} // namespace
} // namespace nubraui_kesto::controls
