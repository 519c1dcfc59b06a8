// Script-defined tools: the tool's entry points, the loader of the Tools
// folder with its arrangement and settings files, and the tool scripting
// classes (ToolObj, Tools, drawingLayer, Path, Point, Math).
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "Cursor/KsCursor.h"
#include "SketchView/PersistentDisplay.h"
#include "AppFramework/SketchDocHistory.h"
#include "ColorManagement/manager/ColorManager.h"
#include "JavaScript/Interp/PluginTool.h"
#include "DrawingTools/ToolManager.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "JavaScript/Interp/JSObjTools.h"
#include "JavaScript/Interp/JSToolLoader.h"
#include "JavaScript/Interp/tests/JSInterpTestSupport.h"
#include "ObjectStore/PicShape.h"
#include "DrawingTools/ToolSettingsXML.h"

namespace {

namespace fs = std::filesystem;

// Fixture with two ways to a script tool. MakeTool opens one script straight into a CPluginTool
// and leaves the tool manager out of it; LoadTools lets the loader build a new manager from
// whatever lies in the Tools folder. Both work on real files, so a test writes its files first and
// creates the tool or manager afterwards.
class ScriptToolTest : public jstest::StageDocumentTest {
protected:
    void SetUp() override
    {
        StageDocumentTest::SetUp();
        SetActiveSketchView(&view);
        m_toolsDir = fs::path(GetToolsDir().ToUtf8());
        // The folder is emptied before the test as well as after it, so files left by a run that
        // broke off are not picked up by the loader. remove_all accepts a folder that does not
        // exist.
        fs::remove_all(m_toolsDir);
        fs::create_directories(m_toolsDir);
    }
    // The loader hook and the manager are static state that would outlive the fixture. The hook
    // goes first, then the manager holding the loaded tools; the view is deactivated before the
    // base class takes the document down.
    void TearDown() override
    {
        CToolManager::SetPluginToolLoader(nullptr);
        CKestoToolManager::DeleteInstance();
        SetActiveSketchView(nullptr);
        fs::remove_all(m_toolsDir);
        StageDocumentTest::TearDown();
    }
    void WriteTool(const std::string& name, const std::string& text)
    {
        // The temporary stream is closed at the end of the statement, so the file is complete when
        // the next line opens it. An existing file of the same name is replaced, and binary mode
        // keeps line ends as written.
        std::ofstream(m_toolsDir / name, std::ios::binary) << text;
    }
    // Writes the script as t.jsks, overwriting the one of an earlier call in the same test, and
    // opens it. The entry points are set after the document is open. A failed open is reported
    // with EXPECT, because ASSERT cannot be used in a function that returns a value.
    std::unique_ptr<CPluginTool> MakeTool(const std::string& script)
    {
        WriteTool("t.jsks", script);
        const CString path = CString::FromUtf8((m_toolsDir / "t.jsks").string());
        auto tool = std::make_unique<CPluginTool>();
        EXPECT_TRUE(tool->OpenJsksDocument(path));
        tool->SetStandardEntryPoints(path);
        return tool;
    }
    // Runs the text in the tool's own script scope, so it sees the tool's variables, and variables
    // it declares are still there for the next call. The result comes back as text; after a failed
    // run it carries the error message and outcome is not 0.
    CString Eval(CPluginTool& tool, const std::u16string& script, int* outcome = nullptr)
    {
        CString result;
        const int code = JSInterp::ExecuteScript(&tool, script, CString(u"check"), 1, CString(), &result);
        if (outcome)
            *outcome = code;
        return result;
    }
    // The manager laid out with the tools of the folder.
    CKestoToolManager* LoadTools()
    {
        // The old instance must go before the loader is installed: GetInstance then builds a new
        // manager, which is laid out with the loader already in place. Calling this again rereads
        // the folder.
        CKestoToolManager::DeleteInstance();
        InstallPluginToolLoader();
        return CKestoToolManager::GetInstance();
    }
    // Looks through the slots in order for the internal name, not the menu text, and returns the
    // first match. Null means no such entry, or no manager at all.
    SingleToolDescriptor* Entry(const char16_t* name)
    {
        CToolManager* manager = CToolManager::Get();
        for (int s = 0; manager && s < manager->GetSlotCount(); ++s)
            for (SingleToolDescriptor* e : manager->GetToolDescriptor(s)->tools)
                if (e->name == name)
                    return e;
        return nullptr;
    }
    fs::path m_toolsDir;
};

TEST_F(ScriptToolTest, KeysAreMappedRepeatsSkippedAndOnlyTrueOrOneHandles)
{
    auto tool = MakeTool("var downs = 0; var answer = '';\n"
                         "function keyDown() { ++downs; return answer; }\n"
                         "function keyUp() { return 'true'; }\n");
    EXPECT_FALSE(tool->KeyDown(&view, 0, 10, 0, 0, 0));
    EXPECT_EQ(tool->lastKeyCode, 0);
    tool->KeyUp(&view, 0, 10, 0, 0, 0);
    // Code 200 comes through the mapping unchanged, so it differs from the held code 0 and the
    // script is called. It is then remembered as held, which is what makes the identical press
    // below a repeat.
    tool->KeyDown(&view, 0, 200, 0, 0, 0);
    EXPECT_EQ(tool->lastKeyCode, 200);
    tool->KeyDown(&view, 0, 200, 0, 0, 0);  // the held key repeating
    // Code 10 maps to 0, the key code the tool starts with as held: only
    // the press of 200 reached the script.
    EXPECT_EQ(Eval(*tool, u"downs"), CString(u"1"));
    // The script's 'true' makes the release count as handled. Releasing also puts the held code
    // back to 0, without which the next press of the same key would be taken for a repeat.
    EXPECT_TRUE(tool->KeyUp(&view, 0, 200, 0, 0, 0));
    EXPECT_EQ(tool->lastKeyCode, 0);
    struct Case {
        const char16_t* answer;
        bool handled;
    };
    // The comparison is by exact text: "TRUE" differs from "true" only in case and is refused,
    // while "1" is accepted. The empty answer stands for a script that handles nothing.
    for (const Case& c : {Case{u"TRUE", false}, Case{u"0", false}, Case{u"", false}, Case{u"true", true},
                          Case{u"1", true}}) {
        Eval(*tool, u"answer = '" + std::u16string(c.answer) + u"'");
        // Native code 0 maps to 65, which is not the idle value 0, so this press does reach the
        // script.
        EXPECT_EQ(tool->KeyDown(&view, 0, 0, 0, 0, 0), c.handled) << CString(c.answer).ToUtf8();
        // Without this release, 65 would stay held, the next round's press would be skipped as a
        // repeat and its answer never asked for.
        tool->KeyUp(&view, 0, 0, 0, 0, 0);
    }
    EXPECT_EQ(MapToolKeyCode(0), 65);
    EXPECT_EQ(MapToolKeyCode(126), 38);
}

TEST_F(ScriptToolTest, MissingFunctionsFailSilentlyAndMarkedOnesAreNotCalledAgain)
{
    auto tool = MakeTool("var downs = 0;\nfunction mouseMove(p) { throw new Error('broken'); }\n");
    // Clears what opening the tool may have written, so that the comparison with empty text below
    // covers the two taps alone.
    m_output.text_.clear();
    tool->Tap(&view, SPOINT{20, 20}, 0, 0, 0);
    tool->Tap(&view, SPOINT{20, 20}, 0, 0, 0);
    // A tap asks for mouseDown and mouseUp, and the script defines neither. The failure is
    // remembered per entry point, so the second tap has nothing to try.
    EXPECT_TRUE(tool->entryPointFailed[CPluginTool::kMouseUp]);
    EXPECT_TRUE(tool->entryPointFailed[CPluginTool::kMouseDown]);
    // Neither the missing mouseDown nor the missing mouseUp writes a line.
    EXPECT_EQ(m_output.text_, u"");
    // A failing call is reported once, then never made again.
    view.GetPersistentDisplay().MoveTo(0, 0);
    EXPECT_TRUE(tool->CallMouseMoveJS(&view, SPOINT{0, 0}) == false);
    EXPECT_NE(m_output.text_.find(u"Plugin tool script error in method mouseMove"), std::u16string::npos);
    // The display was given a move just before the call, so finding it empty shows that the failed
    // call left no drawing behind.
    EXPECT_FALSE(view.HasPersistentData());
    // The output is kept as it stands after the first failure. If mouseMove were called again, it
    // would throw again and the text would grow.
    const std::u16string once = m_output.text_;
    tool->CallMouseMoveJS(&view, SPOINT{0, 0});
    EXPECT_EQ(m_output.text_, once);
}

// The error of a tool's failing call is its own: a tool opened after it,
// whose script is empty or sound, opens.
TEST_F(ScriptToolTest, AFailedCallLeavesNoErrorToTheNextToolOpened)
{
    auto broken = MakeTool("function mouseMove(p) { throw new Error('broken'); }\n");
    view.GetPersistentDisplay().MoveTo(0, 0);
    EXPECT_FALSE(broken->CallMouseMoveJS(&view, SPOINT{0, 0}));
    // The empty script matters because it runs no statement that could replace an error still
    // standing from the broken tool; the sound one checks the ordinary case.
    for (const char* script : {"", "var fine = 1;\n"}) {
        WriteTool("next.jsks", script);
        CPluginTool next;
        EXPECT_TRUE(next.OpenJsksDocument(CString::FromUtf8((m_toolsDir / "next.jsks").string()))) << script;
    }
}

TEST_F(ScriptToolTest, ActivationRunsOnceAndAnAbortedDragLeavesNoBusyTask)
{
    auto tool = MakeTool("var on = 0, off = 0, downs = 0, moves = 0;\n"
                         "function activate() { ++on; }\nfunction deactivate() { ++off; }\n"
                         "function mouseDown(p) { ++downs; }\n"
                         "function mouseMove(p) { ++moves; ks.drawingLayer.moveTo(p.x, p.y); ks.drawingLayer.lineTo(0, 0); }\n");
    // The second call finds the tool already active and must not run activate() again, so the
    // script's counter stays at 1.
    tool->Activate(true, true, true, -1);
    tool->Activate(true, true, true, -1);
    EXPECT_EQ(Eval(*tool, u"on"), CString(u"1"));
    // The cursor's counters are static and shared between tests, so they are reset before the drag
    // for the absolute counts below to hold.
    ks::Cursor::ResetForTesting();
    tool->DragStarted(&view, SPOINT{100, 100}, SPOINT{100, 100}, 0, 0, 0);
    ASSERT_TRUE(tool->DragInProgress(&view));
    // A drag holds one busy task from start to end. The abort has to give it back, as the zero
    // counts further down require.
    EXPECT_EQ(ks::Cursor::GetActiveTaskCount(), 1);
    // The move reaches the script's mouseMove, which draws a line into the drawing layer. That
    // gives the abort something to clear.
    tool->DragUpdate(&view, SPOINT{400, 300}, SPOINT{100, 100}, SPOINT{100, 100}, 0, 0, 0);
    EXPECT_TRUE(view.HasPersistentData());
    tool->DragAborted(&view, SPOINT{400, 300}, SPOINT{100, 100}, 0, 0, 0);
    EXPECT_FALSE(tool->DragInProgress(&view));
    EXPECT_EQ(ks::Cursor::GetActiveTaskCount(), 0);
    EXPECT_EQ(ks::Cursor::GetSuppressDepth(), 0);
    EXPECT_FALSE(ks::Cursor::m_suppressBusyArrowCursor);
    EXPECT_FALSE(view.HasPersistentData());
    // One mouseDown from the start and one mouseMove from the update: the abort itself calls
    // neither function again.
    EXPECT_EQ(Eval(*tool, u"downs + ',' + moves"), CString(u"1,1"));
    tool->Activate(false, true, true, -1);
    EXPECT_EQ(Eval(*tool, u"off"), CString(u"1"));
}

TEST_F(ScriptToolTest, LoaderFillsSlotNineAndKeepsOnlyScriptFiles)
{
    // Eleven scripts, tool10 to tool20, are more than the slot takes. The extra a.jsks.bak has
    // .jsks inside its name but does not end with it.
    for (int i = 0; i < 11; ++i)
        WriteTool("tool" + std::to_string(10 + i) + ".jsks", "function configureTool() {}\n");
    WriteTool("a.jsks.bak", "function configureTool() {}\n");
    LoadTools();
    CToolButtonDescriptor* slot = CToolManager::Get()->GetToolDescriptor(9);
    ASSERT_TRUE(slot);
    // Ten entries, of which eight are scripts: the first two places belong to other tools, and
    // three of the eleven scripts find no room.
    EXPECT_EQ(slot->GetEntryCount(), 10);
    int scripts = 0;
    // Script tools are told apart by their negative command numbers. The first one sits at index 2
    // with -1.
    for (SingleToolDescriptor* e : slot->tools)
        scripts += e->commandID < 0 ? 1 : 0;
    EXPECT_EQ(scripts, 8);
    EXPECT_EQ(slot->GetEntry(2)->commandID, -1);
    // These configureTool functions set nothing, so the entry keeps its defaults: a general menu
    // text and no icon number.
    EXPECT_EQ(slot->GetEntry(2)->menuString, CString(u"Plugin Tool"));
    EXPECT_EQ(slot->GetEntry(2)->iconID, -1);

    fs::remove_all(m_toolsDir);
    fs::create_directories(m_toolsDir);
    // The extension is matched without regard to case. The folder was emptied first, so that this
    // one script is not pushed out by the eleven before it.
    WriteTool("UPPER.JSKS", "function configureTool() { ks.tools.activeTool.setToolName('upper'); }\n");
    LoadTools();
    EXPECT_TRUE(Entry(u"upper"));
    EXPECT_NE(m_output.text_.find(u"Tool script loaded: "), std::u16string::npos);
}

TEST_F(ScriptToolTest, ArrangementFilesGiveSlotsGroupsAndSeparators)
{
    std::vector<std::pair<std::u16string, int>> list;
    // Trace of the levels: oval lies inside rect and gets 1, the top-level separator becomes an
    // empty name with -1, and the separator inside pen is dropped. The tool without a name makes
    // neither an entry nor a group, so its child inner comes out at level 0, and so does after.
    const std::string text = "<config><tool name='arrow'/><tool name='rect'><tool name='oval'/></tool>"
                             "<separator/><tool name='pen'><separator/></tool>"
                             "<tool><tool name='inner'/></tool><tool name='after'/></config>";
    ASSERT_TRUE(ParseToolConfig(text.data(), text.size(), list));
    const std::vector<std::pair<std::u16string, int>> expected = {
        {u"arrow", 0}, {u"rect", 0}, {u"oval", 1}, {u"", -1}, {u"pen", 0}, {u"inner", 0}, {u"after", 0}};
    EXPECT_EQ(list, expected);
    const std::string broken = "<config><tool name='x'>";
    // An element left open makes the whole parse fail, even though the tool x was read before the
    // end of the text.
    EXPECT_FALSE(ParseToolConfig(broken.data(), broken.size(), list));
}

TEST_F(ScriptToolTest, SettingsFilesMakeTypedItemsTheFirstVariableWinning)
{
    // Six properties give four items. The second mode is ignored, and the Color property makes no
    // item. The list 'a||b' loses its empty part and has two entries, so the default 7 is brought
    // down to index 1; for low, -1 is brought up to 0. The number default 'abc' reads as 0.
    WriteTool("s.xml", "<properties><property type='Strings' variable='mode' list='a||b' defaultValue='7'/>"
                       "<property type='Number' variable='mode' defaultValue='3'/>"
                       "<property type='ID' variable='id' defaultValue='x'/>"
                       "<property type='Number' variable='n' defaultValue='abc' min='0' max='10'/>"
                       "<property type='Strings' variable='low' list='p,q' defaultValue='-1'/>"
                       "<property type='Color' variable='c'/></properties>");
    // The caller owns the returned settings, hence the unique_ptr. Null stands for a file that was
    // refused or not found.
    std::unique_ptr<CToolSettings> settings(LoadToolSettings(u"s.xml"));
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->GetCount(), 4);
    auto* mode = dynamic_cast<CListToolSettingItem*>(settings->GetItem(CString(u"mode")));
    ASSERT_TRUE(mode);
    EXPECT_EQ(mode->GetCount(), 2);
    EXPECT_EQ(mode->currentIndex, 1);
    // Index 1 is the place right after mode: the skipped duplicate does not use up a number.
    EXPECT_EQ(settings->GetItem(CString(u"id"))->index, 1);
    EXPECT_EQ(settings->GetItem(CString(u"id"))->type, kToolSettingString);
    auto* n = dynamic_cast<CIntegerToolSettingItem*>(settings->GetItem(CString(u"n")));
    ASSERT_TRUE(n);
    EXPECT_EQ(n->value, 0);
    EXPECT_EQ(n->maxValue, 10);
    EXPECT_EQ(static_cast<CListToolSettingItem*>(settings->GetItem(CString(u"low")))->currentIndex, 0);
    // Only files inside the Tools folder.
    EXPECT_EQ(LoadToolSettings(u"../s.xml"), nullptr);
    // An absolute path is refused even when it names the very file that was loaded above by its
    // plain name.
    EXPECT_EQ(LoadToolSettings(CString::FromUtf8((m_toolsDir / "s.xml").string())), nullptr);
    EXPECT_EQ(LoadToolSettings(u"missing.xml"), nullptr);
}

