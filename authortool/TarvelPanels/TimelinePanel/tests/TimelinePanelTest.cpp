// The Timeline panel: what the factory builds for its id, its options menu
// and the messages it takes from the stage view.
#include <gtest/gtest.h>

#include "SketchView/SketchViewMessages.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ksadocmodel/messaging/src/Messages.h"
#include "AppDocuments/Documents.h"
#include "Preferences/KSPreferences.h"
#include "Timeline/PlaybackControl.h"
#include "TarvelPanels/TimelinePanel/TimelinePanel.h"
#include "nubraui/controls/ColorControls.h"
#include "revozodod/Errors.h"
#include "ui/UI_TarvelControls_Kesto/Popups.h"
#include "Timeline/tests/TrackControlTestSupport.h"
#include "nubraui/drawbot/RasterDrawbot.h"
#include "nubraui/ui/Input.h"
#include "ui/pellow/PanelFactory.h"

namespace {

using tarvel::TarvelTimelinePanel;

// A panel with its container and track control built, as the panel host
// builds it.
std::shared_ptr<TarvelTimelinePanel> MakeBuiltTimelinePanel()
{
    // The steps run in the order the host takes: size, container, FinishCreate, then the layout.
    // FinishCreate has no application resources to read here, so BuildControls is called by hand;
    // it succeeds once per panel.
    auto panel = std::make_shared<TarvelTimelinePanel>(266, u"Timeline");
    panel->UI_SetSize(600, 200);
    panel->CreateControlsContainer();
    panel->FinishCreate();
    // No application here: the shipped layout is handed over as the
    // application's resources would give it.
    EXPECT_TRUE(panel->BuildControls(TimelinePanelLayoutText()));
    return panel;
}

TEST(TimelinePanelFactory, TheRegisteredPanelIsBuiltForItsIdWithItsTitle)
{
    // The factory is made before the registration on purpose or not, it makes no difference: the
    // classes are registered for the type as a whole, so an existing factory sees them.
    pellowhost::PanelFactory factory;
    tarvel::RegisterTimelinePanel();
    pellowhost::PanelRef panel = factory.ConstructPanel(266);
    ASSERT_TRUE(dynamic_cast<TarvelTimelinePanel*>(panel.get()));
    EXPECT_EQ(panel->GetName(), u"Timeline");
    EXPECT_EQ(panel->GetID(), 266);
    // Other ids still get the stand-in.
    EXPECT_FALSE(dynamic_cast<TarvelTimelinePanel*>(factory.ConstructPanel(267).get()));
    // Registering null takes the class away again, so id 266 falls back like 267 and later tests
    // do not inherit the registration.
    pellowhost::PanelFactory::RegisterPanelClass(266, nullptr);
    EXPECT_FALSE(dynamic_cast<TarvelTimelinePanel*>(factory.ConstructPanel(266).get()));
}

TEST(TimelinePanelNoView, StartsDisabledWithoutOptionItemsAndHandlesOnlyItsIds)
{
    std::shared_ptr<TarvelTimelinePanel> panel = MakeBuiltTimelinePanel();
    EXPECT_TRUE(panel->IsDisabled());
    ASSERT_TRUE(panel->GetTrackControl());
    // The lookup finds the control of the live panel without being given it; the end of this test
    // shows that it forgets the control once the panel is gone.
    EXPECT_EQ(tarvel::FindTimelineTrackControl(), panel->GetTrackControl());
    EXPECT_EQ(panel->GetControlsContainer()->GetContent(), panel->GetTrackControl());
    pellowhost::FlyoutMenu menu;
    panel->PopulateFlyoutMenu(menu);
    EXPECT_TRUE(menu.items.empty());
    // The ids just outside the range at both ends, and 0, are refused.
    for (unsigned id : {39999u, 40009u, 0u})
        EXPECT_FALSE(panel->DoFlyoutMenuCommand(id)) << id;
    // With no view the commands are still accepted: the result says that the id belongs to this
    // panel, not that something changed.
    for (unsigned id = 40000; id <= 40008; ++id)
        EXPECT_TRUE(panel->DoFlyoutMenuCommand(id)) << id;
    EXPECT_EQ(panel->GetHelpID(), u"HELPID_PANEL_TIMELINE");
    // Drops the test's reference, after which the global lookup must return null and not a pointer
    // to a destroyed control.
    panel.reset();
    EXPECT_EQ(tarvel::FindTimelineTrackControl(), nullptr);
}

// The panel is built from its layout: the factory's five custom controls,
// the track control of id "TrackControl" as the container's content, the
// other controls over it in the layout's root with their signs, icons and
// number formats.
TEST(TimelinePanelLayout, ThePanelIsBuiltFromTheTimelinePanelLayout)
{
    // Pairs a control's layout name with a test of its type. The lambdas capture nothing, so they
    // convert to plain function pointers.
    struct Made {
        const char16_t* name;
        bool (*is)(const nubraui::controls::UI_View*);
    };
    const Made made[] = {
        {u"TarvelTrackControl", [](const nubraui::controls::UI_View* v) { return dynamic_cast<const tarvel::TarvelTrackControl*>(v) != nullptr; }},
        {u"TimelineStatusWindow", [](const nubraui::controls::UI_View* v) { return dynamic_cast<const tarvel::TimelineStatusWindow*>(v) != nullptr; }},
        {u"KestoPicturePopup", [](const nubraui::controls::UI_View* v) { return dynamic_cast<const tarvel::KestoPicturePopup*>(v) != nullptr; }},
        {u"PlaybackControl", [](const nubraui::controls::UI_View* v) { return dynamic_cast<const tarvel::PlaybackControl*>(v) != nullptr; }},
        {u"UI_PictureButton_Kesto", [](const nubraui::controls::UI_View* v) { return dynamic_cast<const tarvel::UI_PictureButton_Kesto*>(v) != nullptr; }},
    };
    for (const Made& m : made) {
        nubraui::controls::UI_ViewP view = tarvel::InstantiateCustomControl(m.name);
        EXPECT_TRUE(view && m.is(view.get())) << CString(m.name).ToUtf8();
    }
    // Names match exactly: a difference in case or a trailing space is refused, and so is the
    // toolkit's own UI_SubView, which is not a custom control.
    for (const char16_t* other : {u"UI_SubView", u"trackcontrol", u"TarvelTrackControl ", u""})
        EXPECT_FALSE(tarvel::InstantiateCustomControl(other)) << CString(other).ToUtf8();

    // Without the application's resources FinishCreate builds nothing.
    auto bare = std::make_shared<TarvelTimelinePanel>(266, u"Timeline");
    bare->UI_SetSize(600, 200);
    bare->CreateControlsContainer();
    bare->FinishCreate();
    EXPECT_FALSE(bare->GetTrackControl());

    std::shared_ptr<TarvelTimelinePanel> panel = MakeBuiltTimelinePanel();
    ASSERT_TRUE(panel->GetTrackControl());
    EXPECT_EQ(panel->GetTrackControl()->GetNodeID(), "TrackControl");
    EXPECT_EQ(panel->GetControlsContainer()->GetContent(), panel->GetTrackControl());
    ASSERT_TRUE(panel->GetChildRoot());
    EXPECT_EQ(panel->GetChildRoot()->GetNodeID(), "TimelinePanelRoot");
    // The track control was taken out to be the container's content, so it must not be left among
    // the root's direct children as well.
    for (const auto& child : panel->GetChildRoot()->GetChildren())
        EXPECT_NE(child.get(), panel->GetTrackControl()) << "the track control is not drawn twice";
    EXPECT_TRUE(dynamic_cast<tarvel::TimelineStatusWindow*>(panel->FindChild("StatusWindow")));
    EXPECT_TRUE(dynamic_cast<tarvel::PlaybackControl*>(panel->FindChild("PlaybackControl")));
    // The track control has to be wired to the very status window the layout made, so the pointers
    // are compared and not just the types.
    EXPECT_EQ(panel->GetTrackControl()->GetStatusWindow(), panel->FindChild("StatusWindow"));
    struct Button {
        const char* id;
        tarvel::TimelineButton::Sign sign;
        const char* icon;
    };
    // A sample of the buttons: for each, the layout's id must lead to the matching sign and icon,
    // and to a tip.
    for (const Button& b : {Button{"TimelineLayerHidden", tarvel::TimelineButton::kEye, "Visibility"},
                            Button{"TimelineDelete", tarvel::TimelineButton::kDelete, "Delete"},
                            Button{"PlayButton", tarvel::TimelineButton::kPlay, "Play"},
                            Button{"FirstButton", tarvel::TimelineButton::kFirst, "FirstFrame"},
                            Button{"TimelineLoopControl", tarvel::TimelineButton::kLoop, "Loop"},
                            Button{"TimelineOnionModify", tarvel::TimelineButton::kOnionModify, "OnionModify"}}) {
        SCOPED_TRACE(b.id);
        auto* button = dynamic_cast<tarvel::TimelineButton*>(panel->FindChild(b.id));
        // Asserted before use, since a wrong id or type gives null here. The trace above names the
        // button that failed.
        ASSERT_TRUE(button);
        EXPECT_EQ(button->GetSign(), b.sign);
        EXPECT_EQ(button->GetImageBaseName(), b.icon);
        EXPECT_FALSE(button->GetText().empty()) << "its tip";
    }
    auto* fps = dynamic_cast<nubraui::controls::UI_HotTextNumber*>(panel->FindChild("TimelineFPS"));
    ASSERT_TRUE(fps);
    EXPECT_EQ(fps->GetDecimalPlaces(), 2);
    EXPECT_EQ(fps->GetUnitLabel(), u" fps");
    EXPECT_TRUE(panel->FindChild("HorzScrollBar") && panel->FindChild("VertScrollBar"));
    // The bottom row keeps the layout's widths of the playback buttons and
    // the status bar.
    EXPECT_EQ(panel->GetTrackControl()->mPlaybackWidth, panel->FindChild("PlaybackControl")->GetFrame().width);
    EXPECT_EQ(panel->GetTrackControl()->mStatusWidth, panel->FindChild("StatusWindow")->GetFrame().width);
}

// A layout that cannot be read builds nothing; a "TrackControl" of another
// kind is the toolkit's invalid type conversion.
TEST(TimelinePanelLayout, AnUnreadableLayoutBuildsNothingAndAWrongTrackControlIsRefused)
{
    // Built by hand and not through MakeBuiltTimelinePanel, because that helper loads the layout
    // and a panel can be built only once.
    auto panel = std::make_shared<TarvelTimelinePanel>(266, u"Timeline");
    panel->UI_SetSize(600, 200);
    panel->CreateControlsContainer();
    panel->FinishCreate();
    for (const char* text : {"", "<UI_SubView id=\"Root\">", "<NoSuchControl/>"}) {
        SCOPED_TRACE(text);
        // An unclosed element and an unknown control name are reported by a false result, not by
        // an exception. The same panel is used for every try, so a failed one must leave nothing
        // behind.
        EXPECT_FALSE(panel->BuildControls(text));
        EXPECT_FALSE(panel->GetTrackControl());
    }
    // This text is well formed and its classes are known; it fails because the view with the id
    // "TrackControl" is a plain subview.
    const std::string wrong = R"(<UI_SubView id="Root"><UI_SubView id="TrackControl"/></UI_SubView>)";
    try {
        panel->BuildControls(wrong);
        // Reached only when no exception was thrown, so a silent return also fails the test.
        ADD_FAILURE() << "no error";
    } catch (const revozodod::Exception& error) {
        EXPECT_NE(std::string(error.what()).find("Invalid type conversion."), std::string::npos) << error.what();
    }
    EXPECT_FALSE(panel->GetTrackControl());
    // After three refusals and an exception the same panel still builds. The call that follows the
    // success returns false, as the panel already has its controls.
    EXPECT_TRUE(panel->BuildControls(TimelinePanelLayoutText()));
    EXPECT_TRUE(panel->GetTrackControl());
    EXPECT_FALSE(panel->BuildControls(TimelinePanelLayoutText())) << "built once";
}

// Joins the base fixture's document and view to a built panel. The view is given to the track
// control directly and not to the panel, so the panel's own current view stays null and the panel
// stays disabled. Several tests below depend on that difference.
class TimelinePanelTest : public TrackControlTest {
protected:
    TimelinePanelTest() : panel(MakeBuiltTimelinePanel())
    {
        // The frame-based selection style (the options menu toggles it).
        kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"F4TimelineSelection", 1);
        // Two layers whose second keyframe starts at frame 1, which the script test relies on.
        Layers(2, {1, 4});
        panel->GetTrackControl()->DocumentViewActivationChanged(&view);
        panel->GetTrackControl()->UI_SetSize(600, 200);
        // The grid rectangles that the tests read depend on the size and the view, so they are
        // calculated after both are set.
        panel->GetTrackControl()->CalcGridDims();
    }
    tarvel::TarvelTrackControl& Track() { return *panel->GetTrackControl(); }
    std::shared_ptr<TarvelTimelinePanel> panel;
};

