// The whole main window of kestopro for a test, offscreen: the toolkit, the
// Qt front, the application and its ApplicationWindow (panels, tabs, the
// window's commands) as the program sets them up, without the on-screen
// message boxes and file dialogs (a test answers those itself). Shown at
// 1600 x 1000 so that the timeline has room for 20 frames and more.
#pragma once

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScrollArea>
#include <QTest>
#include <QThread>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QDockWidget>

#include "SketchView/SymbolDialogs.h"
#include "ColorManagement/TarvelColorDef.h"
#include "ColorManagement/manager/ColorManager.h"
#include "ColorManagement/manager/tests/ToolColoursBack.h"
#include "DrawingTools/BuiltinTools.h"
#include "DrawingTools/ToolManager.h"
#include "Preferences/KSPreferences.h"
#include "Library/panel/LibraryItemTree.h"
#include "Library/panel/LibraryPanel.h"
#include "TarvelPanels/TimelinePanel/TimelinePanel.h"
#include "Timeline/TrackControl.h"
#include "kestopro/workspace/TarvelSketchView.h"
#include "nubraui/QtFront.h"
#include "nubraui/dialogs/FileDialogs.h"
#include "nubraui/pellow/QtPellowPresenter.h"
#include "nubraui/ui/QtSubView.h"
#include "revozodod/UTF.h"
#include "shell/App.h"
#include "shell/window/ApplicationWindow.h"
#include "ui/documenttabs/SketchViewPanel.h"
#include "ui/documenttabs/tests/MainWindowHarness.h"
#include "ui/pellow/PanelManager.h"
#include "ui/pellow/front/PanelHostFront.h"

namespace kestotest {

// The preferences are a table of the process, read from the case's own
// home folder. What the application and the harness read or wrote of them,
// to the last colour put back, is written there and the table emptied, so
// that the next case reads those of its own home.
class PreferencesOfTheCase {
public:
    PreferencesOfTheCase() = default;
    ~PreferencesOfTheCase() { kestoprocore::KSPreferences::WritePreferences(); }
    PreferencesOfTheCase(const PreferencesOfTheCase&) = delete;
    PreferencesOfTheCase& operator=(const PreferencesOfTheCase&) = delete;
};

class AppWindowHarness {
public:
    // With `newDocumentDialog` File > New... runs the New Document dialog.
    explicit AppWindowHarness(const char* name, bool newDocumentDialog = false)
        : m_name(name), m_argv{m_name.data(), nullptr}, toolkit(m_argc, m_argv)
    {
        app.SetUIFront(&front);
        kestopro::ApplicationWindow::Options options;
        options.interactive = false;
        options.fileDialogs = false;
        options.audio = false;
        // File > New makes its drawing at once, as most cases expect.
        options.newDocumentDialog = newDocumentDialog;
        window = std::make_unique<kestopro::ApplicationWindow>(app, front, options);
        app.Initialize();
        // A first start draws without a stroke; the cases draw with the
        // black stroke of one pixel the start-up keeps.
        theColorManager.SetNoneStroke(false);
        window->Open();
        Window()->resize(1600, 1000);
        Window()->show();
        Window()->activateWindow();
        QApplication::setActiveWindow(Window());
        Settle();
    }
    ~AppWindowHarness() { Close(); }

    QMainWindow* Window() { return front.GetMainWindow(); }

    // Closes every document unsaved, ends the application, takes the window
    // down; once.
    void Close()
    {
        if (m_closed)
            return;
        m_closed = true;
        app.CloseAllOpenDocuments(false);
        app.TerminateApplication();
        window.reset();
    }

    // Runs what the event loop has queued, twice over, then Qt's own events.
    void Settle()
    {
        app.PostToEventLoop([this] { app.PostToEventLoop([this] { front.ExitEventLoop(); }); });
        app.RunEventLoop();
        QApplication::processEvents();
    }
    // Settles until `done` holds, a second at most (panels follow the
    // selection after a short timer).
    void SettleUntil(const std::function<bool()>& done)
    {
        for (int i = 0; i < 100 && !done(); ++i) {
            QThread::msleep(10);
            Settle();
        }
    }

    // The menu bar's menu of that title.
    QMenu* Menu(const QString& title)
    {
        for (QAction* action : Window()->menuBar()->actions())
            if (action->menu() && action->menu()->title() == title)
                return action->menu();
        return nullptr;
    }
    // The item of menu `path` (titles from the menu bar down, the item's
    // text last), each menu shown first; null when there is none.
    QAction* MenuItem(const QStringList& path)
    {
        QMenu* menu = Menu(path.front());
        for (int i = 1; menu && i < path.size(); ++i) {
            Q_EMIT menu->aboutToShow();
            QAction* found = nullptr;
            for (QAction* item : menu->actions())
                if (item->text() == path[i])
                    found = item;
            if (!found)
                return nullptr;
            if (i + 1 == path.size())
                return found;
            menu = found->menu();
        }
        return nullptr;
    }
    // Chooses the item as a click does; false when it is missing or disabled.
    bool Choose(const QStringList& path)
    {
        QAction* item = MenuItem(path);
        if (!item || !item->isEnabled())
            return false;
        item->trigger();
        Settle();
        return true;
    }

