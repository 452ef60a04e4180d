#include "platform/FrameExtents.h"

#include "platform/X11Window.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>
#include <QWidget>
#include <cstdlib>
#include <xcb/xcb.h>

namespace {

enum AtomIndex { RequestAtom, ExtentsAtom, SupportedAtom, AtomCount };

// Interned once per run, all in one round trip: the connection lives as long as the
// application.
const xcb_atom_t* Atoms(xcb_connection_t* c) {
    static xcb_atom_t atoms[AtomCount] = {};
    static bool interned = false;
    if (!interned) {
        const char* const names[AtomCount] = {"_NET_REQUEST_FRAME_EXTENTS", "_NET_FRAME_EXTENTS",
                                              "_NET_SUPPORTED"};
        X11Window::InternAtoms(c, names, atoms, AtomCount);
        interned = true;
    }
    return atoms;
}

xcb_get_property_cookie_t AskExtents(xcb_connection_t* c, xcb_window_t window, xcb_atom_t atom) {
    return xcb_get_property(c, 0, window, atom, XCB_ATOM_CARDINAL, 0, 4);
}

std::optional<QMargins> ExtentsOf(xcb_connection_t* c, xcb_get_property_cookie_t cookie) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr);
    std::optional<QMargins> result;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) == 16) {
        const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        result = QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3])); // left, top, right, bottom
    }
    std::free(reply);
    return result;
}

// True when the window manager's list of supported hints (the reply to a request for the
// root window's _NET_SUPPORTED) names the request.
bool Lists(xcb_connection_t* c, xcb_get_property_cookie_t cookie, xcb_atom_t request) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr);
    bool found = false;
    if (reply && reply->format == 32) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        const int n = xcb_get_property_value_length(reply) / 4;
        for (int i = 0; i < n && !found; ++i)
            found = atoms[i] == request;
    }
    std::free(reply);
    return found;
}

} // namespace

std::optional<QMargins> RequestFrameExtents(QWidget* window) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return std::nullopt;
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c)
        return std::nullopt;
    const xcb_window_t id = xcb_window_t(window->winId());
    const xcb_atom_t* atoms = Atoms(c);
    const xcb_atom_t request = atoms[RequestAtom];
    const xcb_atom_t extents = atoms[ExtentsAtom];
    if (request == XCB_ATOM_NONE || extents == XCB_ATOM_NONE)
        return std::nullopt;
    // Both questions go out before either answer is awaited: one round trip, not two.
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_get_property_cookie_t known = AskExtents(c, id, extents);
    const xcb_get_property_cookie_t supported =
        xcb_get_property(c, 0, screen->root, atoms[SupportedAtom], XCB_ATOM_ATOM, 0, 4096);
    const std::optional<QMargins> knownExtents = ExtentsOf(c, known);
    const bool answers = Lists(c, supported, request);
    if (knownExtents)
        return knownExtents;
    if (!answers)
        return std::nullopt; // no window manager, or one that would not answer

    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = request;
    xcb_send_event(c, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c);
    // The window manager answers by setting the property; a busy one takes a moment.
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 250) {
        if (auto answer = ExtentsOf(c, AskExtents(c, id, extents)))
            return answer;
        QThread::msleep(2);
    }
    return std::nullopt;
}
