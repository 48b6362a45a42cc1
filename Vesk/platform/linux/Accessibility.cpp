/*
 * Reads and operates other programs' user interfaces over AT-SPI, with blocking D-Bus calls. A
 * search starts at appOf(), which finds a process's root object in the registry; the handle it
 * gives, a bus name with an object path, then leads to children, parents, details and actions.
 * Requests to those objects go through call(), which first has connect() find or renew the
 * accessibility bus. Failures come back as empty results, so a vanished program looks like a
 * missing element. The connection and the process id cache are shared without a lock, so calls
 * must come from one thread at a time.
 */
#include "platform/Accessibility.h"

#include "platform/linux/SessionBusNow.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QHash>
#include <QMutex>

namespace {

const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
// The path AT-SPI gives in place of an object that does not exist, such as the parent of a topmost
// one. The readers below turn it into no handle, so callers never send requests to it.
const QString kNullPath = QStringLiteral("/org/a11y/atspi/null");

using Handle = Accessibility::Handle;

// Unpacks one object reference, a structure of bus name and path. The type is checked first
// because QDBusArgument reads in sequence and has to be entered as what it really holds.
std::optional<Handle> handleFrom(const QVariant& value)
{
    if (!value.canConvert<QDBusArgument>()) return std::nullopt;
    const QDBusArgument arg = value.value<QDBusArgument>();
    if (arg.currentType() != QDBusArgument::StructureType) return std::nullopt;
    QString owner;
    QDBusObjectPath path;
    arg.beginStructure();
    arg >> owner >> path;
    arg.endStructure();
    if (owner.isEmpty() || path.path().isEmpty() || path.path() == kNullPath) return std::nullopt;
    return Handle{owner, path.path()};
}

// Unpacks an array of object references, leaving out null ones. The list can thus be shorter than
// the reply: of three children with a null in the middle, the third comes out at place 1, so
// places here are not AT-SPI child indexes.
QList<Handle> handlesFrom(const QVariant& value)
{
    QList<Handle> out;
    if (!value.canConvert<QDBusArgument>()) return out;
    const QDBusArgument arg = value.value<QDBusArgument>();
    if (arg.currentType() != QDBusArgument::ArrayType) return out;
    arg.beginArray();
    while (!arg.atEnd()) {
        QString owner;
        QDBusObjectPath path;
        arg.beginStructure();
        arg >> owner >> path;
        arg.endStructure();
        // Tested only after the whole structure was read, since the reader must stand at the next
        // element even when this one is dropped.
        if (!owner.isEmpty() && path.path() != kNullPath) out << Handle{owner, path.path()};
    }
    arg.endArray();
    return out;
}

// The roles whose text is worth a further round trip; for others readElement() leaves the text as
// it was, even when fieldText was asked for.
bool holdsText(int role)
{
    using A = Accessibility;
    switch (role) {
    case A::roleText:
    case A::roleEntry:
    case A::roleParagraph:
    case A::rolePasswordText:
    case A::roleLabel:
    case A::roleStatic:
    case A::roleComboBox:
    case A::roleSpinButton: return true;
    default: return false;
    }
}

// The desktop's accessibility bus, reached through the address the session bus
// hands out (org.a11y.Bus), and the applications on it by process id. Every call
// blocks the reading thread only, for at most its time limit.
class AtSpiAccessibility final : public Accessibility {
public:
    // Called here, not left to the base destructor, because by then this class's overrides and
    // members are gone.
    ~AtSpiAccessibility() override { finish(); }

protected:
    std::optional<Handle> appOf(qint64 pid, int timeoutMs) override
    {
        if (!connect(timeoutMs)) return std::nullopt;
        // The registry's root has the running accessible applications as its children, one handle
        // for each.
        const auto reply = call({QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/accessible/root")},
                                kAccessible, QStringLiteral("GetChildren"), {}, timeoutMs);
        if (!reply) return std::nullopt;
        for (const Handle& app : handlesFrom(reply->value(0))) {
            // An owner whose process id cannot be had gives 0, which matches no real process, and
            // the search goes on.
            const qint64 owner = pidOf(app.owner, timeoutMs);
            if (owner == pid) return app;
        }
        return std::nullopt;
    }

    // Gathers an element from separate calls, each with the full time limit: up to seven with all
    // three fields asked for, so 100 ms may become 700. Only a missing role fails the whole read;
    // other parts that get no answer keep their defaults.
    std::optional<Element> readElement(const Handle& h, unsigned fields, int timeoutMs) override
    {
        const auto role = call(h, kAccessible, QStringLiteral("GetRole"), {}, timeoutMs);
        if (!role || role->isEmpty()) return std::nullopt;
        Element e;
        e.role = int(role->first().toUInt());
        if (const auto state = call(h, kAccessible, QStringLiteral("GetState"), {}, timeoutMs); state && !state->isEmpty()) {
            QList<uint> words;
            if (state->first().canConvert<QDBusArgument>()) state->first().value<QDBusArgument>() >> words;
            // The state set comes as two 32-bit words, the low one first: 0x100 and 0x1 make
            // 0x100000100. The high word is widened before the shift, as shifting a 32-bit value
            // by 32 is undefined.
            if (words.size() >= 2) e.states = quint64(words[0]) | (quint64(words[1]) << 32);
        }
        // Qt's bridge answers Get, not GetAll.
        e.name = property(h, QStringLiteral("Name"), timeoutMs).toString();
        e.description = property(h, QStringLiteral("Description"), timeoutMs).toString();
        if ((fields & fieldText) && holdsText(e.role)) {
            // From offset 0 to -1, which AT-SPI takes as the end of the text.
            if (const auto text = call(h, QStringLiteral("org.a11y.atspi.Text"), QStringLiteral("GetText"), {0, -1}, timeoutMs);
                text && !text->isEmpty())
                e.text = text->first().toString();
        }
        if (fields & fieldFrame) {
            // Coordinate type 0 asks for screen coordinates. It is passed as uint because the
            // argument's C++ type decides the D-Bus signature, and an int would not match the
            // method's.
            if (const auto extents = call(h, QStringLiteral("org.a11y.atspi.Component"), QStringLiteral("GetExtents"),
                                          {uint(0)}, timeoutMs);
                extents && !extents->isEmpty() && extents->first().canConvert<QDBusArgument>()) {
                const QDBusArgument arg = extents->first().value<QDBusArgument>();
                int x = 0, y = 0, w = 0, hgt = 0;
                arg.beginStructure();
                arg >> x >> y >> w >> hgt;
                arg.endStructure();
                e.frame = QRect(x, y, w, hgt);
            }
        }
        if (fields & fieldActions) {
            if (const auto actions = call(h, QStringLiteral("org.a11y.atspi.Action"), QStringLiteral("GetActions"), {}, timeoutMs);
                actions && !actions->isEmpty() && actions->first().canConvert<QDBusArgument>()) {
                const QDBusArgument arg = actions->first().value<QDBusArgument>();
                arg.beginArray();
                while (!arg.atEnd()) {
                    QString name, description, binding;
                    arg.beginStructure();
                    arg >> name >> description >> binding;
                    arg.endStructure();
                    // Only the first action's binding is kept, so this test has to come before the
                    // name is added. Names stay in the order received, which makes a name's place
                    // the index doAction() takes.
                    if (e.actions.isEmpty()) e.keyBinding = binding;
                    e.actions << name;
                }
                arg.endArray();
            }
        }
        return e;
    }

    QList<Handle> childrenOf(const Handle& h, int timeoutMs) override
    {
        const auto reply = call(h, kAccessible, QStringLiteral("GetChildren"), {}, timeoutMs);
        if (!reply || reply->isEmpty()) return {};
        return handlesFrom(reply->first());
    }

    std::optional<Handle> parentOf(const Handle& h, int timeoutMs) override
    {
        const auto reply = call(h, kProperties, QStringLiteral("Get"), {kAccessible, QStringLiteral("Parent")}, timeoutMs);
        if (!reply || reply->isEmpty()) return std::nullopt;
        // Properties.Get wraps its value in a variant, which must be opened before the reference
        // inside can be read.
        return handleFrom(reply->first().value<QDBusVariant>().variant());
    }

    // True only when the element itself reports success. A timeout also gives false, though the
    // request may still have reached the program.
    bool grabFocus(const Handle& h, int timeoutMs) override
    {
        const auto reply = call(h, QStringLiteral("org.a11y.atspi.Component"), QStringLiteral("GrabFocus"), {}, timeoutMs);
        return reply && !reply->isEmpty() && reply->first().toBool();
    }

    bool doAction(const Handle& h, int index, int timeoutMs) override
    {
        const auto reply = call(h, QStringLiteral("org.a11y.atspi.Action"), QStringLiteral("DoAction"), {index}, timeoutMs);
        return reply && !reply->isEmpty() && reply->first().toBool();
    }

    // The point is in screen coordinates, by the same type 0 that readElement() uses for frames,
    // so the two can be compared directly.
    std::optional<Handle> childAt(const Handle& h, QPoint point, int timeoutMs) override
    {
        const auto reply = call(h, QStringLiteral("org.a11y.atspi.Component"), QStringLiteral("GetAccessibleAtPoint"),
                                {point.x(), point.y(), uint(0)}, timeoutMs);
        if (!reply || reply->isEmpty()) return std::nullopt;
        return handleFrom(reply->first());
    }

private:
    // Connects once the desktop says where its accessibility bus is.
    bool connect(int timeoutMs)
    {
        // A session bus other than the one asked last hands out a bus of its own.
        const QString session = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
        if (m_bus && m_bus->isConnected() && session == m_session) return true;
        m_session = session;
        const QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                                QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
        const QDBusMessage reply = sessionBusNow().call(ask, QDBus::Block, timeoutMs);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
        const QString address = reply.arguments().first().toString();
        if (address.isEmpty()) return false;
        // Each attempt takes a new name, vesk-accessibility-1, then -2, because connectToBus()
        // hands back the existing connection when a name is already in use.
        const QString name = QStringLiteral("vesk-accessibility-%1").arg(++m_connections);
        m_bus = QDBusConnection::connectToBus(address, name);
        // Bus names mean something only on the bus that gave them out; an old entry could pair a
        // name on the new bus with the wrong process.
        m_pids.clear();
        return m_bus->isConnected();
    }

    // Asks the bus itself, not the program, which process owns a name. It uses m_bus directly, so
    // a connect() must have succeeded before. Failures answer 0 and are not remembered, so the
    // next search asks again.
    qint64 pidOf(const QString& owner, int timeoutMs)
    {
        if (const auto known = m_pids.constFind(owner); known != m_pids.constEnd()) return *known;
        QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                                          QStringLiteral("org.freedesktop.DBus"),
                                                          QStringLiteral("GetConnectionUnixProcessID"));
        ask << owner;
        const QDBusMessage reply = m_bus->call(ask, QDBus::Block, timeoutMs);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return 0;
        const qint64 pid = reply.arguments().first().toLongLong();
        m_pids.insert(owner, pid);
        return pid;
    }

