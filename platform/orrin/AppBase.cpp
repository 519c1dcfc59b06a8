/*
 * Runs the application's calls, quit requests and idle time through whichever front is set, and
 * keeps the open documents and recent paths. Posted calls wait in the front until its loop runs
 * them; a quit request takes the same route, so it is decided on the loop and not inside the
 * caller. The application pointer, the front and the document list are plain state with no locking
 * here.
 */
#include "orrin/AppBase.h"

#include "orrin/IdleTasks.h"

#include <algorithm>

namespace orrin::app {

void HeadlessFront::ShowMainWindow(const std::u16string& title,
                                   const std::vector<std::shared_ptr<uisupport::Menu>>& menuBar)
{
    m_shown = true;
    m_title = title;
    m_menuBar = menuBar;
}

void HeadlessFront::RunEventLoop(AppBase& app)
{
    ++m_loopRuns;
    // Clears an exit asked for in an earlier run, which would otherwise end this one before its
    // first call.
    m_exit = false;
    while (!m_exit) {
        if (!m_calls.empty()) {
            // The call leaves the queue before it runs, so it may post further calls or dispatch
            // the next one itself without running twice.
            auto call = std::move(m_calls.front());
            m_calls.pop_front();
            call();
            continue;
        }
        app.DoIdle();
        // Idle time may have posted new calls; the loop ends only when it left the queue empty.
        if (m_calls.empty())
            break;
    }
}

bool HeadlessFront::DispatchNextEvent(int)
{
    if (m_calls.empty())
        return false;
    auto call = std::move(m_calls.front());
    m_calls.pop_front();
    call();
    return true;
}

static AppBase* s_appBase = nullptr;

AppBase::AppBase()
{
    // The first object constructed stays the registered one; a later one neither replaces it nor,
    // in its destructor, clears it.
    if (!s_appBase)
        s_appBase = this;
}

AppBase::~AppBase()
{
    if (s_appBase == this)
        s_appBase = nullptr;
}

AppBase* AppBase::GetAppBase()
{
    return s_appBase;
}

void AppBase::RunEventLoop()
{
    if (m_front)
        m_front->RunEventLoop(*this);
}

void AppBase::PostToEventLoop(std::function<void()> call)
{
    if (!call)
        return;
    if (m_front)
        m_front->Post(std::move(call));
    else
        call();
}

void AppBase::QuitApp()
{
    if (m_front)
        m_front->Post([this] { HandleQuitRequest(); });
}

void AppBase::HandleQuitRequest()
{
    // A refusal leaves the loop running, and a later QuitApp asks again.
    if (DoAppCanQuit() && m_front)
        m_front->ExitEventLoop();
}

void AppBase::DoIdle()
{
    uisupport::IdleTaskQueue::Get().RunAll();
}

void AppBase::NotifyAppActivation(int status)
{
    m_activation.BroadcastMessage(AppActivationMessage(status));
}

messaging::Broadcaster<const DocStatusMessage&>& DocumentApplication::GetDocStatusNotifier()
{
    static messaging::Broadcaster<const DocStatusMessage&> notifier;
    return notifier;
}

DocumentApplication::DocumentApplication() = default;

DocumentApplication::~DocumentApplication()
{
    // Documents go before the application object's other parts, last first.
    while (!m_documents.empty())
        m_documents.pop_back();
}

document::DocumentInterface* DocumentApplication::AddDocument(std::unique_ptr<document::DocumentInterface> document)
{
    // The raw pointer is taken before the move empties `document`; a null document is not stored
    // and comes back as null.
    document::DocumentInterface* added = document.get();
    if (added)
        m_documents.push_back(std::move(document));
    return added;
}

std::unique_ptr<document::DocumentInterface> DocumentApplication::RemoveDocument(document::DocumentInterface* document)
{
    auto it = std::find_if(m_documents.begin(), m_documents.end(),
                           [&](const auto& d) { return d.get() == document; });
    if (it == m_documents.end())
        return nullptr;
    std::unique_ptr<document::DocumentInterface> removed = std::move(*it);
    m_documents.erase(it);
    return removed;
}

void DocumentApplication::AddRecentFile(const std::u16string& path)
{
    if (path.empty() || m_recentLimit == 0)
        return;
    // Removing first avoids a duplicate and frees a place. With limit 3 and A, B, C listed, adding
    // C gives C, A, B; adding D then gives D, C, A, B, cut to D, C, A.
    RemoveRecentFile(path);
    m_recentFiles.insert(m_recentFiles.begin(), path);
    if (m_recentFiles.size() > m_recentLimit)
        m_recentFiles.resize(m_recentLimit);
}

void DocumentApplication::RemoveRecentFile(const std::u16string& path)
{
    m_recentFiles.erase(std::remove(m_recentFiles.begin(), m_recentFiles.end(), path), m_recentFiles.end());
}

void DocumentApplication::SetRecentFilesLimit(std::size_t limit)
{
    m_recentLimit = limit;
    if (m_recentFiles.size() > m_recentLimit)
        m_recentFiles.resize(m_recentLimit);
}

} // namespace orrin::app
