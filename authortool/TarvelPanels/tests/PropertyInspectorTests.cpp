// The inspector: switching section sets, building sections from layouts,
// help ids, the groups' layout and the open and close animation.
#include <gtest/gtest.h>

#include "TarvelPanels/TarvelPIPanel.h"
#include "TarvelPanels/tests/PiTestSections.h"
#include "Utility/TraceHost.h"

namespace {

using namespace tarvel;
using pitest::PiTestSection;
using pitest::PiTestSectionSpec;

// Gathers trace text while it lives and then puts the former handler back, so nested collectors
// must end in reverse order.
class PiTraceCollector : public kestoprocore::trace::TraceHandler {
public:
    PiTraceCollector() : m_previous(kestoprocore::trace::InstallMasterTraceHandler(this)) {}
    ~PiTraceCollector() override { kestoprocore::trace::InstallMasterTraceHandler(m_previous); }
    void HandleAppendString(const std::u16string& text) override { lines += text; }
    // Declared before m_previous, so it is already constructed when the handler is installed.
    // Pieces are joined without separators; tests search it for parts.
    std::u16string lines;

private:
    kestoprocore::trace::TraceHandler* m_previous;
};

class PropertyInspectorFixture : public pitest::PiInspectorFixture {
protected:
    PIManager& Manager()
    {
        // Made on first use, so a test can first write layouts, register classes and set
        // preferences. After manager.reset() the next call starts afresh with the same
        // registrations.
        if (!manager)
            manager = std::make_unique<PIManager>(nullptr);
        return *manager;
    }
    // Gives the inspector its size and selection type before its controls are created; the flyout
    // test repeats this order by hand for a panel's own manager.
    PropertyInspector& Built(int type, float width = 250, float height = 600)
    {
        PropertyInspector& inspector = Manager().GetOrCreateInspector();
        inspector.SetFrame({0, 0, width, height});
        inspector.SetSelectionType(type);
        inspector.CreateControlsContainer();
        return inspector;
    }
    static std::vector<int> Types(const SectionGroup* group)
    {
        // A null group gives an empty list, the same as a group without sections; a test that
        // cares about the difference checks the pointer itself.
        std::vector<int> types;
        if (group)
            for (const PISectionP& section : group->GetLiveSections())
                types.push_back(section->GetSectionType());
        return types;
    }
    void TearDown() override
    {
        // The manager goes while the application and the registered classes are still there; the
        // base takes those away next.
        manager.reset();
        PiInspectorFixture::TearDown();
    }
    std::unique_ptr<PIManager> manager;
};

// The accepted sets drive the switch: sections 1 and 2 take both selection types, section 12 only
// type 2, so going from movie clip to button adds just 12.
TEST_F(PropertyInspectorFixture, SwitchingBetweenSymbolKindsKeepsTheHeaderAndSwapsTheContent)
{
    WriteLayout("piTestHdr", pitest::PiTestLayout(240, 38, "Symbol"));
    WriteLayout("piTestPos", pitest::PiTestLayout(240, 60, "Position"));
    WriteLayout("piTestButton", pitest::PiTestLayout(240, 40, "Button"));
    AddModel(2);
    AddSection({u"piTestHdr", 1, 2, true, {1, 2}, {}});
    AddSection({u"piTestPos", 2, 0, false, {1, 2}, {}});
    AddSection({u"piTestButton", 12, 2, false, {2}, {}});

    PropertyInspector& inspector = Built(kSelectionTypeMovieClip);
    ASSERT_NE(inspector.GetHeaderGroup(), nullptr);
    EXPECT_EQ(Types(inspector.GetHeaderGroup()), std::vector<int>{1});
    EXPECT_EQ(Types(inspector.GetContentGroup()), std::vector<int>{2});
    const PISectionP header = inspector.GetHeaderGroup()->GetLiveSections().front();
    // The header has no label, although its layout holds the text "Symbol"; the content section
    // below does get its own.
    EXPECT_EQ(header->GetLabel(), nullptr);
    EXPECT_EQ(inspector.GetContentGroup()->GetLiveSections().front()->GetLabel()->GetText(), u"Position");

    inspector.SetSelectionType(kSelectionTypeButton);
    // Compares the pointers, so the header must be the very same section and not one rebuilt
    // alike.
    EXPECT_EQ(inspector.GetHeaderGroup()->GetLiveSections().front(), header);
    EXPECT_EQ(Types(inspector.GetContentGroup()), (std::vector<int>{2, 12}));
    // The header and the button section share one model; the section of
    // model id 0 has none.
    auto* button = static_cast<PiTestSection*>(inspector.AcquireInspectorSection(12).get());
    // The cast holds because AddSection registers nothing but PiTestSection.
    auto* headerSection = static_cast<PiTestSection*>(header.get());
    EXPECT_EQ(button->GetTestController()->GetModel(), headerSection->GetTestController()->GetModel());
    EXPECT_EQ(static_cast<PiTestSection*>(inspector.AcquireInspectorSection(2).get())->GetTestController()->GetModel(),
              nullptr);
    EXPECT_TRUE(button->GetTestController()->activated);

    // Refresh: every model once (the shared one not again), every controller.
    auto* model = static_cast<pitest::PiTestModel*>(button->GetTestController()->GetModel());
    // Also gives the comparison of the two models its weight, since two null pointers would have
    // been equal as well.
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetManager(), &Manager());
    inspector.UpdateInspector();
    // Exactly 1 shows two things: building and switching did not refresh the model, and the two
    // sections sharing it did not refresh it twice.
    EXPECT_EQ(model->updates, 1);
    EXPECT_EQ(button->GetTestController()->updates, 1);
    EXPECT_EQ(headerSection->GetTestController()->updates, 1);

