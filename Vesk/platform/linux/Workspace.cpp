#include "platform/Workspace.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>

namespace {

class NativeWorkspace final : public Workspace {
public:
    bool reveal(const QString& path) override
    {
        const QString absolute = QFileInfo(path).absoluteFilePath();
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
        call << QStringList{QUrl::fromLocalFile(absolute).toString()} << QString();
        const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 3000);
        if (reply.type() == QDBusMessage::ReplyMessage) return true;
        // No file manager on the bus: its folder is the next best thing.
        return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(absolute).absolutePath()));
    }

    bool openFile(const QString& path) override { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }

    bool openUrl(const QUrl& url) override { return url.isValid() && QDesktopServices::openUrl(url); }
};

}  // namespace

std::unique_ptr<Workspace> Workspace::makeNative() { return std::make_unique<NativeWorkspace>(); }
