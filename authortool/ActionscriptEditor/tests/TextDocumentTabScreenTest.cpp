// A script file opened in the real main window, offscreen: it gets a tab of
// its own among the document tabs, with the code editor showing its text;
// typing marks the tab, File > Save writes the edits and clears the mark,
// and closing the document takes its tab away.
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "ActionscriptEditor/ActionscriptFileTargetSelector.h"
#include "ActionscriptEditor/ActionscriptFileView.h"
#include "ActionscriptEditor/ScriptSelector.h"
#include "ActionscriptEditor/UI_TextEditorContainerToolbar.h"
#include "CodeView/CodeModel/CodeModelManager.h"
#include "AppDocuments/KsDocument.h"
#include "ActionscriptEditor/TextDocumentTab.h"
#include "nubraui/controls/QtControls.h"
#include "orrin/Commands.h"
#include "nubraui/texteditor/QtTextEditor.h"
#include "ui/documenttabs/tests/MainWindowHarness.h"
#include "Utility/MasterHandlers.h"
#include "testing/CaseFolder.h"

namespace {

namespace fs = std::filesystem;

std::string FileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The Qt controls and editor, and the tabs of script files.
void InstallEditorFront()
{
    nubraui::controls::InstallQtControlHosts();
    nubratexteditor::InstallQtTextEditor();
    kestoauth::RegisterTextDocumentTabs();
}

TEST(TextDocumentTabScreen, AScriptFileOpensEditsSavesAndClosesInItsTab)
{
    kestotest::MainWindowHarness h("kesto_CodeEditor_screen_tests", InstallEditorFront);
    h.Show(QSize(1400, 900));
    const fs::path folder = kestotest::CaseFolder("text-tab", KESTO_TEST_OUTPUT_DIR);
    fs::create_directories(folder);
    const fs::path path = folder / "Main.as";
    {
        std::ofstream out(path, std::ios::binary);
        out << "package {\n    public class Main {}\n}\n";
    }
    kestopro::BaseDocument* document = h.Open(path);
    ASSERT_TRUE(document);
    h.Settle();
    QTabWidget* tabs = h.tabs->GetTabs();
    kestoauth::TextDocumentTab* tab = h.tabs->GetCurrentTextTab();
    ASSERT_TRUE(tab);
    EXPECT_EQ(tabs->currentWidget(), h.tabs->PageOf(*tab));
    EXPECT_EQ(tabs->tabText(tabs->currentIndex()), QStringLiteral("Main.as"));
    EXPECT_EQ(h.app.GetActiveDocument(), document);
    EXPECT_EQ(tab->GetText(), "package {\n    public class Main {}\n}\n");
    kestoauth::TextDocumentView* view = tab->GetTextDocumentView();
    ASSERT_TRUE(view);
    QWidget* editor = nubratexteditor::EditorWidgetOf(*view->GetEditor());
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_GT(editor->width(), 400);
    EXPECT_GT(editor->height(), 300);
    // Go to Source of a message about the file lands in this editor.
    EXPECT_EQ(CScriptSelector::GetActiveTextContainer(), view);
    const QImage grab = h.Window()->grab().toImage();
    grab.save(QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / "text-tab.png").string()));
    // Drawn and styled, the file is still unmodified.
    h.Settle();
    EXPECT_FALSE(document->DoIsDirty());
    EXPECT_EQ(tabs->tabText(tabs->currentIndex()), QStringLiteral("Main.as"));

    // Typing marks the document and its tab.
    editor->setFocus();
    for (QChar c : QStringLiteral("// ")) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(editor, &press);
    }
    h.Settle();
    EXPECT_TRUE(document->DoIsDirty());
    EXPECT_EQ(tabs->tabText(tabs->indexOf(h.tabs->PageOf(*tab))), QStringLiteral("Main.as*"));

    // File > Save writes the edited text and clears the mark.
    QAction* save = h.FindMenuItem(QStringLiteral("File"), [](QAction* a) {
        return a->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0) == QStringLiteral("Save");
    });
    ASSERT_TRUE(save);
    EXPECT_TRUE(save->isEnabled());
    save->trigger();
    h.Settle();
    EXPECT_FALSE(document->DoIsDirty());
    // Written as it was read: without a byte order mark.
    EXPECT_EQ(FileBytes(path), "// package {\n    public class Main {}\n}\n");
    EXPECT_EQ(tabs->tabText(tabs->indexOf(h.tabs->PageOf(*tab))), QStringLiteral("Main.as"));

    // A plain text file beside it: a second tab, current, unmodified once
    // drawn.
    const fs::path notes = folder / "notes.txt";
    {
        std::ofstream out(notes, std::ios::binary);
        out << "Notes for the release.\nSecond line.\n";
    }
    kestopro::BaseDocument* text = h.Open(notes);
    ASSERT_TRUE(text);
    h.Settle();
    kestoauth::TextDocumentTab* textTab = h.tabs->GetCurrentTextTab();
    ASSERT_TRUE(textTab);
    EXPECT_NE(textTab, tab);
    EXPECT_EQ(h.tabs->GetTextTabs().size(), 2u);
    h.Window()->grab();
    h.Settle();
    EXPECT_FALSE(text->DoIsDirty());
    EXPECT_EQ(tabs->tabText(tabs->indexOf(h.tabs->PageOf(*textTab))), QStringLiteral("notes.txt"));
    // Back to the script: its document is the active one again.
    tabs->setCurrentWidget(h.tabs->PageOf(*tab));
    h.Settle();
    EXPECT_EQ(h.app.GetActiveDocument(), document);

    // Closing the documents takes their tabs away.
    EXPECT_TRUE(h.app.CloseSpecificDocument(document, false));
    h.Settle();
    EXPECT_EQ(h.tabs->GetTextTabs().size(), 1u);
    EXPECT_TRUE(h.app.CloseSpecificDocument(text, false));
    h.Settle();
    EXPECT_EQ(h.tabs->GetCurrentTextTab(), nullptr);
    EXPECT_TRUE(h.tabs->GetTextTabs().empty());
    h.Close();
}

