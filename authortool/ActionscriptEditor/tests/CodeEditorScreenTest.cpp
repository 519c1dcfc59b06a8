// A code editor container in a palette of the real main window, offscreen:
// the Actions panel (panel 491), over the Welcome drawing's keyframe. Its
// grab shows the line numbers and "if" in the keyword colour; typing and the
// Edit menu's Undo, Copy and Paste reach its editor through the stage's
// command rows; a code-model warning of level 1 reaches it as the active
// container and no other. With no frame selected the invalid-selection
// prompt shows once: as its own label, with nothing under it drawn by the
// views that hold it.
#include <QAction>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ActionscriptEditor/ActionscriptFrameTab.h"
#include "ActionscriptEditor/CodeEditorServices.h"
#include "ActionscriptEditor/ScriptHelpManagers.h"
#include "ActionscriptEditor/ScriptSelector.h"
#include "ActionscriptEditor/TextEditorContainer.h"
#include "ActionscriptEditor/UI_TextEditorStatusBar.h"
#include "ActionscriptEditor/CodeHintManager.h"
#include "ActionscriptEditor/UI_CodeHintList.h"
#include "AppFramework/SketchDoc.h"
#include "CodeView/CodeModel/CodeModelManager.h"
#include "CodeView/CodeModel/tests/RecordingConnection.h"
#include "ActionscriptEditor/tests/HelpPages.h"
#include "Preferences/KestoHelp.h"
#include "nubraui/clipboard/Clipboard.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/controls/QtControls.h"
#include "nubraui/texteditor/QtTextEditor.h"
#include "nubraui/texteditor/ScintillaMessages.h"
#include "nubraui/pellow/QtPellowPresenter.h"
#include "ui/documenttabs/tests/MainWindowHarness.h"
#include "ui/pellow/PanelManager.h"
#include "ui/pellow/PellowPanel.h"
#include "ui/pellow/PellowWorkspaceUtil.h"
#include "testing/FreshProcess.h"

namespace {

namespace fs = std::filesystem;

int CountColour(const QImage& image, const QRect& area, int red, int green, int blue, int tolerance)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (std::abs(qRed(p) - red) <= tolerance && std::abs(qGreen(p) - green) <= tolerance &&
                std::abs(qBlue(p) - blue) <= tolerance)
                ++count;
        }
    return count;
}

// Pixels of `area` that stand out from its commonest colour (ink on a plain
// ground).
int CountInk(const QImage& image, const QRect& area)
{
    std::map<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb ground = 0;
    int most = 0;
    for (const auto& [colour, count] : counts)
        if (count > most) {
            ground = colour;
            most = count;
        }
    int ink = 0;
    for (const auto& [colour, count] : counts)
        if (std::abs(qRed(colour) - qRed(ground)) + std::abs(qGreen(colour) - qGreen(ground)) +
                std::abs(qBlue(colour) - qBlue(ground)) > 60)
            ink += count;
    return ink;
}

// `widget` painted alone, without the widgets inside it.
QImage PaintAlone(QWidget* widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32);
    image.fill(QColor(128, 128, 128));
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    return image;
}

void Type(QWidget* widget, const QString& text)
{
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, c.toUpper().unicode(), Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

// Hides the Actions panel, then closes the window and the panel's registration.
void CloseWithActionsPanel(kestotest::MainWindowHarness& h, std::shared_ptr<kestoauth::ActionscriptFrameTab>& panel)
{
    pellowhost::PanelManager::Instance().ShowPanel(pellowhost::kActionsPanel, pellowhost::PanelManager::kHide);
    h.Settle();
    panel.reset();
    h.Close();
    kestoauth::UnregisterActionsPanel();
}

void PressReturn(QWidget* editor)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(editor, &press);
}

// The hint list's window when one is shown.
QWidget* ShownPopup()
{
    QWidget* popup = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->windowType() == Qt::ToolTip)
            popup = top;
    return popup;
}

