// The road a new user takes, run in the whole main window offscreen through
// the toolkit's own mouse and key events: draw a circle, F8 to a movie
// clip, F6 at frame 20, move it, Create Classic Tween at frame 10 from the
// timeline's menu, draw a button symbol and drag it from the Library, name
// it "go" in Properties, set its X by typing, save as a document folder,
// reopen and publish. The movie holds the button placed with its name and
// the tween's moves, and Debian's independent reader parses it.
#include "shell/tests/window/AppWindowHarness.h"
#include "shell/tests/window/LibraryDrop.h"

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocHistory.h"
#include "SketchView/SelectionManager.h"
#include "SketchView/SketchView.h"
#include "SketchView/SymbolDialogs.h"
#include "DrawingTools/BuiltinTools.h"
#include "DrawingTools/ToolManager.h"
#include "Library/LibraryItem.h"
#include "Library/panel/LibraryItemTree.h"
#include "Library/panel/LibraryPanel.h"
#include "ObjectStore/BetweenInfo.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "TarvelPanels/TarvelPI.h"
#include "TarvelPanels/TarvelPIPanel.h"
#include "TarvelPanels/TarvelPISymbol.h"
#include "TarvelPanels/PIPositionSection.h"
#include "TarvelPanels/TimelinePanel/TimelinePanel.h"
#include "Timeline/TrackControl.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/dialogs/FileDialogs.h"
#include "nubraui/pellow/QtPellowPresenter.h"
#include "ui/pellow/front/PanelHostFront.h"
#include "selftest/swfdumplib/SwfDump.h"
#include "AppDocuments/KsDocument.h"
#include "shell/tests/ShellTestSupport.h"
#include "ui/UI_TarvelControls_Kesto/Fields.h"
#include "ui/UI_TarvelControls_Kesto/HotTextNumber.h"
#include "ui/pellow/PanelManager.h"

#include <QAbstractScrollArea>
#include <QDockWidget>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using kestotest::AppWindowHarness;

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The symbol instances of the view's current frames, bottom first.
std::vector<CPicSymbol*> Instances(CSketchView* view)
{
    std::vector<CPicSymbol*> list;
    CPicPage* page = view->PageObj();
    for (CPicObj* o = page ? page->GetFirstChild() : nullptr; o; o = o->GetNext()) {
        CPicFrame* frame = static_cast<CPicLayer*>(o)->FindFrame(view->ActiveFrame());
        for (CPicObj* c = frame ? frame->GetFirstChild() : nullptr; c; c = c->GetNext())
            if (c->IsPicSymbol())
                list.push_back(c->GetCPicSymbolPtr());
    }
    return list;
}

// The widget that shows a control node (its peer).
QWidget* WidgetOf(nubraui::controls::UI_View* node)
{
    return node ? dynamic_cast<QWidget*>(node->GetViewPeer()) : nullptr;
}

CLibraryItem* ItemNamed(CSketchDoc* doc, const char* name)
{
    return LibraryOf(*doc).LibraryGetHandle(CString(name), 15, nullptr);
}