    // Back to a movie clip: the button section leaves, deactivated.
    inspector.SetSelectionType(kSelectionTypeMovieClip);
    EXPECT_EQ(Types(inspector.GetContentGroup()), std::vector<int>{2});
    // button is a raw pointer, so reading it here relies on the inspector keeping a section that
    // has left the group.
    EXPECT_FALSE(button->GetTestController()->activated);
    EXPECT_FALSE(button->IsInserted());
}

TEST_F(PropertyInspectorFixture, HelpIdsFollowTheSelectionType)
{
    // No section classes are registered, so the help id can come from the selection type alone.
    PropertyInspector& inspector = Built(0);
    const std::vector<std::pair<int, const char16_t*>> cases = {
        {-3, u"HELPID_TOOL_PLUGIN"}, {10, u"HELPID_PI_TOOLS"}, {11, u"HELPID_PI_TOOLS"}, {22, u"HELPID_PI_TOOLS"},
        {23, u"HELPID_PI_TOOLS"}, {24, u"HELPID_PI_TOOLS"}, {41, u"HELPID_PI_TOOLS"},
        {33, u"HELPID_TOOL_PRIMATIVERECTANGLE"}, {0, u"HELPID_PI"}, {25, u"HELPID_PI_FRAME"},
    };
    // One inspector runs through all the cases, so an answer must not linger from the type before.
    for (const auto& [type, help] : cases) {
        SCOPED_TRACE(type);
        inspector.SetSelectionType(type);
        EXPECT_EQ(inspector.GetHelpID(), help);
    }
}

