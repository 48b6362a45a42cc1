#include "platform/Workspace.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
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
        const QUrl folder = QUrl::fromLocalFile(QFileInfo(absolute).absolutePath());
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) return QDesktopServices::openUrl(folder);
        // Asked without waiting; with no file manager on the bus, its folder is
        // the next best thing.
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 3000));
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [folder](QDBusPendingCallWatcher* w) {
            if (w->isError()) QDesktopServices::openUrl(folder);
            w->deleteLater();
        });
        return true;
    }

    bool openFile(const QString& path) override { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }

    bool openUrl(const QUrl& url) override { return url.isValid() && QDesktopServices::openUrl(url); }
};

}  // namespace

std::unique_ptr<Workspace> Workspace::makeNative() { return std::make_unique<NativeWorkspace>(); }
