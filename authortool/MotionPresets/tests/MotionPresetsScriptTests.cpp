// The Motion Presets panel's rows and operations as scripts reach them
// through the PresetPanel and PresetItem objects, over two presets folders
// of the test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "JavaScript/Interp/JSObjPresetPanel.h"
#include "AppFramework/SketchDoc.h"
#include "JavaScript/Interp/tests/JSInterpTestSupport.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "MotionPresets/MotionPresetsPanel.h"
#include "MotionPresets/tests/MotionPresetsTestSupport.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/PicPage.h"
#include "AppResources/ResourceManager.h"

namespace jstest {
namespace {

namespace fs = std::filesystem;

// Runs the motion presets panel from script and compares the text each script gives back with the
// text expected. SetUp builds a folder of three default presets, puts a timeline stage in place of
// the plain view and registers services that find the panel or make it, so no panel exists until a
// script asks for one. Try evaluates one script as text, and ExpectCases runs a table of them in
// order. The script variables, the selection and the files on disk outlive a case, so later rows
// of a table rest on the earlier ones and can't be reordered freely.
class MotionPresetsTest : public StageDocumentTest {
protected:
    void SetUp() override
    {
        StageDocumentTest::SetUp();
        view.SetPage(nullptr);
        stage.SetPage(doc->GetFirstPage());
        // Both look-ups answer the timeline stage, but the one by document does so only for this
        // test's own document and gives null for another.
        fakeViews.emplace([this] { return &stage; },
                          [this](CSketchDoc* d) -> CSketchView* { return d == doc.get() ? &stage : nullptr; });
        defaults = m_folder / "defaults";
        custom = m_folder / "custom";
        // The bare root element is enough for a file to be listed. Only the defaults folder is
        // made here, yet the first test still expects a row for the custom one.
        for (const char* name : {"Bounce", "Fade", "Spin"}) {
            fs::create_directories(defaults);
            std::ofstream(defaults / (std::string(name) + ".xml")) << "<AnimationCore/>";
        }
        tarvel::MotionPresetsPanel::SetPlaces({CString::FromUtf8(defaults.string()), CString::FromUtf8(custom.string()),
                                               [this] { return &stage; }});
        JSObjPresetPanel::PanelServices services;
        // The look-up goes to the live instance, so it gives null before the first creation and
        // again once the panel member is reset.
        services.findPanel = []() -> JSObjPresetPanel::PanelHost* { return tarvel::MotionPresetsPanel::GetInstance(); };
        services.createPanel = [this] {
            // A second request keeps the panel that is there, with its rows and selection.
            if (panel)
                return;
            panel = tarvel::MotionPresetsPanel::Make(tarvel::MotionPresetsPanel::kPanelID, u"Motion Presets");
            std::ifstream in(kestopro::ResourceManager::FindResourceFolder() / "xml" / "motionPresetsPanel.xml");
            std::stringstream layout;
            layout << in.rdbuf();
            // ASSERT_TRUE leaves the enclosing function with a plain return, which works because
            // this lambda returns nothing. A failure ends the lambda only, not the test that
            // called it.
            ASSERT_TRUE(static_cast<tarvel::MotionPresetsPanel*>(panel.get())->BuildControls(layout.str()));
        };
        JSObjPresetPanel::SetPanelServices(services);
    }
    void TearDown() override
    {
        // The services go first because their lambda captures this fixture. The panel goes before
        // the places it was given, and the stage lets go of its page before the base class tears
        // down.
        JSObjPresetPanel::SetPanelServices({});
        panel.reset();
        tarvel::MotionPresetsPanel::SetPlaces({});
        fakeViews.reset();
        stage.SetPage(nullptr);
        StageDocumentTest::TearDown();
    }
    // The script is passed as a quoted literal to eval inside a try block, so a thrown error comes
    // back as text starting with 'error: ' instead of ending the run. String() turns booleans and
    // arrays into comparable text. A var declared in the script becomes global, which is how p
    // stays known in later calls.
    CString Try(const std::u16string& script)
    {
        return RunScript(u"try { String(eval(" + Quoted(script) + u")); } catch (e) { 'error: ' + e.message; }",
                         u"presets.jsks");
    }
    void ExpectCases(const std::vector<std::pair<std::u16string, std::u16string>>& cases)
    {
        for (const auto& [script, expected] : cases)
            EXPECT_EQ(Try(script), CString(expected)) << CString(script).ToUtf8();
    }
    fs::path defaults, custom;
    pellowhost::PanelRef panel;
    TimelineStageView stage;
};

TEST_F(MotionPresetsTest, TheRowsListEveryFolderWithItsContentAndFindTheirIndex)
{
    // Checked before the first script, so that the last check of this test can credit the panel to
    // the reading of presetPanel.
    EXPECT_EQ(tarvel::MotionPresetsPanel::GetInstance(), nullptr);
    // The rows count from 0: Default Presets, Bounce, Fade, Spin, Custom Presets. Hence Fade is 2
    // and Spin 3. Without a path findItemIndex answers for the selection, which is -1 until Spin
    // is selected. An empty path succeeds only in the form with the extra arguments, where it
    // clears the selection. Assigning to name is ignored without an error.
    ExpectCases({
        {u"var p = ks.presetPanel; p.items.map(i => i.path + ':' + i.level + ':' + i.isFolder + ':' + i.isDefault)"
         u".join()",
         u"Default Presets:0:true:true,Default Presets/Bounce:1:false:true,Default Presets/Fade:1:false:true,"
         u"Default Presets/Spin:1:false:true,Custom Presets:0:true:false"},
        {u"[p.findItemIndex('Default Presets/Fade'), p.findItemIndex('Nothing/Here'), p.findItemIndex()].join()",
         u"2,-1,-1"},
        {u"JSON.stringify(p.getSelectedItems())", u"[]"},
        {u"p.selectItem('Default Presets/Spin') + ' ' + p.getSelectedItems()[0].name + ' ' + p.findItemIndex()",
         u"true Spin 3"},
        {u"p.selectItem('', true, false) + ' ' + p.getSelectedItems().length", u"true 0"},
        {u"p.selectItem('')", u"false"},
        {u"var item = p.items[1]; item.name = 'x'; item.name", u"Bounce"},
    });
    EXPECT_NE(tarvel::MotionPresetsPanel::GetInstance(), nullptr) << "reading presetPanel opened the panel";
}

TEST_F(MotionPresetsTest, FoldersAndPresetsChangeOnlyUnderTheCustomPresets)
{
    // The source lies in neither presets folder, so its survival at the end shows that importing
    // copies the file.
    const fs::path outside = m_folder / "elsewhere.xml";
    std::ofstream(outside) << "<AnimationCore/>";
    RunScript(u"var p = ks.presetPanel; var outside = 'file://" + CString::FromUtf8(outside.string()).Str() + u"';",
              u"presets.jsks");
    // After the imports there are ten rows, four of them default. Far lands at 7 because Custom
    // Presets is 4, Moves 5 and Moves/elsewhere 6. Deleting Slide leaves nine, and deleting Moves
    // takes elsewhere and Far with it, leaving six. Renaming Far to FAR is refused as well, since
    // the names differ only in letter case.
    ExpectCases({
        {u"p.newFolder() + ' ' + p.newFolder('Custom Presets/Moves') + ' ' + p.newFolder('Custom Presets/Moves')",
         u"true true false"},
        {u"p.newFolder('Default Presets/Mine') + ' ' + p.newFolder('Custom Presets/../x')", u"false false"},
        // Without a path the file goes beside the selection (the folder
        // the import before selected), else into Custom Presets; it never
        // replaces a file.
        {u"p.importItem(outside, 'Custom Presets/Moves/Slide') + ' ' + p.importItem(outside) + ' ' + "
         u"(p.selectItem('', true, false), p.importItem(outside)) + ' ' + p.importItem(outside)",
         u"true true true false"},
        // Folders and presets interleave by name, letter case ignored.
        {u"p.items.filter(i => !i.isDefault).map(i => i.path).join()",
         u"Custom Presets,Custom Presets/elsewhere,Custom Presets/Moves,Custom Presets/Moves/elsewhere,"
         u"Custom Presets/Moves/Slide,Custom Presets/untitled folder 1"},
        {u"p.exportItem('http://example.com/x.xml')", u"error: Invalid URI: http://example.com/x.xml."},
        {u"p.deleteItem('Default Presets/Fade') + ' ' + p.deleteItem('Nothing')", u"false false"},
        {u"p.selectItem('Custom Presets/elsewhere'); p.renameItem('Far') + ' ' + p.renameItem('a/b') + ' ' + "
         u"p.renameItem('..') + ' ' + p.renameItem('../x') + ' ' + p.renameItem('FAR')",
         u"true false false false false"},
        {u"p.moveToFolder('Custom Presets/Moves', 'Custom Presets/Far') + ' ' + "
         u"p.findItemIndex('Custom Presets/Moves/Far')",
         u"true 7"},
        {u"var kept = p.items[p.findItemIndex('Custom Presets/Moves/Slide')];"
         u"p.deleteItem('Custom Presets/Moves/Slide') + ' ' + p.items.length", u"true 9"},
        {u"kept.name", u"error: Invalid JavaScript object. The original object may have been deleted or the "
                       u"document may have been closed."},
        {u"p.expandFolder(true, true, 'Custom Presets') + ' ' + p.items[4].open", u"true true"},
        {u"p.deleteFolder('Custom Presets/Moves') + ' ' + p.items.length", u"true 6"},
        {u"p.applyPreset('Custom Presets') + ' ' + p.addNewItem()", u"false false"},
    });
    // The disk has to agree with the answers: a refused delete left the default file, and deleting
    // the folder row removed the folder itself.
    EXPECT_TRUE(fs::exists(defaults / "Fade.xml"));
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_FALSE(fs::exists(custom / "Moves"));
    // Closed: the object and its items say so.
    panel.reset();
    // The script object p outlives the panel. Reading its items reports the closed panel and does
    // not have a new one made.
    EXPECT_EQ(Try(u"p.items"), CString(u"error: Unable to access the Motion Presets panel.\nOpen the Motion Presets "
                                        u"panel then run script again."));
}

// A movie clip tweened by a motion tween over ten frames, selected on the
// stage: scripts save its motion as presets and apply them.
TEST_F(MotionPresetsTest, AddNewItemSavesTheSelectedMotionAsAPresetFile)
{
    // Nine inserted frames make the single frame ten, and the selection 0 to 10 excludes its end.
    // The frame selection matters because the motion is created from it below.
    RunScript(u"document.addNewRectangle({left:0,top:0,right:100,bottom:50}, 0, false, true);"
              u"document.selectAll(); document.convertToSymbol('movie clip', 'Clip', 'top left');"
              u"document.getTimeline().insertFrames(9); document.getTimeline().setSelectedFrames(0, 10);",
              u"presets.jsks");
    CPicPage* page = doc->GetFirstPage()->GetContent();
    int frames = -1;
    CFrameSelection span;
    ASSERT_TRUE(page->CreateNewMotionObject(&page->GetFrameSelection(), u"", frames, span, nullptr));
    // The clip is selected again once the motion exists, so that addNewItem finds it on the stage.
    RunScript(u"document.selectAll(); var p = ks.presetPanel;", u"presets.jsks");
    // Spin is free under Custom Presets although the defaults have one, because names clash only
    // within a folder. The second Spin is refused, as are a default folder, names made of dots and
    // a path that doesn't start at Custom Presets.
    ExpectCases({
        // Default names take the first free number, letter case ignored.
        {u"p.addNewItem() + ' ' + p.addNewItem()", u"true true"},
        {u"p.addNewItem('Custom Presets/Spin') + ' ' + p.addNewItem('Custom Presets/Spin') + ' ' + "
         u"p.addNewItem('Default Presets/Mine') + ' ' + p.addNewItem('Custom Presets/..') + ' ' + "
         u"p.addNewItem('Custom Presets/../Out') + ' ' + p.addNewItem('Spin')",
         u"true false false false false false"},
        {u"p.items.filter(i => !i.isDefault).map(i => i.name).join()",
         u"Custom Presets,Custom preset 1,Custom preset 2,Spin"},
        {u"p.applyPreset('Custom Presets/Spin') + ' ' + p.applyPreset('Custom Presets/Nothing')", u"true false"},
    });
    // Binary mode keeps the bytes as written, which the check for a byte-order mark needs.
    std::ifstream in(custom / "Custom preset 1.xml", std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Searching backwards from position 0 can match only at the very start, so this is a
    // starts-with test.
    EXPECT_EQ(text.rfind("<AnimationCore", 0), 0u) << "no declaration, no byte-order mark: " << text.substr(0, 40);
    EXPECT_NE(text.find("value=\"Custom preset 1\""), std::string::npos);
    // The refused path with the two dots would have ended here, one level above the custom folder.
    EXPECT_FALSE(fs::exists(m_folder / "Out.xml"));
    // Still the three files of SetUp, so the refused save into Default Presets wrote nothing.
    EXPECT_EQ(std::distance(fs::directory_iterator(defaults), fs::directory_iterator()), 3);
}

}  // namespace
}  // namespace jstest
