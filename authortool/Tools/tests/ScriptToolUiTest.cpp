// A script tool of the user's Tools folder in the real main window,
// offscreen: "box.jsks" names itself, takes its icon and settings file and
// joins slot 9; a drag shows its rubber band, the release adds one "Add
// shape" step that Undo takes back; its settings dialog clamps a number,
// the script hears of the change, and Cancel tells it nothing.
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "AppFramework/SketchDocHistory.h"
#include "JavaScript/Interp/PluginTool.h"
#include "DrawingTools/ToolManager.h"
#include "DrawingTools/ToolSettings.h"
#include "History/TransactionDescriptor.h"
#include "JavaScript/Interp/JSToolLoader.h"
#include "ObjectStore/DocumentPage.h"
#include "kestopro/workspace/TarvelSketchView.h"
#include "nubraui/controls/Dialog.h"
#include "ui/documenttabs/tests/MainWindowHarness.h"
#include "xmlToUI/RuntimeDialog.h"
#include "xmlToUI/XMLtoUI.h"

namespace {

namespace fs = std::filesystem;

// Puts the three files of the box tool into the tools folder. The test hands this to the harness's
// constructor, so that the files exist by the time slot 9 is looked at.
void WriteBoxTool()
{
    const fs::path folder(GetToolsDir().ToUtf8());
    fs::create_directories(folder);
    // Four bytes are enough here, because the test looks at the icon's file name and not at its
    // picture. The hex escape ends before the P, which is no hex digit.
    std::ofstream(folder / "box.png", std::ios::binary) << "\x89PNG";
    // The variable names matter beyond this file: the dialog's controls are looked up by them, and
    // the script reads "radius" as a property of the active tool. The range 0 to 10 is what the
    // clamping check relies on.
    std::ofstream(folder / "box.xml")
        << "<properties><property name='Radius' variable='radius' type='Number' defaultValue='3' min='0' max='10'/>"
           "<property name='Filled' variable='filled' type='Boolean' defaultValue='true'/>"
           "<property name='Outline' variable='outline' type='Strings' list='Solid,Dashed|Dotted'/></properties>";
    // The shape is built from the last move's point, since mouseUp gets no position, so a drag has
    // to end with a move at the release point. Clearing start makes a second release, or a move
    // before the next press, do nothing. Each notification appends the radius and a semicolon to
    // "heard", which records both the value and the number of calls.
    std::ofstream(folder / "box.jsks")
        << "var start = null, last = null, heard = '';\n"
           "function configureTool() { var t = ks.tools.activeTool; t.setToolName('box'); t.setIcon('box.png');\n"
           "  t.setMenuString('Box Tool'); t.setOptionsFile('box.xml'); }\n"
           "function notifySettingsChanged() { heard += ks.tools.activeTool.radius + ';'; }\n"
           "function mouseDown(p) { start = p; last = p; }\n"
           "function mouseMove(p) { if (!ks.tools.mouseIsDown || !start) return; last = p;\n"
           "  var d = ks.drawingLayer; d.beginFrame(); d.setColor('#ff0000'); d.moveTo(start.x, start.y);\n"
           "  d.lineTo(p.x, start.y); d.lineTo(p.x, p.y); d.lineTo(start.x, p.y); d.lineTo(start.x, start.y); }\n"
           "function mouseUp() { if (!start) return; var p = ks.drawingLayer.newPath();\n"
           "  p.addPoint(start.x, start.y); p.addPoint(last.x, start.y); p.addPoint(last.x, last.y);\n"
           "  p.addPoint(start.x, last.y); p.close(); p.makeShape(false, false); start = null; }\n";
}

// The edit types of the document's undo steps, in the order the history lists them; the test takes
// the last as the newest. The redo list and the number are filled because the call asks for them,
// and are dropped.
std::vector<int> UndoTypes(const CSketchDoc& doc)
{
    std::vector<TransactionDescriptor> undo, redo;
    int32_t out = 0;
    HistoryOf(doc).GetUndoDescriptors(undo, redo, out);
    std::vector<int> types;
    for (const TransactionDescriptor& d : undo)
        types.push_back(d.GetEditType());
    return types;
}

} // namespace

