// The file manager call on a private session bus: the item is shown selected
// when a file manager answers, its folder is opened when none does; files
// open by their URL; the clipboard holds exactly the text put on it.
#include "platform/Clipboard.h"
#include "platform/linux/DesktopWorkspace.h"
#include "support/SessionBus.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Plays a file manager on the test's own bus.
class FileManager : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QStringList shown;
    QString startup;

public Q_SLOTS:
    void ShowItems(const QStringList& uris, const QString& startupId)
    {
        shown << uris;
        startup = startupId;
    }
};

struct Desktop {
    SessionBus bus;
    FileManager manager;
    std::optional<QDBusConnection> connection;

    bool start(bool withManager)
    {
        if (!bus.ok()) return false;
        connection = QDBusConnection::connectToBus(bus.address(), QStringLiteral("files"));
        if (!connection->isConnected()) return false;
        if (!withManager) return true;
        return connection->registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager,
                                          QDBusConnection::ExportAllSlots) &&
               connection->registerService(QStringLiteral("org.freedesktop.FileManager1"));
    }
    ~Desktop()
    {
        if (connection) QDBusConnection::disconnectFromBus(QStringLiteral("files"));
    }
};

}  // namespace

TEST(Workspace, RevealShowsTheItemSelectedInTheFileManager)
{
    Desktop desktop;
    ASSERT_TRUE(desktop.start(true)) << desktop.bus.error().toStdString();
    QTemporaryDir dir;
    const QString run = dir.path() + "/runs/20260310-090000";
    QList<QUrl> opened;
    DesktopWorkspace workspace([&](const QUrl& url) { opened << url; });
    workspace.reveal(run);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !desktop.manager.shown.isEmpty(); }, 5000));
    EXPECT_EQ(desktop.manager.shown, QStringList{QUrl::fromLocalFile(run).toString()});
    EXPECT_TRUE(opened.isEmpty());

    workspace.open(run + "/input.png");
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(run + "/input.png")});
}

TEST(Workspace, WithoutAFileManagerTheFolderOpens)
{
    Desktop desktop;
    ASSERT_TRUE(desktop.start(false)) << desktop.bus.error().toStdString();
    QTemporaryDir dir;
    QList<QUrl> opened;
    DesktopWorkspace workspace([&](const QUrl& url) { opened << url; });
    workspace.reveal(dir.path() + "/runs/20260310-090000");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, 5000));
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(dir.path() + "/runs")});
}

TEST(Workspace, TheClipboardHoldsThePlainText)
{
    Clipboard& clipboard = Clipboard::shared();
    clipboard.setText("first");
    clipboard.setText("Noted.\nSecond line");
    EXPECT_EQ(clipboard.text(), "Noted.\nSecond line");
}

#include "Workspace_test.moc"
