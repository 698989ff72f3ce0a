// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QMargins>

#include <functional>
#include <memory>
#include <optional>

class QAbstractNativeEventFilter;
class QWidget;

// What the window asks of an X11 display itself, where Qt offers no call for it. On another
// platform each does nothing and finds nothing.
namespace Pellmora::X11 {

// Empties the names of the top-level window (WM_NAME and _NET_WM_NAME).
void ClearWindowName(const QWidget* window);

// The window manager's frame around the top-level window (_NET_FRAME_EXTENTS) in the window's
// logical pixels, rounded up; nothing until the window manager has set it.
std::optional<QMargins> FrameExtents(const QWidget* window);

// Calls `changed`, from the event loop, each time the window manager sets the window's frame
// extents; the watch ends when the returned filter is destroyed.
std::unique_ptr<QAbstractNativeEventFilter> WatchFrameExtents(const QWidget* window,
                                                              std::function<void()> changed);

}  // namespace Pellmora::X11
