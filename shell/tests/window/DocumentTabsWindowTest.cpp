// The document tabs of the whole main window, offscreen, driven through the
// tab bar as the user drives it: documents open in tabs of the window's
// centre, a click switches, a drag reorders, the close button asks to save
// a modified drawing; and all of it again on a second start, which finds
// the workspace the first one saved.
#include "shell/tests/window/AppWindowHarness.h"

#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppDocuments/KsDocument.h"
#include "Utility/MasterHandlers.h"
#include "orrin/Commands.h"
#include "shell/tests/ShellTestSupport.h"

namespace {

namespace fs = std::filesystem;

std::vector<QString> TabTexts(QTabWidget* tabs)
{
    std::vector<QString> texts;
    for (int i = 0; i < tabs->count(); ++i)
        texts.push_back(tabs->tabText(i));
    return texts;
}

void ClickTab(AppWindowHarness& h, QTabWidget* tabs, int index)
{
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, Qt::NoModifier, tabs->tabBar()->tabRect(index).center());
    h.Settle();
}

// A press on one tab, moves to another tab's place and the release there.
void DragTab(AppWindowHarness& h, QTabWidget* tabs, int from, int to)
{
    QTabBar* bar = tabs->tabBar();
    const QPoint start = bar->tabRect(from).center();
    const QPoint end = bar->tabRect(to).center() + QPoint(to > from ? 10 : -10, 0);
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, start);
    for (int step = 1; step <= 10; ++step) {
        const QPoint at = start + (end - start) * step / 10;
        QMouseEvent move(QEvent::MouseMove, at, bar->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &move);
    }
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, end);
    h.Settle();
}

// The menu bar's item of the command, chosen as a click does; false when
// it is missing or disabled.
bool ChooseCommand(AppWindowHarness& h, const char16_t* command)
{
    const int id = orrin::uisupport::CommandRegistry::Get().CommandIDForName(command);
    for (QAction* menu : h.Window()->menuBar()->actions()) {
        if (!menu->menu())
            continue;
        Q_EMIT menu->menu()->aboutToShow();
        for (QAction* item : menu->menu()->actions())
            if (item->data().toInt() == id && item->isEnabled()) {
                item->trigger();
                h.Settle();
                return true;
            }
    }
    return false;
}

TEST(DocumentTabsWindow, TabsOpenSwitchMoveAndCloseWithTheSaveQuestionOnEitherStart)
{
    const fs::path folder = kestotest::ScratchFolder("document-tabs-window");
    const fs::path script = kestotest::MakeFile(folder / "Notes.as", "trace(1);\n");
    kestotest::ScriptedAlertHandler alerts;
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        AppWindowHarness h("kesto_shell_window_tests");
        auto* tabs = h.Window()->findChild<QTabWidget*>(QStringLiteral("documentTabs"));
        ASSERT_TRUE(tabs);
        EXPECT_EQ(tabs->count(), 0);

        // Two drawings and a script file, each in a tab of its own; the
        // last opened is current and names the window.
        ASSERT_TRUE(h.NewDrawing());
        ASSERT_TRUE(h.NewDrawing());
        kestopro::BaseDocument* notes = h.Open(script);
        ASSERT_TRUE(notes);
        ASSERT_EQ(tabs->count(), 3);
        const QString first = tabs->tabText(0), second = tabs->tabText(1);
        EXPECT_EQ(tabs->tabText(2), QStringLiteral("Notes.as"));
        EXPECT_EQ(tabs->currentIndex(), 2);
        EXPECT_EQ(h.app.GetActiveDocument(), notes);
        EXPECT_EQ(h.Window()->windowTitle(), QStringLiteral("Notes.as - Kesto Pro"));
        EXPECT_EQ(h.app.GetActiveSketchViewPanel(), nullptr);

        // A click on the first tab shows its stage and makes its drawing
        // the active document.
        ClickTab(h, tabs, 0);
        SketchViewPanel* stage = h.ActiveStage();
        ASSERT_TRUE(stage);
        EXPECT_EQ(tabs->currentWidget(), stage);
        EXPECT_TRUE(stage->GetScrollView()->isVisible());
        EXPECT_EQ(h.app.GetActiveDocument(), &stage->GetDocument());
        EXPECT_EQ(h.Window()->windowTitle(), first + QStringLiteral(" - Kesto Pro"));

        // Dragged to the end, it stays current, and Next Document from the
        // middle tab comes back to it.
        DragTab(h, tabs, 0, 2);
        EXPECT_EQ(TabTexts(tabs), (std::vector<QString>{second, QStringLiteral("Notes.as"), first}));
        EXPECT_EQ(h.ActiveStage(), stage);
        ClickTab(h, tabs, 1);
        EXPECT_EQ(h.app.GetActiveDocument(), notes);
        ASSERT_TRUE(ChooseCommand(h, u"Goto.NextTab"));
        EXPECT_EQ(h.ActiveStage(), stage);
        EXPECT_EQ(tabs->currentIndex(), 2);

        // Its close button with the drawing modified asks to save; Cancel
        // keeps the tab, Don't Save closes the drawing and its tab.
        auto* drawing = static_cast<kestopro::KsDocument*>(&stage->GetDocument());
        kestotest::AddOvalLayer(*drawing->GetSketchDoc(), 400);
        h.Settle();
        ASSERT_TRUE(drawing->DoIsDirty());
        EXPECT_EQ(tabs->tabText(2), first + QStringLiteral("*"));
        QWidget* close = tabs->tabBar()->tabButton(2, QTabBar::RightSide);
        ASSERT_TRUE(close);
        alerts.texts.clear();
        alerts.answers = {alertstyle::kAnswerCancel};
        QTest::mouseClick(close, Qt::LeftButton);
        h.Settle();
        ASSERT_EQ(alerts.texts.size(), 1u);
        EXPECT_EQ(tabs->count(), 3);
        EXPECT_EQ(h.app.GetDocuments().size(), 3u);
        EXPECT_EQ(h.ActiveStage(), stage);
        alerts.answers = {alertstyle::kAnswerNo};
        QTest::mouseClick(tabs->tabBar()->tabButton(2, QTabBar::RightSide), Qt::LeftButton);
        h.Settle();
        EXPECT_EQ(alerts.texts.size(), 2u);
        EXPECT_EQ(TabTexts(tabs), (std::vector<QString>{second, QStringLiteral("Notes.as")}));
        EXPECT_EQ(h.app.GetDocuments().size(), 2u);
        ASSERT_TRUE(h.app.GetActiveDocument());
        EXPECT_NE(h.app.GetActiveDocument(), static_cast<kestopro::BaseDocument*>(drawing));

        // An unmodified script's tab closes without a question.
        ClickTab(h, tabs, 1);
        QTest::mouseClick(tabs->tabBar()->tabButton(1, QTabBar::RightSide), Qt::LeftButton);
        h.Settle();
        EXPECT_EQ(alerts.texts.size(), 2u);
        EXPECT_EQ(TabTexts(tabs), std::vector<QString>{second});
        EXPECT_FALSE(h.app.GetBaseDocumentIfOpen(revozodod::filesupport::File(kestotest::U16(script))));
        ASSERT_TRUE(h.ActiveStage());
        EXPECT_EQ(h.Window()->windowTitle(), second + QStringLiteral(" - Kesto Pro"));
        h.Close();
    }
}

} // namespace
