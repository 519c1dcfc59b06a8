// Movies opened as files play in their own window over the main window: the
// window takes the size of the movie's stage (at least 150 wide), opens
// centred on the main window or where the same movie's window was last
// closed, and shows a player view. Closing the window closes its document.
#pragma once

#include <QObject>
#include <QPoint>
#include <QString>

#include <map>
#include <memory>
#include <vector>

#include "orrin/AppBase.h"
#include "orrin/Commands.h"
#include "shell/SwfDocument.h"

class QMainWindow;
class QWidget;

namespace kestopro::swfviewer {

class PlayerView;
class TestMovieWindow;

class TestMovieWindows : public QObject, private orrin::messaging::Listener<const orrin::app::DocStatusMessage&> {
public:
    // Installs the stand-in player library and the SWF documents' window
    // opener; the destructor removes the opener and closes the windows.
    explicit TestMovieWindows(QMainWindow* mainWindow);
    ~TestMovieWindows();
    TestMovieWindows(const TestMovieWindows&) = delete;
    TestMovieWindows& operator=(const TestMovieWindows&) = delete;

    const std::vector<std::unique_ptr<TestMovieWindow>>& GetWindows() const { return m_windows; }
    // The narrowest and lowest window.
    static constexpr int kMinMovieWidth = 150;
    static constexpr int kMinMovieHeight = 1;

protected:
    // The main window coming back to the front makes the document that was
    // active before a movie window active again.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Remembers the last document other than a movie that became active.
    void ListenToMessage(const orrin::app::DocStatusMessage& message) override;

private:
    friend class TestMovieWindow;
    // A movie window came to the front.
    void MovieActivated(TestMovieWindow& window);
    QMainWindow* m_main;
    kestopro::BaseDocument* m_beforeMovie = nullptr;
    std::unique_ptr<orrin::uisupport::CommandAttachment> m_commands;
    std::vector<std::unique_ptr<TestMovieWindow>> m_windows;
    std::map<QString, QPoint> m_lastPositions;
};

class TestMovieWindow : public kestopro::SwfMovieTab {
public:
    TestMovieWindow(TestMovieWindows& owner, QMainWindow* mainWindow);
    ~TestMovieWindow() override;

    void OpenMovie(const revozodod::filesupport::File& file) override;
    void SetDocument(kestopro::SwfDocument* document) override { m_document = document; }
    kestopro::SwfDocument* GetDocument() const { return m_document; }
    void* GetPlayerView() const override;
    void Focus() override;

    QWidget* GetWindow() const { return m_window.get(); }
    PlayerView* GetView() const { return m_view.get(); }
    // The window was closed: its place is kept for its movie and its
    // document closes.
    void Closed();

private:
    TestMovieWindows& m_owner;
    QMainWindow* m_main;
    std::unique_ptr<PlayerView> m_view;
    std::unique_ptr<QWidget> m_window;
    kestopro::SwfDocument* m_document = nullptr;
    QString m_path;
};

} // namespace kestopro::swfviewer