    // Chooses the item with the file dialogs it opens answering `files` (the
    // first filter selected).
    bool ChooseWithFiles(const QStringList& path, const std::vector<std::filesystem::path>& files)
    {
        auto previous = nubraui::dialogs::SetFileDialogBackend(
            [&](nubraui::dialogs::FileDialogKind, const nubraui::dialogs::FileDialogRequest&) {
                nubraui::dialogs::FileDialogResult result;
                result.chosen = true;
                for (const std::filesystem::path& file : files)
                    result.paths.push_back(file.u16string());
                return result;
            });
        const bool chosen = Choose(path);
        nubraui::dialogs::SetFileDialogBackend(previous);
        return chosen;
    }

    // A key pressed and released on the widget with the keyboard focus (the
    // window when none has it) as the toolkit delivers it: a shortcut
    // unless the widget claims the key first.
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : Window();
        QTest::keyClick(target, key, modifiers);
        Settle();
    }
    // Text typed into the widget with the focus.
    void Type(const QString& text)
    {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : Window();
        QTest::keyClicks(target, text);
        Settle();
    }

    kestopro::BaseDocument* Open(const std::filesystem::path& path)
    {
        revozodod::filesupport::File file(revozodod::utility::UTF8to16(path.string()));
        kestopro::BaseDocument* document = app.OpenDocument(&file);
        Settle();
        return document;
    }

    SketchViewPanel* ActiveStage() { return static_cast<SketchViewPanel*>(app.GetActiveSketchViewPanel()); }

    // The viewport point (device-independent pixels) of a page point in twips.
    static QPoint ViewportPoint(SketchViewPanel& stage, SPOINT twips)
    {
        return MainWindowHarness::ViewportPoint(stage, twips).toPoint();
    }
    // A left click at a page point (twips) of the stage, as the toolkit
    // delivers it (the stage takes the keyboard focus).
    void ClickStage(SPOINT twips, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        SketchViewPanel* stage = ActiveStage();
        QTest::mouseClick(stage->GetScrollView()->viewport(), Qt::LeftButton, modifiers,
                          ViewportPoint(*stage, twips));
        Settle();
    }
    // A left-button drag between two page points (twips) through `steps`
    // moves, with the modifier keys held throughout.
    void DragStage(SPOINT from, SPOINT to, int steps = 8, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        SketchViewPanel* stage = ActiveStage();
        QWidget* viewport = stage->GetScrollView()->viewport();
        const QPoint a = ViewportPoint(*stage, from);
        const QPoint b = ViewportPoint(*stage, to);
        QTest::mousePress(viewport, Qt::LeftButton, modifiers, a);
        for (int i = 1; i <= steps; ++i) {
            const QPoint at = a + (b - a) * i / steps;
            QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                             modifiers);
            QApplication::sendEvent(viewport, &move);
        }
        QTest::mouseRelease(viewport, Qt::LeftButton, modifiers, b);
        Settle();
    }

    // File > New with the selection tool chosen: the new document's stage
    // view, null when no stage came.
    CSketchView* NewDrawing()
    {
        if (!Choose({"File", "New..."}) || !ActiveStage())
            return nullptr;
        CKestoToolManager* tools = CKestoToolManager::GetInstance();
        tools->DoSetTool(tools->Gesture());
        return ActiveStage()->GetSketchView();
    }

    // Draws with the tool of key `tool` from one page point (twips) to
    // another: a click on the stage first gives it the keyboard, the
    // selection tool is chosen again afterwards.
    void Draw(Qt::Key tool, SPOINT from, SPOINT to)
    {
        ClickStage(SPOINT{200, 200});
        Key(tool);
        DragStage(from, to);
        Key(Qt::Key_V);
    }

    // The Library panel.
    static tarvel::LibraryPanel* Library()
    {
        return dynamic_cast<tarvel::LibraryPanel*>(
            pellowhost::PanelManager::Instance().GetPanel(tarvel::LibraryPanel::kID).get());
    }
    // The row of `item` in the Library panel, selected and scrolled into
    // view once it is there (null when it does not come), and a point on its
    // name in the panel's coordinates.
    tarvel::LibraryItemTree::Row* RevealLibraryRow(CLibraryItem* item, nubraui::ui::PointF* onName = nullptr)
    {
        tarvel::LibraryPanel* library = Library();
        tarvel::LibraryItemTree* tree = library ? library->GetTree() : nullptr;
        if (!tree || !item)
            return nullptr;
        SettleUntil([&] { return tree->GetTreeRow(item) != nullptr; });
        tree->SelectAndRevealItem(item);
        Settle();
        tarvel::LibraryItemTree::Row* row = tree->GetTreeRow(item);
        if (row && onName) {
            const nubraui::ui::RectF cell = row->GetCellRect(0);
            *onName = {cell.x + 40, library->GetTreeTop() + cell.y + cell.height * 0.5f - library->GetScroll()};
        }
        return row;
    }

    // The timeline panel, floated wide enough for 30 frames as a user would
    // pull it (the window keeps the keyboard).
    tarvel::TarvelTimelinePanel* Timeline()
    {
        auto* timeline = dynamic_cast<tarvel::TarvelTimelinePanel*>(
            pellowhost::PanelManager::Instance().GetPanel(tarvel::TarvelTimelinePanel::kID).get());
        if (!timeline || m_timelineFloated)
            return timeline;
        QWidget* view = window->GetPanels()->GetPresenter().ViewOf(timeline->GetHostWidget());
        QDockWidget* dock = nullptr;
        for (QWidget* up = view; up && !dock; up = up->parentWidget())
            dock = qobject_cast<QDockWidget*>(up);
        if (dock) {
            dock->setFloating(true);
            dock->resize(900, 260);
            Window()->activateWindow();
            QApplication::setActiveWindow(Window());
            Settle();
            m_timelineFloated = true;
        }
        return timeline;
    }
    // A click (button 1) or right-click (2) on a frame of the timeline's
    // top row.
    void ClickFrame(int frame, int button = 1)
    {
        tarvel::TarvelTimelinePanel* timeline = Timeline();
        tarvel::TarvelTrackControl* track = timeline ? timeline->GetTrackControl() : nullptr;
        if (!track)
            return;
        const tarvel::TRect g = track->mFrameGridRect;
        const tarvel::TPoint at{g.x + (frame - track->mStartFrame) * track->mFrameWidth + track->mFrameWidth / 2,
                                g.y + track->mLayerHeight / 2};
        using nubraui::ui::MouseEvent;
        timeline->UI_DispatchMouseEvent(MouseEvent(MouseEvent::kPress, button, 1, at, 0));
        timeline->UI_DispatchMouseEvent(MouseEvent(MouseEvent::kRelease, button, 1, at, 0));
        Settle();
    }

    // The Edit menu's first item: "Undo" and the name of the step it undoes.
    QString UndoText()
    {
        QMenu* edit = Menu("Edit");
        if (!edit)
            return {};
        Q_EMIT edit->aboutToShow();
        return edit->actions().value(0) ? edit->actions()[0]->text() : QString();
    }

