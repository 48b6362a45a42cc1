#include "platform/InstanceChannel.h"

#include "base/FilesGuard.h"

#include "platform/Instances.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QTimer>

namespace {

QByteArray message(const QStringList& arguments)
{
    return QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<QStringList> arguments(const QByteArray& line)
{
    const QJsonDocument doc = QJsonDocument::fromJson(line);
    if (!doc.isArray()) return std::nullopt;
    QStringList out;
    for (const QJsonValue& v : doc.array()) {
        if (!v.isString()) return std::nullopt;
        out << v.toString();
    }
    return out;
}

}  // namespace

QString InstanceChannel::pathFor(const QString& bundleId)
{
    QString name = bundleId.isEmpty() ? QStringLiteral("vesk") : bundleId;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && QFileInfo(runtime).isDir())
        return runtime + QLatin1Char('/') + name;
    return Instances::folder() + QLatin1Char('/') + name + QStringLiteral(".socket");
}

InstanceChannel::InstanceChannel(const QString& path, QObject* parent) : QObject(parent), m_path(path)
{
    connect(&m_server, &QLocalServer::newConnection, this, &InstanceChannel::accept);
}

InstanceChannel::Sent InstanceChannel::handOver(const QString& path, const QStringList& args, int timeoutMs)
{
    QLocalSocket socket;
    QEventLoop loop;
    bool done = false;
    bool connected = false;
    Sent result = Sent::noAnswer;
    QByteArray reply;
    const auto finish = [&](Sent sent) {
        if (done) return;
        done = true;
        result = sent;
        loop.quit();
    };
    QObject::connect(&socket, &QLocalSocket::connected, &loop, [&] {
        connected = true;
        socket.write(message(args));
    });
    QObject::connect(&socket, &QLocalSocket::readyRead, &loop, [&] {
        reply += socket.readAll();
        if (reply.contains('\n')) finish(Sent::taken);
    });
    QObject::connect(&socket, &QLocalSocket::errorOccurred, &loop, [&](QLocalSocket::LocalSocketError) {
        finish(connected ? Sent::noAnswer : Sent::noInstance);
    });
    QTimer::singleShot(timeoutMs, &loop, [&] { finish(connected ? Sent::noAnswer : Sent::noInstance); });
    socket.connectToServer(path);
    if (!done) loop.exec();
    socket.abort();
    return result;
}

InstanceChannel::Claim InstanceChannel::claim(const QStringList& args, int timeoutMs)
{
    Files::makeFolder(QFileInfo(m_path).absolutePath());
    QLockFile lock(m_path + QStringLiteral(".lock"));
    lock.tryLock(timeoutMs);  // a launch that cannot get it goes on: at worst two listen
    switch (handOver(m_path, args, timeoutMs)) {
    case Sent::taken: return Claim::handedOver;
    case Sent::noAnswer: return Claim::noAnswer;
    case Sent::noInstance: break;
    }
    QLocalServer::removeServer(m_path);  // a socket whose instance is gone
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    return m_server.listen(m_path) ? Claim::ours : Claim::failed;
}

void InstanceChannel::setHandler(std::function<void(const QStringList&)> handler)
{
    m_handler = std::move(handler);
    const QList<QStringList> waiting = std::exchange(m_waiting, {});
    for (const QStringList& args : waiting) deliver(args);
}

void InstanceChannel::deliver(const QStringList& args)
{
    if (m_handler) m_handler(args);
    else m_waiting.append(args);
}

void InstanceChannel::accept()
{
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        QPointer<QLocalSocket> guard(socket);
        auto* buffer = new QByteArray;
        connect(socket, &QObject::destroyed, [buffer] { delete buffer; });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A client that never finishes its line is let go.
        QTimer::singleShot(5000, socket, [socket] { socket->abort(); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
            *buffer += socket->readAll();
            if (buffer->size() > maxMessage) {
                socket->abort();
                return;
            }
            const qsizetype end = buffer->indexOf('\n');
            if (end < 0) return;
            const std::optional<QStringList> args = arguments(buffer->left(end));
            socket->write("ok\n");
            socket->disconnectFromServer();
            if (args) deliver(*args);
        });
    }
}