TEST_F(ScriptToolTest, ToolObjectsConfigureTheirEntryAndShowTheSettings)
{
    WriteTool("box.xml", "<properties><property name='N' type='Number' variable='sides' defaultValue='5' min='0' max='10'/>"
                         "<property name='F' type='Boolean' variable='filled' defaultValue='true'/></properties>");
    WriteTool("box.png", "png");
    // While configureTool runs, ks.tools.activeTool is the tool being configured, so the setters
    // reach its own entry. The thrown messages are caught and added to report, which lets one run
    // cover good and bad arguments. sides and filled can be read only after setOptionsFile has
    // loaded box.xml.
    WriteTool("box.jsks",
              "var same = false, report = '';\n"
              "function configureTool() {\n"
              "  var t = ks.tools.activeTool; same = t === ks.tools.activeTool;\n"
              "  t.setToolName('box'); t.setMenuString('Box Tool'); t.setIcon('box.png'); t.setIcon('nope.png');\n"
              "  t.setOptionsFile('box.xml');\n"
              "  t.enablePIControl('stroke', false); t.enablePIControl('STROKE', false);\n"
              "  report = t.setPI('SHAPE') + ',' + t.sides + ',' + t.filled;\n"
              "  try { t.setPI('movie2'); } catch (e) { report += ',' + e.message; }\n"
              "  try { ks.tools.setCursor(1.5); } catch (e) { report += ',' + e.message; }\n"
              "}\n"
              "function notifySettingsChanged() { report = 'changed ' + ks.tools.activeTool.sides; }\n");
    CKestoToolManager* manager = LoadTools();
    SingleToolDescriptor* box = Entry(u"box");
    ASSERT_TRUE(box);
    auto* tool = dynamic_cast<CPluginTool*>(box->tool);
    ASSERT_TRUE(tool);
    // The strict comparison in the script holds because the getter hands out the same object both
    // times, not a new wrapper for each request.
    EXPECT_EQ(Eval(*tool, u"same"), CString(u"true"));
    EXPECT_EQ(Eval(*tool, u"report"),
              CString(u"true,5,true,setPI: Argument number 1 is invalid.,setCursor: Argument number 1 is invalid."));
    EXPECT_EQ(box->menuString, CString(u"Box Tool"));
    // The second setIcon names a file that does not exist. It writes a line naming the file and
    // leaves the earlier icon in place.
    EXPECT_NE(box->iconFile.Find(u"box.png"), -1);
    EXPECT_NE(m_output.text_.find(u"nope.png"), std::u16string::npos);
    EXPECT_EQ(tool->GetPIID(), 5);
    // Control names ignore case: the script switched off 'stroke' and 'STROKE', and the question
    // here is for 'Stroke'. Two calls to disable are undone by a single enable, so they are not
    // counted.
    EXPECT_FALSE(tool->ControlIsEnabled(u"Stroke"));
    tool->EnableControl(u"stroke", true);
    EXPECT_TRUE(tool->ControlIsEnabled(u"stroke"));
    ASSERT_TRUE(box->settings);

    // The active tool's settings answer the properties; an accepted
    // dialog tells the script.
    manager->ActivateTool(box->commandID);
    ASSERT_EQ(manager->GetActiveTool(), tool);
    // Stands in for the dialog: it changes the values by variable name and returns 1, which counts
    // as accepted.
    InstallToolSettingsDialogRunner([](const CString&, std::map<CString, CString>& values) {
        values[u"sides"] = u"15";
        return 1;
    });
    ASSERT_TRUE(PostToolSettingsDialog(box->settings));
    tool->NotifySettingsChanged();
    // The dialog's 15 lies above the maximum in box.xml, so it is stored as 10 before the script
    // hears of the change.
    EXPECT_EQ(Eval(*tool, u"report"), CString(u"changed 10"));
    Eval(*tool, u"ks.tools.activeTool.sides = 15");
    // Assigning from the script goes to the same settings item but is not held to the range, so 15
    // stays 15 here.
    EXPECT_EQ(static_cast<CIntegerToolSettingItem*>(box->settings->GetItem(CString(u"sides")))->value, 15);
    // The runner is installed globally, so it is taken out again before other tests run.
    InstallToolSettingsDialogRunner(nullptr);
}