// The message boxes shown, answered OK.
class ShownAlerts : public kestoprocore::alerts::AlertHandler {
public:
    ShownAlerts() : m_previous(kestoprocore::alerts::InstallMasterAlertHandler(this)) {}
    ~ShownAlerts() override { kestoprocore::alerts::InstallMasterAlertHandler(m_previous); }
    std::vector<std::u16string> texts;

protected:
    int ShowAlert(const std::u16string& text, const std::u16string&, unsigned) override
    {
        texts.push_back(text);
        return alertstyle::kAnswerOk;
    }

private:
    kestoprocore::alerts::AlertHandler* m_previous;
};

// A long file with a zero byte early on: the editor shows the text before
// it, read-only, says so, and File > Save leaves the file whole.
TEST(TextDocumentTabScreen, AFileThatCannotBeShownWholeIsOnlyLookedAt)
{
    ShownAlerts alerts;
    kestotest::MainWindowHarness h("kesto_CodeEditor_screen_tests", InstallEditorFront);
    h.Show(QSize(1400, 900));
    const fs::path folder = kestotest::CaseFolder("text-tab", KESTO_TEST_OUTPUT_DIR);
    fs::create_directories(folder);
    const fs::path path = folder / "Zero.as";
    std::string bytes(1000000, 'a');
    for (size_t i = 99; i < bytes.size(); i += 100)
        bytes[i] = '\n';
    bytes[310] = '\0';
    {
        std::ofstream out(path, std::ios::binary);
        out << bytes;
    }
    kestopro::BaseDocument* document = h.Open(path);
    ASSERT_TRUE(document);
    h.Settle();
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_NE(alerts.texts[0].find(u"cannot be shown whole"), std::u16string::npos);
    kestoauth::TextDocumentTab* tab = h.tabs->GetCurrentTextTab();
    ASSERT_TRUE(tab);
    kestoauth::TextDocumentView* view = tab->GetTextDocumentView();
    ASSERT_TRUE(view && view->GetEditor());
    EXPECT_TRUE(view->GetEditor()->GetReadOnly());
    QWidget* editor = nubratexteditor::EditorWidgetOf(*view->GetEditor());
    ASSERT_TRUE(editor);
    editor->setFocus();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(editor, &press);
    h.Settle();
    EXPECT_EQ(tab->GetText(), bytes.substr(0, 310));
    h.Window()->grab().toImage().save(
        QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / "text-tab-not-whole.png").string()));

    QAction* save = h.FindMenuItem(QStringLiteral("File"), [](QAction* a) {
        return a->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0) == QStringLiteral("Save");
    });
    ASSERT_TRUE(save);
    if (save->isEnabled())
        save->trigger();
    h.Settle();
    EXPECT_EQ(FileBytes(path), bytes);
    EXPECT_TRUE(h.app.CloseSpecificDocument(document, false));
    h.Settle();
    h.Close();
}

