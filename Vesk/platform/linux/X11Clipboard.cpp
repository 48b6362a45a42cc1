#include "platform/linux/X11Clipboard.h"

#include "base/Log.h"
#include "platform/linux/X11Connection.h"

#include <QClipboard>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QScopedValueRollback>
#include <xcb/xfixes.h>

namespace {

// Targets that describe the selection or ask for an action rather than hold data.
bool meta(const QByteArray& name)
{
    static const QList<QByteArray> names{"TARGETS", "TIMESTAMP", "MULTIPLE", "SAVE_TARGETS", "DELETE", "INSERT_SELECTION",
                                         "INSERT_PROPERTY", "INCR", "_QT_SELECTION", "ATOM_PAIR"};
    return names.contains(name) || name.isEmpty();
}

// Whether the toolkit itself draws on X11, with its own clipboard on the server.
bool toolkitOnX11() { return qGuiApp && QGuiApplication::platformName() == QLatin1String("xcb"); }

// What the toolkit serves while it owns the selection: it says when a program reads its data.
class ServedMimeData final : public QMimeData {
public:
    explicit ServedMimeData(std::function<void()> read) : m_read(std::move(read)) {}

protected:
    QVariant retrieveData(const QString& type, QMetaType as) const override
    {
        m_read();
        return QMimeData::retrieveData(type, as);
    }

private:
    std::function<void()> m_read;
};

}  // namespace

X11Clipboard::X11Clipboard(std::shared_ptr<X11Connection> x11, int waitMs) : m_x11(std::move(x11)), m_waitMs(waitMs)
{
    xcb_connection_t* c = m_x11->connection();
    m_window = m_x11->helperWindow();
    m_clipboard = m_x11->atom("CLIPBOARD");
    if (const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_xfixes_id); ext && ext->present) {
        XcbReply<xcb_xfixes_query_version_reply_t> version(
            xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr));
        if (version) {
            m_xfixesEvent = ext->first_event;
            xcb_xfixes_select_selection_input(c, m_window, m_clipboard,
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                                  XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                                  XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
        }
    }
    if (!m_xfixesEvent) Log::line(QStringLiteral("clipboard: no XFixes; changes by other programs are not counted"));
    m_x11->flush();
    m_x11->listen(this, [this](const xcb_generic_event_t* e) { xEvent(e); });
}

X11Clipboard::~X11Clipboard()
{
    if (m_owning && m_x11->alive()) {
        xcb_set_selection_owner(m_x11->connection(), XCB_NONE, m_clipboard, XCB_CURRENT_TIME);
        m_x11->flush();
    }
}

void X11Clipboard::setText(const QString& text) { setContent(textContent(text)); }

void X11Clipboard::setContent(const Content& content)
{
    if (toolkitOnX11()) {
        // The toolkit has a connection of its own to this server: were we the owner, its
        // paste into our own fields would wait on this thread for our answer. It owns instead.
        QPointer<X11Clipboard> self(this);
        auto* data = new ServedMimeData([self] {
            if (self && !self->m_reading) ++self->m_reads;
        });
        const QString text = textOf(content);
        if (!text.isEmpty()) data->setText(text);
        for (const Format& f : content) {
            // The text types are the toolkit's to offer, from the text above.
            const bool textType = f.type == QLatin1String("UTF8_STRING") || f.type == QLatin1String("STRING") ||
                                  f.type == QLatin1String("TEXT") || f.type.startsWith(QLatin1String("text/plain"));
            if (!textType) data->setData(f.type, f.bytes);
        }
        m_owning = false;
        m_content.clear();
        QGuiApplication::clipboard()->setMimeData(data);
        // The owner changed on the server already; its notice is counted as it comes, and
        // waited for here (the server sends it at once) so the count has moved on return.
        (void)m_x11->waitFor(
            [this](const xcb_generic_event_t* e) {
                return m_xfixesEvent && (e->response_type & 0x7f) == m_xfixesEvent + XCB_XFIXES_SELECTION_NOTIFY;
            },
            m_xfixesEvent ? m_waitMs : 0);
        ++m_count;
        return;
    }
    m_content = content;
    m_owning = true;
    ++m_count;
    xcb_set_selection_owner(m_x11->connection(), m_window, m_clipboard, XCB_CURRENT_TIME);
    m_x11->flush();
}

qint64 X11Clipboard::changeCount() const
{
    // Changes already on their way count before the answer.
    m_x11->readEvents();
    return m_count;
}

std::optional<qint64> X11Clipboard::readsByOthers()
{
    // Requests on their way are answered first.
    m_x11->readEvents();
    return m_reads;
}

QString X11Clipboard::text() const
{
    if (m_owning) return textOf(m_content);
    return textOf(read(true));
}

Clipboard::Content X11Clipboard::save()
{
    m_x11->readEvents();
    if (m_owning) return m_content;
    return read(false);
}

