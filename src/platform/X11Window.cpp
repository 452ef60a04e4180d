#include "platform/X11Window.h"

#include <QGuiApplication>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <xcb/xcb.h>

namespace {

xcb_connection_t* Connection() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

enum AtomIndex {
    NetWmState,
    SkipTaskbar,
    SkipPager,
    Modal,
    MaximizedHorz,
    MaximizedVert,
    WmProtocols,
    WmDeleteWindow,
    AtomCount
};

const char* const kAtomNames[AtomCount] = {"_NET_WM_STATE",
                                           "_NET_WM_STATE_SKIP_TASKBAR",
                                           "_NET_WM_STATE_SKIP_PAGER",
                                           "_NET_WM_STATE_MODAL",
                                           "_NET_WM_STATE_MAXIMIZED_HORZ",
                                           "_NET_WM_STATE_MAXIMIZED_VERT",
                                           "WM_PROTOCOLS",
                                           "WM_DELETE_WINDOW"};

// Interned once per run: the connection lives as long as the application.
xcb_atom_t Atom(xcb_connection_t* c, AtomIndex index) {
    static xcb_atom_t atoms[AtomCount] = {};
    static bool interned = false;
    if (!interned) {
        X11Window::InternAtoms(c, kAtomNames, atoms, AtomCount);
        interned = true;
    }
    return atoms[index];
}

std::vector<xcb_atom_t> ReadStates(xcb_connection_t* c, xcb_window_t window) {
    std::vector<xcb_atom_t> states;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, Atom(c, NetWmState), XCB_ATOM_ATOM, 0, 1024), nullptr);
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        states.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return states;
}

bool Contains(const std::vector<xcb_atom_t>& list, xcb_atom_t a) {
    for (xcb_atom_t x : list)
        if (x == a)
            return true;
    return false;
}

} // namespace

namespace X11Window {

bool Available() {
    return Connection() != nullptr;
}

void SkipTaskBarAndSwitcher(QWidget* window, ModalState modal) {
    xcb_connection_t* c = Connection();
    if (!c)
        return;
    const xcb_window_t id = xcb_window_t(window->winId());
    // Merged with what is there: Qt adds its own states to the property at mapping.
    std::vector<xcb_atom_t> states = ReadStates(c, id);
    for (AtomIndex wanted : {SkipTaskbar, SkipPager, Modal})
        if (!Contains(states, Atom(c, wanted)) && (wanted != Modal || modal == ModalState::Set))
            states.push_back(Atom(c, wanted));
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, Atom(c, NetWmState), XCB_ATOM_ATOM, 32,
                        uint32_t(states.size()), states.data());
    xcb_flush(c);
}

void RequestMaximise(QWidget* window, Maximise how) {
    xcb_connection_t* c = Connection();
    if (!c)
        return;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = xcb_window_t(window->winId());
    message.type = Atom(c, NetWmState);
    message.data.data32[0] = how == Maximise::Both ? 1 : 0; // _NET_WM_STATE_ADD / _REMOVE
    message.data.data32[1] = Atom(c, MaximizedHorz);
    message.data.data32[2] = Atom(c, MaximizedVert);
    message.data.data32[3] = 1; // a normal application
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_send_event(c, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c);
}

MaximisedDirections ReadMaximised(QWidget* window) {
    xcb_connection_t* c = Connection();
    if (!c)
        return {};
    const std::vector<xcb_atom_t> states = ReadStates(c, xcb_window_t(window->winId()));
    return {Contains(states, Atom(c, MaximizedHorz)), Contains(states, Atom(c, MaximizedVert))};
}

void Map(QWidget* window) {
    xcb_connection_t* c = Connection();
    if (!c)
        return;
    xcb_map_window(c, xcb_window_t(window->winId()));
    xcb_flush(c);
}

Event Decode(const void* xcbEvent) {
    xcb_connection_t* c = Connection();
    const auto* generic = static_cast<const xcb_generic_event_t*>(xcbEvent);
    if (!c || !generic)
        return {};
    switch (generic->response_type & ~0x80) {
    case XCB_CLIENT_MESSAGE: {
        const auto* e = static_cast<const xcb_client_message_event_t*>(xcbEvent);
        if (e->format == 32 && e->type == Atom(c, WmProtocols) &&
            e->data.data32[0] == Atom(c, WmDeleteWindow))
            return {Event::Kind::CloseRequest, e->window};
        break;
    }
    case XCB_FOCUS_IN: {
        const auto* e = static_cast<const xcb_focus_in_event_t*>(xcbEvent);
        if (e->mode == XCB_NOTIFY_MODE_NORMAL || e->mode == XCB_NOTIFY_MODE_WHILE_GRABBED)
            return {Event::Kind::FocusIn, e->event};
        break;
    }
    case XCB_PROPERTY_NOTIFY: {
        const auto* e = static_cast<const xcb_property_notify_event_t*>(xcbEvent);
        if (e->atom == Atom(c, NetWmState))
            return {Event::Kind::StateChanged, e->window};
        break;
    }
    default:
        break;
    }
    return {};
}

void InternAtoms(xcb_connection_t* connection, const char* const names[], quint32 atoms[],
                 int count) {
    std::vector<xcb_intern_atom_cookie_t> cookies(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        cookies[size_t(i)] =
            xcb_intern_atom(connection, 0, uint16_t(std::strlen(names[i])), names[i]);
    for (int i = 0; i < count; ++i) {
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(connection, cookies[size_t(i)], nullptr);
        atoms[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
    }
}

} // namespace X11Window
