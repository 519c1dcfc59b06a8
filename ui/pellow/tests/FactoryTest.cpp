/*
 * Checks how the panel factory turns layout names into ids, ids into styles, titles, sizes and
 * panels, and saved state into a verdict on whether a panel may be built. Some tests ask a plain
 * PanelFactory of their own, others the factory installed in the manager. Even the plain one is
 * not self-contained: its validity answers depend on the manager's saved container state and on
 * validators registered statically. That is why the order of saving, registering and asking
 * matters in the saved-path test.
 */
#include "ui/pellow/tests/PanelHostTestSupport.h"

#include <filesystem>
#include <fstream>

#include "revozodod/UTF.h"
#include "ui/pellow/ContainerState.h"
#include "ui/pellow/SwfExtensionPanels.h"

namespace pellowhost::testing {
namespace {

using FactoryTest = PanelHostTest;

TEST_F(FactoryTest, LayoutNamesGiveIds)
{
    // A number counts as a name only when it lies in an accepted range: 70 and 300 give
    // themselves, while 30, 104 and -300 give 1024, the answer for a name that fits nothing. Two
    // names may share an id, as both output names give 383.
    const struct {
        const char16_t* name;
        ITabType id;
    } cases[] = {
        {u"Align", 274},          {u"300", 300},         {u"30", 1024},         {u"", 1024},
        {u"timeline", 43},        {u"tarveloutput", 383}, {u"OUTPUT", 383},      {u"mixer", 275},
        {u"70", 70},              {u"104", 1024},        {u"-300", 1024},       {u"not a panel", 1024},
        {u"99999999999999999999", 1024},  // beyond 32 bits: saturates, outside both ranges
        {u"4294967596", 1024},    // 2^32 + 300 must not wrap to 300
    };
    PanelFactory plain;
    for (const auto& c : cases) {
        SCOPED_TRACE(revozodod::utility::UTF16to8(c.name));
        EXPECT_EQ(plain.GetPanelIdFromNoLocName(c.name), c.id);
    }
}

TEST_F(FactoryTest, StylesNamesAndSizesFollowTheTables)
{
    PanelFactory plain;
    // The initial size is not raised to the minimum: 257 starts at 208 by 114 although its minimum
    // is 285 by 300. The last row shows that an id outside the tables gets fallback values instead
    // of failing.
    const struct {
        ITabType id;
        std::uint32_t style;
        const char16_t* noLoc;
        const char16_t* title;
        PELLOWSize initial;
        PELLOWSize minimum;
    } cases[] = {
        {70, 0, u"70", u"SWF Panel", {1, 1}, {1, 1}},
        {300, 8, u"300", u"External Library", {208, 300}, {208, 300}},
        {41, 4, u"start page", u"Welcome Screen", {208, 114}, {285, 114}},
        {266, 8, u"tarveltimeline", u"Timeline", {600, 180}, {208, 114}},
        {268, 8, u"tarvelproperties", u"Properties", {285, 114}, {285, 114}},
        {257, 8, u"tarvellibrary two", u"Library", {208, 114}, {285, 300}},
        {1025, 4, u"unknown", u"", {208, 114}, {285, 114}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(plain.GetPanelStyle(c.id), c.style);
        EXPECT_EQ(plain.GetPanelNoLocName(c.id), c.noLoc);
        EXPECT_EQ(plain.GetPanelName(c.id), c.title);
        EXPECT_EQ(plain.GetInitialSize(c.id).width, c.initial.width);
        EXPECT_EQ(plain.GetInitialSize(c.id).height, c.initial.height);
        EXPECT_EQ(plain.GetMinSize(c.id).width, c.minimum.width);
        EXPECT_EQ(plain.GetMinSize(c.id).height, c.minimum.height);
    }
    EXPECT_EQ(plain.GetIconModeString(41), "");
    EXPECT_EQ(plain.GetIconModeString(491), "KestoActions");
}

TEST_F(FactoryTest, IdsWithoutPanelsAreValidButBuildNothing)
{
    PanelFactory plain;
    // Validity and construction are separate questions: these ids pass the first and still yield
    // null, so a caller must check what ConstructPanel returns.
    for (ITabType id : {269, 271, 488, 490}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(plain.IsValidPanelID(id));
        EXPECT_EQ(plain.ConstructPanel(id), nullptr);
    }
    // 43 is refused here although the name "timeline" gives it, so an id obtained from a name
    // still needs this check.
    for (ITabType id : {6, 43, 384, 1023, 1025})
        EXPECT_FALSE(plain.IsValidPanelID(id)) << id;
    // Panels of one range share the tab type of its first id, so 256 and 260 can be told apart
    // only by GetID.
    PanelRef library = plain.ConstructPanel(260);
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(library->GetTabType(), 256) << "built with the range's first id";
    EXPECT_EQ(library->GetID(), 260);
    EXPECT_EQ(library->GetName(), u"Library");
}

TEST_F(FactoryTest, SavedPathsDecideTheValidityOfFilePanels)
{
    // The file must really exist, since the validator below asks the file system about the saved
    // path.
    const std::filesystem::path existing = std::filesystem::temp_directory_path() / "pellow_factory_test.xks";
    std::ofstream(existing) << "x";
    const std::string missing = (std::filesystem::temp_directory_path() / "pellow_no_such_file.xks").string();
    // Each call appends a record with one panel and one state entry to the manager's saved state,
    // which the plain factory then consults.
    auto save = [&](ITabType id, const char* key, const std::string& path) {
        auto record = std::make_unique<ContainerStateInfo>();
        record->panelIds = {id};
        auto state = std::make_unique<PanelSpecificStateInfo>(id);
        state->GetPropList().SetValue(key, path);
        record->stateRecords.push_back(std::move(state));
        manager->GetOrMakeSavedContainerState().records.push_back(std::move(record));
    };
    PanelFactory plain;
    // Asked before anything is saved, because the save calls below change the answer for 300.
    EXPECT_TRUE(plain.IsValidPanelID(300)) << "an external library without saved state";
    EXPECT_FALSE(plain.IsValidPanelID(70)) << "a SWF panel without saved state";
    // External Library panels' saved state is judged by their class's
    // validator; without one a saved panel is not built again.
    const char* const kKept = "Kept";
    save(300, kKept, missing);
    save(301, kKept, existing.string());
    save(302, kKept, existing.string());
    save(70, swfextension::kPanelSWFNamePropertyKey, existing.string());
    // 302 is left out on purpose: its file exists just as 301's does, so only the absent validator
    // can explain its refusal.
    for (ITabType id : {300, 301})
        PanelFactory::RegisterPanelStateValidator(id, [kKept](const revozodod::proplist::PropList* list) {
            // A null list or an absent key ends the test before the path is looked at, and counts
            // as invalid.
            std::string path;
            return list && list->GetValue(kKept, path) && std::filesystem::is_regular_file(path);
        });
    EXPECT_FALSE(plain.IsValidPanelID(300));
    EXPECT_TRUE(plain.IsValidPanelID(301));
    EXPECT_FALSE(plain.IsValidPanelID(302)) << "saved, but no class to judge it";
    EXPECT_FALSE(plain.IsValidPanelID(70)) << "an extension panel's movie is judged by its class alone";
    // The validators are static and outlive this test; empty ones replace them so that later tests
    // are not judged by this lambda.
    for (ITabType id : {300, 301})
        PanelFactory::RegisterPanelStateValidator(id, {});
    std::filesystem::remove(existing);
}

TEST_F(FactoryTest, DefaultStateIsAHiddenFloatingPaletteCentredOnTheScreen)
{
    std::unique_ptr<ContainerStateInfo> record = manager->GetFactory().GetDefaultState(266);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->width, 600);
    EXPECT_EQ(record->height, 180);
    // The centre is 400 + 300 = 700 by 360 + 90 = 450, the middle of a 1400 by 900 screen.
    EXPECT_EQ(record->rect, (FloatRect{400, 360, 600, 180}));
    EXPECT_TRUE(record->floating);
    // A new record is visible by default, so the factory has to hide this one explicitly.
    EXPECT_FALSE(record->visible);
    EXPECT_EQ(record->selectedId, 266);
    EXPECT_EQ(record->panelIds, std::vector<std::int32_t>{266});
}

TEST_F(FactoryTest, SwfPanelTitleIsTheLivePanelsName)
{
    // With no live panel registered, the title comes from the factory's own table.
    EXPECT_EQ(manager->GetFactory().GetPanelName(70), u"SWF Panel");
    // Set before ConstructPanel, which runs this hook to name the panel; registering the panel
    // then lets the factory find that name through the manager.
    factory->make[70] = [](TestPanel& panel) { panel.SetName(u"Code Snippets"); };
    manager->RegisterPanel(factory->ConstructPanel(70));
    EXPECT_EQ(manager->GetFactory().GetPanelName(70), u"Code Snippets");
    EXPECT_EQ(manager->GetFactory().GetIconModeString(70), "CodeSample");
}

} // namespace
} // namespace pellowhost::testing
