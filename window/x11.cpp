// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#include "window/x11.hpp"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#if defined(PELLMORA_X11) && QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace Pellmora::X11 {

#if defined(PELLMORA_X11) && QT_CONFIG(xcb)

namespace {

// The display connection, when the window is on one.
xcb_connection_t* Connection(const QWidget* window) {
  // Other platforms may offer the X11 interface too (offscreen does, without a connection).
  if (QGuiApplication::platformName() != QLatin1String("xcb") || window->internalWinId() == 0) {
    return nullptr;
  }
  const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 != nullptr ? x11->connection() : nullptr;
}

// internalWinId() reads the id without creating a native window, as winId() would. It is 0 until
// one exists, so callers go through Connection() first, which turns that case away.
xcb_window_t Id(const QWidget* window) {
  return static_cast<xcb_window_t>(window->internalWinId());
}

// Waits for the server's answer, so each call costs a round trip. The 0 passed for only_if_exists
// makes the server create a name it does not know yet; XCB_ATOM_NONE therefore means that the
// request failed.
xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  const xcb_intern_atom_cookie_t cookie =
      xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
  const xcb_atom_t found = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  // xcb allocates replies with malloc and leaves them to the caller; free also accepts the null of
  // a failed request.
  std::free(reply);
  return found;
}

constexpr const char* kFrameExtents = "_NET_FRAME_EXTENTS";

// Sees the application's native events and picks out changes of one property on one window. The
// window id is read once, at construction, so the native window must exist by then.
class FrameExtentsWatch : public QAbstractNativeEventFilter {
 public:
  FrameExtentsWatch(const QWidget* window, xcb_atom_t atom, std::function<void()> changed)
      : window_(window), id_(Id(window)), atom_(atom), changed_(std::move(changed)) {}

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* /*result*/) override {
    if (eventType != "xcb_generic_event_t") {
      return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit of response_type only marks events sent by another client, so it is masked off:
    // 156 & 0x7F gives 28, the same PropertyNotify as a plain 28.
    if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) {
      return false;
    }
    const auto* notify = static_cast<const xcb_property_notify_event_t*>(message);
    // window_ becomes null when the widget is destroyed, which keeps a late event from starting a
    // timer on it.
    if (notify->window == id_ && notify->atom == atom_ && window_ != nullptr) {
      // Qt has yet to see the event; the window reacts once it has.
      QTimer::singleShot(0, window_, changed_);
    }
    // False lets Qt go on to handle the event itself, even when it matched.
    return false;
  }

 private:
  QPointer<const QWidget> window_;
  xcb_window_t id_;
  xcb_atom_t atom_;
  std::function<void()> changed_;
};

}  // namespace

void ClearWindowName(const QWidget* window) {
  xcb_connection_t* connection = Connection(window);
  if (connection == nullptr) {
    return;
  }
  const xcb_atom_t utf8 = Atom(connection, "UTF8_STRING");
  // Replacing the value with zero elements leaves both properties in place but empty, rather than
  // deleting them.
  for (const xcb_atom_t name : {xcb_atom_t{XCB_ATOM_WM_NAME}, Atom(connection, "_NET_WM_NAME")}) {
    if (name != XCB_ATOM_NONE && utf8 != XCB_ATOM_NONE) {
      xcb_change_property(connection, XCB_PROP_MODE_REPLACE, Id(window), name, utf8, 8, 0, nullptr);
    }
  }
  // No reply is awaited for the changes, so without the flush they could sit in xcb's output
  // buffer.
  xcb_flush(connection);
}

std::optional<QMargins> FrameExtents(const QWidget* window) {
  xcb_connection_t* connection = Connection(window);
  if (connection == nullptr) {
    return std::nullopt;
  }
  const xcb_atom_t atom = Atom(connection, kFrameExtents);
  if (atom == XCB_ATOM_NONE) {
    return std::nullopt;
  }
  // The length is counted in 32-bit units, so 4 asks for the 16 bytes that are checked below.
  const xcb_get_property_cookie_t cookie =
      xcb_get_property(connection, 0, Id(window), atom, XCB_ATOM_CARDINAL, 0, 4);
  xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
  std::optional<QMargins> extents;
  // A property that is not set comes back with format 0 and one of another type with no value, so
  // both end as nullopt.
  if (reply != nullptr && reply->format == 32 && xcb_get_property_value_length(reply) == 16) {
    // Left, right, top and bottom, in the display's pixels.
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
    const double ratio = window->devicePixelRatioF();
    const auto logical = [ratio](std::uint32_t pixels) {
      // Rounds up so that the margin never falls short of the frame: 37 pixels at a ratio of 1.5
      // are 24.67, which gives 25.
      return static_cast<int>(std::ceil(pixels / ratio));
    };
    // QMargins takes left, top, right, bottom, hence the order 0, 2, 1, 3.
    extents =
        QMargins(logical(values[0]), logical(values[2]), logical(values[1]), logical(values[3]));
  }
  std::free(reply);
  return extents;
}

// The caller owns the filter and keeps it for as long as it wants calls; destroying it also
// removes it from the application. Without an X11 connection the result is null and changed is
// never called.
std::unique_ptr<QAbstractNativeEventFilter> WatchFrameExtents(const QWidget* window,
                                                              std::function<void()> changed) {
  xcb_connection_t* connection = Connection(window);
  if (connection == nullptr) {
    return nullptr;
  }
  auto watch = std::make_unique<FrameExtentsWatch>(window, Atom(connection, kFrameExtents),
                                                   std::move(changed));
  QCoreApplication::instance()->installNativeEventFilter(watch.get());
  return watch;
}

#else

// Without xcb support these give the same results as the versions above do without a connection,
// so callers need no case of their own.
void ClearWindowName(const QWidget* /*window*/) {}

std::optional<QMargins> FrameExtents(const QWidget* /*window*/) { return std::nullopt; }

std::unique_ptr<QAbstractNativeEventFilter> WatchFrameExtents(const QWidget* /*window*/,
                                                              std::function<void()> /*changed*/) {
  return nullptr;
}

#endif

}  // namespace Pellmora::X11
