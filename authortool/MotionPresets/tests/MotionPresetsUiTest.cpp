// The Motion Presets panel in the real main window, offscreen: Window >
// Motion Presets shows it with the rows of two presets folders of the test
// and its controls as widgets; it is greyed until a drawing is open, and
// then every item of the context menu of a custom preset may run; a search
// shows the flat list in the tree's place, and emptying it brings
// the tree back. Nothing here depends on the window's size or the fonts.
#include <QAction>
#include <functional>
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QAbstractScrollArea>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QGuiApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "MotionPresets/MotionPresetsPanel.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "AppFramework/SketchDoc.h"
#include "History/Undo.h"
#include "SketchView/SketchView.h"
#include "Utility/MasterHandlers.h"
#include "nubraui/controls/Dialog.h"
#include "nubraui/controls/ListControls.h"
#include "nubraui/controls/QtControls.h"
#include "nubraui/controls/QtMultiColumnTree.h"
#include "orrin/Menus.h"
#include "IK/tests/PoseFixture.h"
#include "ObjectStore/PersistentData.h"
#include "nubraui/ui/QtSubView.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "Dialogs/tests/DialogScreenSupport.h"
#include "ui/documenttabs/tests/MainWindowHarness.h"
#include "TarvelPanels/TimelinePanel/TimelinePanel.h"
#include "Timeline/TrackControl.h"
#include "ui/pellow/PanelManager.h"
#include "ui/pellow/front/PanelHostFront.h"
#include "shell/tests/ProgramRun.h"

