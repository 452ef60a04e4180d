#include "PingProbe.h"

#include <cstring>
#include <stdexcept>
#include <vector>
#include <xcb/xcb.h>

namespace {

std::uint32_t Atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
    const std::uint32_t atom = reply ? reply->atom : 0;
    std::free(reply);
    return atom;
}

} // namespace

PingProbe::PingProbe(const std::string& display, std::uint32_t window) : window_(window) {
    connection_ = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(connection_))
        throw std::runtime_error("ping probe: cannot connect to " + display);
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    protocols_ = Atom(connection_, "WM_PROTOCOLS");
    ping_ = Atom(connection_, "_NET_WM_PING");
    // The answer is sent to the root window for those that watch its children.
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection_);
    begun_ = lastUnsettled_ = Clock::now();
    thread_ = std::thread([this] { Run(); });
}

PingProbe::~PingProbe() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    thread_.join();
    xcb_disconnect(connection_);
}

void PingProbe::Begin() {
    std::lock_guard lock(mutex_);
    begun_ = lastUnsettled_ = Clock::now();
    longest_ = {};
    sent_ = answered_ = 0;
    // A ping still waiting from before counts from now on: its hold is this action's too.
    for (auto& [serial, sent] : waiting_)
        sent = begun_;
}

double PingProbe::LongestHoldMs() {
    std::lock_guard lock(mutex_);
    Clock::duration longest = longest_;
    const auto now = Clock::now();
    for (const auto& [serial, sent] : waiting_)
        longest = std::max(longest, now - sent);
    return std::chrono::duration<double, std::milli>(longest).count();
}

std::chrono::milliseconds PingProbe::SettledFor(std::chrono::milliseconds within) {
    std::lock_guard lock(mutex_);
    const auto now = Clock::now();
    Clock::time_point unsettled = lastUnsettled_;
    for (const auto& [serial, sent] : waiting_)
        if (now - sent > within)
            unsettled = std::max(unsettled, now);
    return std::chrono::duration_cast<std::chrono::milliseconds>(now - unsettled);
}

int PingProbe::Sent() {
    std::lock_guard lock(mutex_);
    return sent_;
}

int PingProbe::Answered() {
    std::lock_guard lock(mutex_);
    return answered_;
}

void PingProbe::Run() {
    auto next = Clock::now();
    for (;;) {
        const auto now = Clock::now();
        {
            std::lock_guard lock(mutex_);
            if (stop_)
                return;
            if (now >= next) {
                Send(now);
                next += kInterval;
            }
        }
        Receive(now);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void PingProbe::Send(Clock::time_point now) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window_;
    event.type = protocols_;
    event.data.data32[0] = ping_;
    event.data.data32[1] = serial_; // the "timestamp", given back in the answer
    event.data.data32[2] = window_;
    xcb_send_event(connection_, 0, window_, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(connection_);
    waiting_[serial_++] = now;
    ++sent_;
}

void PingProbe::Receive(Clock::time_point now) {
    while (xcb_generic_event_t* e = xcb_poll_for_event(connection_)) {
        if ((e->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
            const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(e);
            if (m->type == protocols_ && m->data.data32[0] == ping_ &&
                m->data.data32[2] == window_) {
                std::lock_guard lock(mutex_);
                const auto found = waiting_.find(m->data.data32[1]);
                if (found != waiting_.end()) {
                    const auto hold = now - found->second;
                    longest_ = std::max(longest_, hold);
                    if (hold > std::chrono::milliseconds(100))
                        lastUnsettled_ = now;
                    waiting_.erase(found);
                    ++answered_;
                }
            }
        }
        std::free(e);
    }
}