// The points a record adds to a path (twips; control points flagged).
std::vector<std::tuple<int, int, int>> PointsOf(const CPersistentDisplayRecord* record)
{
    PATH path;
    PathInit(&path);
    // AddToPath is not a const method, though the tests only hold const records. The path is built
    // here and freed below, with its points copied out in between.
    const_cast<CPersistentDisplayRecord*>(record)->AddToPath(&path);
    std::vector<std::tuple<int, int, int>> points;
    for (int i = 0; i < path.nPoints; ++i)
        points.emplace_back(path.points[i].pt.x, path.points[i].pt.y, path.points[i].isControl);
    PathFree(&path);
    return points;
}

TEST_F(ScriptToolTest, TheDrawingLayerRecordsTwipsAndColours)
{
    auto tool = MakeTool("");
    // Eight calls make eight records in the same order, so the indexes below follow the script.
    // setColor(null) is a valid call and counts as one. The variable d stays defined for the later
    // scripts of this test.
    Eval(*tool, u"var d = ks.drawingLayer; d.moveTo(10.5, -3.99); d.setColor(null); d.curveTo(1, 1, 2, 2);"
                u"d.controlPoint(5, 5, 'anything'); d.cubicCurveTo(6, 6, 7, 7, 8, 8); d.controlPoint(-2, 3);"
                u"d.curveTo(0, 0, 1, 1); d.lineTo(-0.04, 0.06);");
    CPersistentDisplay& display = view.GetPersistentDisplay();
    using P = std::tuple<int, int, int>;
    ASSERT_EQ(display.Count(), 8u);
    EXPECT_EQ(display.Record(0)->kind, CPersistentDisplayRecord::kMove);
    // Pixels become twips, truncated toward zero.
    EXPECT_EQ(PointsOf(display.Record(0)), (std::vector<P>{{210, -79, 0}}));
    EXPECT_EQ(display.Record(1)->kind, CPersistentDisplayRecord::kColor);
    // The curve starts at the pen and leaves it at its end.
    ASSERT_EQ(display.Record(2)->kind, CPersistentDisplayRecord::kQuad);
    EXPECT_EQ(PointsOf(display.Record(2)), (std::vector<P>{{210, -79, 0}, {20, 20, 1}, {40, 40, 0}}));
    EXPECT_EQ(display.Record(3)->kind, CPersistentDisplayRecord::kControlPoint);
    // A control point moves the pen, with or without a style.
    ASSERT_EQ(display.Record(4)->kind, CPersistentDisplayRecord::kCubic);
    const std::vector<P> cubic = PointsOf(display.Record(4));
    ASSERT_GE(cubic.size(), 3u);
    // The cubic starts at controlPoint(5, 5), that is 100,100, and not at 40,40 where the
    // quadratic curve ended. Its end (8, 8) gives 160,160.
    EXPECT_EQ(cubic.front(), P(100, 100, 0));
    EXPECT_EQ(cubic.back(), P(160, 160, 0));
    EXPECT_EQ(PointsOf(display.Record(6)).front(), P(-40, 60, 0));
    ASSERT_EQ(display.Record(7)->kind, CPersistentDisplayRecord::kLine);
    // -0.04 pixel is -0.8 twip and becomes 0; 0.06 is 1.2 and becomes 1. A line adds its end point
    // alone, unlike the curves, which also add their start.
    EXPECT_EQ(PointsOf(display.Record(7)), (std::vector<P>{{0, 1, 0}}));

    // A path is drawn where its points are, in twips.
    display.Clear();
    Eval(*tool, u"var p = d.newPath(); p.addPoint(1.56, -1.56); p.addPoint(-0.99, 2.5); d.drawPath(p);"
                u"d.drawPath(7); d.drawPath({});");
    // Only the real path leaves a record; the number and the plain object leave none. Its points
    // are cut like the others: 1.56 gives 31.2 and so 31, -0.99 gives -19.8 and so -19.
    ASSERT_EQ(display.Count(), 1u);
    EXPECT_EQ(display.Record(0)->kind, CPersistentDisplayRecord::kPath);
    EXPECT_EQ(PointsOf(display.Record(0)), (std::vector<P>{{31, -31, 0}, {-19, 50, 0}}));

    int outcome = 0;
    // Leaving the colour out is an error, whereas an explicit null was accepted above.
    Eval(*tool, u"ks.drawingLayer.setColor()", &outcome);
    EXPECT_NE(outcome, 0);
    Eval(*tool, u"ks.drawingLayer.lineTo('a', 1)", &outcome);
    EXPECT_NE(outcome, 0);
    // Neither failing call left a record: the path drawn before is still the only one.
    EXPECT_EQ(display.Count(), 1u);
    EXPECT_EQ(Eval(*tool, u"ks.drawingLayer.sampleProperty"), CString(u"foo"));
    Eval(*tool, u"ks.drawingLayer.beginDraw()");
    EXPECT_FALSE(view.HasPersistentData());
}