// Saves the popup's grab as "<name>-list.png" and the whole screen, popup
// included (on a real screen such as Xvfb), as "<name>-screen.png"; the
// popup's grab is returned.
QImage SaveGrabs(QWidget& popup, const std::string& name)
{
    const QImage rows = popup.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    rows.save(QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / (name + "-list.png")).string()));
    if (QScreen* screen = QGuiApplication::primaryScreen())
        screen->grabWindow(0).save(
            QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / (name + "-screen.png")).string()));
    return rows;
}

// As the program does: hosted controls as widgets, the component on Qt.
void InstallActionsPanelOnQt()
{
    nubraui::controls::InstallQtControlHosts();
    nubratexteditor::InstallQtTextEditor();
    kestoauth::RegisterActionsPanel();
}

// The main window shown with an example open and the Actions panel shown.
std::shared_ptr<kestoauth::ActionscriptFrameTab> OpenWithActionsPanel(kestotest::MainWindowHarness& h,
                                                                      const std::string& example)
{
    h.Show(QSize(1400, 900));
    h.Open(fs::path(KESTO_EXAMPLES_DIR) / example / (example + ".xks"));
    pellowhost::PanelManager& panels = pellowhost::PanelManager::Instance();
    auto panel = std::dynamic_pointer_cast<kestoauth::ActionscriptFrameTab>(
        panels.ShowPanel(pellowhost::kActionsPanel, pellowhost::PanelManager::kShow));
    h.Settle();
    return panel;
}

// HelloAS3 open with the Actions panel shown and the hint popups in windows
// of their own, as in the program: the editor's widget, or null.
QWidget* OpenHelloAS3Editor(kestotest::MainWindowHarness& h, std::shared_ptr<kestoauth::ActionscriptFrameTab>& panel)
{
    nubraui::controls::InstallQtDialogPresenter();
    panel = OpenWithActionsPanel(h, "HelloAS3");
    if (!h.app.GetActiveSketchView() || !panel)
        return nullptr;
    return nubratexteditor::EditorWidgetOf(*panel->GetEditor());
}

