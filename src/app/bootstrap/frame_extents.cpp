#include "app/bootstrap/frame_extents.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>
#include <QWindow>

#ifdef VN_HAS_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#endif

namespace vn {

#ifdef VN_HAS_XCB
namespace {

struct FreeReply
{
    void operator()(void *reply) const { std::free(reply); }
};
template<typename T> using Reply = std::unique_ptr<T, FreeReply>;

enum Atom { Supported, Request, Extents, State, MaximisedVert, MaximisedHorz, AtomCount };

// The atoms above, asked for together: one round trip. False when one is missing.
bool internAtoms(xcb_connection_t *c, xcb_atom_t (&atoms)[AtomCount])
{
    static constexpr const char *kNames[AtomCount]
        = { "_NET_SUPPORTED", "_NET_REQUEST_FRAME_EXTENTS", "_NET_FRAME_EXTENTS", "_NET_WM_STATE",
              "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ" };
    xcb_intern_atom_cookie_t cookies[AtomCount];
    for (int i = 0; i < AtomCount; ++i)
        cookies[i] = xcb_intern_atom(c, 0, uint16_t(qstrlen(kNames[i])), kNames[i]);
    bool all = true;
    for (int i = 0; i < AtomCount; ++i) {
        const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookies[i], nullptr));
        atoms[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        all = all && atoms[i] != XCB_ATOM_NONE;
    }
    return all;
}

// The manager lists the request among what it supports (EWMH's _NET_SUPPORTED on the root).
bool supports(xcb_connection_t *c, xcb_window_t root, xcb_atom_t supported, xcb_atom_t request)
{
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, supported, XCB_ATOM_ATOM, 0, 4096), nullptr));
    if (!reply || reply->format != 32)
        return false;
    const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / int(sizeof(xcb_atom_t));
    for (int i = 0; i < count; ++i) {
        if (atoms[i] == request)
            return true;
    }
    return false;
}

// _NET_FRAME_EXTENTS of the window (left, right, top, bottom), once the manager has set it.
std::optional<QMargins> extents(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property)
{
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, property, XCB_ATOM_CARDINAL, 0, 4), nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16)
        return std::nullopt;
    const auto *v = static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
    return QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));
}

} // namespace
#endif

std::optional<QMargins> frameExtentsBeforeShow(
    QWindow *window, bool maximised, std::chrono::milliseconds wait)
{
#ifdef VN_HAS_XCB
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !window || !window->handle())
        return std::nullopt;
    xcb_connection_t *c = x11->connection();
    if (!c)
        return std::nullopt;
    const auto id = xcb_window_t(window->winId());
    const xcb_query_tree_cookie_t treeCookie = xcb_query_tree(c, id);
    xcb_atom_t atoms[AtomCount];
    const bool named = internAtoms(c, atoms);
    const Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, treeCookie, nullptr));
    if (!named || !tree || !supports(c, tree->root, atoms[Supported], atoms[Request]))
        return std::nullopt;

    // The state an unmapped window shows the manager is its property (Qt writes it as it maps
    // the window): a maximised frame is often thinner than the normal one.
    if (maximised) {
        const xcb_atom_t both[] = { atoms[MaximisedVert], atoms[MaximisedHorz] };
        xcb_change_property(c, XCB_PROP_MODE_APPEND, id, atoms[State], XCB_ATOM_ATOM, 32, 2, both);
    }

    xcb_client_message_event_t message {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = atoms[Request];
    xcb_send_event(c, 0, tree->root,
        XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<const char *>(&message));
    xcb_flush(c);

    // The manager sets the property as it handles the request: a round trip or two.
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (const std::optional<QMargins> found = extents(c, id, atoms[Extents])) {
            const qreal ratio = window->devicePixelRatio();
            const QMargins &m = *found;
            return QMargins(qRound(m.left() / ratio), qRound(m.top() / ratio),
                qRound(m.right() / ratio), qRound(m.bottom() / ratio));
        }
        if (clock.elapsed() >= wait.count())
            return std::nullopt;
        QThread::usleep(200);
    }
#else
    Q_UNUSED(window);
    Q_UNUSED(maximised);
    Q_UNUSED(wait);
    return std::nullopt;
#endif
}

void flushWindowSystem()
{
#ifdef VN_HAS_XCB
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    // The offscreen platform answers the interface without a connection of its own.
    if (xcb_connection_t *c = x11 ? x11->connection() : nullptr)
        xcb_flush(c);
#endif
}

} // namespace vn