TEST_F(ScriptToolTest, PathsPointsAndMath)
{
    auto tool = MakeTool("");
    // Adding the point where the path already ends changes nothing, so two equal calls count as
    // one point.
    EXPECT_EQ(Eval(*tool, u"var p = ks.drawingLayer.newPath(); p.addPoint(1.56, -1.56); p.addPoint(1.56, -1.56);"
                          u"p.nPts"),
              CString(u"1"));
    int outcome = 0;
    const CString message = Eval(*tool, u"p.addPoint('x', 1)", &outcome);
    EXPECT_NE(outcome, 0);
    EXPECT_NE(message.Find(u"addPoint: Argument number 1 is invalid."), -1);
    EXPECT_EQ(Eval(*tool, u"ks.Math.pointDistance({x:0,y:0},{x:3,y:4})"), CString(u"5"));
    // The matrix only shifts by tx = 2, so (1, 1) becomes (3, 1).
    EXPECT_EQ(Eval(*tool, u"var q = ks.Math.transformPoint({a:1,b:0,c:0,d:1,tx:2,ty:0},{x:1,y:1}); q.x + ',' + q.y"),
              CString(u"3,1"));
    EXPECT_EQ(Eval(*tool, u"var m = ks.Math.invertMatrix({a:2,b:0,c:0,d:2,tx:0,ty:0}); m.a"), CString(u"0.5"));

    // The point is made from C++ rather than by a script, and is rooted because the calls that
    // follow may start a garbage collection.
    JS::RootedObject point(JSInterp::GetJSContext(), JSInterp::PointToJSObject(NewPointPeer(1.5, -2), doc.get()));
    ASSERT_TRUE(point);
    CString result;
    JsksDoc* scope = Host().GetDocumentScope(doc.get());
    {
        JSContext* cx = JSInterp::GetJSContext();
        JS::RootedObject window(cx, scope->GetJavaScriptRoot());
        // The property is defined on the document's global object, so its realm has to be entered
        // first. RunScript then finds pt by name.
        JSAutoRealm realm(cx, window);
        ASSERT_TRUE(JS_DefineProperty(cx, window, "pt", point, 0));
    }
    // Text that is no number turns y into NaN instead of failing, and x keeps its 1.5. Enumerating
    // the point afterwards yields x alone.
    EXPECT_EQ(RunScript(u"pt.y = 'seven'; isNaN(pt.y) + ',' + pt.x + ',' + (function () { var k = []; for (var n in pt) k.push(n); return k.join('|'); })()", u"p.jsks"),
              CString(u"true,1.5,x"));
}