private:
    // The toolkit's application lives as long as the process: the web
    // player's engine starts once in a process and cannot start again once
    // the application it started with is gone. Each harness's own toolkit
    // then finds that application there.
    static bool ProcessToolkit()
    {
        static int argc = 1;
        static char name[] = "kesto_shell_window_tests";
        static char* argv[] = {name, nullptr};
        static const nubraui::Toolkit* toolkit = new nubraui::Toolkit(argc, argv);
        return toolkit != nullptr;
    }

    // Emptied last.
    PreferencesOfTheCase m_preferences;
    // Put back after the application has ended.
    ToolColoursBack m_colours;
    bool m_timelineFloated = false;
    std::string m_name;
    int m_argc = 1;
    char* m_argv[2];
    bool m_closed = false;
    const bool m_processToolkit = ProcessToolkit();

public:
    nubraui::Toolkit toolkit;
    nubraui::QtFront front;
    kestopro::App app;
    std::unique_ptr<kestopro::ApplicationWindow> window;
};

// While it lives, the Create Symbol dialog (F8, Insert > New Symbol)
// answers with this name and kind (2: movie clip).
class SymbolDialogAnswer {
public:
    explicit SymbolDialogAnswer(const char16_t* name, int symbolType = 2)
        : m_previous(tarvel::dialogs::SetCreateSymbolAnswerer([name, symbolType](bool, TLibraryItemID) {
              tarvel::dialogs::CreateSymbolAnswer answer;
              answer.name = CString(name);
              answer.symbolType = symbolType;
              return std::optional<tarvel::dialogs::CreateSymbolAnswer>(answer);
          }))
    {
    }
    ~SymbolDialogAnswer() { tarvel::dialogs::SetCreateSymbolAnswerer(m_previous); }
    SymbolDialogAnswer(const SymbolDialogAnswer&) = delete;
    SymbolDialogAnswer& operator=(const SymbolDialogAnswer&) = delete;

private:
    tarvel::dialogs::CreateSymbolAnswerer m_previous;
};

} // namespace kestotest