// Four sections accept the selection, and three fail in different ways: a required control is
// absent, the markup is cut off, or there is no layout file. Each must be named in the trace while
// the good one is still built.
TEST_F(PropertyInspectorFixture, ALayoutThatCannotServeItsSectionLeavesOnlyThatSectionOut)
{
    // Installed before Built, because the messages are written while the sections are being built.
    PiTraceCollector trace;
    WriteLayout("piTestGood", pitest::PiTestLayout(240, 60, "", {"UI_WIDTH"}));
    WriteLayout("piTestLacking", pitest::PiTestLayout(240, 60, "Lacking"));
    WriteLayout("piTestBroken", "<UI_SubView><Oops");
    AddSection({u"piTestGood", 2, 0, false, {4}, {"UI_WIDTH"}});
    // Requires UI_HEIGHT, but its layout was written without any check boxes.
    AddSection({u"piTestLacking", 24, 0, false, {4}, {"UI_HEIGHT"}});
    AddSection({u"piTestBroken", 25, 0, false, {4}, {}});
    AddSection({u"piTestMissing", 26, 0, false, {4}, {}});

    PropertyInspector& inspector = Built(kSelectionTypeShape);
    EXPECT_EQ(Types(inspector.GetContentGroup()), std::vector<int>{2});
    // The good layout was written with an empty label, so the section falls back to this name.
    EXPECT_EQ(inspector.GetContentGroup()->GetLiveSections().front()->GetLabel()->GetText(),
              u"default section name");
    // The quotes are part of the searched text, so the name must appear quoted in the trace.
    EXPECT_NE(trace.lines.find(u"\"piTestLacking\""), std::u16string::npos);
    EXPECT_NE(trace.lines.find(u"\"UI_HEIGHT\""), std::u16string::npos);
    EXPECT_NE(trace.lines.find(u"\"piTestBroken\""), std::u16string::npos);
    EXPECT_NE(trace.lines.find(u"\"piTestMissing\""), std::u16string::npos);
}

TEST_F(PropertyInspectorFixture, TheLastContentSectionTakesTheRoomLeft)
{
    // Header 58 + 2 = 60; two sections 128 + 22 = 150 each; the last 100.
    WriteLayout("piTestHdr", pitest::PiTestLayout(240, 58, ""));
    WriteLayout("piTestA", pitest::PiTestLayout(240, 128, "A"));
    WriteLayout("piTestB", pitest::PiTestLayout(240, 128, "B"));
    WriteLayout("piTestLast", pitest::PiTestLayout(240, 100, "Last"));
    AddSection({u"piTestHdr", 1, 0, true, {4}, {}});
    AddSection({u"piTestA", 2, 0, false, {4}, {}});
    AddSection({u"piTestB", 3, 0, false, {4}, {}});
    AddSection({u"piTestLast", 4, 0, false, {4}, {}});
    // Open states are read from the preferences, so they are set before the first build; a closed
    // section would not count with its full height.
    for (const char16_t* layout : {u"piTestA", u"piTestB", u"piTestLast"})
        SetOpenPreference(layout, 1);

    struct Case {
        float inspectorHeight;
        float lastHeight;
    };
    // At 600, 540 remain under the header; less 300 for the first two sections and 22 for the last
    // title, that leaves 218. At 482 the same sum gives exactly 100. At 300 nothing is left, and
    // the section keeps the 100 of its layout.
    for (const Case& c : {Case{600, 218}, Case{482, 100}, Case{300, 100}}) {
        SCOPED_TRACE(c.inspectorHeight);
        // Each height gets a new inspector, so no size carries over from the case before.
        manager.reset();
        PropertyInspector& inspector = Built(kSelectionTypeShape, 250, c.inspectorHeight);
        EXPECT_EQ(inspector.GetHeaderHeight(), 60);
        SectionGroup* content = inspector.GetContentGroup();
        ASSERT_EQ(Types(content), (std::vector<int>{2, 3, 4}));
        const PISectionP last = content->GetLiveSections().back();
        EXPECT_TRUE(last->IsLastInGroup());
        EXPECT_EQ(last->CalcContentSize().y, c.lastHeight);
        // With true the last section is left out: 2 * 150, whatever the inspector's height.
        EXPECT_EQ(content->CalcHeight(true), 300);
        // The scrolled content fills the view and also holds all sections: at 600 both terms are
        // 540, at 300 the sections' 422 outweighs the 240 in view.
        EXPECT_GE(content->GetScrollView()->GetContent()->GetFrame().height,
                  std::max(c.inspectorHeight - 60, 300 + c.lastHeight + 22));
    }
}

