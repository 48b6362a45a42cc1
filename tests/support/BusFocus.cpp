/*
 * Listens on the accessibility bus and collects the focus changes programs announce there. The
 * constructor asks the session bus for the accessibility bus's address, connects, subscribes to
 * the signal and then registers with the registry; the first step that fails leaves its message in
 * m_error and ends the setup. Events reach stateChanged through the event loop and gather in
 * m_heard until take empties it. Calling flush before take makes sure a program's earlier events
 * are in.
 */
#include "BusFocus.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QTest>

namespace {

const QString kName = QStringLiteral("vesk-test-bus-focus");

// The accessibility bus's address, from the session bus's launcher.
QString accessibilityAddress(const QString& session, QString& error)
{
    const QString name = QStringLiteral("vesk-test-bus-focus-session");
    QDBusConnection bus = QDBusConnection::connectToBus(session, name);
    QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                      QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
    // Blocks for up to a minute. A failed connection to the session bus also ends here, as an
    // error reply, so it needs no check of its own.
    const QDBusMessage reply = bus.call(ask, QDBus::Block, 60000);
    if (reply.type() != QDBusMessage::ReplyMessage) error = QStringLiteral("org.a11y.Bus: ") + reply.errorMessage();
    // The local handle is let go first: a named connection closes only once no QDBusConnection
    // object refers to it.
    bus = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(name);
    return reply.arguments().value(0).toString();
}

}  // namespace

BusFocus::BusFocus(const QString& sessionAddress) : m_bus(QString())
{
    const QString address = accessibilityAddress(sessionAddress, m_error);
    if (!ok()) return;
    m_bus = QDBusConnection::connectToBus(address, kName);
    if (!m_bus.isConnected()) {
        m_error = QStringLiteral("the accessibility bus does not answer: ") + m_bus.lastError().message();
        return;
    }
    // The empty service and path match every sender and every object, so one subscription hears
    // all programs.
    if (!m_bus.connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"), QStringLiteral("StateChanged"),
                       this, SLOT(stateChanged(QDBusMessage)))) {
        m_error = QStringLiteral("no listening for focus events: ") + m_bus.lastError().message();
        return;
    }
    // Programs send only the events someone registered for, in the bus's own spelling.
    QDBusMessage reg = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.atspi.Registry"),
                                                      QStringLiteral("/org/a11y/atspi/registry"),
                                                      QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("RegisterEvent"));
    reg << QStringLiteral("Object:StateChanged:Focused");
    const QDBusMessage reply = m_bus.call(reg, QDBus::Block, 60000);
    if (reply.type() != QDBusMessage::ReplyMessage) m_error = QStringLiteral("the registry: ") + reply.errorMessage();
}

BusFocus::~BusFocus()
{
    // The member would otherwise outlive this body and keep the connection open after its name is
    // given up.
    m_bus = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(kName);
}

QList<BusFocus::Event> BusFocus::take()
{
    QList<Event> out;
    out.swap(m_heard);
    return out;
}

bool BusFocus::flush(const QString& owner)
{
    // A question its main thread answers (not a bus-level ping, which a toolkit may
    // answer from a thread of its own): after the events that thread sent before,
    // and the bus keeps one sender's messages in order.
    QDBusMessage ping = QDBusMessage::createMethodCall(owner, QStringLiteral("/org/a11y/atspi/accessible/root"),
                                                       QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("GetRole"));
    bool done = false;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(ping, 60000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [&done, watcher] {
        done = true;
        watcher->deleteLater();
    });
    // An error reply finishes the watcher too, so true means that some answer came, not that the
    // call succeeded.
    const bool answered = QTest::qWaitFor([&] { return done; }, 60000);
    // The lambda writes to a local of this call, so a late answer must not reach it. The watcher
    // stays a child of this object and goes with it.
    if (!answered) disconnect(watcher, nullptr, this, nullptr);
    return answered;
}

void BusFocus::stateChanged(const QDBusMessage& message)
{
    const QVariantList args = message.arguments();
    // The subscription brings changes of every state; the first argument names the state, and the
    // second is nonzero when it was gained.
    if (args.value(0).toString() != QLatin1String("focused")) return;
    m_heard.append({{message.service(), message.path()}, args.value(1).toInt() != 0});
}