TEST_F(TimelinePanelTest, TheOptionsMenuListsTheSizesAndActsOnTheTrackControl)
{
    pellowhost::FlyoutMenu menu;
    panel->PopulateFlyoutMenu(menu);
    // Asserted because the loop below indexes the menu by the expected list, and a shorter menu
    // would be read past its end.
    ASSERT_EQ(menu.items.size(), 12u);
    const std::vector<std::pair<std::u16string, unsigned>> expected = {
        {u"Tiny", 40000}, {u"Small", 40001}, {u"Normal", 40002}, {u"Medium", 40003}, {u"Large", 40004},
        {u"Preview", 40005}, {u"Preview in Context", 40006}, {u"", 0}, {u"Short", 40007}, {u"", 0},
        {u"Span Based Selection", 40008}, {u"", 0}};
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(menu.items[i].text, expected[i].first);
        EXPECT_EQ(menu.items[i].command, expected[i].second);
    }
    struct Case {
        unsigned id;
        float frameWidth;
        float rowHeight;
    };
    // The cases run in order on one control, so state carries over. Tiny after Preview brings the
    // row height back from 40 to 18, and 40007 works as a toggle: the first call lowers the rows
    // to 15, the second returns them to 18, with the width staying at 4.
    for (const Case& c : {Case{40004, 24, 18}, Case{40005, 40, 40}, Case{40000, 4, 18}, Case{40007, 4, 15},
                          Case{40007, 4, 18}}) {
        SCOPED_TRACE(c.id);
        EXPECT_TRUE(panel->DoFlyoutMenuCommand(c.id));
        EXPECT_EQ(Track().mFrameWidth, c.frameWidth);
        EXPECT_EQ(Track().mLayerHeight, c.rowHeight);
    }
}