TEST_F(PropertyInspectorFixture, OpeningAnimatesEasesClampsAndIsRemembered)
{
    WriteLayout("piTestWide", pitest::PiTestLayout(500, 80, "Wide"));
    WriteLayout("piTestOther", pitest::PiTestLayout(240, 40, "Other"));
    WriteLayout("piTestThird", pitest::PiTestLayout(240, 40, "Third"));
    WriteLayout("piTestHdr", pitest::PiTestLayout(240, 30, ""));
    AddSection({u"piTestHdr", 1, 0, true, {4}, {}});
    AddSection({u"piTestWide", 2, 0, false, {4}, {}});
    AddSection({u"piTestOther", 3, 0, false, {4}, {}});
    AddSection({u"piTestThird", 4, 0, false, {4}, {}});
    // All three start closed, so whatever is open later was opened by this test.
    for (const char16_t* layout : {u"piTestWide", u"piTestOther", u"piTestThird"})
        SetOpenPreference(layout, 0);

    // The ease: 0, half and all of the height at 0, 200 and 400 ms.
    EXPECT_EQ(PropertyInspector::EaseHeight(0, 80), 0);
    EXPECT_FLOAT_EQ(PropertyInspector::EaseHeight(200, 80), 40);
    EXPECT_EQ(PropertyInspector::EaseHeight(400, 80), 80);
    // The points between are only held to one side of the half, which leaves the exact curve free.
    EXPECT_LT(PropertyInspector::EaseHeight(100, 80), 40);
    EXPECT_GT(PropertyInspector::EaseHeight(300, 80), 40);

    // Set before the build. With 100 ms for each read the whole animation runs inside SetOpened,
    // so the end state can be checked right after the call.
    PropertyInspector::SetAnimationClock(std::make_shared<pitest::PiSteppingClock>(100));
    PropertyInspector& inspector = Built(kSelectionTypeShape, 250, 600);
    SectionGroup* content = inspector.GetContentGroup();
    ASSERT_EQ(Types(content), (std::vector<int>{2, 3, 4}));
    const PISectionP wide = content->GetLiveSections()[0];
    const PISectionP header = inspector.GetHeaderGroup()->GetLiveSections().front();
    EXPECT_FALSE(wide->GetOpened());
    // A closed section still takes its 22 high title line, and with false the last one is counted
    // too.
    EXPECT_EQ(content->CalcHeight(false), 3 * 22);

    std::vector<int> percentages;
    // The callback writes into the local vector by reference, so percentages must stay alive for
    // as long as the section can still change state.
    wide->NotifyWhenOpenStateChanged(std::make_shared<ui::SectionView::OpenStateCallback>(
        [&](ui::SectionView* view, bool, bool) { percentages.push_back(view->GetOpenPercentage()); }));
    wide->SetOpened(true);
    EXPECT_EQ(wide->GetOpenPercentage(), 100);
    // The layout is 500 wide but the inspector only 250: the width is cut to 248, while the height
    // of 80 stays as laid out.
    EXPECT_EQ(wide->CalcContentSize().x, 248);
    EXPECT_EQ(wide->CalcContentSize().y, 80);
    // The default of -1 tells a value never written from a stored 0 or 1.
    EXPECT_EQ(kestoprocore::KSPreferences::GetProfileInt(u"PropertyInspector", u"InspectorSectionpiTestWide", -1), 1);
    EXPECT_FALSE(content->GetLiveSections()[1]->GetOpened());

    wide->SetOpened(false);
    EXPECT_EQ(wide->GetOpenPercentage(), 0);
    EXPECT_EQ(wide->GetAnimatedCollapsedSize().y, 0);
    // The inspector's handler runs first: later listeners see the end state.
    EXPECT_EQ(percentages, (std::vector<int>{100, 0}));
    EXPECT_EQ(kestoprocore::KSPreferences::GetProfileInt(u"PropertyInspector", u"InspectorSectionpiTestWide", -1), 0);

    // With Alt on the title line every other content section opens too;
    // the header is not touched.
    wide->SetFrame({0, 0, 250, 22});
    wide->UI_DoMouseEvent(wide.get(), nubraui::ui::MouseEvent(nubraui::ui::MouseEvent::kPress, 1, 1, {200, 5},
                                                              nubraui::ui::kModOption));
    for (const PISectionP& section : content->GetLiveSections())
        EXPECT_TRUE(section->GetOpened());
    EXPECT_EQ(header->GetOpenPercentage(), 100);

    // A new inspector reads the states back.
    manager.reset();
    PropertyInspector& again = Built(kSelectionTypeShape, 250, 600);
    for (const PISectionP& section : again.GetContentGroup()->GetLiveSections())
        EXPECT_TRUE(section->GetOpened());
}

