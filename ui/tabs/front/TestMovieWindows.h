// Movies opened as files play in Test Movie tabs, each shown in its own
// window over the main window: the window takes the bounds the tab chose
// (the movie's stage, at least 150 wide, centred on the main window or where
// the same movie's window was last) and reports its moves to the tab.
// Closing the window asks the tab to close, which closes its document.
#pragma once

#include <QObject>

#include <memory>
#include <vector>

#include "orrin/AppBase.h"
#include "orrin/Commands.h"
#include "AppDocuments/SwfDocument.h"

class QMainWindow;
class QWidget;

namespace kestopro {
class TestMovieTab;
}

namespace kestopro::swfviewer {

class PlayerView;
class TestMovieWindow;

class TestMovieWindows : public QObject, private orrin::messaging::Listener<const orrin::app::DocStatusMessage&> {
public:
    // Installs the Test Movie commands and the SWF documents' tab opener;
    // the destructor removes them and closes the windows. Movies play on the
    // player library their view asks the player manager for.
    explicit TestMovieWindows(QMainWindow* mainWindow);
    ~TestMovieWindows() override;
    TestMovieWindows(const TestMovieWindows&) = delete;
    TestMovieWindows& operator=(const TestMovieWindows&) = delete;

    const std::vector<std::unique_ptr<TestMovieWindow>>& GetWindows() const { return m_windows; }

protected:
    // The main window coming back to the front makes the document that was
    // active before a movie window active again.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Remembers the last document other than a movie that became active;
    // drops the windows of closed tabs.
    void ListenToMessage(const orrin::app::DocStatusMessage& message) override;

private:
    friend class TestMovieWindow;
    // A movie window came to the front.
    void MovieActivated(TestMovieWindow& window);
    void DropClosedWindows();
    QMainWindow* m_main;
    kestopro::BaseDocument* m_beforeMovie = nullptr;
    std::unique_ptr<orrin::uisupport::CommandAttachment> m_commands;
    std::vector<std::unique_ptr<TestMovieWindow>> m_windows;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

class TestMovieWindow {
public:
    TestMovieWindow(TestMovieWindows& owner, QMainWindow* mainWindow, std::shared_ptr<kestopro::TestMovieTab> tab);
    ~TestMovieWindow();

    kestopro::TestMovieTab& GetTab() const { return *m_tab; }
    QWidget* GetWindow() const { return m_window.get(); }
    PlayerView* GetView() const;
    // Takes the bounds the tab chose.
    void ApplyBounds();
    void BringToFront();
    // The user closed the window: the tab is asked to close.
    void Closed();

private:
    TestMovieWindows& m_owner;
    std::shared_ptr<kestopro::TestMovieTab> m_tab;
    std::unique_ptr<QWidget> m_window;
};

} // namespace kestopro::swfviewer