TEST_F(TimelinePanelTest, TheOptionsMenuChecksTheCurrentSizeAndStyle)
{
    // The checked commands, then the disabled ones.
    auto states = [this] {
        pellowhost::FlyoutMenu menu;
        panel->PopulateFlyoutMenu(menu);
        std::pair<std::vector<unsigned>, std::vector<unsigned>> found;
        for (const pellowhost::FlyoutMenu::Item& item : menu.items) {
            if (item.checked)
                found.first.push_back(item.command);
            if (!item.enabled)
                found.second.push_back(item.command);
        }
        return found;
    };
    using Commands = std::vector<unsigned>;
    ASSERT_TRUE(panel->DoFlyoutMenuCommand(40004));
    // Span Based Selection, 40008, is not checked because the fixture set the preference to 1, the
    // frame-based style.
    EXPECT_EQ(states(), std::make_pair(Commands{40004}, Commands{}));
    // Preview rows have no short form.
    ASSERT_TRUE(panel->DoFlyoutMenuCommand(40005));
    EXPECT_EQ(states(), std::make_pair(Commands{40005}, Commands{40007}));
    // The preference is written behind the panel's back, yet the next menu shows 40008 checked, so
    // the menu reads the setting when it is filled. The fixture writes 1 again for the next test.
    kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"F4TimelineSelection", 0);
    ASSERT_TRUE(panel->DoFlyoutMenuCommand(40001));
    EXPECT_EQ(states(), std::make_pair(Commands{40001, 40008}, Commands{}));
    ASSERT_TRUE(panel->DoFlyoutMenuCommand(40007));
    // The size and the short form are independent marks: choosing Short leaves Small checked.
    EXPECT_EQ(states(), std::make_pair(Commands{40001, 40007, 40008}, Commands{}));
}

