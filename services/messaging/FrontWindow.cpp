#include "services/messaging/FrontWindow.h"

#include <dirent.h>
#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>

namespace QvObjects::HarrowbyUtils::FrontWindow {

namespace {

// The calls of the X protocol library used here, from the library loaded
// at run time (the one the toolkit of a program with windows has loaded
// already).
struct Xcb {
    decltype(&xcb_connect) connect = nullptr;
    decltype(&xcb_connection_has_error) hasError = nullptr;
    decltype(&xcb_disconnect) disconnect = nullptr;
    decltype(&xcb_get_setup) setup = nullptr;
    decltype(&xcb_setup_roots_iterator) roots = nullptr;
    decltype(&xcb_screen_next) nextScreen = nullptr;
    decltype(&xcb_intern_atom) internAtom = nullptr;
    decltype(&xcb_intern_atom_reply) internAtomReply = nullptr;
    decltype(&xcb_get_property) getProperty = nullptr;
    decltype(&xcb_get_property_reply) getPropertyReply = nullptr;
    decltype(&xcb_get_property_value) propertyValue = nullptr;
    decltype(&xcb_get_property_value_length) propertyLength = nullptr;
    decltype(&xcb_send_event) sendEvent = nullptr;
    decltype(&xcb_flush) flush = nullptr;
    bool loaded = false;
};

template <typename F>
bool Bind(void* module, F& function, const char* name)
{
    function = reinterpret_cast<F>(dlsym(module, name));
    return function != nullptr;
}

const Xcb& Library()
{
    static const Xcb xcb = [] {
        Xcb x;
        void* module = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
        if (!module)
            return x;
        x.loaded = Bind(module, x.connect, "xcb_connect") &&
                   Bind(module, x.hasError, "xcb_connection_has_error") &&
                   Bind(module, x.disconnect, "xcb_disconnect") && Bind(module, x.setup, "xcb_get_setup") &&
                   Bind(module, x.roots, "xcb_setup_roots_iterator") &&
                   Bind(module, x.nextScreen, "xcb_screen_next") && Bind(module, x.internAtom, "xcb_intern_atom") &&
                   Bind(module, x.internAtomReply, "xcb_intern_atom_reply") &&
                   Bind(module, x.getProperty, "xcb_get_property") &&
                   Bind(module, x.getPropertyReply, "xcb_get_property_reply") &&
                   Bind(module, x.propertyValue, "xcb_get_property_value") &&
                   Bind(module, x.propertyLength, "xcb_get_property_value_length") &&
                   Bind(module, x.sendEvent, "xcb_send_event") && Bind(module, x.flush, "xcb_flush");
        // The module stays loaded: the toolkit may share it.
        return x;
    }();
    return xcb;
}

// One connection to the session's display, for one request.
class Display {
public:
    explicit Display(const Xcb& x) : m_x(x)
    {
        int screen = 0;
        m_connection = x.connect(nullptr, &screen);
        if (!m_connection || x.hasError(m_connection))
            return;
        xcb_screen_iterator_t it = x.roots(x.setup(m_connection));
        for (int i = 0; it.rem > 0 && i < screen; ++i)
            x.nextScreen(&it);
        if (it.rem > 0)
            m_root = it.data->root;
    }
    ~Display()
    {
        if (m_connection)
            m_x.disconnect(m_connection);
    }
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    bool isOpen() const { return m_root != XCB_WINDOW_NONE; }
    xcb_window_t root() const { return m_root; }

    // The atom of `name`, or none when no client has ever named it.
    xcb_atom_t atom(const char* name) const
    {
        const xcb_intern_atom_cookie_t cookie =
            m_x.internAtom(m_connection, 1, static_cast<uint16_t>(std::strlen(name)), name);
        xcb_intern_atom_reply_t* reply = m_x.internAtomReply(m_connection, cookie, nullptr);
        const xcb_atom_t atom = reply ? reply->atom : XCB_ATOM_NONE;
        std::free(reply);
        return atom;
    }

    // A property of 32-bit items of `type` (empty when absent).
    std::vector<uint32_t> items(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) const
    {
        std::vector<uint32_t> out;
        if (property == XCB_ATOM_NONE)
            return out;
        xcb_get_property_reply_t* reply = m_x.getPropertyReply(
            m_connection, m_x.getProperty(m_connection, 0, window, property, type, 0, 1u << 16), nullptr);
        if (reply && reply->type == type && reply->format == 32) {
            const int bytes = m_x.propertyLength(reply);
            const auto* values = static_cast<const uint32_t*>(m_x.propertyValue(reply));
            if (values && bytes > 0)
                out.assign(values, values + bytes / 4);
        }
        std::free(reply);
        return out;
    }

