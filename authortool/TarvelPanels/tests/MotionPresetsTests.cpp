// The Motion Presets panel's rows and operations as scripts reach them
// through the PresetPanel and PresetItem objects, over two presets folders
// of the test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "JavaScript/Interp/JSObjPresetPanel.h"
#include "JavaScript/Interp/tests/JSInterpTestSupport.h"
#include "TarvelPanels/standin/MotionPresets.h"

namespace jstest {
namespace {

namespace fs = std::filesystem;

// Drives the Motion Presets panel through its script objects: a script goes in, and the text it
// evaluates to is compared with an expected text. The set-up writes three default presets to disk,
// points the panel at two folders and registers the services that find and open it. The tear-down
// takes this static wiring back before the base class cleans up. The cases of one table share
// script variables and panel state, so their order matters.
class MotionPresetsTest : public StageDocumentTest {
protected:
    void SetUp() override
    {
        StageDocumentTest::SetUp();
        defaults = m_folder / "defaults";
        custom = m_folder / "custom";
        // Only the defaults folder gets files. The custom folder is not created here, yet the
        // panel is expected to show a Custom Presets row.
        for (const char* name : {"Bounce", "Fade", "Spin"}) {
            fs::create_directories(defaults);
            std::ofstream(defaults / (std::string(name) + ".xml")) << "<Motion/>";
        }
        tarvel::MotionPresetsPanel::SetPlaces({defaults, custom, [this] { return &view; }});
        JSObjPresetPanel::PanelServices services;
        services.findPanel = []() -> JSObjPresetPanel::PanelHost* { return tarvel::MotionPresetsPanel::Find(); };
        services.createPanel = [] { tarvel::MotionPresetsPanel::Open(); };
        JSObjPresetPanel::SetPanelServices(services);
    }
    void TearDown() override
    {
        JSObjPresetPanel::SetPanelServices({});
        tarvel::MotionPresetsPanel::Close();
        // The places hold a callback that captures this, so they are replaced before the fixture
        // goes.
        tarvel::MotionPresetsPanel::SetPlaces({});
        StageDocumentTest::TearDown();
    }
    CString Try(const std::u16string& script)
    {
        // The script is quoted and run by eval inside a try, so a value and an exception both come
        // back as text: false gives "false", a thrown error gives "error: " and its message. Names
        // declared with var stay for later calls.
        return RunScript(u"try { String(eval(" + Quoted(script) + u")); } catch (e) { 'error: ' + e.message; }",
                         u"presets.jsks");
    }
    void ExpectCases(const std::vector<std::pair<std::u16string, std::u16string>>& cases)
    {
        for (const auto& [script, expected] : cases)
            EXPECT_EQ(Try(script), CString(expected)) << CString(script).ToUtf8();
    }
    fs::path defaults, custom;
};

TEST_F(MotionPresetsTest, TheRowsListEveryFolderWithItsContentAndFindTheirIndex)
{
    EXPECT_EQ(tarvel::MotionPresetsPanel::Find(), nullptr);
    // Rows count from 0 in list order: Default Presets 0, Bounce 1, Fade 2, Spin 3, Custom Presets
    // 4. Without a path findItemIndex answers for the selection: -1 with nothing selected, 3 once
    // Spin is. An empty path clears the selection when true and false follow it; alone it is
    // refused. Assigning to an item's name changes nothing and raises no error.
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
    EXPECT_NE(tarvel::MotionPresetsPanel::Find(), nullptr) << "reading presetPanel opened the panel";
}

TEST_F(MotionPresetsTest, FoldersAndPresetsChangeOnlyUnderTheCustomPresets)
{
    const fs::path outside = m_folder / "elsewhere.xml";
    std::ofstream(outside) << "<Motion/>";
    RunScript(u"var p = ks.presetPanel; var outside = 'file://" + CString::FromUtf8(outside.string()).Str() + u"';",
              u"presets.jsks");
    // The cases build on one another. After the imports rows 4 to 8 are Custom Presets, Moves,
    // Slide, elsewhere and untitled folder 1. Moving the renamed Far into Moves puts it at 6,
    // ahead of Slide. Deleting Slide leaves 8 rows; deleting Moves takes Far along and leaves 6.
    ExpectCases({
        {u"p.newFolder() + ' ' + p.newFolder('Custom Presets/Moves') + ' ' + p.newFolder('Custom Presets/Moves')",
         u"true true false"},
        {u"p.newFolder('Default Presets/Mine') + ' ' + p.newFolder('Custom Presets/../x')", u"false false"},
        {u"p.importItem(outside, 'Custom Presets/Moves/Slide') + ' ' + p.importItem(outside)", u"true true"},
        {u"p.items.filter(i => !i.isDefault).map(i => i.path).join()",
         u"Custom Presets,Custom Presets/Moves,Custom Presets/Moves/Slide,Custom Presets/elsewhere,"
         u"Custom Presets/untitled folder 1"},
        {u"p.exportItem('http://example.com/x.xml')", u"error: Invalid URI: http://example.com/x.xml."},
        {u"p.deleteItem('Default Presets/Fade') + ' ' + p.deleteItem('Nothing')", u"false false"},
        {u"p.selectItem('Custom Presets/elsewhere'); p.renameItem('Far') + ' ' + p.renameItem('a/b')",
         u"true false"},
        {u"p.moveToFolder('Custom Presets/Moves', 'Custom Presets/Far') + ' ' + "
         u"p.findItemIndex('Custom Presets/Moves/Far')",
         u"true 6"},
        {u"var kept = p.items[p.findItemIndex('Custom Presets/Moves/Slide')];"
         u"p.deleteItem('Custom Presets/Moves/Slide') + ' ' + p.items.length", u"true 8"},
        {u"kept.name", u"error: Invalid JavaScript object. The original object may have been deleted or the "
                       u"document may have been closed."},
        {u"p.expandFolder(true, true, 'Custom Presets') + ' ' + p.items[4].open", u"true true"},
        {u"p.deleteFolder('Custom Presets/Moves') + ' ' + p.items.length", u"true 6"},
        {u"p.applyPreset('Custom Presets') + ' ' + p.addNewItem()", u"false false"},
    });
    // The refused delete left the default file on disk, and the import left its source in place.
    EXPECT_TRUE(fs::exists(defaults / "Fade.xml"));
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_FALSE(fs::exists(custom / "Moves"));
    // Closed: the object and its items say so.
    tarvel::MotionPresetsPanel::Close();
    EXPECT_EQ(Try(u"p.items"), CString(u"error: Unable to access the Motion Presets panel.\nOpen the Motion Presets "
                                        u"panel then run script again."));
}

}  // namespace
}  // namespace jstest
