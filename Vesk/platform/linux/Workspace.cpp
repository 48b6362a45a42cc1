#include "platform/linux/DesktopWorkspace.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>

DesktopWorkspace::DesktopWorkspace(OpenUrl openUrl) : m_openUrl(std::move(openUrl)) {}

void DesktopWorkspace::reveal(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    const auto openFolder = [openUrl = m_openUrl, folder] { openUrl(QUrl::fromLocalFile(folder)); };
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return openFolder();
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString()} << QString();
    // Asked without waiting: a file manager that is slow to start must not hold the window.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000), QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [openFolder](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        if (w->isError()) openFolder();
    });
}

void DesktopWorkspace::open(const QString& path)
{
    m_openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

std::unique_ptr<Workspace> Workspace::makeNative()
{
    return std::make_unique<DesktopWorkspace>([](const QUrl& url) { QDesktopServices::openUrl(url); });
}
