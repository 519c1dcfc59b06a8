// The application base of the shell: the user interface front it runs on,
// the event loop, quit requests, idle time and activation messages; the
// document application adds open documents and the recent-file list.
//
// The front (UIFront) is the toolkit side: it shows the main window with
// its menu bar, runs the event loop and runs posted calls on it. Subsystem
// code never talks to the toolkit; it posts through the application.

#pragma once

#include "orrin/Messaging.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace nubraworkspace::workspace {
class Workspace;
}

namespace orrin::uisupport {
class Menu;
}

namespace orrin::app {

class AppBase;

// Sent when the application comes to the front (status 0) or goes to the
// back (any other status).
class AppActivationMessage {
public:
    explicit AppActivationMessage(int status) : m_status(status) {}
    int GetActivateStatus() const { return m_status; }

private:
    int m_status;
};

class UIFront {
public:
    virtual ~UIFront() = default;
    // Shows the main window with a menu bar made of the given menus.
    virtual void ShowMainWindow(const std::u16string& title,
                                const std::vector<std::shared_ptr<uisupport::Menu>>& menuBar) = 0;
    // Runs until ExitEventLoop; calls app.DoIdle() when nothing else is due.
    virtual void RunEventLoop(AppBase& app) = 0;
    // Runs the call later, on the event loop.
    virtual void Post(std::function<void()> call) = 0;
    virtual void ExitEventLoop() = 0;
    // Makes the application the front one when it is not.
    virtual void BringToForeground() {}
    // Waits up to `waitMilliseconds` for a user-interface event (a posted
    // call included) and dispatches what came; false when nothing came.
    virtual bool DispatchNextEvent(int waitMilliseconds) { return false; }
};

// A front without a toolkit: its loop runs the posted calls, with idle time
// between them, and ends when asked to or when there is nothing left to do.
class HeadlessFront : public UIFront {
public:
    void ShowMainWindow(const std::u16string& title,
                        const std::vector<std::shared_ptr<uisupport::Menu>>& menuBar) override;
    void RunEventLoop(AppBase& app) override;
    void Post(std::function<void()> call) override { m_calls.push_back(std::move(call)); }
    void ExitEventLoop() override { m_exit = true; }
    void BringToForeground() override { ++m_broughtToFront; }
    // Runs the next posted call, if any (nothing else ever comes, so it
    // never waits).
    bool DispatchNextEvent(int waitMilliseconds) override;
    int GetBroughtToFrontCount() const { return m_broughtToFront; }

    bool WasMainWindowShown() const { return m_shown; }
    const std::u16string& GetMainWindowTitle() const { return m_title; }
    const std::vector<std::shared_ptr<uisupport::Menu>>& GetMenuBar() const { return m_menuBar; }
    int GetLoopRuns() const { return m_loopRuns; }

private:
    std::deque<std::function<void()>> m_calls;
    std::vector<std::shared_ptr<uisupport::Menu>> m_menuBar;
    std::u16string m_title;
    bool m_exit = false;
    bool m_shown = false;
    int m_loopRuns = 0;
    int m_broughtToFront = 0;
};

class AppBase {
public:
    AppBase();
    AppBase(const AppBase&) = delete;
    AppBase& operator=(const AppBase&) = delete;
    virtual ~AppBase();

    // The one application object, or null.
    static AppBase* GetAppBase();

    // The front is not owned; without one, the event loop returns at once.
    void SetUIFront(UIFront* front) { m_front = front; }
    UIFront* GetUIFront() const { return m_front; }

    void RunEventLoop();
    // Runs the call later on the event loop (at once when there is no front).
    void PostToEventLoop(std::function<void()> call);
    // Posts the request to quit and returns; the loop then asks
    // DoAppCanQuit and ends when it answers true.
    void QuitApp();
    virtual bool DoAppCanQuit() { return true; }
    // Idle time: runs the queued idle tasks once.
    virtual void DoIdle();

    messaging::Broadcaster<AppActivationMessage const&>& GetAppActivationNotifier() { return m_activation; }
    void NotifyAppActivation(int status);
    // The desktop asks the running application to show itself again (it
    // was activated, for instance from its icon); nothing by default.
    virtual void DoHandleReopenEvent() {}
    // Files dropped on the main window (full paths, in the order dropped);
    // the application opens them as it opens chosen files. Nothing by
    // default.
    virtual void DoOpenDroppedFiles(const std::vector<std::u16string>& files) {}

    // The workspace, null until it exists.
    virtual nubraworkspace::workspace::Workspace* GetWorkspace() const { return nullptr; }

private:
    void HandleQuitRequest();

    UIFront* m_front = nullptr;
    messaging::Broadcaster<AppActivationMessage const&> m_activation;
};

} // namespace orrin::app

namespace orrin::document {

// A document as the shell sees it.
class DocumentInterface {
public:
    virtual ~DocumentInterface() = default;
    virtual std::u16string GetTitle() const = 0;
    virtual bool DoIsDirty() const { return m_dirty; }
    virtual void SetDirty(bool dirty) { m_dirty = dirty; }
    // True when the document has a file behind it.
    virtual bool DoIsFileBacked() const { return false; }
    // Asks whether the document may close (with the save prompt of a
    // modified document); false keeps it open.
    virtual bool CanClose() { return true; }
    // True when saved.
    virtual bool Save() { return false; }
    virtual void OnCloseDocument() {}

private:
    bool m_dirty = false;
};

} // namespace orrin::document

namespace orrin::app {

// An application with open documents and a list of recently used files.
// Sent when a document's status changes: it became the active document, or
// it is closing (sent before it goes).
class DocStatusMessage {
public:
    enum Status { kBecameActive = 1, kClosing = 2 };
    DocStatusMessage(Status status, document::DocumentInterface* document) : m_status(status), m_document(document) {}
    Status GetStatus() const { return m_status; }
    bool BecameActive() const { return m_status == kBecameActive; }
    bool IsClosing() const { return m_status == kClosing; }
    document::DocumentInterface* GetDocument() const { return m_document; }

private:
    Status m_status;
    document::DocumentInterface* m_document;
};

class DocumentApplication : public AppBase {
public:
    DocumentApplication();
    ~DocumentApplication() override;

    // Who hears of documents' status changes (the application sends them).
    static messaging::Broadcaster<const DocStatusMessage&>& GetDocStatusNotifier();

    bool HasOpenDocument() const { return !m_documents.empty(); }
    // Open documents in the order they were opened.
    const std::vector<std::unique_ptr<document::DocumentInterface>>& GetDocuments() const { return m_documents; }
    document::DocumentInterface* AddDocument(std::unique_ptr<document::DocumentInterface> document);
    // Hands the document back to the caller; null when it is not open here.
    std::unique_ptr<document::DocumentInterface> RemoveDocument(document::DocumentInterface* document);

    // The most recent first; a path already listed moves to the front; the
    // list keeps at most the limit.
    void AddRecentFile(const std::u16string& path);
    void RemoveRecentFile(const std::u16string& path);
    void GetRecentFilesList(std::vector<std::u16string>& out) const { out = m_recentFiles; }
    void SetRecentFilesLimit(std::size_t limit);
    std::size_t GetRecentFilesLimit() const { return m_recentLimit; }

private:
    std::vector<std::unique_ptr<document::DocumentInterface>> m_documents;
    std::vector<std::u16string> m_recentFiles;
    std::size_t m_recentLimit = 10;
};

} // namespace orrin::app
