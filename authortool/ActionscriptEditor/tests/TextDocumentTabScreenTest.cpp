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

#include "ActionscriptEditor/ScriptSelector.h"
#include "ActionscriptEditor/TextDocumentTab.h"
#include "nubraui/controls/QtControls.h"
#include "nubraui/texteditor/QtTextEditor.h"
#include "ui/documenttabs/TextDocumentTabWidget.h"
#include "ui/documenttabs/tests/MainWindowHarness.h"

namespace {

namespace fs = std::filesystem;

std::string FileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(TextDocumentTabScreen, AScriptFileOpensEditsSavesAndClosesInItsTab)
{
    kestotest::MainWindowHarness h("kesto_CodeEditor_screen_tests", [] {
        nubraui::controls::InstallQtControlHosts();
        nubratexteditor::InstallQtTextEditor();
        kestoauth::RegisterTextDocumentTabs();
    });
    h.Show(QSize(1400, 900));
    const fs::path folder = fs::path(KESTO_TEST_OUTPUT_DIR) / "text-tab";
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
    TextDocumentTabWidget* tab = h.tabs->GetCurrentTextTab();
    ASSERT_TRUE(tab);
    EXPECT_EQ(tabs->currentWidget(), tab);
    EXPECT_EQ(tabs->tabText(tabs->currentIndex()), QStringLiteral("Main.as"));
    EXPECT_EQ(h.app.GetActiveDocument(), document);
    EXPECT_EQ(tab->GetTab().GetText(), "package {\n    public class Main {}\n}\n");
    kestoauth::TextDocumentView* view = tab->GetTab().GetTextDocumentView();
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
    EXPECT_EQ(tabs->tabText(tabs->indexOf(tab)), QStringLiteral("Main.as*"));

    // File > Save writes the edited text and clears the mark.
    QAction* save = h.FindMenuItem(QStringLiteral("File"), [](QAction* a) {
        return a->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0) == QStringLiteral("Save");
    });
    ASSERT_TRUE(save);
    EXPECT_TRUE(save->isEnabled());
    save->trigger();
    h.Settle();
    EXPECT_FALSE(document->DoIsDirty());
    EXPECT_EQ(FileBytes(path), "\xEF\xBB\xBF// package {\n    public class Main {}\n}\n");
    EXPECT_EQ(tabs->tabText(tabs->indexOf(tab)), QStringLiteral("Main.as"));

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
    TextDocumentTabWidget* textTab = h.tabs->GetCurrentTextTab();
    ASSERT_TRUE(textTab);
    EXPECT_NE(textTab, tab);
    EXPECT_EQ(h.tabs->GetTextTabs().size(), 2u);
    h.Window()->grab();
    h.Settle();
    EXPECT_FALSE(text->DoIsDirty());
    EXPECT_EQ(tabs->tabText(tabs->indexOf(textTab)), QStringLiteral("notes.txt"));
    // Back to the script: its document is the active one again.
    tabs->setCurrentWidget(tab);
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

} // namespace