namespace {

namespace fs = std::filesystem;
using tarvel::MotionPresetsPanel;

// Two presets folders of the test with the given files (motion XML each)
// and the real main window with the panel registered; all of it undone at
// the end.
class PresetsWindowFolders {
public:
    explicit PresetsWindowFolders(std::initializer_list<const char*> files)
    {
        std::string pattern = (fs::temp_directory_path() / "presets-ui-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            folder = pattern;
        for (const char* sub : {"shipped", "user"})
            fs::create_directories(folder / sub);
        for (const char* file : files) {
            fs::create_directories((folder / file).parent_path());
            std::ofstream(folder / file) << "<AnimationCore/>";
        }
        MotionPresetsPanel::SetPlaces(
            {CString::FromUtf8((folder / "shipped").string()), CString::FromUtf8((folder / "user").string()), {}, {}});
        // The panels' controls show as widgets, as in the application.
        nubraui::controls::InstallQtControlHosts();
    }
    ~PresetsWindowFolders()
    {
        MotionPresetsPanel::SetPlaces({});
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    fs::path folder;
};

class PresetsWindow : public PresetsWindowFolders {
public:
    explicit PresetsWindow(std::initializer_list<const char*> files) : PresetsWindowFolders(files)
    {
        tarvel::RegisterMotionPresetsPanel();
        tarvel::InstallTrackControlServices();
        tarvel::RegisterTimelinePanel();
    }
    ~PresetsWindow()
    {
        h.Close();
        nubraui::controls::UI_ControlHost::SetPresenter({});
        nubraui::ui::QtScrollView::SetContentShownHook({});
        tarvel::UnregisterMotionPresetsPanel();
    }
    // Window > Motion Presets.
    MotionPresetsPanel* OpenPanel()
    {
        h.Show();
        QAction* item = h.FindMenuItem(QStringLiteral("Window"),
                                       [](QAction* a) { return a->text() == QStringLiteral("Motion Presets"); });
        if (!item || !item->isEnabled())
            return nullptr;
        item->trigger();
        h.Settle();
        return MotionPresetsPanel::GetInstance();
    }
    kestotest::MainWindowHarness h{"kesto_MotionPresets_ui_tests"};
};

TEST(MotionPresetsUi, WindowMotionPresetsShowsThePresetsFoldersAndItsSearch)
{
    PresetsWindow w({"shipped/Bounce.xml", "shipped/Moves/Slide.xml", "user/Mine.xml"});
    kestotest::MainWindowHarness& h = w.h;
    {
        MotionPresetsPanel* panel = w.OpenPanel();
        ASSERT_TRUE(panel);
        EXPECT_TRUE(panel->IsPanelVisible());
        EXPECT_EQ(panel->GetName(), u"Motion Presets");
        ASSERT_TRUE(panel->GetMainTree());
        EXPECT_TRUE(nubraui::controls::UI_ControlHost::IsShownAsWidget(panel->GetMainTree()));
        EXPECT_TRUE(nubraui::controls::UI_ControlHost::IsShownAsWidget(panel->GetSearchField()));
        EXPECT_TRUE(nubraui::controls::UI_ControlHost::IsShownAsWidget(panel->GetApplyButton()));
        EXPECT_EQ(panel->GetMainTree()->CountAllRows(), 6u);
        EXPECT_EQ(CString(panel->GetInfoText()->GetText()), CString(u"6 items"));
        EXPECT_FALSE(panel->IsPanelActive()) << "no drawing open";

        kestopro::BaseDocument* document = h.Open(fs::path(KESTO_EXAMPLES_DIR) / "Welcome" / "Welcome.xks");
        ASSERT_TRUE(document);
        EXPECT_TRUE(panel->IsPanelActive());

        panel->GetMainTree()->SelectRow(panel->GetMainTree()->FindRowByPath(CString(u"Custom Presets/Mine")), true,
                                        true);
        h.Settle();
        EXPECT_TRUE(panel->GetApplyButton()->IsEnabled());
        EXPECT_TRUE(panel->GetRemoveButton()->IsEnabled());
        const auto context = panel->BuildContextMenu();
        for (int i = 0; i < context->GetItemCount(); ++i)
            if (context->GetItemCommand(i)) {
                EXPECT_TRUE(context->GetItem(i).enabled) << CString(context->GetItemText(i)).ToUtf8();
            }

        panel->GetController()->TypeSearchText(u"o");
        h.Settle();
        EXPECT_EQ(panel->GetTreeInUse(), panel->GetFilteredTree());
        EXPECT_TRUE(nubraui::controls::UI_ControlHost::IsShownAsWidget(panel->GetFilteredTree()));
        EXPECT_EQ(CString(panel->GetInfoText()->GetText()), CString(u"3 items found"));
        EXPECT_FALSE(panel->GetSaveButton()->IsEnabled());
        if (const char* out = std::getenv("KESTO_PRESETS_SHOT"))
            h.Window()->grab().toImage().save(QString::fromUtf8(out));
        panel->GetController()->TypeSearchText(u"");
        h.Settle();
        EXPECT_EQ(panel->GetTreeInUse(), panel->GetMainTree());
        EXPECT_EQ(panel->GetMainTree()->GetSingleSelectedItem(), nullptr) << "Mine did not match the search";
    }
}

// Saves a picture of a dialog when the variable names a file, then presses
// the dialog's button of that caption.
void ShootAndPress(QDialog& dialog, const char* variable, const QString& caption)
{
    if (const char* out = std::getenv(variable))
        dialog.grab().toImage().save(QString::fromUtf8(out));
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        if (button->text() == caption)
            button->click();
}

// The first frame of the layer of that name in the view's scene.
CPicFrame* TweenedFrameOf(CSketchView* view, const char16_t* layerName)
{
    for (CPicObj* o = view->GetDocument()->GetFirstPage()->GetContent()->GetFirstChild(); o; o = o->GetNext())
        if (CPicLayer* layer = o->GetCPicLayerPtr(); layer && layer->GetName() == CString(layerName))
            return layer->FindFrame(0);
    return nullptr;
}

// Answers every question Yes and keeps its text.
struct YesToEveryQuestion : kestoprocore::alerts::AlertHandler {
    YesToEveryQuestion() : previous(kestoprocore::alerts::InstallMasterAlertHandler(this)) {}
    ~YesToEveryQuestion() override { kestoprocore::alerts::InstallMasterAlertHandler(previous); }
    int ShowAlert(const std::u16string& text, const std::u16string&, unsigned) override
    {
        asked.push_back(CString(text.c_str()).ToUtf8());
        return alertstyle::kAnswerYes;
    }
    kestoprocore::alerts::AlertHandler* previous;
    std::vector<std::string> asked;
};

// Save with a motion tween selected asks the preset's name in its own
// window; the typed name is listed under Custom Presets and written there;
// applied to another tweened clip it replaces that tween as one step, and
// the document saved as a folder and as a binary document keeps it.
TEST(MotionPresetsUi, SaveAsksTheNameInItsWindowAndListsTheNewPreset)
{
    PresetsWindow w({});
    kestotest::MainWindowHarness& h = w.h;
    const fs::path& folder = w.folder;
    {
        MotionPresetsPanel* panel = w.OpenPanel();
        ASSERT_TRUE(panel && panel->GetController());
        ASSERT_TRUE(h.Open(fs::path(KESTO_EXAMPLES_DIR) / "Motion" / "Motion.xks"));
        // The timeline holds the frames a click on the stage selects.
        QAction* timeline = h.FindMenuItem(QStringLiteral("Window"),
                                           [](QAction* a) { return a->text() == QStringLiteral("Timeline"); });
        ASSERT_TRUE(timeline);
        timeline->trigger();
        h.Settle();
        ASSERT_TRUE(h.ActiveStage());
        CSketchView* view = h.ActiveStage()->GetSketchView();
        ASSERT_TRUE(view && view->GetDocument());
        // The ball of the layer "Ball", tweened from the first frame.
        CPicObj* ball = nullptr;
        if (CPicFrame* frame = TweenedFrameOf(view, u"Ball"))
            for (CPicObj* child = frame->GetFirstChild(); child && !ball; child = child->GetNext())
                if (child->IsPicSymbol())
                    ball = child;
        ASSERT_TRUE(ball);
        // The document keeps three objects selected: the ball alone.
        view->SelectAll(false, false, false, nullptr, true);
        ball->Select(true, false);
        h.Settle();
        ASSERT_TRUE(MotionPresetsPanel::GetPresetPicFrame());

        nubraui::controls::InstallQtDialogPresenter();
        bool shown = false;
        dialogscreen::WhenModal([&](QDialog& dialog) {
            shown = true;
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Save Preset As"));
            auto* field = dialog.findChild<QLineEdit*>();
            EXPECT_TRUE(field);
            if (!field) {
                dialog.reject();
                return;
            }
            EXPECT_EQ(field->text(), QString());
            QTest::keyClicks(field, QStringLiteral("Slide"));
            ShootAndPress(dialog, "KESTO_PRESET_NAME_SHOT", QStringLiteral("OK"));
        });
        panel->GetController()->SaveButtonChanged();
        h.Settle();
        nubraui::controls::UI_Dialog::SetPresenter(nullptr);
        EXPECT_TRUE(shown);
        EXPECT_TRUE(fs::exists(folder / "user" / "Slide.xml"));
        EXPECT_NE(panel->GetMainTree()->FindRowByPath(CString(u"Custom Presets/Slide")), nullptr);
        if (const char* out = std::getenv("KESTO_PRESETS_SAVED_SHOT"))
            h.Window()->grab().toImage().save(QString::fromUtf8(out));
        // The whole screen, the panel's window with it (under a display).
        if (const char* out = std::getenv("KESTO_PRESETS_SCREEN_SHOT"))
            if (QScreen* screen = QGuiApplication::primaryScreen())
                screen->grabWindow(0).save(QString::fromUtf8(out));

        // Applied to the box, whose tween it replaces (asked), as one step
        // that Undo takes back.
        CPicFrame* boxFrame = TweenedFrameOf(view, u"Box");
        ASSERT_TRUE(boxFrame && boxFrame->GetFirstChild());
        const CString before = boxFrame->GetMotionObjectXML();
        // A click on the box (its centre at 100, 150 pixels) selects it.
        h.ClickStage(*h.ActiveStage(), SPOINT{2000, 3000});
        ASSERT_TRUE(view->GetSingleSelectedObject(true));
        EXPECT_EQ(view->GetSingleSelectedObject(true)->GetParent(), boxFrame);
        panel->GetMainTree()->SelectAndRevealRow(panel->GetMainTree()->FindRowByPath(CString(u"Custom Presets/Slide")),
                                                 false);
        h.Settle();
        const auto steps = [&] {
            int n = 0;
            for (CUndoTransaction* t = view->GetDocument()->GetCurrentUndo(); t; t = t->m_older)
                ++n;
            return n;
        };
        const int stepsBefore = steps();
        YesToEveryQuestion questions;
        panel->GetController()->ApplyButtonOrMenu(false);
        h.Settle();
        EXPECT_EQ(questions.asked, (std::vector<std::string>{
                                       "Do you want to replace the current motion object with the new selection?"}));
        EXPECT_EQ(steps(), stepsBefore + 1);
        boxFrame = TweenedFrameOf(view, u"Box");
        ASSERT_TRUE(boxFrame);
        const CString applied = boxFrame->GetMotionObjectXML();
        EXPECT_NE(applied, before);

        view->GetDocument()->Undo();
        h.Settle();
        boxFrame = TweenedFrameOf(view, u"Box");
        ASSERT_TRUE(boxFrame);
        EXPECT_EQ(boxFrame->GetMotionObjectXML(), before);
        view->GetDocument()->Redo();
        h.Settle();
        boxFrame = TweenedFrameOf(view, u"Box");
        ASSERT_TRUE(boxFrame);
        EXPECT_EQ(boxFrame->GetMotionObjectXML(), applied);

        // Saved as a document folder and as a binary document, each opens
        // again with the box's new motion.
        for (const auto& [file, version] : {std::pair{"saved/Motion.xks", 130}, std::pair{"Motion.ksa", 10}}) {
            SCOPED_TRACE(file);
            const fs::path path = folder / file;
            fs::create_directories(path.parent_path());
            ASSERT_TRUE(view->GetDocument()->DoFileSaveAs(CString::FromUtf8(path.string()).GetString(), version, false));
            CSketchDoc reopened(0);
            ASSERT_TRUE(reopened.OnOpenDocument(CString::FromUtf8(path.string()).GetString()));
            CDocumentPage* scene = reopened.GetFirstPage();
            ASSERT_TRUE(scene);
            scene->AddRef();
            CPicFrame* saved = nullptr;
            for (CPicObj* o = scene->GetContent() ? scene->GetContent()->GetFirstChild() : nullptr; o; o = o->GetNext())
                if (CPicLayer* layer = o->GetCPicLayerPtr(); layer && layer->GetName() == CString(u"Box"))
                    saved = layer->FindFrame(0);
            EXPECT_TRUE(saved);
            if (saved)
                EXPECT_EQ(saved->GetMotionObjectXML(), applied);
            scene->Release();
            // Published from the command line, the binary document's movie
            // places its clips anew frame after frame, moving (as an
            // independent reader reads it).
            if (version == 10 && std::system("/usr/bin/python3 -c 'import yaswfp' 2>/dev/null") == 0) {
                const fs::path run = folder / "publish";
                const fs::path movie = run / "Motion.swf";
                fs::create_directories(run);
                const auto [code, errors] = programrun::Run(run, KESTO_PROGRAM,
                                                            "--publish '" + path.string() + "' '" + movie.string() + "'");
                ASSERT_EQ(code, 0) << errors;
                const fs::path script = run / "moves.py";
                std::ofstream(script) << "import sys\n"
                                         "from yaswfp import swfparser\n"
                                         "for tag in swfparser.parsefile(sys.argv[1]).tags:\n"
                                         "    m = getattr(tag, 'Matrix', None)\n"
                                         "    if getattr(tag, 'name', '') in ('PlaceObject2', 'PlaceObject3') and m:\n"
                                         "        print(tag.Depth, m.TranslateX, m.TranslateY)\n";
                const std::string read = "/usr/bin/python3 '" + script.string() + "' '" + movie.string() + "' > '" +
                                         (run / "moves.txt").string() + "'";
                ASSERT_EQ(std::system(read.c_str()), 0);
                // Each depth's places in file order (a placement without a
                // translation reads "None").
                std::map<int, std::vector<std::pair<long, long>>> places;
                std::istringstream lines(programrun::ReadWhole(run / "moves.txt"));
                for (std::string line; std::getline(lines, line);) {
                    std::istringstream fields(line);
                    int depth = 0;
                    long x = 0, y = 0;
                    if (fields >> depth >> x >> y)
                        places[depth].push_back({x, y});
                }
                const auto steps = [](const std::vector<std::pair<long, long>>& at) {
                    std::vector<std::pair<long, long>> out;
                    for (size_t i = 1; i < at.size(); ++i)
                        out.push_back({at[i].first - at[i - 1].first, at[i].second - at[i - 1].second});
                    return out;
                };
                // The box starts at its place (2000, 3000 twips) and moves
                // as the ball does, the motion it was given.
                const std::vector<std::pair<long, long>>* box = nullptr;
                for (const auto& [d, at] : places)
                    if (!at.empty() && at.front() == std::pair<long, long>{2000, 3000})
                        box = &at;
                ASSERT_TRUE(box) << programrun::ReadWhole(run / "moves.txt");
                EXPECT_GE(box->size(), 10u) << "placed anew frame after frame";
                EXPECT_NE(box->front(), box->back()) << "it moves";
                bool asTheBall = false;
                for (const auto& [d, at] : places)
                    asTheBall = asTheBall || (&at != box && at.size() > 1 && steps(at) == steps(*box));
                EXPECT_TRUE(asTheBall) << programrun::ReadWhole(run / "moves.txt");
            }
            // For publishing by hand: the folder document is kept there.
            if (const char* keep = std::getenv("KESTO_PRESETS_KEEP_DIR"); keep && version == 130)
                fs::copy(path.parent_path(), fs::path(keep),
                         fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        }
    }
}

// The scroll view that shows a tree in the window.
nubraui::controls::QtTreeScrollView* ShownTree(const nubraui::controls::UI_MultiColumnTree* tree)
{
    for (QWidget* top : QApplication::topLevelWidgets())
        // The scroll views have no meta-object of their own: Qt's cast would
        // take any scroll area for one.
        for (auto* area : top->findChildren<QAbstractScrollArea*>())
            if (auto* shown = dynamic_cast<nubraui::controls::QtTreeScrollView*>(area); shown && shown->Tree() == tree)
                return shown;
    return nullptr;
}

// The whole screen, the panel's window with it (under a display), when
// the variable names a file.
void ShootScreen(const char* variable)
{
    if (const char* out = std::getenv(variable))
        if (QScreen* screen = QGuiApplication::primaryScreen())
            screen->grabWindow(0).save(QString::fromUtf8(out));
}

// A point of the viewport on a row's name.
QPointF NamePoint(const tarvel::MotionPresetsTree& tree, const tarvel::MotionPresetsTreeNode* row)
{
    const nubraui::ui::RectF cell = row->GetCellRect(0);
    const nubraui::ui::RectF viewed = tree.GetViewedContentRectF();
    return QPointF(cell.x + 30 - viewed.x, cell.y + cell.height / 2 - viewed.y);
}

void SendMouse(QWidget* widget, QEvent::Type type, const QPointF& at, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// The name field shown over a row while it is renamed in place.
QLineEdit* NameField(QWidget* view)
{
    for (QLineEdit* field : view->findChildren<QLineEdit*>())
        if (field->isVisible())
            return field;
    return nullptr;
}

// Types into the in-place field and presses Return.
void TypeName(kestotest::MainWindowHarness& h, QWidget* view, const QString& text)
{
    QLineEdit* field = NameField(view);
    ASSERT_TRUE(field) << "no name field shown";
    QTest::keyClicks(field, text);
    h.Settle();
    if ((field = NameField(view)))
        QTest::keyClick(field, Qt::Key_Return);
    h.Settle();
}

// The system's drag, as a drop at a point of a tree's view: the enter, a
// move and the drop arrive as Qt's drag events with the drag's data.
class DropOnView : public nubraui::controls::OutgoingDrag {
public:
    DropOnView(QWidget* viewport, std::function<QPointF()> where) : m_viewport(viewport), m_where(std::move(where)) {}
    void PutAsBytes(const std::string& type, const std::vector<uint8_t>& bytes) override
    {
        m_data.setData(QString::fromStdString(type),
                       QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
    }
    void SetDragImage(const nubraui::drawbot::BufferImageP& image, nubraui::ui::PointF) override { imaged = image != nullptr; }
    int DoDragAndDrop(int allowed) override
    {
        const QPointF at = m_where();
        const Qt::DropActions actions = (allowed & nubraui::controls::kDropOperationMove) ? Qt::MoveAction : Qt::CopyAction;
        QDragEnterEvent enter(at.toPoint(), actions, &m_data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_viewport, &enter);
        QDragMoveEvent move(at.toPoint(), actions, &m_data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_viewport, &move);
        movable = move.isAccepted() && move.dropAction() == Qt::MoveAction;
        QDropEvent drop(at, actions, &m_data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_viewport, &drop);
        dropped = drop.isAccepted();
        return dropped ? nubraui::controls::kDropOperationMove : 0;
    }
    static inline bool imaged = false;
    static inline bool movable = false;
    static inline bool dropped = false;

private:
    QWidget* m_viewport;
    std::function<QPointF()> m_where;
    QMimeData m_data;
};

// In the window: a double-click on a custom preset's name renames it in
// place (a dot typed is refused), New Folder makes a folder named in
// place too, and dragging the preset onto that folder moves its file
// into the folder's.
TEST(MotionPresetsUi, RenameInPlaceAndDragIntoANewFolder)
{
    PresetsWindow w({"user/Mine.xml", "user/Other.xml"});
    kestotest::MainWindowHarness& h = w.h;
    const fs::path user = w.folder / "user";
    {
        MotionPresetsPanel* panel = w.OpenPanel();
        ASSERT_TRUE(panel && panel->GetController());
        ASSERT_TRUE(h.Open(fs::path(KESTO_EXAMPLES_DIR) / "Welcome" / "Welcome.xks"));
        ASSERT_TRUE(panel->IsPanelActive());
        tarvel::MotionPresetsTree* tree = panel->GetMainTree();
        nubraui::controls::QtTreeScrollView* view = ShownTree(tree);
        ASSERT_TRUE(view);
        QWidget* viewport = view->viewport();
        auto row = [tree](const char16_t* path) { return tree->FindRowByPath(CString(path)); };
        ASSERT_TRUE(row(u"Custom Presets/Mine"));
        row(u"Custom Presets")->OpenRow(true, false);
        tree->LayoutRows();
        h.Settle();

        const QPointF mine = NamePoint(*tree, row(u"Custom Presets/Mine"));
        SendMouse(viewport, QEvent::MouseButtonPress, mine, Qt::LeftButton, Qt::LeftButton);
        SendMouse(viewport, QEvent::MouseButtonRelease, mine, Qt::LeftButton, Qt::NoButton);
        SendMouse(viewport, QEvent::MouseButtonDblClick, mine, Qt::LeftButton, Qt::LeftButton);
        SendMouse(viewport, QEvent::MouseButtonRelease, mine, Qt::LeftButton, Qt::NoButton);
        h.Settle();
        ASSERT_EQ(tree->GetEditRow(), row(u"Custom Presets/Mine")) << "the double-click edits the name";
        ShootScreen("KESTO_PRESETS_EDIT_SHOT");
        TypeName(h, viewport, QStringLiteral("Zig.zag"));
        EXPECT_EQ(tree->GetEditRow(), nullptr);
        EXPECT_TRUE(fs::exists(user / "Zigzag.xml")) << "the dot never stayed in the name";
        EXPECT_FALSE(fs::exists(user / "Mine.xml"));
        ASSERT_TRUE(row(u"Custom Presets/Zigzag"));
        EXPECT_EQ(row(u"Custom Presets/Zigzag")->fileName, CString(u"Zigzag.xml"));

        // New Folder beside the selection, named in place.
        panel->GetController()->HandleMenuCommands(tarvel::MotionPresetsPanelController::kNewFolder);
        h.Settle();
        ASSERT_TRUE(tree->GetEditRow());
        EXPECT_EQ(tarvel::GetMotionPresetsRowPtr(tree->GetEditRow())->displayName, CString(u"untitled folder 1"));
        TypeName(h, viewport, QStringLiteral("Moves"));
        EXPECT_TRUE(fs::is_directory(user / "Moves"));
        EXPECT_FALSE(fs::exists(user / "untitled folder 1"));
        ASSERT_TRUE(row(u"Custom Presets/Moves"));
        ShootScreen("KESTO_PRESETS_RENAMED_SHOT");

        // The preset pressed and dragged: the system's drag drops it on the
        // folder.
        tree->SelectRow(row(u"Custom Presets/Zigzag"), true, true);
        h.Settle();
        auto previous = nubraui::controls::SetDragFactory([&](const nubraui::ui::MouseEvent&) {
            return std::make_unique<DropOnView>(viewport, [&] { return NamePoint(*tree, row(u"Custom Presets/Moves")); });
        });
        const QPointF from = NamePoint(*tree, row(u"Custom Presets/Zigzag"));
        SendMouse(viewport, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        SendMouse(viewport, QEvent::MouseMove, from + QPointF(12, 12), Qt::NoButton, Qt::LeftButton);
        SendMouse(viewport, QEvent::MouseButtonRelease, from + QPointF(12, 12), Qt::LeftButton, Qt::NoButton);
        h.Settle();
        nubraui::controls::SetDragFactory(previous);
        EXPECT_TRUE(DropOnView::imaged) << "the dragged preset shows its picture";
        EXPECT_TRUE(DropOnView::movable);
        EXPECT_TRUE(DropOnView::dropped);
        EXPECT_TRUE(fs::exists(user / "Moves" / "Zigzag.xml"));
        EXPECT_FALSE(fs::exists(user / "Zigzag.xml"));
        EXPECT_TRUE(row(u"Custom Presets/Moves/Zigzag"));
        EXPECT_FALSE(row(u"Custom Presets/Zigzag"));
        EXPECT_FALSE(tree->IsDragFeedbackShown());
        EXPECT_EQ(tree->GetDropHighlightRow(), nullptr);
        EXPECT_TRUE(row(u"Custom Presets/Other")) << "only the dragged preset moved";
        tree->OpenRow(row(u"Custom Presets/Moves"));
        tree->LayoutRows();
        h.Settle();
        ShootScreen("KESTO_PRESETS_MOVED_SHOT");

        // Remove warns in a window of its own with Delete and Cancel.
        tree->SelectRow(row(u"Custom Presets/Other"), true, true);
        h.Settle();
        nubraui::controls::InstallQtDialogPresenter();
        QStringList buttons;
        dialogscreen::WhenModal([&](QDialog& dialog) {
            for (QPushButton* button : dialog.findChildren<QPushButton*>())
                buttons << button->text();
            ShootAndPress(dialog, "KESTO_PRESETS_REMOVE_SHOT", QStringLiteral("Delete"));
        });
        panel->GetController()->DeleteButtonChanged();
        h.Settle();
        nubraui::controls::UI_Dialog::SetPresenter(nullptr);
        EXPECT_TRUE(buttons.contains(QStringLiteral("Delete")) && buttons.contains(QStringLiteral("Cancel")))
            << buttons.join(QStringLiteral(", ")).toStdString();
        EXPECT_FALSE(fs::exists(user / "Other.xml"));
        EXPECT_FALSE(row(u"Custom Presets/Other"));
    }
}

// In the window the divider above the search field drags with the mouse,
// and the search field and the tree follow it.
TEST(MotionPresetsUi, TheDividerAboveTheSearchFieldDragsInTheWindow)
{
    PresetsWindow w({"user/Mine.xml"});
    kestotest::MainWindowHarness& h = w.h;
    {
        MotionPresetsPanel* panel = w.OpenPanel();
        ASSERT_TRUE(panel && panel->GetSplitter());
        QLineEdit* search = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            for (QLineEdit* field : top->findChildren<QLineEdit*>())
                if (field->isVisible() && field->placeholderText().isEmpty() && !search &&
                    field->window() != h.Window())
                    search = field;
        ASSERT_TRUE(search);
        const QPoint before = search->mapToGlobal(QPoint(0, 0));
        // The divider is the six pixels above the field.
        const QPoint grip = search->mapToGlobal(QPoint(search->width() / 2, -3));
        QWidget* under = QApplication::widgetAt(grip);
        ASSERT_TRUE(under);
        const QPointF at = under->mapFromGlobal(QPointF(grip));
        SendMouse(under, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        SendMouse(under, QEvent::MouseMove, at - QPointF(0, 40), Qt::NoButton, Qt::LeftButton);
        SendMouse(under, QEvent::MouseMove, at - QPointF(0, 80), Qt::NoButton, Qt::LeftButton);
        SendMouse(under, QEvent::MouseButtonRelease, at - QPointF(0, 80), Qt::LeftButton, Qt::NoButton);
        h.Settle();
        EXPECT_EQ(search->mapToGlobal(QPoint(0, 0)).y(), before.y() - 80) << "the field follows the divider";
        // The buttons keep to the panel's bottom: the tree took the room.
        EXPECT_FLOAT_EQ(panel->GetApplyButton()->GetRootFrame().y + panel->GetApplyButton()->GetFrame().height,
                        panel->UI_GetLocalRectF().height - 2);
        ShootScreen("KESTO_PRESETS_DIVIDER_SHOT");
    }
}

// A binary document with a pose span, opened in the window, says once that
// its pose animation became plain frames and shows keyframes holding each
// pose on a normal layer.
TEST(MotionPresetsUi, ABinaryDocumentWithAPoseSpanOpensWithKeyframesInItsPlace)
{
    PresetsWindow w({});
    kestotest::MainWindowHarness& h = w.h;
    const fs::path path = w.folder / "Pose.ksa";
    {
        h.Show();
        kestopro::BaseDocument* base = h.Open(fs::path(KESTO_EXAMPLES_DIR) / "Motion" / "Motion.xks");
        ASSERT_TRUE(base && h.ActiveStage());
        CSketchDoc* doc = h.ActiveStage()->GetSketchView()->GetDocument();
        ASSERT_TRUE(doc && doc->GetFirstSymbol());
        CPicPage* content = doc->GetFirstPage()->GetContent();
        ASSERT_TRUE(content);
        posefixture::AddPoseLayer(content, doc->GetFirstSymbol());
        // The armature record that marks a document with pose animation.
        doc->AddPersistentDataItem(new CStringPersistentData(CString(u"armature"), CString(u"<a>DozadeTree</a>")));
        ASSERT_TRUE(doc->DoFileSaveAs(CString::FromUtf8(path.string()).GetString(), 10, false));
        h.app.CloseAllOpenDocuments(false);
        h.Settle();

        YesToEveryQuestion told;
        ASSERT_TRUE(h.Open(path));
        int said = 0;
        for (const std::string& text : told.asked)
            said += text.find("contained Inverse Kinematics animation which is no longer supported") != std::string::npos;
        EXPECT_EQ(said, 1);
        ASSERT_TRUE(h.ActiveStage());
        CSketchDoc* opened = h.ActiveStage()->GetSketchView()->GetDocument();
        ASSERT_TRUE(opened);
        posefixture::ExpectPosesAsKeyframes(opened->GetFirstPage()->GetContent());
        if (const char* out = std::getenv("KESTO_POSE_SHOT"))
            h.Window()->grab().toImage().save(QString::fromUtf8(out));
    }
}

}  // namespace
