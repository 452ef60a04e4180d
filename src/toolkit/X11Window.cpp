#include "toolkit/X11Window.h"

#include <QGuiApplication>
#include <QWidget>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <xcb/xcb.h>

namespace {

xcb_connection_t* connection() {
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
xcb_atom_t atom(xcb_connection_t* c, AtomIndex index) {
    static xcb_atom_t atoms[AtomCount] = {};
    static bool interned = false;
    if (!interned) {
        xcb_intern_atom_cookie_t cookies[AtomCount];
        for (int i = 0; i < AtomCount; ++i)
            cookies[i] = xcb_intern_atom(c, 0, uint16_t(std::strlen(kAtomNames[i])), kAtomNames[i]);
        for (int i = 0; i < AtomCount; ++i) {
            xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookies[i], nullptr);
            atoms[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
            std::free(reply);
        }
        interned = true;
    }
    return atoms[index];
}

std::vector<xcb_atom_t> readStates(xcb_connection_t* c, xcb_window_t window) {
    std::vector<xcb_atom_t> states;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, atom(c, NetWmState), XCB_ATOM_ATOM, 0, 1024), nullptr);
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        states.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return states;
}

bool contains(const std::vector<xcb_atom_t>& list, xcb_atom_t a) {
    for (xcb_atom_t x : list)
        if (x == a)
            return true;
    return false;
}

} // namespace

namespace X11Window {

bool Available() {
    return connection() != nullptr;
}

void SkipTaskBarAndSwitcher(QWidget* window, ModalState modal) {
    xcb_connection_t* c = connection();
    if (!c)
        return;
    const xcb_window_t id = xcb_window_t(window->winId());
    // Merged with what is there: Qt adds its own states to the property at mapping.
    std::vector<xcb_atom_t> states = readStates(c, id);
    for (AtomIndex wanted : {SkipTaskbar, SkipPager, Modal})
        if (!contains(states, atom(c, wanted)) && (wanted != Modal || modal == ModalState::Set))
            states.push_back(atom(c, wanted));
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, atom(c, NetWmState), XCB_ATOM_ATOM, 32,
                        uint32_t(states.size()), states.data());
    xcb_flush(c);
}

void RequestMaximise(QWidget* window, Maximise how) {
    xcb_connection_t* c = connection();
    if (!c)
        return;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = xcb_window_t(window->winId());
    message.type = atom(c, NetWmState);
    message.data.data32[0] = how == Maximise::Both ? 1 : 0; // _NET_WM_STATE_ADD / _REMOVE
    message.data.data32[1] = atom(c, MaximizedHorz);
    message.data.data32[2] = atom(c, MaximizedVert);
    message.data.data32[3] = 1; // a normal application
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_send_event(c, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c);
}

MaximisedDirections ReadMaximised(QWidget* window) {
    xcb_connection_t* c = connection();
    if (!c)
        return {};
    const std::vector<xcb_atom_t> states = readStates(c, xcb_window_t(window->winId()));
    return {contains(states, atom(c, MaximizedHorz)), contains(states, atom(c, MaximizedVert))};
}

void Map(QWidget* window) {
    xcb_connection_t* c = connection();
    if (!c)
        return;
    xcb_map_window(c, xcb_window_t(window->winId()));
    xcb_flush(c);
}

Event Decode(const void* xcbEvent) {
    xcb_connection_t* c = connection();
    const auto* generic = static_cast<const xcb_generic_event_t*>(xcbEvent);
    if (!c || !generic)
        return {};
    switch (generic->response_type & ~0x80) {
    case XCB_CLIENT_MESSAGE: {
        const auto* e = static_cast<const xcb_client_message_event_t*>(xcbEvent);
        if (e->format == 32 && e->type == atom(c, WmProtocols) &&
            e->data.data32[0] == atom(c, WmDeleteWindow))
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
        if (e->atom == atom(c, NetWmState))
            return {Event::Kind::StateChanged, e->window};
        break;
    }
    default:
        break;
    }
    return {};
}

} // namespace X11Window
