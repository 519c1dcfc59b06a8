// The tool registry: the built-in table, choosing tools with their
// activation calls and messages, temporary tools, keys on the stage, the
// eraser end of a pen, entries of script-defined tools, rearranging the
// slots, names and icons, properties and their broadcasts.
#include <gtest/gtest.h>

#include <type_traits>

#include "AppFramework/SketchDocStage.h"
#include "DrawingTools/ToolMachine.h"
#include "DrawingTools/tests/ToolFixture.h"
#include "DrawingTools/ToolCapture.h"
#include "DrawingTools/ToolCommands.h"
#include "JsksDoc/JsksDoc.h"
#include "Utility/MasterHandlers.h"
#include "orrin/KeyCommands.h"
#include "revozodod/Console.h"

namespace {

using namespace tooltest;

// Records the active-tool messages.
struct ToolMessages : orrin::messaging::Listener<const ActiveToolChangedMessage&>,
                      orrin::messaging::Listener<const ToolPropertyChangedMessage&> {
    // Listening starts here, so activations made before the object exists are not recorded. Both
    // bases have a ListenTo, and the qualified names are needed to tell them apart.
    explicit ToolMessages(CToolManager* m)
    {
        orrin::messaging::Listener<const ActiveToolChangedMessage&>::ListenTo(m->GetActiveToolBroadcaster());
        orrin::messaging::Listener<const ToolPropertyChangedMessage&>::ListenTo(m->GetPropertyBroadcaster());
    }
    // Stores the tool with its clearSelection flag in order of arrival; tests rely on both the
    // count and the order.
    void ListenToMessage(const ActiveToolChangedMessage& m) override { changes.push_back({m.tool, m.clearSelection}); }
    void ListenToMessage(const ToolPropertyChangedMessage& m) override { properties.push_back(m.property); }
    std::vector<std::pair<TOOL*, bool>> changes;
    std::vector<unsigned int> properties;
};

// Reports its own destruction by raising the test's counter, which is how tests see when the
// manager deletes a tool it was given. The counter must outlive the tool. The recording base
// supplies the list of calls.
class ScriptTool : public RecordingToolShell<TOOL>
{
public:
    explicit ScriptTool(int* deleted) : m_deleted(deleted) {}
    ~ScriptTool() override { ++*m_deleted; }

private:
    int* m_deleted;
};

TEST(ToolManager, LayoutBuildsTheTable)
{
    ToolFixture f;
    CKestoToolManager* m = f.Manager();
    EXPECT_TRUE(m->IsLaidOut());
    EXPECT_EQ(m->GetActiveTool(), m->Gesture());
    EXPECT_EQ(m->GetSelectedTool(), m->Gesture());
    // Slots run from 0 to 22, which is why 23 and -1 both give null below.
    EXPECT_EQ(m->GetSlotCount(), 23);
    ASSERT_NE(m->GetToolDescriptor(13), nullptr);
    // Slots 13 and 15 exist but hold no entries. An empty slot is still a valid descriptor, so
    // callers must check the entry count as well as the pointer.
    EXPECT_EQ(m->GetToolDescriptor(13)->GetEntryCount(), 0);
    EXPECT_EQ(m->GetToolDescriptor(15)->GetEntryCount(), 0);
    EXPECT_EQ(m->GetToolDescriptor(23), nullptr);
    EXPECT_EQ(m->GetToolDescriptor(-1), nullptr);
    for (int separator : {5, 14, 20})
        EXPECT_TRUE(m->GetToolDescriptor(separator)->isSeparator) << separator;
    // Each row ties a command id to its place in the table. Slot and entry say where the button
    // sits, while toolIndex is a separate number: the wand is entry 2 of slot 4 but has index 30.
    struct Case {
        int commandID, slot, entry, toolIndex;
        const char16_t* name;
        const char16_t* png;
        int iconSize;
    } cases[] = {
        {33508, 0, 0, 0, u"arrow", u"Select", 4},
        {33120, 4, 2, 30, u"magicWand", u"SimilarSelect", 4},
        {33713, 9, 1, 22, u"rectPrimitive", u"RectanglePrimitve", 4},
        {33740, 3, 0, 24, u"ThreeDRotate", u"ThreeDRotate", 4},
        {33511, 22, 0, 17, u"magnifier", u"Magnification", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commandID);
        // Started at -1, which no row expects, so outputs left unwritten by the lookup are caught.
        int slot = -1, entry = -1;
        ASSERT_TRUE(m->FindToolByID(c.commandID, &slot, &entry));
        EXPECT_EQ(slot, c.slot);
        EXPECT_EQ(entry, c.entry);
        SingleToolDescriptor* e = m->GetToolDescriptor(slot)->GetEntry(entry);
        EXPECT_EQ(e->toolIndex, c.toolIndex);
        EXPECT_EQ(e->name, CString(c.name));
        EXPECT_EQ(m->GetToolDescriptor(slot)->GetPNGBaseResName(entry), CString(c.png));
        EXPECT_EQ(m->GetToolDescriptor(slot)->GetIconSize(entry), c.iconSize);
    }
    // An icon outside the built-in list.
    CToolButtonDescriptor slot;
    slot.AddTool(1, 0, CString(u"Own"), CString(u"own"), CString());
    // This icon id is not in the built-in list, so the size is 6 instead of the 4 seen in the
    // table and the base name is the "Own" given to AddTool.
    slot.tools[0]->iconID = 24057;
    EXPECT_EQ(slot.GetIconSize(0), 6);
    EXPECT_EQ(slot.GetPNGBaseResName(0), CString(u"Own"));
}

TEST(ToolManager, GetToolIndexAndMenuStrings)
{
    // Pairs of tool number and expected index. The two are not the same scale: 1 gives 8 and 17
    // gives 11. Numbers outside the table, such as 31 and -1, give 0, and so do 25, 27 and 28
    // within it.
    const int indexes[][2] = {{0, 0}, {1, 8}, {3, 15}, {13, 2}, {17, 11}, {18, 18}, {24, 24},
                              {25, 0}, {27, 0},  {28, 0}, {29, 29}, {30, 30}, {31, 0}, {-1, 0}};
    for (const auto& [number, index] : indexes)
        EXPECT_EQ(GetToolIndex(number), index) << number;
    EXPECT_EQ(CToolManager::MakeMenuString(33744), CString(u"Deco Tool"));
    // An id that belongs to no tool gives an empty string, not a placeholder.
    EXPECT_EQ(CToolManager::MakeMenuString(1), CString());
    EXPECT_EQ(CToolManager::MakeMenuString(33509), CString(u"Hand Tool"));
}

TEST(ToolManager, MenuStringsShowTheToolsShortcut)
{
    auto& registry = orrin::uisupport::CommandRegistry::Get();
    // The shortcut is registered for command 33016, while the tool is asked for as 33509. The
    // attachment links the two ids.
    registry.LoadFromXml(R"(<CommandRegistry><Group name="Tool"><Command name="Hand" id="33016" shortcut="H"/></Group></CommandRegistry>)");
    orrin::uisupport::KeyCommandManager::Get().UseDefaultSet(registry);
    // The attachment has to be rebuilt after the key set changes, or the tool strings would not
    // take in the new shortcut.
    kestopro::ToolCommandAttachment::GetInstance()->Rebuild();
    EXPECT_EQ(CToolManager::MakeMenuString(33509), CString(u"Hand Tool (H)"));
    EXPECT_EQ(CToolManager::GetAcceleratorStringForTool(33509), CString(u"H"));
    EXPECT_EQ(CToolManager::GetAcceleratorStringForTool(12345), CString());
    // Registry, key manager and attachment are shared by the whole program. They are emptied in
    // the same order as they were filled, so that the test above still gets a plain "Hand Tool"
    // whichever runs first.
    registry.Clear();
    orrin::uisupport::KeyCommandManager::Get().UseDefaultSet(registry);
    kestopro::ToolCommandAttachment::GetInstance()->Rebuild();
}

TEST(ToolManager, ChoosingToolsActivatesSwitchesAndTellsListeners)
{
    ToolFixture f;
    CKestoToolManager* m = f.Manager();
    ToolMessages messages(m);
    // The magic wand: the lasso object with index 30; two messages with an
    // active view.
    m->ActivateTool(33120);
    EXPECT_EQ(m->GetActiveTool(), m->Lasso());
    EXPECT_EQ(m->GetActiveIndex(), 30);
    // Lasso and wand are one object, so the property is what tells them apart after activation.
    EXPECT_EQ(m->Lasso()->GetToolProperty(CLassoTool::kPropMagicWand), 1);
    EXPECT_EQ(messages.changes.size(), 2u);
    // Line to rectangle: one object, a real switch.
    m->ActivateTool(33322);
    // Line and rectangle are both the pencil object. Its mode goes from 19 to 17 when the index
    // changes, so a switch cannot be recognised by the tool pointer alone.
    EXPECT_EQ(m->Pencil()->GetMode(), 19);
    m->ActivateTool(33325);
    EXPECT_EQ(m->GetActiveIndex(), 7);
    EXPECT_EQ(m->Pencil()->GetMode(), 17) << "activated with the rectangle's index";
    // The same tool and index again: no activation (which would set the
    // rectangle's mode again), the message still comes.
    messages.changes.clear();
    // A deliberately wrong mode for index 7. Another activation would put 17 back, so finding 19
    // afterwards proves that none took place.
    m->Pencil()->SetMode(19);
    m->SetTool(m->Pencil(), true, false, 7);
    EXPECT_EQ(m->Pencil()->GetMode(), 19);
    m->Pencil()->SetMode(17);
    // The application's pencil keeps no record of its calls.
    static_assert(!std::is_base_of_v<ToolCallLog, PENCIL>);
    // SetTool sends one message here, where ActivateTool with an active view sent two.
    ASSERT_EQ(messages.changes.size(), 1u);
    EXPECT_FALSE(messages.changes[0].second);
    // A tool without an entry changes nothing.
    Eraser stray(0);
    messages.changes.clear();
    m->SetTool(&stray, true, false, 3);
    EXPECT_EQ(m->GetActiveTool(), m->Pencil());
    EXPECT_TRUE(messages.changes.empty());
    // By name.
    EXPECT_TRUE(m->ActivateTool(std::u16string(u"hand")));
    // Names are matched exactly, including case: "hand" is found, while "Hand" and the empty name
    // are refused and leave the current tool alone.
    EXPECT_FALSE(m->ActivateTool(std::u16string(u"")));
    EXPECT_FALSE(m->ActivateTool(std::u16string(u"Hand")));
    EXPECT_EQ(m->GetActiveTool(), m->Hand());
    // The usage line carries the tool's menu name, not the internal name it was chosen by.
    EXPECT_EQ(f.usage.back(), "Current tool is set to Hand Tool");
}

TEST(ToolManager, TextClearsTheSelectionUnlessComingFromTheEyedropper)
{
    // Whether the selection is cleared depends on both ends of the switch. Text clears it when
    // coming from the arrow (33508) but not from the eyedropper (33505). From the arrow the
    // rectangle and the pen clear it too, while the hand and the pencil do not.
    struct Case {
        int from;
        int to;
        bool clears;
    } cases[] = {
        {33505, 33513, false}, {33508, 33513, true}, {33508, 33325, true},
        {33508, 33501, true},  {33508, 33509, false}, {33508, 33512, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        ToolFixture f;
        CKestoToolManager* m = f.Manager();
        // The first tool is chosen before the listener exists, so the two messages counted below
        // belong to the second activation alone.
        m->ActivateTool(c.from);
        ToolMessages messages(m);
        m->ActivateTool(c.to);
        ASSERT_EQ(messages.changes.size(), 2u);
        EXPECT_EQ(messages.changes[0].second, c.clears);
        // Only the first of the two messages may ask for clearing; the second never does, even in
        // rows that expect a clear.
        EXPECT_FALSE(messages.changes[1].second);
    }
}

TEST(ToolManager, TheViewFollowsTheToolsModeAndClearsTheSelection)
{
    ToolFixture f;
    CKestoToolManager* m = f.Manager();
    auto* object = new CPicShape(false);
    // The frame takes the shape as its child and the test does not delete it.
    f.layer->FindFrame(0)->AddChild(object);
    object->Select(true, true);
    m->ActivateTool(33507);   // free transform
    EXPECT_EQ(f.view->GetMode(), 7);
    // Free transform works on what is selected, so switching to it has to leave the selection as
    // it was.
    EXPECT_TRUE(object->IsSelected());
    m->ActivateTool(33501);   // the pen clears the selection
    EXPECT_EQ(f.view->GetMode(), 0);
    EXPECT_FALSE(object->IsSelected());
}

TEST(ToolManager, TheEraserTipIsATemporaryToolWithIndex15)
{
    ToolFixture f;
    CKestoToolManager* m = f.Manager();
    m->ActivateTool(33512);   // pencil, index 8
    PlatformEvent near;
    // The pen's arrival is described by three values together: type 24, entering proximity and
    // pointing device type 3.
    near.type = 24;
    near.enteringProximity = true;
    near.pointingDeviceType = 3;
    EXPECT_TRUE(m->UpdateEraserTipActive(MouseEvent(MouseEvent::kMove, 0, 0, PointF{}, 0, near)));
    EXPECT_EQ(m->GetActiveTool(), m->EraserTip());
    // The temporary index is 15, while the pencil's 8 is kept for the return.
    EXPECT_EQ(m->GetTempIndex(), 15);
    EXPECT_TRUE(m->EraserTip()->isTempTool);
    // The selected tool is still the one the user chose; only the active tool changes for as long
    // as the tip is in use.
    EXPECT_EQ(m->GetSelectedTool(), m->Pencil());
    // Other events leave it.
    EXPECT_TRUE(m->UpdateEraserTipActive(MouseEvent(MouseEvent::kMove, 0, 0, PointF{}, 0)));
    PlatformEvent away = near;
    away.enteringProximity = false;
    // The departure comes as type 3 with subtype 2, where the arrival was type 24. Both forms have
    // to be recognised as proximity events.
    away.type = 3;
    away.subtype = 2;
    // False now, as the tip is no longer active. The pencil returns with index 8 and the temporary
    // tool is cleared.
    EXPECT_FALSE(m->UpdateEraserTipActive(MouseEvent(MouseEvent::kMove, 0, 0, PointF{}, 0, away)));
    EXPECT_EQ(m->GetActiveTool(), m->Pencil());
    EXPECT_EQ(m->GetActiveIndex(), 8);
    EXPECT_EQ(m->GetTempTool(), nullptr);
}

TEST(ToolManager, KeysOnTheStage)
{
    ToolFixture f;
    CKestoToolManager* m = f.Manager();
    m->ActivateTool(33512);
    // Space springs the hand; its auto-repeat is ignored. (The key state
    // follows the events, as the toolkit keeps it.)
    ScriptedKeyState::Get().SetKeyDown(kKeySpace, true);
    // The result is false although the hand springs, so the return value does not tell whether a
    // key had an effect.
    EXPECT_FALSE(m->HandleKeyboardEvent(KeyboardEvent(KeyboardEvent::kPress, u' ', kKeySpace, true)));
    EXPECT_EQ(m->GetActiveTool(), m->Hand());
    // Called while the hand is temporary, this changes only the tool to return to, from the pencil
    // to the arrow. The arrow found after the release shows that the repeat in between did not
    // disturb it.
    ToolMachineOf(f.view.get()).SetTool(m->Gesture(), true, true, 0);   // where the machine returns
    // The last argument marks the event as an auto-repeat. The state stays at kSpace.
    EXPECT_FALSE(m->HandleKeyboardEvent(KeyboardEvent(KeyboardEvent::kPress, u' ', kKeySpace, true, true)));
    EXPECT_EQ(ToolMachineOf(f.view.get()).GetState(), CToolMachine::kSpace);
    ScriptedKeyState::Get().SetKeyDown(kKeySpace, false);
    EXPECT_FALSE(m->HandleKeyboardEvent(KeyboardEvent(KeyboardEvent::kRelease, u' ', kKeySpace, true)));
    EXPECT_EQ(m->GetActiveTool(), m->Gesture());
    // Other keys go to the tool; without a view nothing is used.
    EXPECT_FALSE(m->HandleKeyboardEvent(KeyboardEvent(KeyboardEvent::kPress, u'a', 0, true)));
    // Keys reach a machine through the active view. With none set, the same press of Space that
    // sprang the hand above leaves the arrow in place.
    SetActiveSketchView(nullptr);
    EXPECT_FALSE(m->HandleKeyboardEvent(KeyboardEvent(KeyboardEvent::kPress, u' ', kKeySpace, true)));
    EXPECT_EQ(m->GetActiveTool(), m->Gesture());
}

TEST(ToolManager, TheCurrentToolChoosesTheCursorInsideTheActiveArea)
{
    ToolFixture f;
    CKestoToolManager* m = f.Manager();
    // Starts from a known standard cursor, so that the cursor shown afterwards must have come from
    // the tool.
    GetAppResourceManager().SetStandardCursor(0);
    // The arrow over empty stage its select cursor; the hand its hand.
    f.view->SetPenPosition(f.Doc(100, 100));
    EXPECT_TRUE(f.view->UpdateCursor(false, true));
    EXPECT_EQ(GetAppResourceManager().GetShown(), (ResourceManager::Shown{false, GESTURE::kCursorSelect}));
    m->ActivateTool(33509);
    EXPECT_TRUE(f.view->UpdateCursor(false, true));
    EXPECT_EQ(GetAppResourceManager().GetShown(), (ResourceManager::Shown{false, CHandTool::kHandCursor}));
    // Outside the client area nothing changes.
    GetAppResourceManager().SetStandardCursor(0);
    f.view->SetPenPosition(f.Doc(5000, 100));
    EXPECT_FALSE(f.view->UpdateCursor(false, true));
    EXPECT_EQ(GetAppResourceManager().GetShown(), (ResourceManager::Shown{true, 0}));
    SPOINT inside{10, 10}, outside{-1, 10};
    EXPECT_TRUE(f.view->IsInActiveArea(&inside));
    // An x of -1 is just past the left edge, which checks the border itself and not merely a point
    // far away.
    EXPECT_FALSE(f.view->IsInActiveArea(&outside));
    // The marquee: a one-pixel light grey line around a translucent grey.
    struct PlainDraw : CDraw {
        std::vector<std::pair<SHAPE_LINE, SHAPE_FILL>> paths;
        void DrawPathPlain(PATH*, SHAPE_LINE* line, SHAPE_FILL* fill, bool) override
        {
            // Line and fill are copied, because the pointers need not stay valid once the drawing
            // call returns.
            paths.push_back({*line, *fill});
        }
    } draw;
    SRECT marquee{0, 100, 0, 100};
    m->Hand()->DrawDragSelectionFeedback(&draw, &marquee);
    ASSERT_EQ(draw.paths.size(), 1u);
    // Widths are in twentieths of a pixel, so 20 makes the one-pixel line.
    EXPECT_EQ(draw.paths[0].first.thickness, 20);
    EXPECT_EQ(draw.paths[0].first.fill.color.rgb.red, 230);
    EXPECT_EQ(draw.paths[0].second.color.rgb.red, 150);
    EXPECT_EQ(draw.paths[0].second.color.rgb.alpha, 80);
}

TEST(ToolManager, AFullSlotRefusesAnEntryAndLeaksNothing)
{
    ToolFixture f;
    CKestoToolManager* m = f.Manager();
    int deleted = 0;
    // Fills slot 24, which the built-in layout does not use, with ids from -1 downwards, each
    // entry with a tool of its own.
    for (int i = 0; i < CToolButtonDescriptor::kMaxEntries; ++i)
        EXPECT_TRUE(m->AddToolDescriptor(24, -1 - i, -1, -1, new ScriptTool(&deleted), CString(u"s"), CString()));
    EXPECT_FALSE(m->AddToolDescriptor(24, -20, -1, -1, new ScriptTool(&deleted), CString(u"s"), CString()));
    // The refused tool is deleted by the manager at once. The caller gives the tool up whether or
    // not the entry is accepted and must not delete it again.
    EXPECT_EQ(deleted, 1);
    // Slot 32 is one past the last, as slots go from 0 to 31. The hand passed here is a built-in
    // and survives the refusal.
    EXPECT_FALSE(m->AddToolDescriptor(32, 1, 0, 0, m->Hand(), CString(u"x"), CString()));
    // The slot is valid, but an entry without a tool is refused as well.
    EXPECT_FALSE(m->AddToolDescriptor(25, 33509, 0, 0, nullptr, CString(u"x"), CString()));
    EXPECT_TRUE(m->IsPluginTool(m->GetToolDescriptor(24)->tools[0]->tool));
    EXPECT_FALSE(m->IsPluginTool(m->Hand()));
    // Reloading deletes the script tools with their entries; built-ins stay.
    CToolManager::ReloadTools();
    // The one refused tool plus the ten that filled the slot make 11, so each was deleted exactly
    // once.
    EXPECT_EQ(deleted, 11);
    EXPECT_EQ(m->GetSlotCount(), 23);
    // Reloading rebuilds the table inside the same manager, so pointers to the manager stay good
    // while those to script tools do not.
    EXPECT_EQ(CKestoToolManager::GetInstance(), m);
}

TEST(ToolManager, AScriptToolDeletedDuringItsDragEndsTheDragFirst)
{
    ToolFixture f(true);
    CKestoToolManager* m = f.Manager();
    int deleted = 0;
    auto* tool = new ScriptTool(&deleted);
    ASSERT_TRUE(m->AddToolDescriptor(24, -1, -1, -1, tool, CString(u"script"), CString()));
    // Script tools are chosen by their negative command id, through the same call as the built-in
    // ones.
    m->ActivateTool(-1);
    EXPECT_EQ(m->GetActiveTool(), tool);
    EXPECT_TRUE(m->IsPluginToolActive(true));
    tool->UI_DoMouseEvent(f.view.get(), MouseEvent(MouseEvent::kPress, 1, 1, PointF{100, 100}, 0));
    // The press went straight to the tool, but the move goes through the node manager. It arrives
    // only if the press captured the input.
    UI_NodeManager::Get(false)->DispatchMouseEvent(MouseEvent(MouseEvent::kMove, 1, 1, PointF{300, 100}, 0));
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // last recorded call begins with "update".
    EXPECT_EQ(tool->calls.back().rfind("update", 0), 0u);
    // From here on the tool pointer is dangling. The checks below use the counter, the capture and
    // the manager, and never the tool.
    CToolManager::ReloadTools();
    EXPECT_EQ(deleted, 1);
    // A capture left behind would send the next mouse event to a deleted tool, so the drag has to
    // end before the deletion.
    EXPECT_EQ(UI_NodeManager::Get(false)->GetInputCapture(), nullptr);
    EXPECT_EQ(m->GetActiveTool(), m->Gesture());
    // Both the active and the selected tool fall back to the arrow, because either one could have
    // kept the deleted pointer.
    EXPECT_EQ(m->GetSelectedTool(), m->Gesture());
}

// A script host that records the calls the tools make and which tool was
// the current script tool during each.
struct RecordingScriptCalls : kestoprocore::scriptcommands::ScriptCommandHandler {
    // Installing returns the handler that was in place before, which is kept so that the
    // destructor can put it back.
    explicit RecordingScriptCalls(CToolManager* manager)
        : manager(manager), previous(kestoprocore::scriptcommands::InstallMasterScriptCommandHandler(this))
    {
    }
    ~RecordingScriptCalls() override { kestoprocore::scriptcommands::InstallMasterScriptCommandHandler(previous); }
    bool CallScopeFunction(JsksDoc* scope, const std::u16string& name) override
    {
        // The current script tool is read during the call itself, since the manager holds it only
        // for that long.
        calls.push_back({scope, name, manager->GetScriptTool()});
        return answer;
    }
    struct Call {
        JsksDoc* scope;
        std::u16string name;
        TOOL* current;
    };
    std::vector<Call> calls;
    // What the next calls return; a test sets it to false to play a script function that fails.
    bool answer = true;
    CToolManager* manager;
    kestoprocore::scriptcommands::ScriptCommandHandler* previous;
};

TEST(ToolManager, RunScriptCallsTheFunctionWithItsEntryAsTheCurrentScriptTool)
{
    ToolFixture f;
    CKestoToolManager* m = f.Manager();
    int deleted = 0;
    auto* tool = new ScriptTool(&deleted);
    ASSERT_TRUE(m->AddToolDescriptor(24, -1, -1, -1, tool, CString(u"script"), CString()));
    CToolButtonDescriptor* slot = m->GetToolDescriptor(24);
    ASSERT_TRUE(slot);
    // Declared after the fixture and so destroyed first, which restores the earlier handler while
    // the fixture still exists.
    RecordingScriptCalls host(m);
    JsksDoc scope;
    EXPECT_TRUE(m->RunScript(slot, 0, CString(u"configureTool"), &scope));
    host.answer = false;
    // The script's own result is passed on, so false can mean a failed call as well as one that
    // was never made.
    EXPECT_FALSE(m->RunScript(slot, 0, CString(u"activate"), &scope)) << "the call failed";
    EXPECT_FALSE(m->RunScript(slot, 0, CString(u"activate"), nullptr)) << "no scope, no call";
    // Two of the three runs reached the host. The one with a null scope was turned away before it.
    ASSERT_EQ(host.calls.size(), 2u);
    EXPECT_EQ(host.calls[0].scope, &scope);
    EXPECT_EQ(host.calls[0].name, u"configureTool");
    // The tool comes from entry 0 of the slot handed to RunScript, although it was never made the
    // active tool.
    EXPECT_EQ(host.calls[0].current, tool);
    EXPECT_EQ(host.calls[1].name, u"activate");
    EXPECT_EQ(m->GetScriptTool(), nullptr) << "no current script tool after the call";
}

TEST(ToolManager, RearrangeToolsLosesNoEntry)
{
    ToolFixture f;
    CKestoToolManager* m = f.Manager();
    // Counts entries with a command id other than 0 over all slots, so the total can be compared
    // before and after whatever slot each entry ends up in.
    auto count = [&] {
        int n = 0;
        for (int s = 0; s < m->GetSlotCount(); ++s)
            for (SingleToolDescriptor* e : m->GetToolDescriptor(s)->tools)
                n += e->commandID != 0;
        return n;
    };
    const int before = count();
    // True puts a tool into the same slot as the one before it, an empty name makes a separator,
    // and an unknown name takes no slot. That gives hand and magnifier in slot 0, the separator in
    // slot 1 and the arrow in slot 2.
    m->RearrangeTools({{u"hand", false}, {u"magnifier", true}, {u"", false}, {u"nosuch", false}, {u"arrow", false}});
    EXPECT_EQ(count(), before);
    EXPECT_EQ(m->GetToolDescriptor(0)->tools[0]->name, CString(u"hand"));
    EXPECT_EQ(m->GetToolDescriptor(0)->tools[1]->name, CString(u"magnifier"));
    EXPECT_TRUE(m->GetToolDescriptor(1)->isSeparator);
    EXPECT_EQ(m->GetToolDescriptor(2)->tools[0]->name, CString(u"arrow"));
    // 32 slots named: the rest still finds room.
    std::vector<std::pair<std::u16string, bool>> full;
    for (int i = 0; i < 40; ++i)
        full.push_back({u"", false});
    m->RearrangeTools(full);
    // Of the 40 separators asked for, only as many are made as the 32 slots allow.
    EXPECT_EQ(m->GetSlotCount(), 32);
    // Tools left out of the list are kept and placed somewhere, even when the list alone would
    // fill every slot.
    EXPECT_EQ(count(), before);
    int slot = -1, entry = -1;
    EXPECT_TRUE(m->FindToolByID(33120, &slot, &entry));
}

// The Properties panel calls reach a script tool's own state and pass over
// every other tool.
TEST(ToolManager, InspectorCallsReachScriptToolsOnly)
{
    ToolFixture f;
    CKestoToolManager* m = f.Manager();
    // Handing out an inspector is what marks a tool as script-defined for these calls, so this
    // small type can stand in for one without a script.
    struct InspectedTool : TOOL {
        ScriptToolInspector* GetScriptInspector() override { return &inspector; }
        ScriptToolInspector inspector;
    } script;
    PENCIL* pencil = m->Pencil();
    // The casts give both elements the same type, which the braced list needs. A built-in tool and
    // a null tool must behave alike: SetPI is ignored, the index stays at 5 and the control counts
    // as disabled.
    for (TOOL* tool : {static_cast<TOOL*>(pencil), static_cast<TOOL*>(nullptr)}) {
        m->SetPI(tool, 9);
        m->EnablePIControl(tool, CString(u"Width"), true);
        EXPECT_EQ(m->GetPIIndex(tool), 5);
        EXPECT_FALSE(m->PIControlIsEnabled(tool, CString(u"Width")));
    }

    EXPECT_EQ(m->GetPIIndex(&script), 5);
    m->SetPI(&script, 9);
    EXPECT_EQ(m->GetPIIndex(&script), 9);
    // A script tool's control that was never mentioned is enabled, the opposite of the answer for
    // other tools.
    EXPECT_TRUE(m->PIControlIsEnabled(&script, CString(u"Width")));
    // Disabling twice lists the control once; enabling by another case takes it off.
    m->EnablePIControl(&script, CString(u"Width"), false);
    m->EnablePIControl(&script, CString(u"WIDTH"), false);
    EXPECT_FALSE(m->PIControlIsEnabled(&script, CString(u"width")));
    // One call is enough after two that disabled it. Had "Width" and "WIDTH" been listed
    // separately, the control would still be off.
    m->EnablePIControl(&script, CString(u"wIdTh"), true);
    EXPECT_TRUE(m->PIControlIsEnabled(&script, CString(u"Width")));
    // Hiding is kept apart from disabling.
    m->ShowPIControl(&script, CString(u"Colour"), false);
    EXPECT_FALSE(script.inspector.ControlIsShown(CString(u"COLOUR")));
    // "Colour" is hidden at this point and still enabled, so a caller that wants a usable control
    // has to ask both questions.
    EXPECT_TRUE(m->PIControlIsEnabled(&script, CString(u"Colour")));
    m->ShowPIControl(&script, CString(u"colour"), true);
    EXPECT_TRUE(script.inspector.ControlIsShown(CString(u"Colour")));
}

TEST(ToolManager, PropertiesAndTheirBroadcasts)
{
    ToolFixture f;
    CKestoToolManager* m = f.Manager();
    ToolMessages messages(m);
    PENCIL* pencil = m->Pencil();
    // Setting a property to the value it already has sends nothing; the message marks a change,
    // not a call.
    pencil->SetToolProperty(PENCIL::kPropMode, 0);   // no change from the start mode
    EXPECT_TRUE(messages.properties.empty());
    pencil->SetToolProperty(PENCIL::kPropMode, 21);
    EXPECT_EQ(messages.properties, (std::vector<unsigned int>{PENCIL::kPropMode}));
    // Choosing mode 21 also updates the pencil's record of whether the plain rectangle was used
    // last.
    EXPECT_FALSE(pencil->plainRectangleLastUsed);
    // 51120 flips whatever the value; two calls restore.
    const bool global = m->useGlobal3DTransform;
    pencil->SetToolProperty(kToolPropGlobal3DTransform, 1);
    EXPECT_NE(m->useGlobal3DTransform, global);
    pencil->SetToolProperty(kToolPropGlobal3DTransform, 1);
    EXPECT_EQ(m->useGlobal3DTransform, global);
    // Snap to objects through the active view's document.
    pencil->SetToolProperty(kToolPropSnapToObjects, 1);
    EXPECT_TRUE(StageOf(f.doc.doc).GetSnapToObjects());
    EXPECT_EQ(pencil->GetToolProperty(kToolPropSnapToObjects), 1);
    pencil->SetToolProperty(kToolPropObjectDrawing, 1);
    EXPECT_EQ(pencil->GetToolProperty(kToolPropObjectDrawing), 1);
    EXPECT_EQ(f.usage.back(), "Object Drawing Mode Turned ON with click");
    // 5 is also the index that GetPIIndex gives for a tool without one of its own. Names match in
    // capitals as well, and an unknown name gives -1.
    EXPECT_EQ(CToolManager::PINameToID(CString(u"Shape")), 5);
    EXPECT_EQ(CToolManager::PINameToID(CString(u"TIMELINE")), 7);
    EXPECT_EQ(CToolManager::PINameToID(CString(u"")), -1);
    // A temporary tool's activation does nothing.
    messages.properties.clear();
    // The flag is set by hand to reach the early exit in Activate without springing the tool, and
    // is cleared afterwards so the hand is an ordinary tool again.
    m->Hand()->isTempTool = true;
    m->Hand()->Activate(true, 0, 0, 16);
    EXPECT_TRUE(messages.properties.empty());
    m->Hand()->isTempTool = false;
    // The console command exists as long as the manager.
    EXPECT_TRUE(revozodod::console::CommandRegistry::IsRegistered(u"Tablets.list"));
    // The manager is deleted before the test ends, so m must not be used after this line; only the
    // command registry is asked.
    CKestoToolManager::DeleteInstance();
    EXPECT_FALSE(revozodod::console::CommandRegistry::IsRegistered(u"Tablets.list"));
}

} // namespace
