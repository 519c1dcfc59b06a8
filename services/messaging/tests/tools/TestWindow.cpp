// A program with one top-level window on the X display of DISPLAY, for the
// tests of bringing a program to the front: the window carries the
// process's id and machine as a desktop program's do, and its id is
// written to the file beside the program named after it with ".window"
// once it is mapped. It runs until the display goes (or it is ended); the
// launcher's arguments are not read.
#include <limits.h>
#include <unistd.h>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

xcb_atom_t Atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : XCB_ATOM_NONE;
    std::free(reply);
    return atom;
}

} // namespace

int main()
{
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return 2;
    self[n] = 0;
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c))
        return 3;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && it.rem > 0; ++i)
        xcb_screen_next(&it);
    xcb_screen_t* screen = it.data;
    const xcb_window_t window = xcb_generate_id(c);
    const uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_FOCUS_CHANGE};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 200, 150, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK,
                      values);
    const std::string title = std::string("test window ") + self;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        static_cast<uint32_t>(title.size()), title.data());
    const uint32_t pid = static_cast<uint32_t>(getpid());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, Atom(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
    char host[HOST_NAME_MAX + 1] = {};
    gethostname(host, sizeof host - 1);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, 8,
                        static_cast<uint32_t>(std::strlen(host)), host);
    xcb_map_window(c, window);
    xcb_flush(c);
    bool told = false;
    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        if (!told && (event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
            const std::string file = std::string(self) + ".window";
            const std::string partial = file + ".part";
            if (FILE* out = std::fopen(partial.c_str(), "w")) {
                std::fprintf(out, "%u\n", static_cast<unsigned>(window));
                std::fclose(out);
                std::rename(partial.c_str(), file.c_str());
            }
            told = true;
        }
        std::free(event);
    }
    xcb_disconnect(c);
    return 0;
}
