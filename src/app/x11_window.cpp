/*
 * Talks to the X server directly, through Qt's xcb connection, for two things Qt lacks: adding the
 * skip-taskbar and skip-pager states to a window's _NET_WM_STATE, and finding where a window's
 * client area sits on the root window. Connection and NativeWindow gate every service, so nothing
 * is sent off xcb or for a window not yet created. The state atoms are interned once per process.
 * ClientPositionQuery splits the position request into a non-blocking Ask and a polled Take,
 * keeping one sequence number at a time.
 */
#include "app/x11_window.h"

#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

xcb_connection_t* Connection() {
    // nativeInterface gives null on platforms other than xcb, so Connection answers null there and
    // every caller stops early.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The native window of a created top-level widget, or 0.
xcb_window_t NativeWindow(const QWidget* window) {
    // winId() would create the native window of a widget that has none yet; checking the attribute
    // first answers 0 instead.
    if (window == nullptr || !window->testAttribute(Qt::WA_WState_Created))
        return 0;
    return static_cast<xcb_window_t>(window->winId());
}

struct NetWmAtoms {
    xcb_atom_t state = XCB_ATOM_NONE;
    xcb_atom_t skipTaskbar = XCB_ATOM_NONE;
    xcb_atom_t skipPager = XCB_ATOM_NONE;
};

const NetWmAtoms& Atoms(xcb_connection_t* connection) {
    // Initialised once, with the connection of the first call; all three requests are sent before
    // any reply is awaited, so this costs one round trip rather than three. A name the server
    // fails to intern stays XCB_ATOM_NONE.
    static const NetWmAtoms atoms = [connection] {
        constexpr std::array<const char*, 3> names = {"_NET_WM_STATE", "_NET_WM_STATE_SKIP_TASKBAR",
                                                      "_NET_WM_STATE_SKIP_PAGER"};
        std::array<xcb_intern_atom_cookie_t, 3> cookies{};
        for (std::size_t i = 0; i < names.size(); ++i) {
            const auto length = static_cast<std::uint16_t>(std::strlen(names[i]));
            cookies[i] = xcb_intern_atom(connection, 0, length, names[i]);
        }
        std::array<xcb_atom_t, 3> values{};
        for (std::size_t i = 0; i < names.size(); ++i) {
            xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookies[i], nullptr);
            values[i] = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
            std::free(reply);
        }
        return NetWmAtoms{values[0], values[1], values[2]};
    }();
    return atoms;
}

} // namespace

void SkipTaskbarAndPager(QWidget* window) {
    xcb_connection_t* connection = Connection();
    const xcb_window_t native = NativeWindow(window);
    if (connection == nullptr || native == 0)
        return;
    const NetWmAtoms& atoms = Atoms(connection);
    // Without the state atom there is no property to write; a missing skip atom alone is just
    // passed over in the loop below.
    if (atoms.state == XCB_ATOM_NONE)
        return;

    std::vector<xcb_atom_t> states;
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection, 0, native, atoms.state, XCB_ATOM_ATOM, 0, 1024);
    if (xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr)) {
        if (reply->type == XCB_ATOM_ATOM && reply->format == 32) {
            const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
            // The value length is in bytes: 8 bytes at format 32 give 2 atoms.
            states.assign(data, data + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
    }
    bool changed = false;
    for (xcb_atom_t wanted : {atoms.skipTaskbar, atoms.skipPager}) {
        if (wanted == XCB_ATOM_NONE)
            continue;
        if (std::find(states.begin(), states.end(), wanted) == states.end()) {
            states.push_back(wanted);
            changed = true;
        }
    }
    // Both states were already there, so nothing is written.
    if (!changed)
        return;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, native, atoms.state, XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(states.size()), states.data());
    xcb_flush(connection);
}

namespace {

// The question behind ClientScreenPosition: the client area's origin translated to the root.
std::optional<xcb_translate_coordinates_cookie_t> AskPosition(xcb_connection_t* connection,
                                                              xcb_window_t native) {
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    if (screens.rem == 0)
        return std::nullopt;
    // Translating the window's own (0, 0) into the first screen's root window gives the client
    // area's origin in root coordinates.
    return xcb_translate_coordinates(connection, native, screens.data->root, 0, 0);
}

// Native pixels to Qt's device-independent ones.
QPoint PositionOf(const xcb_translate_coordinates_reply_t& reply, double ratio) {
    // For example, dst_x 300 at a ratio of 1.5 gives 200.
    return {qRound(reply.dst_x / ratio), qRound(reply.dst_y / ratio)};
}

} // namespace

std::optional<QPoint> ClientScreenPosition(const QWidget* window) {
    xcb_connection_t* connection = Connection();
    const xcb_window_t native = NativeWindow(window);
    if (connection == nullptr || native == 0)
        return std::nullopt;
    const auto cookie = AskPosition(connection, native);
    if (!cookie)
        return std::nullopt;
    xcb_translate_coordinates_reply_t* reply =
        xcb_translate_coordinates_reply(connection, *cookie, nullptr);
    if (reply == nullptr)
        return std::nullopt;
    const QPoint position = PositionOf(*reply, window->devicePixelRatioF());
    std::free(reply);
    return position;
}

ClientPositionQuery::~ClientPositionQuery() {
    Drop();
}

void ClientPositionQuery::Drop() {
    if (!Pending_)
        return;
    // Tells xcb to throw the reply away when it arrives, so an abandoned question leaves nothing
    // queued.
    if (xcb_connection_t* connection = Connection())
        xcb_discard_reply(connection, Sequence_);
    Pending_ = false;
}

void ClientPositionQuery::Ask(const QWidget* window) {
    Drop();
    xcb_connection_t* connection = Connection();
    const xcb_window_t native = NativeWindow(window);
    if (connection == nullptr || native == 0)
        return;
    const auto cookie = AskPosition(connection, native);
    if (!cookie)
        return;
    // Without the flush the request could sit in xcb's buffer, and Take would poll for a reply to
    // a request the server never got.
    xcb_flush(connection);
    Sequence_ = cookie->sequence;
    // The ratio at asking time is used, so a later screen change does not rescale this answer.
    Ratio_ = window->devicePixelRatioF();
    Pending_ = true;
}

std::optional<QPoint> ClientPositionQuery::Take() {
    xcb_connection_t* connection = Connection();
    if (!Pending_ || connection == nullptr)
        return std::nullopt;
    void* reply = nullptr;
    xcb_generic_error_t* error = nullptr;
    // Pending_ stays set, so the next Take polls for the same sequence again.
    if (xcb_poll_for_reply(connection, Sequence_, &reply, &error) == 0)
        return std::nullopt; // not yet
    Pending_ = false;
    // An error reply ends the question too; freeing null does nothing.
    std::free(error);
    if (reply == nullptr)
        return std::nullopt;
    const QPoint position =
        PositionOf(*static_cast<const xcb_translate_coordinates_reply_t*>(reply), Ratio_);
    std::free(reply);
    return position;
}