// A motion tween options section as the panel's flyout menu sees it.
class PiMotionOptionsSection : public PiTestSection, public AlwaysShowMotionPathsOption {
public:
    using PiTestSection::PiTestSection;
    // The inherited version would make a plain PiTestSection, without the option interface that
    // the menu asks for.
    PISectionP NewSection() override
    {
        return Make<PiMotionOptionsSection>(PiTestSectionSpec{u"piTestMotionOptions", 49, 0, false, {21}, {}});
    }
    bool OnUpdateAlwaysShowMotionPaths() override { return s_always; }
    void OnAlwaysShowMotionPaths() override { s_always = !s_always; }
    // Static, so all instances share it and it outlasts a test; the test sets it before use.
    static inline bool s_always = false;
};

TEST_F(PropertyInspectorFixture, TheFlyoutOffersAlwaysShowMotionPathsCheckedAsTheOptionsSectionSays)
{
    WriteLayout("piTestMotionOptions", pitest::PiTestLayout(240, 40, "Options"));
    // Registered directly, since AddSection would make a PiTestSection without the option.
    PropertyInspector::AddSectionClass([] {
        return PISection::Make<PiMotionOptionsSection>(
            PiTestSectionSpec{u"piTestMotionOptions", 49, 0, false, {21}, {}});
    });
    // The panel brings its own manager, so the fixture's Manager and Built are not used here.
    auto panel = std::static_pointer_cast<PIPanel>(PIPanel::Make(PIPanel::kID, u"Properties"));
    PropertyInspector& inspector = panel->GetManager()->GetOrCreateInspector();
    inspector.SetFrame({0, 0, 250, 600});
    inspector.SetSelectionType(kSelectionTypeMotionTween);
    inspector.CreateControlsContainer();
    // Each call fills a new menu, so the items of two calls never add up.
    auto offered = [&] {
        pellowhost::FlyoutMenu menu;
        panel->PopulateFlyoutMenu(menu);
        return menu.items;
    };

    PiMotionOptionsSection::s_always = false;
    std::vector<pellowhost::FlyoutMenu::Item> items = offered();
    // Must stop the test on failure, since items[0] is read next.
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].text, u"Always Show Motion Paths");
    EXPECT_EQ(items[0].command, PIPanel::kAlwaysShowMotionPathsCommand);
    EXPECT_TRUE(items[0].enabled);
    EXPECT_FALSE(items[0].checked);
    // The command reaches the section through the panel and flips s_always, which the next menu
    // then shows as the check mark.
    EXPECT_TRUE(panel->DoFlyoutMenuCommand(PIPanel::kAlwaysShowMotionPathsCommand));
    EXPECT_TRUE(PiMotionOptionsSection::s_always);
    items = offered();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_TRUE(items[0].checked);

    // Outside the motion tween sections the menu has nothing of its own.
    inspector.SetSelectionType(kSelectionTypeFrame);
    // The options section accepts only type 21, so it leaves with this switch and takes its item
    // along, although s_always is still true.
    EXPECT_TRUE(offered().empty());
    panel.reset();
}

} // namespace