TEST_F(ScriptToolTest, MakeShapeAddsOneStepAndNarrowsTheStrokeOfAClosedPath)
{
    auto tool = MakeTool("");
    // Copies the current stroke style and changes only its thickness, so the shape is drawn with
    // 100 twips.
    theColorManager.SetStrokeWidth([&] { SHAPE_LINE width = theColorManager.m_strokeLine; width.thickness = static_cast<int16_t>(100); return width; }(), true, false, false);
    Eval(*tool, u"var p = ks.drawingLayer.newPath(); p.addPoint(0, 0); p.addPoint(10, 0); p.addPoint(5, 2); p.close();");
    CPicShape* frame = dynamic_cast<CPicShape*>(view.DestParent(false, false));
    ASSERT_TRUE(frame);
    std::vector<TransactionDescriptor> undo, redo;
    int32_t out = 0;
    HistoryOf(*doc).GetUndoDescriptors(undo, redo, out);
    // Only the difference in the number of undo steps is checked, so steps the document may
    // already have do not matter.
    const size_t before = undo.size();
    int outcome = 0;
    Eval(*tool, u"p.makeShape(false, false)", &outcome);
    ASSERT_EQ(outcome, 0);
    HistoryOf(*doc).GetUndoDescriptors(undo, redo, out);
    ASSERT_EQ(undo.size(), before + 1);
    EXPECT_EQ(undo.back().GetEditType(), 44);
    EXPECT_GT(frame->shape.nEdges, 0);
    // A 200 by 40 twip triangle: its 100-twip stroke is drawn 40 wide.
    ASSERT_GE(frame->shape.nLines, 1);
    EXPECT_EQ(frame->shape.lines[frame->shape.nLines - 1].thickness, 40);
    // The step is closed: nothing is recorded any more, and a second shape
    // is a step of its own.
    EXPECT_EQ(CUndoTransaction::theUndo, nullptr);
    EXPECT_EQ(view.GetPage()->GetTransactionDepth(), 0);
    // This triangle starts at 100 pixels, well clear of the first, which ends at 10.
    Eval(*tool, u"var q = ks.drawingLayer.newPath(); q.addPoint(100, 0); q.addPoint(150, 0); q.addPoint(150, 20);"
                u"q.close(); q.makeShape(false, false);",
         &outcome);
    ASSERT_EQ(outcome, 0);
    HistoryOf(*doc).GetUndoDescriptors(undo, redo, out);
    EXPECT_EQ(undo.size(), before + 2);
    EXPECT_EQ(CUndoTransaction::theUndo, nullptr);
    // The colour manager is shared, so the wide stroke is taken back to 20 before the next test
    // draws.
    theColorManager.SetStrokeWidth([&] { SHAPE_LINE width = theColorManager.m_strokeLine; width.thickness = static_cast<int16_t>(20); return width; }(), true, false, false);
}