TEST(Road, DrawAnimateMakeAButtonNameItSaveReopenAndPublish)
{
    const fs::path folder = kestotest::ScratchFolder("road");
    const fs::path saved = folder / "movie1" / "movie1.xks";
    kestotest::ScriptedAlertHandler alerts;
    // F8 and Insert > New Symbol ask through the symbol dialog's answerer.
    tarvel::dialogs::CreateSymbolAnswer next;
    auto previous = tarvel::dialogs::SetCreateSymbolAnswerer([&](bool, TLibraryItemID) {
        return std::optional<tarvel::dialogs::CreateSymbolAnswer>(next);
    });

    AppWindowHarness h("kesto_shell_window_tests");
    ASSERT_TRUE(h.Choose({"File", "New..."}));
    SketchViewPanel* stage = h.ActiveStage();
    ASSERT_TRUE(stage);
    CSketchView* view = stage->GetSketchView();
    CSketchDoc* doc = view->GetDocument();
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    tools->DoSetTool(tools->Gesture());

    // A circle: the oval tool's key, a drag on the stage.
    h.Draw(Qt::Key_O, SPOINT{2000, 2000}, SPOINT{4000, 4000});
    ASSERT_TRUE(h.Choose({"Edit", "Select All"}));

    // F8: a movie clip named Ball.
    next.name = CString(u"Ball");
    next.symbolType = 2;
    h.Key(Qt::Key_F8);
    ASSERT_EQ(Instances(view).size(), 1u);
    EXPECT_EQ(Instances(view)[0]->GetBehavior(), 2);

    // F6 at frame 20 of the timeline, then the ball moves right.
    tarvel::TarvelTimelinePanel* timeline = h.Timeline();
    ASSERT_TRUE(timeline);
    tarvel::TarvelTrackControl* track = timeline->GetTrackControl();
    ASSERT_TRUE(track);
    ASSERT_GT(track->mFrameGridRect.width, 30 * track->mFrameWidth);
    h.ClickFrame(19);
    h.Key(Qt::Key_F6);
    ASSERT_EQ(view->ActiveFrame(), 19);
    CPicLayer* layer = view->ActiveLayer();
    ASSERT_TRUE(layer);
    ASSERT_EQ(layer->GetNumFrames(), 20);
    h.DragStage(SPOINT{3000, 3000}, SPOINT{9000, 3000});
    ASSERT_EQ(Instances(view).size(), 1u);
    MATRIX end;
    Instances(view)[0]->GetMatrix(&end);
    MATRIX start;
    layer->FindFrame(0)->GetFirstChild()->GetCPicSymbolPtr()->GetMatrix(&start);
    ASSERT_GT(end.tx - start.tx, 5000);

    // Create Classic Tween from the frame menu at frame 10: one step.
    const size_t stepsBefore = [&] {
        std::vector<TransactionDescriptor> undo, redo;
        int32_t out = 0;
        HistoryOf(*doc).GetUndoDescriptors(undo, redo, out);
        return undo.size();
    }();
    bool chose = false;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* action : menu->actions())
            if (action->text() == QStringLiteral("Create Classic Tween") && action->isEnabled()) {
                menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Return);
                chose = true;
                return;
            }
        menu->close();
    });
    h.ClickFrame(9, 2);
    ASSERT_TRUE(chose);
    EXPECT_EQ(h.UndoText(), QStringLiteral("Undo Create Classic Tween"));
    {
        std::vector<TransactionDescriptor> undo, redo;
        int32_t out = 0;
        HistoryOf(*doc).GetUndoDescriptors(undo, redo, out);
        EXPECT_LE(undo.size(), stepsBefore + 2);
    }
    EXPECT_EQ(layer->FindFrame(0)->GetSpanType(), CPicFrame::kClassicTween);
    {
        // The in-between at frame 10 lies between the two keyframes.
        CPicFrame* tween = layer->FindFrame(0);
        tween->CalcBetween();
        const CBetweenInfo* middle = tween->GetBetweenInfo(9, 0);
        ASSERT_TRUE(middle);
        // (its move from the first keyframe's place: 9 of the 19 steps).
        EXPECT_NEAR(middle->m_matrix.tx, (end.tx - start.tx) * 9 / 19, 40);
    }

    // A button symbol: Insert > New Symbol, a rectangle in it, back to the
    // scene.
    next.name = CString(u"Go Button");
    next.symbolType = 1;
    ASSERT_TRUE(h.Choose({"Insert", "New Symbol..."}));
    ASSERT_NE(view->GetPage(), doc->GetFirstPage());
    h.Key(Qt::Key_R);
    h.DragStage(SPOINT{-1000, -600}, SPOINT{1000, 600});
    h.Key(Qt::Key_V);
    ASSERT_TRUE(h.Choose({"Edit", "Edit Document"}));
    ASSERT_EQ(view->GetPage(), doc->GetFirstPage());

    // On a layer of its own at frame 1, dragged from the Library.
    ASSERT_TRUE(h.Choose({"Insert", "Timeline", "Layer"}));
    h.ClickFrame(0);
    ASSERT_EQ(view->ActiveFrame(), 0);
    CLibraryItem* buttonItem = ItemNamed(doc, "Go Button");
    ASSERT_TRUE(buttonItem);
    ASSERT_TRUE(kestotest::DragLibraryItemToStage(h, buttonItem, SPOINT{6000, 5000}));
    CPicSymbol* button = nullptr;
    CPicFrame* buttonFrame = view->ActiveLayer() ? view->ActiveLayer()->FindFrame(0) : nullptr;
    for (CPicObj* c = buttonFrame ? buttonFrame->GetFirstChild() : nullptr; c; c = c->GetNext())
        if (c->IsPicSymbol())
            button = c->GetCPicSymbolPtr();
    ASSERT_TRUE(button);
    EXPECT_EQ(button->GetBehavior(), 1);

    // Named "go" in the Properties panel: a click into the name field, the
    // keys, Return.
    auto* properties = dynamic_cast<tarvel::PIPanel*>(
        pellowhost::PanelManager::Instance().GetPanel(tarvel::PIPanel::kID).get());
    ASSERT_TRUE(properties);
    tarvel::PropertyInspector* inspector = properties->GetInspector();
    h.SettleUntil([&] { return inspector->GetSelectionType() == tarvel::kSelectionTypeButton; });
    ASSERT_EQ(inspector->GetSelectionType(), tarvel::kSelectionTypeButton);
    auto header = std::dynamic_pointer_cast<tarvel::PISymbolHeaderSection>(
        inspector->AcquireInspectorSection(tarvel::PISymbolHeaderSection::kSectionType));
    ASSERT_TRUE(header);
    QWidget* propertiesView = h.window->GetPanels()->GetPresenter().ViewOf(properties->GetHostWidget());
    ASSERT_TRUE(propertiesView);
    // A click on a control the panel draws, at its place in the panel.
    auto clickControl = [&](nubraui::controls::UI_View* node) -> QWidget* {
        nubraui::ui::QtScrollView* scroll = nubraui::ui::QtScrollView::ViewOf(properties);
        if (!scroll)
            return nullptr;
        const nubraui::ui::RectF f = node->GetRootFrame();
        const nubraui::ui::PointF scrolled = scroll->GetScrollPosition();
        const QPoint at(int(f.x - scrolled.x + 4), int(f.y - scrolled.y + f.height / 2));
        QApplication::setActiveWindow(scroll->window());
        QTest::mouseClick(scroll->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        h.Settle();
        return scroll;
    };
    // As a user does, the typing starts once the panel has followed the
    // selection (its short timer may still be pending on a loaded machine,
    // and its refresh sets the field from the model).
    h.SettleUntil([&] { return !properties->IsSelectionTimerPending(); });
    QWidget* nameField = WidgetOf(header->nameField.get());
    if (!nameField)
        nameField = clickControl(header->nameField.get());
    else
        QTest::mouseClick(nameField, Qt::LeftButton);
    h.Settle();
    ASSERT_EQ(QApplication::focusWidget(), nameField);
    h.Type("go");
    h.SettleUntil([&] { return !properties->IsSelectionTimerPending(); });
    h.Key(Qt::Key_Return);
    EXPECT_EQ(button->GetInstanceName().Str(), u"go");
    EXPECT_FALSE(view->Playing());

    // X typed: a click on the value, the digits, Return.
    auto position = std::dynamic_pointer_cast<tarvel::PIPositionSection>(
        inspector->AcquireInspectorSection(tarvel::PIPositionSection::kSectionType));
    ASSERT_TRUE(position);
    QWidget* xField = WidgetOf(position->xField.get());
    if (!xField)
        clickControl(position->xField.get());
    else
        QTest::mouseClick(xField, Qt::LeftButton);
    h.Settle();
    EXPECT_TRUE(position->xField->IsEditingInPlace());
    h.Type("120");
    h.Key(Qt::Key_Return);
    MATRIX placed;
    button->GetMatrix(&placed);
    EXPECT_EQ(placed.tx, 120 * 20);
    EXPECT_FALSE(view->Playing());

    // Saved as movie1.xks (Save As), closed, reopened, published.
    // "movie1.xks" typed with the dialog's first type (a package) selected:
    // the typed extension chooses the document folder, in a folder of its own.
    auto dialogs = nubraui::dialogs::SetFileDialogBackend(
        [&](nubraui::dialogs::FileDialogKind, const nubraui::dialogs::FileDialogRequest&) {
            nubraui::dialogs::FileDialogResult result;
            result.chosen = true;
            result.paths = {kestotest::U16(folder / "movie1.xks")};
            result.filterIndex = 0;
            return result;
        });
    ASSERT_TRUE(h.Choose({"File", "Save As..."}));
    nubraui::dialogs::SetFileDialogBackend(dialogs);
    ASSERT_TRUE(fs::exists(saved));
    EXPECT_FALSE(fs::exists(folder / "movie1.xks.ksa"));
    // The Properties panel names the saved document.
    ASSERT_TRUE(h.Choose({"Edit", "Deselect All"}));
    ASSERT_TRUE(h.Choose({"File", "Close"}));
    ASSERT_TRUE(h.Open(saved));
    ASSERT_TRUE(h.Choose({"File", "Publish"}));
    // It says what it wrote, and the keys go back to the stage. The movie
    // and its page go where the profile's default names go: beside the
    // document folder.
    const fs::path movie = folder / "movie1.swf";
    EXPECT_EQ(h.window->GetStatusLine(),
              u"Published " + kestotest::U16(movie) + u" and " + kestotest::U16(folder / "movie1.html"));
    EXPECT_TRUE(h.ActiveStage()->GetSketchView()->UI_HasKeyboardFocus());
    ASSERT_TRUE(fs::exists(movie)) << "published beside the document folder";

    // The project's dumper: a button, placed with a name; the ball placed,
    // then moved on each frame of the tween.
    const std::string xml = movie.string() + ".xml";
    const char* argv[] = {"swfdump", movie.c_str(), xml.c_str()};
    ASSERT_EQ(swfdumplib::SwfDump(3, argv), 0);
    const std::string dump = ReadFile(xml);
    EXPECT_NE(dump.find("<tagDefineButton2"), std::string::npos);
    const std::regex moves("<tagPlaceObject2 id=\"0\" depth=\"1\" flags=\"0x05\"");
    EXPECT_EQ(std::distance(std::sregex_iterator(dump.begin(), dump.end(), moves), std::sregex_iterator()), 19);

    // Debian's reader: the same, with the name and the ball's way right.
    ASSERT_EQ(std::system("/usr/bin/python3 -c 'import yaswfp' 2>/dev/null"), 0) << "python3-yaswfp is missing";
    const std::string lines = movie.string() + ".txt";
    const std::string command = "/usr/bin/python3 '" + std::string(KESTO_YASWFP_PLACES_SCRIPT) + "' '" +
                                movie.string() + "' > '" + lines + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::istringstream read(ReadFile(lines));
    std::vector<int> ball;
    bool named = false;
    for (std::string kind, depth, name, x; read >> kind >> depth >> name >> x;) {
        ASSERT_NE(kind, "?") << depth;
        if (name == "go")
            named = kind == "place" && x == std::to_string(120 * 20);
        if (depth == "1" && x != "-")
            ball.push_back(std::atoi(x.c_str()));
    }
    EXPECT_TRUE(named);
    ASSERT_EQ(ball.size(), 20u);
    for (size_t i = 1; i < ball.size(); ++i)
        EXPECT_GT(ball[i], ball[i - 1]) << "frame " << i + 1;
    EXPECT_NEAR(ball[9] - ball[0], (end.tx - start.tx) * 9 / 19, 40);
    tarvel::dialogs::SetCreateSymbolAnswerer(previous);
}

} // namespace
