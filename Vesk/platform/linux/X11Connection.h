#pragma once
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <xcb/xcb.h>

class QSocketNotifier;

// Frees what xcb hands out (replies, events, errors).
struct XcbFree {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using XcbReply = std::unique_ptr<T, XcbFree>;

// One xcb connection to an X display, shared by the X11 services: interned atoms,
// the first screen's root window, and one socket notifier that hands every event
// to the services listening. It is ours, not the toolkit's, so the services see
// the desktop under any Qt platform (offscreen included). Main thread only.
class X11Connection : public QObject {
    Q_OBJECT
public:
    // The connection to `display` ($DISPLAY when empty), opened on first use and
    // shared while anyone holds it; null when there is no X server to reach or the
    // session is Wayland (XWayland serves only its own clients).
    static std::shared_ptr<X11Connection> open(const QString& display = {});

    ~X11Connection() override;

    xcb_connection_t* connection() const { return m_connection; }
    xcb_window_t root() const { return m_screen->root; }
    const xcb_screen_t* screen() const { return m_screen; }
    QString display() const { return m_display; }
    // False once the server went away.
    bool alive() const;

    xcb_atom_t atom(const char* name);
    QByteArray atomName(xcb_atom_t atom);
    bool hasExtension(const char* name);
    // The server's major opcode of an extension xcb knows, or 0 without it.
    quint8 opcode(xcb_extension_t* extension);

    // Every event read from now on goes to `handler` while `context` lives.
    void listen(QObject* context, std::function<void(const xcb_generic_event_t*)> handler);

    // Reads events (handing each to the listeners) until one satisfies `match` or
    // `milliseconds` have passed; that one is returned, else null. The bounded wait
    // for an answer of another program; nothing else runs meanwhile.
    XcbReply<xcb_generic_event_t> waitFor(const std::function<bool(const xcb_generic_event_t*)>& match, int milliseconds);

    // Adds to the core events this connection takes from the root window.
    void selectRootEvents(uint32_t mask);

    // A small window of ours, never shown, for selections and property exchanges.
    xcb_window_t helperWindow();

    // The window property as bytes (format and type out), or empty when absent.
    QByteArray property(xcb_window_t window, xcb_atom_t property, xcb_atom_t type = XCB_ATOM_ANY,
                        xcb_atom_t* typeOut = nullptr, quint8* formatOut = nullptr);
    QList<quint32> cardinals(xcb_window_t window, xcb_atom_t property, xcb_atom_t type = XCB_ATOM_ANY);

    // Takes the keyboard (a grab of ours): keys typed from now on come to this
    // connection instead of the focused window, until releaseKeyboard(). False when
    // another client holds it.
    bool holdKeyboard();
    void releaseKeyboard();
    bool keyboardHeld() const { return m_heldFrom && !m_heldUntil; }
    // Whether the event was made while the keyboard was held, told by its sequence
    // number, so a key read after the release is still known as one the hold took.
    bool madeWhileHeld(const xcb_generic_event_t* event);
    // The requests from `first` to `last` sent keys of our own making (not the user's
    // typing): events they caused are told by their sequence numbers.
    void sentOwnKeys(unsigned first, unsigned last);
    bool madeByOwnKeys(const xcb_generic_event_t* event);

    void flush();
    // After a reply read outside this class: hands out, from the event loop, the events it brought along.
    void drainSoon();

    // Reads what has arrived; the socket notifier calls it.
    void readEvents();
    // Takes in every event the server has sent up to now (a round trip) without handing
    // them out: `look` sees each, and the listeners get them later from the event loop,
    // in order. For a moment when they must not run (the server grabbed).
    void readAhead(const std::function<void(const xcb_generic_event_t*)>& look);

Q_SIGNALS:
    void lost();

private:
    X11Connection(xcb_connection_t* connection, const QString& display);
    void dispatch(const xcb_generic_event_t* event);
    void readQueued();
    void handOutAhead();

    xcb_connection_t* m_connection = nullptr;
    const xcb_screen_t* m_screen = nullptr;
    QString m_display;
    QSocketNotifier* m_notifier = nullptr;
    QHash<QByteArray, xcb_atom_t> m_atoms;
    struct Listener {
        QPointer<QObject> context;
        std::function<void(const xcb_generic_event_t*)> handler;
    };
    QList<Listener> m_listeners;
    xcb_window_t m_helper = 0;
    uint32_t m_rootMask = 0;
    bool m_drainPosted = false;
    bool m_lost = false;
    // The requests that took and let go of the keyboard.
    std::optional<unsigned> m_heldFrom, m_heldUntil;
    QList<std::pair<unsigned, unsigned>> m_ownKeys;
    // Read ahead, still to be handed out.
    std::deque<XcbReply<xcb_generic_event_t>> m_ahead;
};
