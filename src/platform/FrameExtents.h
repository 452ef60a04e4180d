#pragma once

#include <QMargins>
#include <optional>

class QWidget;

// The frame the window manager will put around a top-level window that is not mapped
// yet, asked for the way EWMH provides (_NET_REQUEST_FRAME_EXTENTS). Creates the native
// window if need be. Empty where the platform is not X11 or no answer came in time.
std::optional<QMargins> RequestFrameExtents(QWidget* window);