TEST_F(TimelinePanelTest, UpdateLayersOnASceneLeavesTheButtonStyleForNormal)
{
    // Style 1 is set by hand while the view shows a scene, the mismatch that UpdateLayers has to
    // correct; the frame width then returns to 8.
    Track().SetControlStyle(1, 0);
    ASSERT_EQ(Track().mControlStyle, 1);
    panel->UpdateLayers();
    EXPECT_EQ(Track().mControlStyle, 0);
    EXPECT_EQ(Track().mFrameWidth, 8);
    EXPECT_EQ(Track().GetPage(), view.GetPage());
}

TEST_F(TimelinePanelTest, MessagesOfAnotherViewAreIgnored)
{
    // The panel's current view is the one it took at building (none here).
    ASSERT_EQ(panel->GetCurrentView(), nullptr);
    // Starts from a known 0, so an ignored message can be told from one that was taken.
    Track().SetFrameNum(0);
    // The track control itself shows this view, yet the message is ignored: the panel compares the
    // sender with its own current view, which is null here.
    kestopro::messaging::ActiveFrameChangedMessage other{&view, 3, nullptr};
    kestopro::messaging::GetActiveFrameChangedMessageBroadcaster().BroadcastMessage(other);
    EXPECT_EQ(Track().mCurrentFrame, 0);
    // A null view equals the panel's null current view, so this message passes the same comparison
    // and moves the frame to 3.
    kestopro::messaging::ActiveFrameChangedMessage ours{nullptr, 3, nullptr};
    kestopro::messaging::GetActiveFrameChangedMessageBroadcaster().BroadcastMessage(ours);
    EXPECT_EQ(Track().mCurrentFrame, 3);
}