TEST(CodeEditorScreen, AContainerInAPaletteDrawsEditsAndTakesTheEditMenu)
{
    kestotest::MainWindowHarness h("kesto_CodeEditor_screen_tests", InstallActionsPanelOnQt);
    auto panel = OpenWithActionsPanel(h, "Welcome");
    ASSERT_TRUE(h.app.GetActiveSketchView());
    ASSERT_TRUE(panel);
    pellowhost::PanelManager& panels = pellowhost::PanelManager::Instance();
    ASSERT_TRUE(panel->GetEditorView());
    QWidget* view = h.panels->GetPresenter().ViewOf(panel->GetHostWidget());
    ASSERT_TRUE(view);
    QWidget* editor = nubratexteditor::EditorWidgetOf(*panel->GetEditor());
    ASSERT_TRUE(editor);
    ASSERT_TRUE(editor->isVisible());

    panel->InitializeText("if (ready) {\n    stop();\n}\n");
    h.Settle();
    const QImage grab = view->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    grab.save(QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / "code-editor.png").string()));
    const double ratio = grab.devicePixelRatio();
    const QPoint origin = editor->mapTo(view, QPoint(0, 0));
    const QRect area(QPoint(static_cast<int>(origin.x() * ratio), static_cast<int>(origin.y() * ratio)),
                     QSize(static_cast<int>(editor->width() * ratio), static_cast<int>(editor->height() * ratio)));
    ASSERT_TRUE(grab.rect().contains(area));
    // "if" in the keyword colour, the line numbers in theirs in the margin.
    const int lineHeight = panel->GetEditor()->GetLineHeight(0);
    const QRect firstLine(area.left(), area.top(), area.width(), static_cast<int>(lineHeight * ratio));
    EXPECT_GT(CountColour(grab, firstLine, 128, 0, 128, 12), 4);
    const int margin = static_cast<int>(
        panel->GetEditor()->Send(nubratexteditor::sci::SCI_GETMARGINWIDTHN, 0) * ratio);
    ASSERT_GT(margin, 0);
    const QRect numbers(area.left(), area.top(), margin, static_cast<int>(3 * lineHeight * ratio));
    EXPECT_GT(CountColour(grab, numbers, 102, 102, 102, 24), 4);

    // The palette takes the focus, then its editor: typing goes in, and
    // the Edit menu's Undo takes the typing back in one step.
    pellowhost::PellowWorkspaceUtil::SetFocusedTabPanel(panel.get(), true, false);
    panel->FocusChanged(3);
    h.Settle();
    panel->InitializeText("");
    Type(editor, "stop();");
    EXPECT_EQ(panel->GetText(), "stop();");
    QAction* undo = h.FindMenuItem(QStringLiteral("Edit"), [](QAction* a) { return a->text().startsWith("Undo"); });
    ASSERT_TRUE(undo);
    EXPECT_TRUE(undo->isEnabled());
    undo->trigger();
    h.Settle();
    EXPECT_EQ(panel->GetText(), "");

    // Copy and Paste of the Edit menu reach the editor too.
    panel->InitializeText("play();");
    panel->SetSelection({0, 4});
    // The Edit menu is filled anew each time it opens: an item is found
    // just before it is chosen.
    auto edit = [&h](const char* text) {
        return h.FindMenuItem(QStringLiteral("Edit"), [text](QAction* a) { return a->text().remove('&') == text; });
    };
    QAction* copy = edit("Copy");
    ASSERT_TRUE(copy);
    ASSERT_TRUE(copy->isEnabled());
    copy->trigger();
    h.Settle();
    std::u16string copied;
    ASSERT_TRUE(nubraui::clipboard::GetText(copied));
    EXPECT_EQ(copied, u"play");
    panel->SetSelection({7, 7});
    QAction* paste = edit("Paste in Center");
    ASSERT_TRUE(paste);
    ASSERT_TRUE(paste->isEnabled());
    paste->trigger();
    h.Settle();
    EXPECT_EQ(panel->GetText(), "play();play");

    // With the drawing active and the panel shown, the panel's container is
    // the active one: a level-1 warning reaches it and no other.
    EXPECT_EQ(CScriptSelector::GetActiveTextContainer(), static_cast<kestoauth::TextEditorContainer*>(panel.get()));
    kestoauth::TextEditorContainer other;
    ASSERT_TRUE(other.CreateControlsContainer(nullptr));
    kestoauth::CodeModelManager::Instance()->GetWarningBroadcaster().BroadcastMessage(
        {1, u"Building the code hint cache", u""});
    EXPECT_EQ(panel->GetStatusBar()->GetWarningLevel(), 1);
    EXPECT_EQ(other.GetStatusBar()->GetWarningLevel(), 0);

    panels.ShowPanel(pellowhost::kActionsPanel, pellowhost::PanelManager::kHide);
    h.Settle();
    panel.reset();
    h.Close();
    kestoauth::UnregisterActionsPanel();
}