Clipboard::Content X11Clipboard::read(bool textOnly) const
{
    Content content;
    // Our own toolkit owning the selection could not answer while we wait on its thread.
    if (toolkitOnX11() && QGuiApplication::clipboard()->ownsClipboard()) {
        const QScopedValueRollback reading(m_reading, true);
        if (const QMimeData* data = QGuiApplication::clipboard()->mimeData()) {
            if (textOnly) return textContent(data->text());
            for (const QString& type : data->formats()) content.append({type, data->data(type)});
        }
        return content;
    }
    xcb_connection_t* c = m_x11->connection();
    XcbReply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, m_clipboard), nullptr));
    if (!owner || owner->owner == XCB_NONE) return content;
    // One bound for the whole read: an owner that stalls costs it once.
    const QDeadlineTimer deadline(m_waitMs);
    const auto targets = convert(m_x11->atom("TARGETS"), deadline.remainingTime());
    if (!targets) {
        Log::line(QStringLiteral("clipboard: the owner did not answer"));
        return content;
    }
    QList<xcb_atom_t> wanted;
    for (qsizetype i = 0; i + 4 <= targets->size(); i += 4) {
        xcb_atom_t atom;
        memcpy(&atom, targets->constData() + i, 4);
        const QByteArray name = m_x11->atomName(atom);
        if (meta(name) || wanted.contains(atom)) continue;
        if (textOnly && name != "UTF8_STRING" && name != "text/plain;charset=utf-8" && name != "STRING") continue;
        wanted.append(atom);
    }
    for (const xcb_atom_t atom : wanted) {
        const auto bytes = convert(atom, deadline.remainingTime());
        if (!bytes) {
            if (deadline.hasExpired()) break;
            continue;  // refused: left out, as a type whose data cannot be read
        }
        content.append({QString::fromLatin1(m_x11->atomName(atom)), *bytes});
        if (textOnly) break;
    }
    return content;
}

std::optional<QByteArray> X11Clipboard::convert(quint32 target, qint64 waitMs) const
{
    if (waitMs <= 0) return std::nullopt;
    xcb_connection_t* c = m_x11->connection();
    const xcb_atom_t property = m_x11->atom("VESK_CLIPBOARD");
    xcb_delete_property(c, m_window, property);
    xcb_convert_selection(c, m_window, m_clipboard, target, property, XCB_CURRENT_TIME);
    const QDeadlineTimer deadline(waitMs);
    const auto reply = m_x11->waitFor(
        [&](const xcb_generic_event_t* e) {
            if ((e->response_type & 0x7f) != XCB_SELECTION_NOTIFY) return false;
            const auto* n = reinterpret_cast<const xcb_selection_notify_event_t*>(e);
            return n->requestor == m_window && n->selection == m_clipboard && n->target == target;
        },
        int(waitMs));
    if (!reply) return std::nullopt;
    const auto* notify = reinterpret_cast<const xcb_selection_notify_event_t*>(reply.get());
    if (notify->property == XCB_NONE) return std::nullopt;
    xcb_atom_t type = XCB_ATOM_NONE;
    QByteArray bytes = m_x11->property(m_window, property, XCB_ATOM_ANY, &type);
    xcb_delete_property(c, m_window, property);
    if (type != m_x11->atom("INCR")) {
        m_x11->flush();
        return bytes;
    }
    // Large data comes in chunks: each deletion of the property asks for the next; an empty chunk ends it.
    bytes.clear();
    m_x11->flush();
    for (;;) {
        const auto chunk = m_x11->waitFor(
            [&](const xcb_generic_event_t* e) {
                if ((e->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
                const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(e);
                return p->window == m_window && p->atom == property && p->state == XCB_PROPERTY_NEW_VALUE;
            },
            int(deadline.remainingTime()));
        if (!chunk) return std::nullopt;
        const QByteArray next = m_x11->property(m_window, property);
        xcb_delete_property(c, m_window, property);
        m_x11->flush();
        if (next.isEmpty()) return bytes;
        bytes.append(next);
    }
}

void X11Clipboard::xEvent(const xcb_generic_event_t* event)
{
    const uint8_t type = event->response_type & 0x7f;
    if (m_xfixesEvent && type == m_xfixesEvent + XCB_XFIXES_SELECTION_NOTIFY) {
        const auto* n = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event);
        // Our own writes were counted when made.
        if (n->selection == m_clipboard && n->owner != m_window) ++m_count;
    } else if (type == XCB_SELECTION_CLEAR) {
        const auto* clear = reinterpret_cast<const xcb_selection_clear_event_t*>(event);
        if (clear->selection == m_clipboard && clear->owner == m_window) {
            m_owning = false;
            m_content.clear();
        }
    } else if (type == XCB_SELECTION_REQUEST) {
        answer(event);
    }
}

void X11Clipboard::answer(const xcb_generic_event_t* event)
{
    const auto* request = reinterpret_cast<const xcb_selection_request_event_t*>(event);
    if (request->owner != m_window) return;
    xcb_connection_t* c = m_x11->connection();
    xcb_atom_t property = request->property == XCB_NONE ? request->target : request->property;  // an old client
    const QByteArray target = m_x11->atomName(request->target);
    bool served = false;
    if (m_owning && request->selection == m_clipboard) {
        if (target == "TARGETS") {
            QList<xcb_atom_t> atoms{request->target, m_x11->atom("TIMESTAMP")};
            for (const Format& f : std::as_const(m_content)) atoms.append(m_x11->atom(f.type.toLatin1().constData()));
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, request->requestor, property, XCB_ATOM_ATOM, 32,
                                uint32_t(atoms.size()), atoms.constData());
            served = true;
        } else if (target == "TIMESTAMP") {
            const uint32_t zero = 0;
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, request->requestor, property, XCB_ATOM_INTEGER, 32, 1, &zero);
            served = true;
        } else {
            // Data past one request's size would need the incremental transfer; such a format is refused.
            const uint64_t limit = uint64_t(xcb_get_maximum_request_length(c)) * 4 - 64;
            for (const Format& f : std::as_const(m_content)) {
                if (f.type.toLatin1() != target) continue;
                if (uint64_t(f.bytes.size()) > limit) break;
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, request->requestor, property, request->target, 8,
                                    uint32_t(f.bytes.size()), f.bytes.constData());
                served = true;
                ++m_reads;
                break;
            }
        }
    }
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request->time;
    notify.requestor = request->requestor;
    notify.selection = request->selection;
    notify.target = request->target;
    notify.property = served ? property : xcb_atom_t(XCB_NONE);
    xcb_send_event(c, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
    m_x11->flush();
}
