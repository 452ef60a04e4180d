#pragma once

#include "toolkit/Application.h"

#include <QObject>
#include <functional>
#include <type_traits>

// Connects a signal to a handler method of a window, run through Dispatch: whatever the
// handler throws goes to the failure display. The handler takes the signal's arguments,
// or the sender followed by them (the designed handlers' form), or the sender alone, or
// nothing. Disconnected when either object goes.
template <class Sender, class SignalOwner, class... Args, class Receiver, class Handler>
QMetaObject::Connection ConnectHandler(Sender* sender, void (SignalOwner::*signal)(Args...),
                                       Receiver* receiver, Handler handler) {
    static_assert(std::is_base_of_v<SignalOwner, Sender>);
    return QObject::connect(sender, signal, receiver, [sender, receiver, handler](Args... args) {
        static_cast<void>(sender); // only the handlers that take their sender use it
        Dispatch([&] {
            if constexpr (std::is_invocable_v<Handler, Receiver*, Args...>)
                std::invoke(handler, receiver, args...);
            else if constexpr (std::is_invocable_v<Handler, Receiver*, QObject*, Args...>)
                std::invoke(handler, receiver, static_cast<QObject*>(sender), args...);
            else if constexpr (std::is_invocable_v<Handler, Receiver*, QObject*>)
                std::invoke(handler, receiver, static_cast<QObject*>(sender));
            else
                std::invoke(handler, receiver);
        });
    });
}
