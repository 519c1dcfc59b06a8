// The tool commands: the families that cycle on repeats, the two toggles,
// the stroke size commands, enabling, and the tool-to-command lookup.
#include <gtest/gtest.h>

#include "ColorManagement/manager/ColorManager.h"
#include "DrawingTools/tests/ToolFixture.h"
#include "DrawingTools/ToolCommands.h"

namespace {

using namespace tooltest;
using kestopro::ToolCommandAttachment;

// Runs tool commands by name and reads their effect from the tool manager's active tool and
// toggles and from the colour manager's stroke. The fixture fills the command registry with a
// small set of its own and has the attachment rebuild itself from it; names are then looked up as
// group, dot, command. Registry and attachment are shared by the whole process, so the destructor
// empties the one and rebuilds the other for the tests that follow.
struct CommandFixture : ToolFixture {
    CommandFixture()
    {
        registry.Clear();
        registry.LoadFromXml(R"(<CommandRegistry><Group name="Tool">
            <Command name="Rectangle" id="33032"/><Command name="Oval" id="33024"/>
            <Command name="RectanglePrimitive" id="33033"/><Command name="Lasso" id="33019"/>
            <Command name="ObjectModel" id="33023"/><Command name="Global3D" id="33014"/>
            <Command name="IncreaseStrokeSize" id="33017"/><Command name="DecreaseStrokeSize" id="33010"/>
            <Command name="Selection" id="33034"/><Command name="Hand" id="33016"/>
            </Group></CommandRegistry>)");
        // Has to come after the load, as it does after the clearing in the destructor: the
        // attachment outlives the fixture and would otherwise keep working from the previous
        // registry contents.
        ToolCommandAttachment::GetInstance()->Rebuild();
    }
    ~CommandFixture()
    {
        registry.Clear();
        ToolCommandAttachment::GetInstance()->Rebuild();
    }
    bool Run(const char16_t* name)
    {
        return ToolCommandAttachment::GetInstance()->DoHandleCommand(registry.CommandIDForName(name));
    }
    // The entry index is required by the call but of no interest here.
    int ActiveID()
    {
        int id = 0, entry = 0;
        Manager()->GetActiveToolIDandIndex(id, entry);
        return id;
    }
    orrin::uisupport::CommandRegistry& registry = orrin::uisupport::CommandRegistry::Get();
};

// From the arrow, the first Tool.Rectangle only enters the family and brings 33325; the second
// steps to 33713 and the third wraps round. The lasso row starts inside its family, so its first
// command already steps on, and the third returns to 33510.
TEST(ToolCommands, RepeatedFamilyCommandsCycle)
{
    struct Case {
        const char* name;
        int start;
        const char16_t* command;
        std::vector<int> after;
    } cases[] = {
        {"rectangle from the arrow, plain used last", 33508, u"Tool.Rectangle", {33325, 33713, 33325}},
        {"lasso from the lasso", 33510, u"Tool.Lasso", {33118, 33120, 33510}},
        {"oval", 33508, u"Tool.Oval", {33323, 33712, 33323}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture means a new tool manager, so no variant used in one case is remembered in
        // the next.
        CommandFixture f;
        f.Manager()->ActivateTool(c.start);
        std::vector<int> seen;
        for (size_t i = 0; i < c.after.size(); ++i) {
            EXPECT_TRUE(f.Run(c.command));
            seen.push_back(f.ActiveID());
        }
        EXPECT_EQ(seen, c.after);
    }
}

// A command given from outside a family returns to the member that was active last: 33712 for the
// oval, where a fresh manager gives 33323. Activating a tool by its ID counts as use, too.
TEST(ToolCommands, ComingBackBringsTheVariantUsedLast)
{
    CommandFixture f;
    f.Manager()->ActivateTool(33712);   // the oval primitive
    f.Run(u"Tool.Selection");
    f.Run(u"Tool.Oval");
    EXPECT_EQ(f.ActiveID(), 33712);
    f.Manager()->ActivateTool(33713);
    f.Run(u"Tool.Hand");
    f.Run(u"Tool.Rectangle");
    EXPECT_EQ(f.ActiveID(), 33713);
    // The lasso family: the polygon lasso was used last.
    f.Manager()->ActivateTool(33118);
    f.Run(u"Tool.Hand");
    f.Run(u"Tool.Lasso");
    EXPECT_EQ(f.ActiveID(), 33118);
}

TEST(ToolCommands, TogglesStrokeSizesAndNoView)
{
    CommandFixture f;
    CKestoToolManager* m = f.Manager();
    // Each toggle is compared with the value found at the start and run twice, so the test assumes
    // no default.
    const bool model = m->useObjectDrawingModel;
    EXPECT_TRUE(f.Run(u"Tool.ObjectModel"));
    EXPECT_NE(m->useObjectDrawingModel, model);
    EXPECT_TRUE(f.Run(u"Tool.ObjectModel"));
    EXPECT_EQ(m->useObjectDrawingModel, model);
    const bool global = m->useGlobal3DTransform;
    f.Run(u"Tool.Global3D");
    EXPECT_NE(m->useGlobal3DTransform, global);
    f.Run(u"Tool.Global3D");

    // The commands reach the active tool: the pencil's stroke goes one
    // pixel thicker and back.
    m->ActivateTool(33512);
    CColorManager& colours = theColorManager;
    // The lambda copies the current line style and replaces the thickness alone, leaving the other
    // stroke settings as they are. At 100 % a pixel is 20 twips, so from 40 the increase gives 60
    // and the decrease returns to 40.
    colours.SetStrokeWidth([&] { SHAPE_LINE width = colours.m_strokeLine; width.thickness = static_cast<int16_t>(40); return width; }(), true, false, false);
    EXPECT_TRUE(f.Run(u"Tool.IncreaseStrokeSize"));
    EXPECT_EQ(colours.m_strokeLine.thickness, 60);
    EXPECT_TRUE(f.Run(u"Tool.DecreaseStrokeSize"));
    EXPECT_EQ(colours.m_strokeLine.thickness, 40);
    colours.SetStrokeWidth([&] { SHAPE_LINE width = colours.m_strokeLine; width.thickness = static_cast<int16_t>(20); return width; }(), true, false, false);

    // Starts as false, and is reset before later calls, so a true can only have been written by
    // the call under test.
    bool enabled = false, checked = false;
    std::u16string text;
    ToolCommandAttachment* a = ToolCommandAttachment::GetInstance();
    EXPECT_TRUE(a->DoCommandEnabled(f.registry.CommandIDForName(u"Tool.IncreaseStrokeSize"), enabled, checked, text));
    EXPECT_TRUE(enabled);
    enabled = false;
    // ID 1 is not among the registered commands: the call reports false and leaves `enabled`
    // untouched.
    EXPECT_FALSE(a->DoCommandEnabled(1, enabled, checked, text));
    EXPECT_FALSE(enabled);

    std::int32_t command = 0;
    EXPECT_TRUE(a->ToolIDtoCommandID(33325, command));
    EXPECT_EQ(command, f.registry.CommandIDForName(u"Tool.Rectangle"));
    // 33505 has no command in the registry, so the lookup fails instead of giving an ID.
    EXPECT_FALSE(a->ToolIDtoCommandID(33505, command));

    // Without a tool manager the stroke size has no tool to go to.
    CKestoToolManager::DeleteInstance();
    // From here on neither `m` nor f.Manager() may be used: the pointer is stale, and asking for
    // the instance would create a new manager.
    EXPECT_FALSE(f.Run(u"Tool.IncreaseStrokeSize"));
    // Without a stage view nothing runs, though everything stays enabled.
    SetActiveSketchView(nullptr);
    EXPECT_FALSE(f.Run(u"Tool.Hand"));
    enabled = false;
    EXPECT_TRUE(a->DoCommandEnabled(f.registry.CommandIDForName(u"Tool.Hand"), enabled, checked, text));
    EXPECT_TRUE(enabled);
}

} // namespace