// The code model made when a script tab is current (no code editor was
// made before it) starts with that tab's script: its target drawing's
// project is loaded and the script is the file the look-ups are made for.
TEST(TextDocumentTabScreen, TheCodeModelMadeWhileAScriptTabIsCurrentStartsWithItsScript)
{
    kestotest::MainWindowHarness h("kesto_CodeEditor_screen_tests", InstallEditorFront);
    h.Show(QSize(1400, 900));
    auto* drawing = dynamic_cast<kestopro::KsDocument*>(h.Open(fs::path(KESTO_EXAMPLES_DIR) / "HelloAS3" / "HelloAS3.xks"));
    ASSERT_TRUE(drawing && drawing->GetSketchDoc());
    h.Settle();
    kestoauth::CodeModelManager::Terminate();
    const fs::path folder = kestotest::CaseFolder("text-tab", KESTO_TEST_OUTPUT_DIR);
    fs::create_directories(folder);
    const fs::path path = folder / "First.as";
    std::ofstream(path, std::ios::binary) << "trace(1);\n";
    ASSERT_EQ(kestoauth::CodeModelManager::PeekInstance(), nullptr);
    kestopro::BaseDocument* script = h.Open(path);
    ASSERT_TRUE(script);
    h.Settle();
    ASSERT_TRUE(h.tabs->GetCurrentTextTab());
    kestoauth::CodeModelManager* model = kestoauth::CodeModelManager::PeekInstance();
    ASSERT_TRUE(model);
    EXPECT_TRUE(model->IsProjectLoaded(drawing->GetSketchDoc()));
    EXPECT_EQ(model->GetCurrentFile(), script->GetPathName());
    EXPECT_TRUE(h.app.CloseSpecificDocument(script, false));
    EXPECT_TRUE(h.app.CloseSpecificDocument(drawing, false));
    h.Settle();
    h.Close();
}

// Two drawings and a script file: the script's target popup lists both
// and follows the active one until the user picks one; a picked drawing
// that closes hands the target back to the popup.
TEST(TextDocumentTabScreen, AScriptFilesTargetFollowsTheActiveDrawingUntilOneIsPicked)
{
    kestotest::MainWindowHarness h("kesto_CodeEditor_screen_tests", InstallEditorFront);
    h.Show(QSize(1400, 900));
    auto* hello = dynamic_cast<kestopro::KsDocument*>(h.Open(fs::path(KESTO_EXAMPLES_DIR) / "Hello" / "Hello.xks"));
    auto* shapes = dynamic_cast<kestopro::KsDocument*>(h.Open(fs::path(KESTO_EXAMPLES_DIR) / "Shapes" / "Shapes.xks"));
    ASSERT_TRUE(hello && shapes && hello->GetSketchDoc() && shapes->GetSketchDoc());
    CSketchDoc* a = hello->GetSketchDoc();
    CSketchDoc* b = shapes->GetSketchDoc();
    QTabWidget* tabs = h.tabs->GetTabs();
    const auto showTab = [&](const QString& prefix) {
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i).startsWith(prefix))
                tabs->setCurrentIndex(i);
        h.Settle();
    };
    showTab(QStringLiteral("Hello"));
    ASSERT_EQ(h.app.GetActiveDocument(), hello);

    const fs::path folder = kestotest::CaseFolder("text-tab", KESTO_TEST_OUTPUT_DIR);
    fs::create_directories(folder);
    const fs::path path = folder / "Target.as";
    {
        std::ofstream out(path, std::ios::binary);
        out << "trace(\"target\");\n";
    }
    ASSERT_TRUE(h.Open(path));
    h.Settle();
    kestoauth::TextDocumentTab* tab = h.tabs->GetCurrentTextTab();
    ASSERT_TRUE(tab);
    auto* view = dynamic_cast<kestoauth::ActionscriptFileView*>(tab->GetTextDocumentView());
    ASSERT_TRUE(view);
    kestoauth::ActionscriptFileTargetSelector* popup = view->GetToolbar()->GetTargetPopup().get();
    ASSERT_TRUE(popup);
    // Both drawings listed, the one touched last selected.
    EXPECT_EQ(popup->GetCount(), 2);
    EXPECT_TRUE(popup->IsEnabled());
    EXPECT_EQ(popup->FindDocIndex(a) >= 0 && popup->FindDocIndex(b) >= 0, true);
    EXPECT_EQ(view->GetTargetDocument(), a);
    EXPECT_EQ(view->GetTargetView(), h.app.GetSketchViewForSketchDoc(a));
    EXPECT_NE(view->GetTargetView(), nullptr);
    const QImage grab = h.Window()->grab().toImage();
    grab.save(QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / "text-tab-target.png").string()));

    // Not picked: the target follows the active drawing.
    showTab(QStringLiteral("Shapes"));
    EXPECT_EQ(popup->GetTargetDocument(), b);
    EXPECT_EQ(view->GetTargetDocument(), b);

    // The user picks Hello: it stays the target while Shapes is active,
    // and the code model hears of the pick.
    showTab(QStringLiteral("Target"));
    popup->SelectSketchDoc(a);
    view->GetToolbar()->HandleTargetPopup();
    kestoauth::CodeModelManager* model = kestoauth::CodeModelManager::Instance();
    EXPECT_EQ(model->GetLastProjectTarget(), a);
    EXPECT_EQ(model->GetLastProjectScript(), static_cast<const void*>(&view->GetTextDocument()));
    showTab(QStringLiteral("Shapes"));
    EXPECT_EQ(view->GetTargetDocument(), a);
    EXPECT_EQ(popup->GetTargetDocument(), a);
    EXPECT_EQ(popup->GetCount(), 2);

    // The picked drawing closes: the popup's first listed drawing is the
    // target again.
    EXPECT_TRUE(h.app.CloseSpecificDocument(hello, false));
    h.Settle();
    EXPECT_EQ(popup->GetCount(), 1);
    EXPECT_EQ(view->GetTargetDocument(), b);
    EXPECT_EQ(view->GetTargetView(), h.app.GetSketchViewForSketchDoc(b));
    EXPECT_TRUE(h.app.CloseSpecificDocument(shapes, false));
    h.Settle();
    EXPECT_EQ(popup->GetCount(), 0);
    EXPECT_FALSE(popup->IsEnabled());
    EXPECT_EQ(view->GetTargetDocument(), nullptr);
    EXPECT_EQ(view->GetTargetView(), nullptr);
    h.Close();
}

