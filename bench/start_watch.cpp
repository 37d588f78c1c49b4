/*
 * Times a program's start from outside: a connection to the X server asks for the root window's
 * substructure events, the program is spawned, and a loop reads events until a window with the
 * wanted title is mapped or the time runs out. The subscription must be in force before the spawn,
 * or a quick window could be mapped unseen. Once spawned, the child is ended with SIGTERM and
 * waited for, whether or not its window was seen.
 */
#include "bench/start_watch.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <xcb/xcb.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "bench/painted.h"
#include "bench/rows.h"

extern char** environ;

namespace orvel::bench {
namespace {

struct Connection {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    // xcb_connect returns an object even when it fails, and that too must be disconnected, so
    // there is no test of ok() here.
    ~Connection() { xcb_disconnect(c); }
    bool ok() const { return xcb_connection_has_error(c) == 0; }
};

std::string window_name(xcb_connection_t* c, xcb_window_t window) {
    // The length 256 counts units of four bytes, so at most 1024 bytes of a title are fetched.
    const auto cookie =
        xcb_get_property(c, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(c, cookie, nullptr), &std::free);
    if (!reply) return {};
    const auto* text = static_cast<const char*>(xcb_get_property_value(reply.get()));
    // The property value has no terminating zero; its length has to come from the reply.
    return std::string(text, static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
}

}  // namespace

double exec_to_mapped_ms(const std::string& program, const std::string& title, int timeout_ms) {
    Connection display;
    if (!display.ok()) return FAILED;
    // Top-level windows are children of the root window (Xvfb runs no window
    // manager): their mapping reaches every client that asks for the root's
    // substructure events.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(display.c)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(display.c, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(display.c);
    // A round trip: the reply comes only after the server has handled the requests before it, so
    // the event mask is set when the child starts.
    free(xcb_get_input_focus_reply(display.c, xcb_get_input_focus(display.c), nullptr));

    const double start = now_ms();
    pid_t child = 0;
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    if (posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, environ) != 0) return FAILED;

    double mapped = FAILED;
    pollfd fd{xcb_get_file_descriptor(display.c), POLLIN, 0};
    while (std::isnan(mapped) && now_ms() - start < timeout_ms) {
        xcb_generic_event_t* event = xcb_poll_for_event(display.c);
        if (event == nullptr) {
            if (xcb_connection_has_error(display.c)) break;
            // Sleeps until the server sends something, but for 10 ms at most, so that the loop's
            // time limit is still looked at when nothing arrives.
            poll(&fd, 1, 10);
            continue;
        }
        // Taken before window_name, whose own round trip to the server would otherwise count as
        // start-up time.
        const double at = now_ms();
        // The top bit only marks an event sent by another client; without the mask such an event
        // would not compare equal to its type.
        if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
            const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
            if (window_name(display.c, map->window) == title) mapped = at - start;
        }
        free(event);
    }
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    return mapped;
}

}  // namespace orvel::bench