    // A text property (empty when absent); `present` tells an empty one.
    std::string text(xcb_window_t window, xcb_atom_t property, bool& present) const
    {
        std::string out;
        present = false;
        xcb_get_property_reply_t* reply = m_x.getPropertyReply(
            m_connection, m_x.getProperty(m_connection, 0, window, property, XCB_ATOM_STRING, 0, 1024), nullptr);
        if (reply && reply->type == XCB_ATOM_STRING && reply->format == 8) {
            present = true;
            const int bytes = m_x.propertyLength(reply);
            if (const char* value = static_cast<const char*>(m_x.propertyValue(reply)); value && bytes > 0)
                out.assign(value, static_cast<std::size_t>(bytes));
            // A list of texts: the first.
            out.resize(std::strlen(out.c_str()));
        }
        std::free(reply);
        return out;
    }

    // The window manager's request to activate `window` on the user's
    // behalf (the user's own command asked for it), then a round trip so
    // that the server has it before the connection closes.
    void activate(xcb_window_t window, xcb_atom_t activeWindow) const
    {
        xcb_client_message_event_t event;
        std::memset(&event, 0, sizeof event);
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = activeWindow;
        event.data.data32[0] = 2;  // source: a direct request of the user
        event.data.data32[1] = XCB_CURRENT_TIME;
        event.data.data32[2] = XCB_WINDOW_NONE;
        m_x.sendEvent(m_connection, 0, m_root,
                      XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                      reinterpret_cast<const char*>(&event));
        m_x.flush(m_connection);
        (void)items(m_root, activeWindow, XCB_ATOM_WINDOW);
    }

private:
    const Xcb& m_x;
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = XCB_WINDOW_NONE;
};

// A window manager runs and says it takes activation requests: its check
// window names itself, and its supported list holds the request.
bool TakesActivation(const Display& d, xcb_atom_t activeWindow)
{
    const xcb_atom_t check = d.atom("_NET_SUPPORTING_WM_CHECK");
    const std::vector<uint32_t> child = d.items(d.root(), check, XCB_ATOM_WINDOW);
    if (child.empty())
        return false;
    const std::vector<uint32_t> self = d.items(child[0], check, XCB_ATOM_WINDOW);
    if (self.empty() || self[0] != child[0])
        return false;
    const std::vector<uint32_t> supported = d.items(d.root(), d.atom("_NET_SUPPORTED"), XCB_ATOM_ATOM);
    return activeWindow != XCB_ATOM_NONE &&
           std::find(supported.begin(), supported.end(), activeWindow) != supported.end();
}

std::string HostName()
{
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof name - 1) != 0)
        return std::string();
    return name;
}

} // namespace

std::vector<pid_t> processesRunning(const char* path)
{
    std::vector<pid_t> found;
    char wanted[PATH_MAX];
    if (!path || !*path || !realpath(path, wanted))
        return found;
    DIR* proc = opendir("/proc");
    if (!proc)
        return found;
    while (const dirent* entry = readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid <= 0 || !end || *end != 0)
            continue;
        const std::string link = std::string("/proc/") + entry->d_name + "/exe";
        char program[PATH_MAX];
        // Another user's processes cannot be read: they are not looked at.
        const ssize_t n = readlink(link.c_str(), program, sizeof program - 1);
        if (n <= 0)
            continue;
        program[n] = 0;
        if (std::strcmp(program, wanted) == 0)
            found.push_back(static_cast<pid_t>(pid));
    }
    closedir(proc);
    std::sort(found.begin(), found.end());
    return found;
}

Answer activateWindowOf(const std::vector<pid_t>& processes)
{
    if (processes.empty())
        return kNotRunning;
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        return kNoDisplay;
    const Xcb& x = Library();
    if (!x.loaded)
        return kNoDisplay;
    const Display d(x);
    if (!d.isOpen())
        return kNoDisplay;
    const xcb_atom_t activeWindow = d.atom("_NET_ACTIVE_WINDOW");
    if (!TakesActivation(d, activeWindow))
        return kNoActivation;
    // The managed top-level windows, bottom to top when the window manager
    // keeps that list; the topmost of the program's comes first.
    std::vector<uint32_t> windows = d.items(d.root(), d.atom("_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW);
    if (windows.empty())
        windows = d.items(d.root(), d.atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW);
    const xcb_atom_t pidAtom = d.atom("_NET_WM_PID");
    const std::string host = HostName();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        const std::vector<uint32_t> pid = d.items(*it, pidAtom, XCB_ATOM_CARDINAL);
        if (pid.empty() ||
            std::find(processes.begin(), processes.end(), static_cast<pid_t>(pid[0])) == processes.end())
            continue;
        // A process id names a process of the machine the window's client
        // runs on: a client of another machine is not this one.
        bool named = false;
        const std::string machine = d.text(*it, XCB_ATOM_WM_CLIENT_MACHINE, named);
        if (named && machine != host)
            continue;
        d.activate(*it, activeWindow);
        return kActivated;
    }
    return kNoWindow;
}

} // namespace QvObjects::HarrowbyUtils::FrontWindow