// The gutter beside the line numbers draws a breakpoint's dot and the
// stopped line's arrow on their lines, and nothing on the others.
TEST(CodeEditorScreen, TheGutterDrawsTheBreakpointAndTheStoppedLine)
{
    kestotest::MainWindowHarness h("kesto_CodeEditor_screen_tests", InstallActionsPanelOnQt);
    auto panel = OpenWithActionsPanel(h, "Welcome");
    ASSERT_TRUE(panel);
    QWidget* editor = nubratexteditor::EditorWidgetOf(*panel->GetEditor());
    ASSERT_TRUE(editor);
    panel->InitializeText("var a = 1;\nvar b = 2;\nstop();\nplay();\n");
    kestoauth::UI_TextEditor_Kesto& code = *panel->GetEditor();
    code.MarkerAdd(1, kestoauth::UI_TextEditor_Kesto::kBreakpointMarker);
    code.SetDebugExecutionLine(2);
    h.Settle();
    auto* scroll = qobject_cast<QAbstractScrollArea*>(editor);
    ASSERT_TRUE(scroll);
    const QImage grab = scroll->viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    grab.save(QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / "code-editor-gutter.png").string()));
    const double ratio = grab.devicePixelRatio();
    const int numbers = static_cast<int>(code.Send(nubratexteditor::sci::SCI_GETMARGINWIDTHN, 0));
    const int gutter = static_cast<int>(code.Send(nubratexteditor::sci::SCI_GETMARGINWIDTHN, 1));
    ASSERT_GT(gutter, 0);
    const int lineHeight = code.GetLineHeight(0);
    const auto gutterOf = [&](int line) {
        return QRect(static_cast<int>((numbers + 1) * ratio), static_cast<int>(line * lineHeight * ratio),
                     static_cast<int>((gutter - 2) * ratio), static_cast<int>(lineHeight * ratio));
    };
    struct Case {
        int line;
        bool marked;
    };
    for (const Case c : {Case{0, false}, Case{1, true}, Case{2, true}, Case{3, false}}) {
        // Against the gutter's ground on an unmarked line.
        const QRect area = gutterOf(c.line);
        const QRgb ground = grab.pixel(gutterOf(3).center());
        int ink = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QRgb p = grab.pixel(x, y);
                if (std::abs(qRed(p) - qRed(ground)) + std::abs(qGreen(p) - qGreen(ground)) +
                        std::abs(qBlue(p) - qBlue(ground)) > 60)
                    ++ink;
            }
        if (c.marked)
            EXPECT_GT(ink, 12) << "line " << c.line;
        else
            EXPECT_EQ(ink, 0) << "line " << c.line;
    }
    CloseWithActionsPanel(h, panel);
}

TEST(CodeEditorScreen, TypingADotInTheActionsPanelShowsTheHintListOnScreen)
{
    // The code model and the hint manager are the application's, made once:
    // a process of its own, as the program starts them.
    kestotest::InAFreshProcess([&] {
        kestotest::MainWindowHarness h("kesto_CodeEditor_screen_tests", InstallActionsPanelOnQt);
        std::shared_ptr<kestoauth::ActionscriptFrameTab> panel;
        QWidget* editor = OpenHelloAS3Editor(h, panel);
        ASSERT_TRUE(editor);
        kestoauth::CodeModelManager* model = kestoauth::CodeModelManager::Instance();
        auto connection = std::make_unique<codemodeltest::RecordingConnection>();
        connection->answers["getCompletionProposals"] =
            "b[charAt(index : Number) : String]#0|a[length : int]|b[indexOf(val : String) : int]#0|";
        model->SetConnection(std::move(connection));
        model->SetCurrentFile(u"HelloAS3.ksa.as");
        pellowhost::PellowWorkspaceUtil::SetFocusedTabPanel(panel.get(), true, false);
        panel->FocusChanged(3);
        h.Settle();
        panel->InitializeText("var s:String = \"a\";\n");
        panel->GetEditor()->SetSelection(21, 21);
        Type(editor, "s.");
        h.Settle();

        kestoauth::UI_CodeHintList* list = kestoauth::CodeHintManager::Instance()->GetList();
        ASSERT_TRUE(list);
        EXPECT_TRUE(list->IsShown());
        EXPECT_EQ(list->GetTree().CountRows(false), 3u);
        // Its window, over the editor below the caret, shows the rows.
        QWidget* popup = ShownPopup();
        ASSERT_TRUE(popup);
        EXPECT_EQ(popup->size(), QSize(300, 150));
        EXPECT_GT(CountInk(SaveGrabs(*popup, "code-hint"), QRect(20, 2, 200, 54)), 60) << "the labels of the three rows";

        // "l" picks length, Return inserts it; one Undo takes it back.
        Type(editor, "l");
        EXPECT_EQ(list->GetController().GetSelectedRow(), 2) << "the rows sorted: charAt, indexOf, length";
        PressReturn(editor);
        h.Settle();
        EXPECT_EQ(panel->GetText(), "var s:String = \"a\";\ns.length");
        EXPECT_FALSE(popup->isVisible());
        QAction* undo = h.FindMenuItem(QStringLiteral("Edit"), [](QAction* a) { return a->text().startsWith("Undo"); });
        ASSERT_TRUE(undo);
        undo->trigger();
        h.Settle();
        EXPECT_EQ(panel->GetText(), "var s:String = \"a\";\ns.l");

        CloseWithActionsPanel(h, panel);
    });
}

