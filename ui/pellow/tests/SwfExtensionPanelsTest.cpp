// The extension movie panels the scripts reach: toggled by their movie,
// made on the first free id for a movie of the folder, listed with their
// movie paths.
#include "ui/pellow/tests/PanelHostTestSupport.h"

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "ui/pellow/SwfExtensionPanels.h"

namespace pellowhost::testing {
namespace {

namespace fs = std::filesystem;
using SwfExtensionPanelsTest = PanelHostTest;

TEST_F(SwfExtensionPanelsTest, APanelIsMadeForAMovieOfTheFolderAndToggledByIt)
{
    const fs::path folder = fs::temp_directory_path() / ("kesto-windowswf-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::ofstream(folder / "Mixer.swf") << "FWS";
    EXPECT_TRUE(swfextension::GetActiveSWFPanels().empty());
    // No movie of that name, or a name with a folder part: nothing is made.
    EXPECT_EQ(swfextension::ToggleSWFPanel(u"Absent", folder.u16string()), nullptr);
    std::ofstream(folder.parent_path() / "Outside.swf") << "FWS";
    EXPECT_EQ(swfextension::ToggleSWFPanel(u"../Outside", folder.u16string()), nullptr);
    fs::remove(folder.parent_path() / "Outside.swf");
    EXPECT_TRUE(swfextension::GetActiveSWFPanels().empty());

    PanelRef mixer = swfextension::ToggleSWFPanel(u"Mixer", folder.u16string());
    ASSERT_NE(mixer, nullptr);
    EXPECT_EQ(mixer->GetID(), swfextension::kFirstSwfPanelID);
    EXPECT_TRUE(manager->IsPanelShown(mixer));
    const std::vector<swfextension::OpenSwfPanel> open = swfextension::GetActiveSWFPanels();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].name, u"Mixer");
    EXPECT_EQ(fs::path(open[0].moviePath), folder / "Mixer.swf");
    EXPECT_EQ(open[0].panel, mixer.get());
    // The same name again hides it, a third time shows the same panel.
    EXPECT_EQ(swfextension::ToggleSWFPanel(u"Mixer", folder.u16string()), nullptr);
    EXPECT_FALSE(manager->IsPanelShown(mixer));
    EXPECT_EQ(swfextension::ToggleSWFPanel(u"Mixer", folder.u16string()), mixer);
    EXPECT_TRUE(manager->IsPanelShown(mixer));
    EXPECT_EQ(swfextension::GetActiveSWFPanels().size(), 1u);
    // Its saved state brings it back on a later start.
    revozodod::proplist::PropList state;
    mixer->DoSaveStateData(state);
    std::string kept;
    EXPECT_TRUE(state.GetValue(swfextension::kPanelSWFNamePropertyKey, kept));
    EXPECT_EQ(fs::path(kept), folder / "Mixer.swf");
    fs::remove_all(folder);
}

} // namespace
} // namespace pellowhost::testing