    QVariant property(const Handle& h, const QString& name, int timeoutMs)
    {
        const auto reply = call(h, kProperties, QStringLiteral("Get"), {kAccessible, name}, timeoutMs);
        if (!reply || reply->isEmpty()) return {};
        return reply->first().value<QDBusVariant>().variant();
    }

    // Sends one request and waits. Nothing means no connection, an error reply or a timeout; an
    // empty list means the method answered without values. That is why callers test for both
    // before taking the first value.
    std::optional<QVariantList> call(const Handle& h, const QString& interface, const QString& method,
                                     const QVariantList& args, int timeoutMs)
    {
        if (!connect(timeoutMs)) return std::nullopt;
        QDBusMessage message = QDBusMessage::createMethodCall(h.owner, h.path, interface, method);
        message.setArguments(args);
        const QDBusMessage reply = m_bus->call(message, QDBus::Block, timeoutMs);
        if (reply.type() != QDBusMessage::ReplyMessage) return std::nullopt;
        return reply.arguments();
    }

    // Empty until the first request connects; building the object touches no bus.
    std::optional<QDBusConnection> m_bus;
    QString m_session;
    QHash<QString, qint64> m_pids;
    int m_connections = 0;
};

}  // namespace

std::unique_ptr<Accessibility> Accessibility::makeNative()
{
    return std::make_unique<AtSpiAccessibility>();
}