// Window > Next Document and Previous Document walk the script and text
// tabs with the stage tabs, in the tab bar's order, wrapping round; each
// tab they reach is the current one and its document the active one. With
// a single tab both are off.
TEST(TextDocumentTabScreen, NextAndPreviousDocumentStepThroughScriptTabsToo)
{
    kestotest::MainWindowHarness h("kesto_CodeEditor_screen_tests", InstallEditorFront);
    h.Show(QSize(1400, 900));
    const fs::path folder = kestotest::CaseFolder("text-tab-steps", KESTO_TEST_OUTPUT_DIR);
    fs::create_directories(folder);
    const fs::path script = folder / "Steps.as";
    const fs::path notes = folder / "steps.txt";
    {
        std::ofstream(script, std::ios::binary) << "trace(1);\n";
        std::ofstream(notes, std::ios::binary) << "notes\n";
    }
    const auto command = [&](const char16_t* name) -> QAction* {
        const int id = orrin::uisupport::CommandRegistry::Get().CommandIDForName(name);
        return h.FindMenuItem(QStringLiteral("Window"), [id](QAction* a) { return a->data().toInt() == id; });
    };
    kestopro::BaseDocument* first = h.Open(script);
    ASSERT_TRUE(first);
    // The menu is filled again each time it shows: each item is asked for
    // afresh.
    for (const char16_t* name : {u"Goto.NextTab", u"Goto.PrevTab"}) {
        QAction* action = command(name);
        ASSERT_TRUE(action);
        EXPECT_FALSE(action->isEnabled()) << "one tab: nowhere to go";
    }

    kestopro::BaseDocument* drawing = h.Open(fs::path(KESTO_EXAMPLES_DIR) / "Hello" / "Hello.xks");
    kestopro::BaseDocument* text = h.Open(notes);
    ASSERT_TRUE(drawing && text);
    QTabWidget* tabs = h.tabs->GetTabs();
    ASSERT_EQ(tabs->count(), 3);
    ASSERT_EQ(tabs->currentIndex(), 2);
    const kestopro::BaseDocument* byIndex[] = {first, drawing, text};
    struct Step {
        const char16_t* command;
        int index;
    };
    for (const Step& step : {Step{u"Goto.NextTab", 0}, Step{u"Goto.NextTab", 1}, Step{u"Goto.NextTab", 2},
                             Step{u"Goto.PrevTab", 1}, Step{u"Goto.PrevTab", 0}, Step{u"Goto.PrevTab", 2}}) {
        SCOPED_TRACE(tabs->currentIndex());
        QAction* action = command(step.command);
        ASSERT_TRUE(action);
        ASSERT_TRUE(action->isEnabled());
        action->trigger();
        h.Settle();
        ASSERT_EQ(tabs->currentIndex(), step.index);
        EXPECT_EQ(h.app.GetActiveDocument(), byIndex[step.index]);
        auto* textTab = dynamic_cast<kestoauth::TextDocumentTab*>(h.tabs->TabOfPage(tabs->currentWidget()));
        EXPECT_EQ(h.tabs->GetCurrentTextTab(), textTab);
        if (textTab)
            EXPECT_EQ(CScriptSelector::GetActiveTextContainer(), textTab->GetTextDocumentView());
        else
            EXPECT_EQ(h.app.GetActiveSketchViewPanel(), tabs->currentWidget());
    }
    const QImage grab = h.Window()->grab().toImage();
    grab.save(QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / "text-tab-steps.png").string()));
    h.Close();
}

} // namespace
