#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>

struct xcb_connection_t;

// Asks a window whether its program answers, the way a window manager does: a
// _NET_WM_PING every 50 ms on a connection of its own, from a thread of its own. The
// program answers from its event loop, so the time a ping waits for its answer is the
// time the loop is held. Holds are gathered per action: Begin() starts one.
class PingProbe {
public:
    PingProbe(const std::string& display, std::uint32_t window);
    ~PingProbe();
    PingProbe(const PingProbe&) = delete;
    PingProbe& operator=(const PingProbe&) = delete;

    static constexpr std::chrono::milliseconds kInterval{50};

    void Begin();
    // The longest a ping waited for its answer since Begin(), a ping still waiting
    // included, in milliseconds.
    double LongestHoldMs();
    // How long every ping sent has been answered within `within`: the time since the
    // last one that was not (or since Begin()).
    std::chrono::milliseconds SettledFor(std::chrono::milliseconds within);
    // Pings sent and answered since Begin().
    int Sent();
    int Answered();

private:
    using Clock = std::chrono::steady_clock;
    void Run();
    void Send(Clock::time_point now);
    void Receive(Clock::time_point now);

    xcb_connection_t* connection_ = nullptr;
    std::uint32_t window_;
    std::uint32_t root_ = 0;
    std::uint32_t protocols_ = 0;
    std::uint32_t ping_ = 0;

    std::mutex mutex_;
    std::map<std::uint32_t, Clock::time_point> waiting_; // by the ping's serial
    std::uint32_t serial_ = 1;
    Clock::time_point begun_;
    Clock::time_point lastUnsettled_;
    Clock::duration longest_{};
    int sent_ = 0;
    int answered_ = 0;
    bool stop_ = false;
    std::thread thread_;
};