// A stage view whose frame selection is the Timeline panel's, as the
// document tab's node gives it.
class PanelStageView : public TrackTestView {
public:
    CFrameSelectionList* GetFrameSelectionList() override
    {
        // Looked up on each call and not stored, so the view follows whichever panel is live and
        // gives null when there is none.
        tarvel::TarvelTrackControl* track = tarvel::FindTimelineTrackControl();
        return track ? track->GetFrameSelectionList() : nullptr;
    }
};

// Playback in the stage view tells the panel: the track control shows the
// playing state from Play to Stop with its frame selection cleared, and
// draws no onion marker meanwhile even when the markers are always shown;
// Stop gives the selection back.
TEST_F(TimelinePanelTest, PlaybackPutsTheTrackControlInPlayModeWithoutSelectionOrMarkers)
{
    PanelStageView stage;
    stage.SetPage(&t.scene);
    Track().DocumentViewActivationChanged(&stage);
    Track().CalcGridDims();
    CPicLayer* top = t.content->GetFirstChild()->GetCPicLayerPtr();
    // A selection must exist before Play, or its clearing and its return after Stop could not be
    // seen.
    Track().SetSelection(CFrameSelection(top, 1, 2));
    ASSERT_EQ(Track().NumSelections(), 1);
    stage.SetOnionMarkers(2, 3);
    Track().SetAlwaysShowMarkers(true);
    tarvel::TRect start, end;
    Track().F4_CalcOnionRects(&start, &end);
    // Empty rectangles would make every ink count zero and the comparisons below meaningless.
    ASSERT_GT(start.width, 0);
    // The black pixels inside both marker rectangles.
    auto markerInk = [&] {
        nubraui::drawbot::RasterDrawbot bot(600, 200, 0xFFFFFFFFu);
        Track().UI_Draw(bot);
        int ink = 0;
        for (const tarvel::TRect& r : {start, end})
            for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
                for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x)
                    ink += bot.Pixel(x, y) == 0xFF000000u;
        return ink;
    };
    // Other drawing may put black in the same area, so the markers are measured against a second
    // count with them switched off. The setting is then turned on again for the playback part.
    const int shown = markerInk();
    Track().SetAlwaysShowMarkers(false);
    const int none = markerInk();
    Track().SetAlwaysShowMarkers(true);
    ASSERT_GT(shown, none);

    stage.OnVCRPlay();
    ASSERT_TRUE(stage.Playing());
    EXPECT_TRUE(Track().InPlayMode());
    EXPECT_EQ(Track().NumSelections(), 0) << "the frame selection is cleared at Play";
    // Always-show is still on here, so matching the count without markers means that play mode
    // overrides the setting.
    EXPECT_EQ(markerInk(), none) << "no onion marker while playing";
    stage.OnVCRStop();
    EXPECT_FALSE(stage.Playing());
    EXPECT_FALSE(Track().InPlayMode());
    EXPECT_EQ(Track().NumSelections(), 1) << "Stop gives the frame selection back";
    EXPECT_EQ(markerInk(), shown);

    // Another view's playback leaves the control alone.
    PanelStageView other;
    // The second view shows the same scene, so it is the view and not the page that decides
    // whether playback concerns the control.
    other.SetPage(&t.scene);
    other.Play(true);
    EXPECT_FALSE(Track().InPlayMode());
    other.Stop();
    // The control belongs to the fixture's panel and outlives the local stage, so it lets go of
    // the view before the view is destroyed.
    Track().DocumentViewActivationChanged(nullptr);
}