TEST(ScriptToolUi, ABoxToolFromTheToolsFolderDrawsItsBandAndOneAddShapeStep)
{
    kestotest::MainWindowHarness h("kesto_ToolsPanel_script_tool_ui_tests", [] { WriteBoxTool(); });
    {
        h.Show();
        CToolManager* manager = CKestoToolManager::GetInstance();
        ASSERT_TRUE(manager);
        SingleToolDescriptor* box = nullptr;
        CToolButtonDescriptor* slot = manager->GetToolDescriptor(9);
        ASSERT_TRUE(slot);
        // A slot can hold several tools, so the box tool is found by the name its script set.
        // Finding it also shows that configureTool ran.
        for (SingleToolDescriptor* e : slot->tools)
            if (e->name == u"box")
                box = e;
        ASSERT_TRUE(box) << "the box tool joins slot 9";
        EXPECT_EQ(box->menuString, CString(u"Box Tool"));
        EXPECT_NE(box->iconFile.Find(u"box.png"), -1);
        // The cast gives null for a tool of another class, so this proves that a script is behind
        // the descriptor.
        auto* tool = dynamic_cast<CPluginTool*>(box->tool);
        ASSERT_TRUE(tool);

        ASSERT_TRUE(h.Open(fs::path(KESTO_EXAMPLES_DIR) / "Welcome" / "Welcome.xks"));
        SketchViewPanel* stage = h.ActiveStage();
        ASSERT_TRUE(stage);
        TarvelSketchView* sketch = stage->GetSketchView();
        CSketchDoc* doc = sketch->GetDocument();
        manager->ActivateTool(box->commandID);
        ASSERT_EQ(manager->GetActiveTool(), tool);
        // The steps are compared with this starting list, so the test does not depend on the
        // opened document having an empty history.
        const std::vector<int> before = UndoTypes(*doc);

        // The drag: its band shows while the mouse is held.
        QWidget* viewport = stage->GetScrollView()->viewport();
        const QPointF from = kestotest::MainWindowHarness::ViewportPoint(*stage, SPOINT{400, 400});
        const QPointF to = kestotest::MainWindowHarness::ViewportPoint(*stage, SPOINT{3000, 2000});
        // Qt tells the button that changed from the buttons held: a press has left for both, a
        // move has no changed button but left held, and a release has left changed and none held.
        QMouseEvent down(QEvent::MouseButtonPress, from, viewport->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(viewport, &down);
        // Dividing by 8.0 keeps the fraction: i = 4 is halfway, and i = 8 lands on the release
        // point, which the script needs as its last point.
        for (int i = 1; i <= 8; ++i) {
            const QPointF at = from + (to - from) * (i / 8.0);
            QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(viewport, &move);
            h.Settle();
        }
        // This has to be asked before the release, while the drag is still going on.
        EXPECT_TRUE(sketch->HasPersistentData()) << "the band is drawn";
        viewport->repaint();
        // The picture is for looking at; no check depends on it.
        viewport->grab().toImage().save(QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / "script_tool_band.png").string()));
        QMouseEvent up(QEvent::MouseButtonRelease, to, viewport->mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                       Qt::NoModifier);
        QApplication::sendEvent(viewport, &up);
        h.Settle();
        std::vector<int> after = UndoTypes(*doc);
        // Four points, a close and makeShape must count as one step together. Stopping here on a
        // mismatch also keeps back() below from running on an empty list.
        ASSERT_EQ(after.size(), before.size() + 1);
        EXPECT_EQ(after.back(), 44);
        sketch->GetPage()->Undo();
        h.Settle();
        EXPECT_EQ(UndoTypes(*doc).size(), before.size());

        // The settings dialog: 15 is clamped to 10 and the script hears of
        // it; Cancel tells it nothing. The settings file stays as it was.
        const fs::path settingsFile = fs::path(GetToolsDir().ToUtf8()) / "box.xml";
        std::ifstream in(settingsFile);
        // The extra brackets around the first iterator keep the line from being read as a function
        // declaration.
        const std::string original((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The runner turns the dialog's outcome into 1 or 0, which the two calls of
        // PostToolSettingsDialog below report as true for Accept and false for Cancel.
        InstallToolSettingsDialogRunner([](const CString& description, std::map<CString, CString>& values) {
            CRuntimeDialog dialog(description, values, nullptr, nullptr, true);
            return dialog.RunModal() == CRuntimeDialog::kAccepted ? 1 : 0;
        });
        int rows = 0;
        // The driver plays the user while the dialog is modal. It writes to the local "rows" by
        // reference, so it must not stay installed after this block.
        auto previous = nubraui::controls::UI_Dialog::SetScriptedModalDriver([&](nubraui::controls::UI_Dialog&) {
            CRuntimeDialog* dialog = XMLtoUI::GetInstance()->GetCurrentDialog();
            // A failure here leaves just the driver, not the test; rows then stays 0 and the count
            // below fails too.
            ASSERT_TRUE(dialog);
            DLGITEMCLASS kind;
            for (const char16_t* id : {u"radius", u"filled", u"outline"})
                rows += dialog->GetDlgItem(CString(id), kind) ? 1 : 0;
            dialog->UpdateWindowControl(u"radius", u"15");
            EXPECT_TRUE(XMLtoUI::GetInstance()->Accept());
        });
        ASSERT_TRUE(PostToolSettingsDialog(box->settings));
        // The test passes the news of the accepted change on to the script itself, and makes no
        // such call after the cancelled dialog.
        tool->NotifySettingsChanged();
        EXPECT_EQ(rows, 3);
        nubraui::controls::UI_Dialog::SetScriptedModalDriver(
            [](nubraui::controls::UI_Dialog&) { EXPECT_TRUE(XMLtoUI::GetInstance()->Cancel()); });
        EXPECT_FALSE(PostToolSettingsDialog(box->settings));
        // The driver and the runner are installed globally, so both are put back before other code
        // can open a dialog.
        nubraui::controls::UI_Dialog::SetScriptedModalDriver(previous);
        InstallToolSettingsDialogRunner(nullptr);
        CString heard;
        JSInterp::ExecuteScript(tool, u"heard", CString(u"check"), 1, CString(), &heard);
        // One text checks two things: without the clamp it would be "15;", and a second
        // notification would make it "10;10;".
        EXPECT_EQ(heard, CString(u"10;"));
        std::ifstream again(settingsFile);
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()), original);
        manager->ActivateTool(33508);
    }
    h.Close();
}
