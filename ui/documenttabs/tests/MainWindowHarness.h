// The real main window for a test, offscreen: the toolkit, the Qt front and
// an initialised application, then (on Show) the document tabs and the panel
// host on a shown 1280 x 800 window. A test ends with Close(); after a failed
// assertion the members simply go in the reverse order, panels first.
#pragma once

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScrollArea>
#include <QSize>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "kestopro/workspace/TarvelSketchView.h"
#include "nubraui/controls/Dialog.h"
#include "nubraui/QtFront.h"
#include "nubraui/ui/QtSubView.h"
#include "revozodod/UTF.h"
#include "shell/App.h"
#include "ui/documenttabs/SketchViewPanel.h"
#include "ui/documenttabs/tests/DocumentTabsProbe.h"
#include "ui/pellow/front/PanelHostFront.h"

namespace kestotest {

class MainWindowHarness {
public:
    // `name` is the program name the toolkit is given; `beforeInitialize`
    // runs once the application has its front, before it is initialised
    // (where a test registers its panels).
    explicit MainWindowHarness(const char* name, const std::function<void()>& beforeInitialize = {})
        : m_name(name)
        , m_argv{m_name.data(), nullptr}
        , toolkit(m_argc, m_argv)
    {
        app.SetUIFront(&front);
        if (beforeInitialize)
            beforeInitialize();
        app.Initialize();
    }

    QMainWindow* Window() { return front.GetMainWindow(); }

    // The document tabs and the panel host on the window, not yet shown.
    void Host()
    {
        tabs = std::make_unique<DocumentTabsProbe>(app, Window());
        panels = std::make_unique<pellowhost::PanelHostFront>(app, Window());
    }

    // The document tabs and the panel host on the window, shown at `size`.
    void Show(const QSize& size = QSize(1280, 800))
    {
        Host();
        Window()->resize(size);
        Window()->show();
    }

    // Closes every document unsaved, ends the application, then takes the
    // panel host and the tabs down.
    void Close()
    {
        app.CloseAllOpenDocuments(false);
        app.TerminateApplication();
        panels.reset();
        tabs.reset();
    }

    // Runs what the event loop has queued, twice over, then Qt's own events.
    void Settle()
    {
        app.PostToEventLoop([this] { app.PostToEventLoop([this] { front.ExitEventLoop(); }); });
        app.RunEventLoop();
        QApplication::processEvents();
    }

    // The first item of menu `menu` that `match` takes, the menu shown first.
    QAction* FindMenuItem(const QString& menu, const std::function<bool(QAction*)>& match)
    {
        for (QAction* action : Window()->menuBar()->actions()) {
            if (!action->menu() || action->menu()->title() != menu)
                continue;
            Q_EMIT action->menu()->aboutToShow();
            for (QAction* item : action->menu()->actions())
                if (match(item))
                    return item;
        }
        return nullptr;
    }

    // Opens the document at `path` and settles.
    kestopro::BaseDocument* Open(const std::filesystem::path& path)
    {
        revozodod::filesupport::File file(revozodod::utility::UTF8to16(path.string()));
        kestopro::BaseDocument* document = app.OpenDocument(&file);
        Settle();
        return document;
    }

    SketchViewPanel* ActiveStage() { return static_cast<SketchViewPanel*>(app.GetActiveSketchViewPanel()); }

    // The viewport point (device-independent pixels) of a page point in twips.
    static QPointF ViewportPoint(SketchViewPanel& stage, SPOINT twips)
    {
        MATRIX m;
        stage.GetSketchView()->DocToDevice(&m, false, true);
        SPOINT out;
        MatrixTransformPoint(&m, &twips, &out);
        const double ratio = stage.GetScrollView()->viewport()->devicePixelRatioF();
        return QPointF(out.x / ratio, out.y / ratio);
    }

    // A left click at a point of a widget, settled.
    void Click(QWidget* widget, const QPointF& at)
    {
        QMouseEvent down(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(widget, &down);
        QMouseEvent up(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                       Qt::NoModifier);
        QApplication::sendEvent(widget, &up);
        Settle();
    }

    // A left click at a page point (twips) of the stage's viewport, settled.
    void ClickStage(SketchViewPanel& stage, SPOINT twips)
    {
        Click(stage.GetScrollView()->viewport(), ViewportPoint(stage, twips));
    }

private:
    // A test may run the layout dialogs in windows (InstallQtDialogPresenter);
    // the tests after it find the dialogs as they were, answered by their
    // scripted drivers.
    struct DialogPresenterBack {
        nubraui::controls::UI_Dialog::Presenter* before = nubraui::controls::UI_Dialog::SetPresenter(nullptr);
        DialogPresenterBack() { nubraui::controls::UI_Dialog::SetPresenter(before); }
        ~DialogPresenterBack() { nubraui::controls::UI_Dialog::SetPresenter(before); }
        DialogPresenterBack(const DialogPresenterBack&) = delete;
        DialogPresenterBack& operator=(const DialogPresenterBack&) = delete;
    } m_dialogPresenterBack;
    std::string m_name;
    int m_argc = 1;
    char* m_argv[2];

public:
    nubraui::Toolkit toolkit;
    nubraui::QtFront front;
    kestopro::App app;
    std::unique_ptr<DocumentTabsProbe> tabs;
    std::unique_ptr<pellowhost::PanelHostFront> panels;
};

} // namespace kestotest
