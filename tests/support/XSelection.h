#pragma once
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QTest>
#include <atomic>
#include <cstdlib>
#include <optional>
#include <poll.h>
#include <thread>
#include <unistd.h>
#include <xcb/xcb.h>

// Another program's side of the X clipboard, on a connection and a thread of its
// own, so the test's main thread stays free to answer as the program would.
namespace XSelection {

inline xcb_atom_t atom(xcb_connection_t* c, const QByteArray& name)
{
    auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.constData()), nullptr);
    const xcb_atom_t a = reply ? reply->atom : 0;
    std::free(reply);
    return a;
}

// Owns CLIPBOARD with these formats (type name, bytes) and answers every request
// for them until it ends; with `answering` false it owns and never answers.
class Owner {
public:
    Owner(const QString& display, QList<QPair<QByteArray, QByteArray>> formats, bool answering = true)
        : m_formats(std::move(formats)), m_answering(answering)
    {
        m_c = xcb_connect(display.toLocal8Bit().constData(), nullptr);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        m_window = xcb_generate_id(m_c);
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        m_clipboard = atom(m_c, "CLIPBOARD");
        m_targets = atom(m_c, "TARGETS");
        for (const auto& f : std::as_const(m_formats)) m_atoms.append(atom(m_c, f.first));
        xcb_set_selection_owner(m_c, m_window, m_clipboard, XCB_CURRENT_TIME);
        // A round trip: the server takes requests from other clients in any order, so
        // the test's next question could otherwise reach it before this ownership.
        std::free(xcb_get_selection_owner_reply(m_c, xcb_get_selection_owner(m_c, m_clipboard), nullptr));
        if (::pipe(m_wake) != 0) m_wake[0] = m_wake[1] = -1;
        m_thread = std::thread([this] { run(); });
    }
    ~Owner()
    {
        if (m_wake[1] >= 0) (void)!::write(m_wake[1], "x", 1);
        m_thread.join();
        xcb_disconnect(m_c);
        for (int fd : m_wake)
            if (fd >= 0) ::close(fd);
    }
    int answered() const { return m_answered; }

private:
    void run()
    {
        for (;;) {
            pollfd fds[2] = {{xcb_get_file_descriptor(m_c), POLLIN, 0}, {m_wake[0], POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) return;
            if (fds[1].revents) return;
            while (xcb_generic_event_t* e = xcb_poll_for_event(m_c)) {
                if ((e->response_type & 0x7f) == XCB_SELECTION_REQUEST && m_answering)
                    answer(reinterpret_cast<xcb_selection_request_event_t*>(e));
                std::free(e);
            }
            if (xcb_connection_has_error(m_c)) return;
        }
    }
    void answer(const xcb_selection_request_event_t* r)
    {
        bool served = false;
        if (r->target == m_targets) {
            QList<xcb_atom_t> list{m_targets};
            list.append(m_atoms);
            xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, r->requestor, r->property, XCB_ATOM_ATOM, 32,
                                uint32_t(list.size()), list.constData());
            served = true;
        }
        for (qsizetype i = 0; i < m_atoms.size() && !served; ++i) {
            if (m_atoms[i] != r->target) continue;
            const QByteArray& bytes = m_formats[i].second;
            xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, r->requestor, r->property, r->target, 8,
                                uint32_t(bytes.size()), bytes.constData());
            served = true;
        }
        xcb_selection_notify_event_t n{};
        n.response_type = XCB_SELECTION_NOTIFY;
        n.requestor = r->requestor;
        n.selection = r->selection;
        n.target = r->target;
        n.property = served ? r->property : xcb_atom_t(XCB_NONE);
        xcb_send_event(m_c, 0, r->requestor, 0, reinterpret_cast<const char*>(&n));
        xcb_flush(m_c);
        ++m_answered;
    }

    QList<QPair<QByteArray, QByteArray>> m_formats;
    bool m_answering;
    xcb_connection_t* m_c = nullptr;
    xcb_window_t m_window = 0;
    xcb_atom_t m_clipboard = 0, m_targets = 0;
    QList<xcb_atom_t> m_atoms;
    int m_wake[2] = {-1, -1};
    std::atomic<int> m_answered{0};
    std::thread m_thread;
};

// Reads one target of CLIPBOARD as another program would, on a thread, while
// the test's event loop runs so an owner in this process can answer. Nothing
// when the owner refuses it.
inline std::optional<QByteArray> read(const QString& display, const QByteArray& target)
{
    std::optional<QByteArray> result;
    std::atomic<bool> done{false};
    std::thread reader([&] {
        xcb_connection_t* c = xcb_connect(display.toLocal8Bit().constData(), nullptr);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        const xcb_window_t w = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        const xcb_atom_t property = atom(c, "TEST_READ");
        xcb_convert_selection(c, w, atom(c, "CLIPBOARD"), atom(c, target), property, XCB_CURRENT_TIME);
        xcb_flush(c);
        while (xcb_generic_event_t* e = xcb_wait_for_event(c)) {
            const bool notify = (e->response_type & 0x7f) == XCB_SELECTION_NOTIFY;
            const bool refused = notify && reinterpret_cast<xcb_selection_notify_event_t*>(e)->property == XCB_NONE;
            std::free(e);
            if (!notify) continue;
            if (!refused) {
                auto* p = xcb_get_property_reply(c, xcb_get_property(c, 1, w, property, XCB_ATOM_ANY, 0, 1 << 24), nullptr);
                if (p)
                    result = QByteArray(static_cast<const char*>(xcb_get_property_value(p)), xcb_get_property_value_length(p));
                std::free(p);
            }
            break;
        }
        xcb_disconnect(c);
        done = true;
    });
    (void)QTest::qWaitFor([&] { return done.load(); }, 20000);
    reader.join();
    return result;
}

}  // namespace XSelection