// A keyframe's script coming or going redraws that frame's column when the
// keyframe belongs to the current view's document; other containers and
// other documents redraw nothing.
TEST_F(TimelinePanelTest, AScriptAddedOrRemovedOnAKeyframeRedrawsItsColumn)
{
    Track().UI_SetSize(600, 200);
    // Stands in for the window side of the control and records the areas asked to be redrawn.
    // Requests without a rectangle are not recorded, so a general redraw cannot pass for a
    // column's.
    struct Peer : nubraui::ui::SubViewPeer {
        void PeerInvalidate(const nubraui::ui::RectF* rect) override
        {
            if (rect)
                rects.push_back(*rect);
        }
        void PeerUpdateNow() override {}
        void PeerInstallTimer(int, double, bool) override {}
        void PeerRemoveTimer(int) override {}
        void PeerGainKeyboardFocus() override {}
        // Reports the control as shown, so that it behaves as it would on screen.
        bool PeerIsShown() const override { return true; }
        nubraui::ui::PointF PeerGlobalToLocal(nubraui::ui::PointF global) const override { return global; }
        nubraui::ui::PointF PeerGlobalMousePosition() const override { return {}; }
        std::vector<nubraui::ui::RectF> rects;
    } peer;
    // Kept so that it can be put back at the end: the recording peer is a local, and the control
    // lives on after this test body.
    nubraui::ui::SubViewPeer* before = Track().UI_GetPeer();
    Track().UI_SetPeer(&peer);
    // The panel follows the view (as the activation of its tab tells it).
    struct TabView : kestopro::DocumentView {
        TabView(kestopro::BaseDocument& document, CSketchView* stage) : DocumentView(document), stage(stage) {}
        CSketchView* GetSketchView() override { return stage; }
        CSketchView* stage;
    };
    kestopro::BaseDocument document(std::nullopt, u"Untitled");
    TabView tab(document, &view);
    // Passed straight to the panel and not broadcast. Unlike the other tests, this one gives the
    // panel itself a current view, which it needs to tell its own document's keyframes from
    // others.
    panel->ListenToMessage(kestopro::DocumentViewActivationChangedMessage(&tab));
    ASSERT_EQ(panel->GetCurrentView(), &view);
    CPicLayer* top = t.content->GetFirstChild()->GetCPicLayerPtr();
    CPicFrame* key = top->FindFrame(1);
    ASSERT_TRUE(key);
    // Makes sure that frame 1 is where the keyframe starts and not just a frame inside a longer
    // span, since the column is worked out from the start.
    ASSERT_EQ(key->FrameNum(), 1);
    using namespace ksadocmodel::messaging;
    GetNonEmptyActionContainerAddedMessageBroadcaster().BroadcastMessage({&key->Actions()});
    ASSERT_FALSE(peer.rects.empty());
    tarvel::TRect column;
    // The range 1 to 1 gives the column of a single frame.
    Track().F4_CalcFrameRectByRange(&column, 1, 1);
    bool covered = false;
    // One recorded area that spans the column from its left to its right edge is enough; it may be
    // wider, and its height is not compared.
    for (const nubraui::ui::RectF& r : peer.rects)
        covered |= r.x <= column.x && r.x + r.width >= column.x + column.width;
    EXPECT_TRUE(covered) << "frame 1's column is redrawn";
    // Emptied so that the next check sees the redraws of the removal alone.
    peer.rects.clear();
    GetNonEmptyActionContainerRemovedMessageBroadcaster().BroadcastMessage({&key->Actions()});
    EXPECT_FALSE(peer.rects.empty());
    // Not a keyframe's script, or a keyframe of another document: nothing.
    peer.rects.clear();
    GetNonEmptyActionContainerAddedMessageBroadcaster().BroadcastMessage({nullptr});
    // A second document with a script container of its own: the message is valid, but its keyframe
    // is not in the current view's document, so nothing may be redrawn.
    TimelineDocument elsewhere;
    CPicLayer* foreign = elsewhere.AddLayer({3}, u"F");
    GetNonEmptyActionContainerAddedMessageBroadcaster().BroadcastMessage({&foreign->FindFrame(0)->Actions()});
    EXPECT_TRUE(peer.rects.empty());
    Track().UI_SetPeer(before);
}

} // namespace

