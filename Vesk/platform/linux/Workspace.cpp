#include "platform/Workspace.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

// Whether xdg-open will find a program for a web or mail link: the desktop's default
// for its scheme, $BROWSER, or one of the browsers it tries in turn. Without one it
// fails after the request has gone out, and the caller would never know.
bool somethingOpens(const QUrl& url)
{
    const QString scheme = url.scheme();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https") && scheme != QLatin1String("mailto"))
        return true;
    if (!qEnvironmentVariableIsEmpty("BROWSER")) return true;
    for (const char* browser : {"x-www-browser", "firefox", "iceweasel", "seamonkey", "mozilla", "epiphany", "konqueror",
                                "chromium", "chromium-browser", "google-chrome", "www-browser", "links2", "elinks",
                                "links", "lynx", "w3m"})
        if (!QStandardPaths::findExecutable(QString::fromLatin1(browser)).isEmpty()) return true;
    const QString mime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (mime.isEmpty()) return false;
    QProcess query;
    query.start(mime, {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/") + scheme});
    if (!query.waitForFinished(3000)) {
        query.kill();
        query.waitForFinished();
        return true;  // undecided: let xdg-open try
    }
    return !query.readAllStandardOutput().trimmed().isEmpty();
}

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

    bool openUrl(const QUrl& url) override
    {
        return url.isValid() && somethingOpens(url) && QDesktopServices::openUrl(url);
    }
    bool hasProgramFor(const QUrl& url) override { return somethingOpens(url); }
};

}  // namespace

std::unique_ptr<Workspace> Workspace::makeNative() { return std::make_unique<NativeWorkspace>(); }