TEST_F(ScriptToolTest, MakeShapeInObjectDrawingModeAddsOneSelectedDrawingObject)
{
    auto tool = MakeTool("");
    CKestoToolManager* manager = CKestoToolManager::GetInstance();
    ASSERT_TRUE(manager);
    CPicShape* frame = dynamic_cast<CPicShape*>(view.DestParent(false, false));
    ASSERT_TRUE(frame);
    const int edges = frame->shape.nEdges;
    // Kept so that the new object can be shown to stand directly before the old first child. The
    // comparison also holds when the frame had no children and this is null.
    CPicObj* firstBefore = frame->GetFirstChild();
    manager->useObjectDrawingModel = true;
    int outcome = 0;
    Eval(*tool, u"var p = ks.drawingLayer.newPath(); p.addPoint(0, 0); p.addPoint(50, 0); p.addPoint(50, 20);"
                u"p.addPoint(0, 20); p.close(); p.makeShape(false, false);",
         &outcome);
    // Switched off before the outcome is asserted, because a failing ASSERT leaves the test at
    // once and the mode would stay on.
    manager->useObjectDrawingModel = false;
    ASSERT_EQ(outcome, 0);
    // The artwork is an object of its own, first among the frame's
    // children; the frame's own artwork is untouched.
    auto* object = dynamic_cast<CPicShape*>(frame->GetFirstChild());
    ASSERT_TRUE(object);
    EXPECT_NE(object, firstBefore);
    EXPECT_EQ(object->GetNext(), firstBefore);
    EXPECT_TRUE(object->GetObjectBits() & CPicShape::kDrawingObject);
    EXPECT_TRUE(object->IsSelected());
    EXPECT_GT(object->shape.nEdges, 0);
    EXPECT_EQ(frame->shape.nEdges, edges);

    // With the mode off the next shape merges into the frame's artwork.
    Eval(*tool, u"var q = ks.drawingLayer.newPath(); q.addPoint(100, 0); q.addPoint(150, 0); q.addPoint(150, 20);"
                u"q.close(); q.makeShape(false, false);",
         &outcome);
    ASSERT_EQ(outcome, 0);
    // The first child is still the object from the earlier call, so the second shape made no
    // object; the frame's edge count grows instead.
    EXPECT_EQ(frame->GetFirstChild(), object);
    EXPECT_GT(frame->shape.nEdges, edges);
}

} // namespace