namespace {

TEST_F(TimelinePanelTest, PressesOnACellOrTheHeaderMoveThePlayhead)
{
    const tarvel::TRect grid = Track().mFrameGridRect;
    const float w = Track().mFrameWidth;
    // Sends the press through the panel and not the track control, so the panel's disabled state
    // takes part in the result.
    auto press = [&](float x, float y, uint8_t mods = 0, int button = 1) {
        panel->UI_DoMouseEvent(panel.get(), nubraui::ui::MouseEvent(nubraui::ui::MouseEvent::kPress, button, 1,
                                                                     {x, y}, mods));
    };
    // Disabled (no current view of its own): presses reach nothing.
    ASSERT_TRUE(panel->IsDisabled());
    // Aims at frame 3, the same column as the first case below, so the disabled state is what
    // keeps the playhead at 0.
    press(grid.x + 3 * w + 2, grid.y + 5);
    EXPECT_EQ(view.ActiveFrame(), 0);
    // Enabled by hand, as the panel has no current view that would do it.
    panel->SetDisabled(false);
    struct Case {
        const char* name;
        float x, y;
        int frame;
        int selected;
    };
    // The order matters. Frames 3, 2 and 1 differ, so each press has to move the playhead, and the
    // header press follows a cell press so that there is a selection for it to clear. The second
    // row is hit at 18 + 5, or 23 below the grid's top.
    const Case cases[] = {
        {"a cell of the second row", grid.x + 3 * w + 2, grid.y + 18 + 5, 3, 1},
        // A press in the numbers clears the frame selection.
        {"the frame header", grid.x + 2 * w + 2, Track().mFrameHeaderRect.y + 5, 2, 0},
        {"a cell of the first row", grid.x + 1 * w + 2, grid.y + 5, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        press(c.x, c.y);
        EXPECT_EQ(view.ActiveFrame(), c.frame);
        EXPECT_EQ(Track().NumSelections(), c.selected);
    }
    // The eye toggle of the layer header (a button: press and release)
    // hides every layer.
    tarvel::TRect eye, lock, outline;
    // The last rectangle is not wanted, so null is passed for it; of the others only the eye's is
    // used.
    Track().F4_CalcLayerHeaderButtonRects(Track().mLayerHeaderRect, &eye, &lock, &outline, nullptr);
    press(eye.x + eye.width / 2, eye.y + eye.height / 2);
    panel->UI_DoMouseEvent(panel.get(), nubraui::ui::MouseEvent(nubraui::ui::MouseEvent::kRelease, 1, 1,
                                                                 {eye.x + eye.width / 2, eye.y + eye.height / 2}, 0));
    // One click on the header's eye acts on the whole document, so every layer is checked, not
    // just the selected one.
    for (CPicObj* row = t.content->GetFirstChild(); row; row = row->GetNext())
        EXPECT_TRUE(row->GetCPicLayerPtr()->IsHidden());
    // Releases and moves do nothing.
    panel->UI_DoMouseEvent(panel.get(), nubraui::ui::MouseEvent(nubraui::ui::MouseEvent::kRelease, 1, 1,
                                                                 {grid.x + 5 * w + 2, grid.y + 5}, 0));
    // Still 1 from the last press above, although the release was over frame 5.
    EXPECT_EQ(view.ActiveFrame(), 1);
}

} // namespace
