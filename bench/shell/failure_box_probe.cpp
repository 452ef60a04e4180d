// Starts a program again and again on the X display in DISPLAY and counts the starts whose
// first window the window manager never came to manage: a start-up failure box that did not
// appear. A window counts once it stands in the root window's _NET_CLIENT_LIST with the
// started process's _NET_WM_PID, that is once its MapWindow left the program and reached the
// window manager. Each start is then ended by SIGKILL.
//
// Usage: failure_box_probe PROGRAM STARTS [TIMEOUT_MS] [--keep] [--any]
// Prints one line per start that timed out (its pid) and, at the end, "starts N shown N
// stalled N median_ms N max_ms N". With --keep, the first stalled process is left running
// (its pid printed) and the probe stops there, for a look at it. With --any, any managed
// window counts, whoever shows it (PROGRAM may then be a wrapper that starts the program).

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <class T> using Reply = std::unique_ptr<T, FreeDeleter>;

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    Reply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr));
    return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

std::vector<xcb_window_t> WindowList(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property) {
    Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(
        c, xcb_get_property(c, 0, w, property, XCB_ATOM_WINDOW, 0, 4096), nullptr));
    if (!r || r->format != 32)
        return {};
    const auto* data = static_cast<const xcb_window_t*>(xcb_get_property_value(r.get()));
    return {data, data + xcb_get_property_value_length(r.get()) / 4};
}

long Cardinal(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property) {
    Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(
        c, xcb_get_property(c, 0, w, property, XCB_ATOM_CARDINAL, 0, 1), nullptr));
    if (!r || r->format != 32 || xcb_get_property_value_length(r.get()) < 4)
        return -1;
    return long(*static_cast<const uint32_t*>(xcb_get_property_value(r.get())));
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s PROGRAM STARTS [TIMEOUT_MS] [--keep]\n", argv[0]);
        return 2;
    }
    const char* program = argv[1];
    const int starts = std::atoi(argv[2]);
    const int timeoutMs = argc > 3 && argv[3][0] != '-' ? std::atoi(argv[3]) : 10000;
    bool keep = false, any = false;
    for (int a = 3; a < argc; ++a) {
        keep = keep || std::string(argv[a]) == "--keep";
        any = any || std::string(argv[a]) == "--any";
    }

    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "cannot open the display\n");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t clientList = Atom(c, "_NET_CLIENT_LIST");
    const xcb_atom_t wmPid = Atom(c, "_NET_WM_PID");
    xcb_flush(c);

    int shown = 0, stalled = 0;
    std::vector<double> times;
    for (int i = 0; i < starts; ++i) {
        pid_t pid = 0;
        char* args[] = {const_cast<char*>(program), nullptr};
        if (posix_spawn(&pid, program, nullptr, nullptr, args, environ) != 0) {
            std::perror("posix_spawn");
            return 2;
        }
        const auto begin = std::chrono::steady_clock::now();
        const auto managed = [&] {
            for (xcb_window_t w : WindowList(c, root, clientList))
                if (any || Cardinal(c, w, wmPid) == long(pid))
                    return true;
            return false;
        };
        bool found = false;
        for (;;) {
            if (managed()) {
                found = true;
                break;
            }
            const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now() - begin)
                                     .count();
            if (elapsed >= timeoutMs)
                break;
            // Sleep until the client list changes (or 100 ms, for a missed change).
            pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
            ::poll(&p, 1, 100);
            while (xcb_generic_event_t* e = xcb_poll_for_event(c))
                std::free(e);
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                std::printf("start %d: the program ended before its window came (status %d)\n", i,
                            status);
                pid = 0;
                break;
            }
        }
        if (found) {
            ++shown;
            times.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin)
                    .count());
        } else if (pid) {
            ++stalled;
            std::printf("start %d: pid %d, no managed window after %d ms\n", i, int(pid),
                        timeoutMs);
            std::fflush(stdout);
            if (keep)
                break;
        }
        if (pid && !(keep && !found)) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    std::sort(times.begin(), times.end());
    std::printf("starts %d shown %d stalled %d median_ms %.0f max_ms %.0f\n", shown + stalled,
                shown, stalled, times.empty() ? 0.0 : times[times.size() / 2],
                times.empty() ? 0.0 : times.back());
    xcb_disconnect(c);
    return stalled == 0 ? 0 : 1;
}