// Waits until the code-model service has read the frame's project (its
// look-ups answer the cache warning until then).
bool WaitForCodeModelCache()
{
    kestoauth::CodeModelManager* model = kestoauth::CodeModelManager::Instance();
    for (int i = 0; i < 600; ++i) {
        model->DoLiveBufferOffsetLookup("this.", 5, '.', 1);
        if (!model->HasIssuedWarning())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// The program's code-model service in the Java virtual machine, as the
// program makes it: in the Actions panel clicked into, the frame script of
// HelloAS3 completes "this." and a typed variable with the player's
// members, on screen.
TEST(CodeEditorScreen, TheCodeModelServiceListsThePlayersMembersInTheActionsPanel)
{
    // The service starts a Java virtual machine, once in a process, and the
    // code model it connects is the application's: a process of its own.
    kestotest::InAFreshProcess([&] {
        // The program's folder of the build: its configuration holds the Java classes.
        setenv("KESTO_APP_DIR", KESTO_APP_FOLDER, 1);
        kestotest::MainWindowHarness h("kesto_CodeEditor_screen_tests", [] {
            InstallActionsPanelOnQt();
            kestoauth::RegisterCodeEditorServices(*kestopro::App::GetApp());
        });
        std::shared_ptr<kestoauth::ActionscriptFrameTab> panel;
        QWidget* editor = OpenHelloAS3Editor(h, panel);
        ASSERT_TRUE(editor);
        kestoauth::CodeModelManager* model = kestoauth::CodeModelManager::Instance();
        ASSERT_TRUE(model->GetConnection()) << "the service class is on the program's Java class path";
        ASSERT_TRUE(model->codeModelEnabled);
        // A click into the editor gives it the focus: the hints then serve it.
        kestoauth::CodeHintManager::Instance()->UpdateActiveEditor(nullptr);
        QFocusEvent click(QEvent::FocusIn, Qt::MouseFocusReason);
        QApplication::sendEvent(editor, &click);
        h.Settle();
        ASSERT_TRUE(WaitForCodeModelCache());

        // Each text, typed after what the frame holds, lists rows with these labels.
        struct Case {
            const char* before;
            const char* typed;
            std::vector<std::u16string> labels;
        } const cases[] = {
            {"", "this.", {u"addChild(child:DisplayObject) : DisplayObject", u"gotoAndStop(frame:Object, scene:String = ...) : void"}},
            {"var s:Sprite = new Sprite();\n", "s.", {u"addChild(child:DisplayObject) : DisplayObject", u"graphics : Graphics"}},
            {"var t:String = \"a\";\n", "t.", {u"length : int", u"charAt(index:Number = ...) : String"}},
        };
        for (const Case& c : cases) {
            kestoauth::CodeHintManager::Instance()->DestroyCodeHint(true);
            panel->InitializeText(c.before);
            const int end = static_cast<int>(std::string(c.before).size());
            panel->GetEditor()->SetSelection(end, end);
            Type(editor, QString::fromUtf8(c.typed));
            h.Settle();
            kestoauth::UI_CodeHintList* list = kestoauth::CodeHintManager::Instance()->GetList();
            ASSERT_TRUE(list) << c.typed;
            EXPECT_TRUE(list->IsShown());
            std::vector<std::u16string> shown;
            for (const auto& item : list->GetModel().GetItems())
                shown.push_back(item->GetLabel(0));
            for (const std::u16string& label : c.labels)
                EXPECT_NE(std::find(shown.begin(), shown.end(), label), shown.end())
                    << c.typed << " " << std::string(label.begin(), label.end()) << " among " << shown.size() << " rows";
        }
        // The last list on screen: its window and, on a real screen such as Xvfb, the whole screen.
        QWidget* popup = ShownPopup();
        ASSERT_TRUE(popup);
        EXPECT_GT(CountInk(SaveGrabs(*popup, "code-model"), QRect(20, 2, 200, 54)), 60) << "the labels of the first rows";

        // "le" and Return insert length; one Undo of the application takes it back.
        Type(editor, "le");
        PressReturn(editor);
        h.Settle();
        EXPECT_EQ(panel->GetText(), "var t:String = \"a\";\nt.length");
        QAction* undo = h.FindMenuItem(QStringLiteral("Edit"), [](QAction* a) { return a->text().startsWith("Undo"); });
        ASSERT_TRUE(undo);
        undo->trigger();
        h.Settle();
        EXPECT_EQ(panel->GetText(), "var t:String = \"a\";\nt.le");

        // The hint command after "new Spr" lists the player's Sprite; accepting
        // it adds its import at the top of the frame, and one Undo takes both.
        kestoauth::CodeHintManager::Instance()->DestroyCodeHint(true);
        panel->InitializeText("var s = new Spr");
        panel->GetEditor()->SetSelection(15, 15);
        kestoauth::CodeHintManager::Instance()->ShowCodeHint();
        h.Settle();
        kestoauth::UI_CodeHintList* list = kestoauth::CodeHintManager::Instance()->GetList();
        ASSERT_TRUE(list);
        std::vector<std::u16string> shown;
        for (const auto& item : list->GetModel().GetItems())
            shown.push_back(item->GetLabel(0));
        EXPECT_NE(std::find(shown.begin(), shown.end(), u"Sprite - kesto.display"), shown.end()) << shown.size() << " rows";
        Type(editor, "ite");
        PressReturn(editor);
        h.Settle();
        EXPECT_EQ(panel->GetText(), "import kesto.display.Sprite;\nvar s = new Sprite");
        undo->trigger();
        h.Settle();
        EXPECT_EQ(panel->GetText(), "var s = new Sprite") << "the completion and its import in one step";

        // "Math.", then "rou" and Return: round with its call's bracket; the
        // bracket typed next, out of habit, is not doubled.
        kestoauth::CodeHintManager::Instance()->DestroyCodeHint(true);
        panel->InitializeText("");
        panel->GetEditor()->SetSelection(0, 0);
        Type(editor, "Math.");
        h.Settle();
        ASSERT_TRUE(kestoauth::CodeHintManager::Instance()->GetList());
        Type(editor, "rou");
        PressReturn(editor);
        h.Settle();
        ASSERT_EQ(panel->GetText(), "Math.round(");
        Type(editor, "(");
        h.Settle();
        EXPECT_EQ(panel->GetText(), "Math.round(");
        Type(editor, "x)");
        EXPECT_EQ(panel->GetText(), "Math.round(x)");

        // F1 pressed in the editor, the caret on a word: the help page of what
        // the word names, Sprite's from the code model, a keyword's from the map.
        kestoauth::CodeHintManager::Instance()->DestroyCodeHint(true);
        std::vector<std::string> pages;
        kestoprocore::CKestoHelp::SetHelpClient(std::make_unique<codeeditortest::HelpPages>(pages));
        kestoprocore::CKestoHelp::Initialize();
        // The menus follow the help that has pages now at their next update.
        h.Settle();
        const struct {
            const char* text;
            int caret;
            const char* page;
        } helped[] = {
            {"var s:Sprite = new Sprite();", 8, "HELPID_AS_CLASS_SPRITE"},
            {"stop();", 2, "HELPID_AS_STOP"},
        };
        for (const auto& c : helped) {
            panel->InitializeText(c.text);
            panel->GetEditor()->SetSelection(c.caret, c.caret);
            pages.clear();
            QTest::keyClick(editor, Qt::Key_F1);
            h.Settle();
            EXPECT_EQ(pages, std::vector<std::string>{c.page}) << c.text;
        }
        // The Help menu's item that F1 runs is enabled while the editor offers help.
        QAction* helpItem = h.FindMenuItem(QStringLiteral("Help"), [](QAction* a) { return a->text().contains("Kesto Pro Help"); });
        ASSERT_TRUE(helpItem);
        EXPECT_TRUE(helpItem->isEnabled());
        kestoprocore::CKestoHelp::SetHelpClient(nullptr);
        kestoprocore::CKestoHelp::Initialize();

        // An accepted hint goes into the frame: a copy saved and opened again
        // holds it, and the program publishes the copy.
        kestoauth::CodeHintManager::Instance()->DestroyCodeHint(true);
        panel->InitializeText("var t:String = \"a\";\n");
        panel->GetEditor()->SetSelection(20, 20);
        Type(editor, "t.le");
        PressReturn(editor);
        h.Settle();
        const std::string accepted = "var t:String = \"a\";\nt.length";
        ASSERT_EQ(panel->GetText(), accepted);
        const fs::path scratch = fs::temp_directory_path() / ("kesto-codehint-" + std::to_string(::getpid()));
        const fs::path copy = scratch / "HelloAS3" / "HelloAS3.xks";
        fs::create_directories(copy.parent_path());
        fs::copy_file(fs::path(KESTO_EXAMPLES_DIR) / "HelloAS3" / "Main.as", copy.parent_path() / "Main.as");
        ASSERT_TRUE(h.app.GetActiveSketchView());
        ASSERT_TRUE(h.app.GetActiveSketchView()->GetDocument()->OnSaveDocument(CString::FromUtf8(copy.string()).GetString()));
        h.app.CloseAllOpenDocuments(false);
        h.Settle();
        h.Open(copy);
        h.Settle();
        ASSERT_TRUE(h.app.GetActiveSketchView());
        EXPECT_EQ(panel->GetText(), accepted) << "the frame's script as saved";
        const fs::path movie = scratch / "HelloAS3.swf";
        const std::string command =
            std::string("'") + KESTO_PROGRAM + "' --publish '" + copy.string() + "' '" + movie.string() + "' > /dev/null 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        EXPECT_TRUE(fs::exists(movie));

        CloseWithActionsPanel(h, panel);
        std::error_code ignored;
        fs::remove_all(scratch, ignored);
    });
}

TEST(CodeEditorScreen, TheInvalidSelectionPromptShowsOnce)
{
    kestotest::MainWindowHarness h("kesto_CodeEditor_screen_tests", InstallActionsPanelOnQt);
    auto panel = OpenWithActionsPanel(h, "Motion");
    ASSERT_TRUE(h.app.GetActiveSketchView());
    ASSERT_TRUE(panel);
    pellowhost::PanelManager& panels = pellowhost::PanelManager::Instance();
    // No frame is selected: the editor gives way to the prompt.
    panel->ShowInvalidSelectionMessage(true);
    h.Settle();
    QWidget* view = h.panels->GetPresenter().ViewOf(panel->GetHostWidget());
    ASSERT_TRUE(view);

    const QString prompt = QStringLiteral("Select a single frame to apply or view Actionscript.");
    std::vector<QLabel*> shown;
    for (QLabel* label : view->findChildren<QLabel*>())
        if (label->isVisible() && label->text() == prompt)
            shown.push_back(label);
    ASSERT_EQ(shown.size(), 1u);
    QLabel* label = shown.front();
    ASSERT_GT(label->width(), 0);
    ASSERT_GT(label->height(), 0);
    EXPECT_GT(CountInk(PaintAlone(label), label->rect()), 20);

    // The views around the label leave its place to it: none of them draws
    // a copy of the text underneath.
    for (QWidget* holder = label->parentWidget(); holder && holder != view->parentWidget();
         holder = holder->parentWidget()) {
        const QRect place(label->mapTo(holder, QPoint(0, 0)), label->size());
        const QRect inside = place.intersected(holder->rect());
        if (inside.isEmpty())
            continue;
        EXPECT_EQ(CountInk(PaintAlone(holder), inside), 0) << holder->metaObject()->className();
    }

    panels.ShowPanel(pellowhost::kActionsPanel, pellowhost::PanelManager::kHide);
    h.Settle();
    panel.reset();
    h.Close();
    kestoauth::UnregisterActionsPanel();
}

} // namespace
