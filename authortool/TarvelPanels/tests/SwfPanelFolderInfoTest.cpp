// The extension movie folder: which movies are listed, their names and the
// Window > Extensions items and ids.
#include "TarvelPanels/SwfPanelFolderInfo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "orrin/Menus.h"

namespace {

namespace fs = std::filesystem;

// Gives each test an empty folder of its own and a new CSwfPanelFolderInfo. The instance is shared
// by the whole process and keeps the first folder it is given, so one left over from another test
// would list the wrong movies.
class SwfPanelFolderInfoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X's, so this must be a writable array, and
        // m_folder can take it only after the call.
        char pattern[] = "/tmp/kesto-windowswf-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
        CSwfPanelFolderInfo::Destroy();
    }
    void TearDown() override
    {
        CSwfPanelFolderInfo::Destroy();
        fs::remove_all(m_folder);
    }
    // The temporary stream closes at the end of the statement, so the movie is on disk before
    // Read() runs.
    void Movie(const std::string& name) const { std::ofstream(m_folder / name) << "FWS"; }
    // Call it once the movies are in place. The folder is passed with its closing slash because
    // full names are formed by appending the file name to it.
    CSwfPanelFolderInfo* Read() const
    {
        CSwfPanelFolderInfo* info = CSwfPanelFolderInfo::GetInstance();
        info->InitInstance(CString::FromUtf8(m_folder.string() + "/"));
        info->SetFirstCommandID(33900);
        return info;
    }
    fs::path m_folder;
};

std::vector<std::pair<std::u16string, std::int32_t>> Items(const orrin::uisupport::Menu& menu)
{
    std::vector<std::pair<std::u16string, std::int32_t>> items;
    for (int i = 0; i < menu.GetItemCount(); ++i)
        items.emplace_back(menu.GetItemText(i), menu.GetItemCommand(i));
    return items;
}

using ItemList = std::vector<std::pair<std::u16string, std::int32_t>>;

TEST_F(SwfPanelFolderInfoTest, ThirtyMoviesAtMostTakeTheIdsOfTheirPlaceInTheSortedList)
{
    // One movie more than the menu takes. Plain string order would put "Panel 10" right after
    // "Panel 1"; natural order puts "Panel 31" last, so it is the one left out.
    for (int i = 1; i <= 31; ++i)
        Movie("Panel " + std::to_string(i) + ".swf");
    CSwfPanelFolderInfo* info = Read();
    orrin::uisupport::Menu menu(u"ExtensionsMenu", u"Extensions");
    info->PopulateWindowSWFMenu(&menu);
    ASSERT_EQ(menu.GetItemCount(), 30);
    EXPECT_EQ(Items(menu).front(), (std::pair<std::u16string, std::int32_t>{u"Panel 1", 33900}));
    EXPECT_EQ(Items(menu)[1].first, u"Panel 2") << "natural order";
    EXPECT_EQ(Items(menu).back(), (std::pair<std::u16string, std::int32_t>{u"Panel 30", 33929}));
    EXPECT_EQ(info->GetSWFNameForCommandID(33929), CString(u"Panel 30.swf"));
    EXPECT_TRUE(info->SWFFileExists(33900));
    // The last id is 33900 + 29 = 33929, so 33930 names no movie.
    EXPECT_FALSE(info->SWFFileExists(33930));
    // Filling again replaces the items, whatever else the menu holds.
    menu.AppendItem(u"Other", 100);
    // The 30 movie items are replaced and "Other" stays, giving 31; appending would give 61.
    info->PopulateWindowSWFMenu(&menu);
    EXPECT_EQ(menu.GetItemCount(), 31);
}

TEST_F(SwfPanelFolderInfoTest, DedicatedMoviesLeaveGapsAndNamesComeFromTheNamesFile)
{
    Movie("Code Snippets.swf");
    Movie("My Panel.swf");
    Movie("Zed.swf");
    // The upper-case extension, the text file and the symbolic link all stay out of the list.
    Movie("Movie.SWF");
    Movie("notes.txt");
    fs::create_symlink(m_folder / "My Panel.swf", m_folder / "Alias.swf");
    std::ofstream(m_folder / "names.xml")
        << R"(<names><name source="My Panel" target="Mein Panel"/><name source="Zed" target="Zed Panel"/>)"
           R"(<name source="my panel" target="wrong"/></names>)";
    CSwfPanelFolderInfo* info = Read();
    EXPECT_EQ(info->GetFileNames(), (std::vector<CString>{u"Code Snippets.swf", u"My Panel.swf", u"Zed.swf"}));
    orrin::uisupport::Menu menu(u"ExtensionsMenu", u"Extensions");
    std::vector<std::pair<CString, std::uint32_t>> commands;
    CSwfPanelFolderInfo::SetCommandRegistrar(
        [&commands](const CString& name, std::uint32_t id) { commands.emplace_back(name, id); });
    info->PopulateWindowSWFMenu(&menu);
    // The registrar is static and its lambda refers to the local vector, so it is cleared before
    // that vector goes away.
    CSwfPanelFolderInfo::SetCommandRegistrar(nullptr);
    // "Code Snippets" holds place 0 without getting an item, so 33900 is skipped and the next two
    // movies take 33901 and 33902.
    EXPECT_EQ(Items(menu), (ItemList{{u"Mein Panel", 33901}, {u"Zed Panel", 33902}}));
    EXPECT_EQ(commands, (std::vector<std::pair<CString, std::uint32_t>>{{u"Extensions.Mein Panel", 33901},
                                                                         {u"Extensions.Zed Panel", 33902}}));
    // Looking up a listed name ignores case, unlike the test of the extension when listing.
    EXPECT_TRUE(info->FileNameExistInFileNameList(u"MY PANEL.SWF"));
    EXPECT_FALSE(info->FileNameExistInFileNameList(u"Movie.SWF"));
    // The dedicated commands are recorded after filling; an id kept once stays.
    info->AddCmdIDPanelNameToMap(33066, u"Code Snippets.swf");
    info->AddCmdIDPanelNameToMap(33066, u"Other.swf");
    EXPECT_EQ(info->GetSWFNameForCommandID(33066), CString(u"Code Snippets.swf"));
    // A second folder changes nothing.
    info->InitInstance(u"/nowhere/");
    EXPECT_EQ(info->GetFolderPath(), CString::FromUtf8(m_folder.string() + "/"));
    info->m_launchingName = u"My Panel.swf";
    EXPECT_EQ(info->GetLaunchingPanelFullName(), CString::FromUtf8(m_folder.string() + "/My Panel.swf"));
}

TEST_F(SwfPanelFolderInfoTest, AnEmptyFolderOffersOneDisabledItem)
{
    // The second pass has movies in the folder, but both are dedicated ones, so the menu still has
    // nothing to offer.
    for (const bool dedicatedOnly : {false, true}) {
        SCOPED_TRACE(dedicatedOnly);
        if (dedicatedOnly) {
            Movie("Code Snippets.swf");
            Movie("Quendry.swf");
        }
        CSwfPanelFolderInfo* info = Read();
        orrin::uisupport::Menu menu(u"ExtensionsMenu", u"Extensions");
        info->PopulateWindowSWFMenu(&menu);
        EXPECT_EQ(Items(menu), (ItemList{{u"No extensions are installed", 33900}}));
        EXPECT_FALSE(info->SWFFileExists(33900)) << "so its enabler leaves it disabled";
        // Without this the second pass would get the instance already set up by the first.
        CSwfPanelFolderInfo::Destroy();
    }
}

} // namespace
