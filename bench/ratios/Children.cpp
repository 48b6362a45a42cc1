#include "ratios/Children.h"

#include "agents/AgentStore.h"
#include "teamchat/ChatID.h"
#include "teamchat/list/Summaries.h"
#include "teamchat/TeamChatCaches.h"
#include "teamchat/view/TeamChatWindow.h"
#include "ui/ThinkingDotsClock.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSystemTrayIcon>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <cmath>
#include <cstdio>
#include <ctime>

namespace RatioParts {

qint64 monotonicNs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

void printStamp(const char* what)
{
    std::printf("%s %lld\n", what, (long long)monotonicNs());
    std::fflush(stdout);
}

QByteArray slurp(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

double statusValue(const QByteArray& status, const char* key)
{
    for (const QByteArray& line : status.split('\n'))
        if (line.startsWith(key)) return line.mid(int(qstrlen(key))).trimmed().split(' ').first().toDouble();
    return 0;
}

long residentKb(const char* key)
{
    return long(statusValue(slurp("/proc/self/status"), key));
}

// --- the floors and the program's own parts, run as children of this program -------

int bareWindow()
{
    QWidget w;
    w.resize(260, 120);
    w.show();
    return QApplication::exec();
}

class Mark : public QWidget {
public:
    Mark() { setFixedSize(26, 6); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const double t = double(monotonicNs()) / 1e9;
        for (int i = 0; i < 3; ++i) {
            QColor c(217, 120, 87);
            c.setAlphaF(float(0.3 + 0.35 * (1 + std::sin(4 * t - 2.1 * i))));
            p.setBrush(c);
            p.drawEllipse(QRectF(i * 10, 0, 6, 6));
        }
    }
};

int bareMark()
{
    Mark mark;
    mark.show();
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &mark, [&] { mark.update(); });
    timer.start(ThinkingDotsClock::kStepMs);
    return QApplication::exec();
}

int bareStart()
{
    QWidget w;
    w.resize(260, 120);
    w.show();
    QTimer::singleShot(0, [] {
        printStamp("startup-done");
        QCoreApplication::exit(0);
    });
    return QApplication::exec();
}

int barePanel(int width, int height)
{
    QApplication::setStyle(QStringLiteral("Fusion"));
    QWidget panel(nullptr, Qt::FramelessWindowHint | Qt::Tool);
    panel.setFixedSize(width, height);
    auto* column = new QVBoxLayout(&panel);
    QFont headline = panel.font();
    headline.setWeight(QFont::DemiBold);
    QFont small = panel.font();
    small.setPointSizeF(panel.font().pointSizeF() * 0.85);
    for (int i = 0; i < 10; ++i) {
        auto* label = new QLabel(i % 2 ? QStringLiteral("Agents and missions") : QStringLiteral("Tromble"));
        label->setFont(i % 2 ? small : headline);
        column->addWidget(label);
    }
    column->addStretch();
    QPixmap icon(22, 22);
    icon.fill(QColor(217, 120, 87));
    QSystemTrayIcon tray{QIcon(icon)};
    tray.show();
    panel.show();
    return QApplication::exec();
}

int bareServer(const QString& name)
{
    QLocalServer::removeServer(name);
    QLocalServer server;
    if (!server.listen(name)) return 1;
    QWidget window;
    window.resize(900, 640);
    auto* column = new QVBoxLayout(&window);
    column->addWidget(new QLabel(QStringLiteral("Team chat")));
    QObject::connect(&server, &QLocalServer::newConnection, &server, [&] {
        QLocalSocket* socket = server.nextPendingConnection();
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [&window, socket] {
            if (!socket->readAll().isEmpty()) window.show();
        });
    });
    std::printf("ready\n");
    std::fflush(stdout);
    return QApplication::exec();
}

int bareClient(const QString& name)
{
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(5000)) return 1;
    socket.write("--team-chat\n");
    socket.waitForBytesWritten(5000);
    socket.disconnectFromServer();
    return 0;
}

// Until `window` is on screen and its first frame drawn; then the time since `t0`.
void printFirstFrame(QWidget* window, qint64 t0)
{
    while (!window->windowHandle() || !window->windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    QCoreApplication::processEvents();
    window->repaint();
    std::printf("open-ms %.3f\n", double(monotonicNs() - t0) / 1e6);
    std::fflush(stdout);
}

// What every Qt program pays once, with its first widget text: fonts configured,
// and the accessibility bridge connected to the session bus (without a bus, a
// fork of dbus-launch: the more the process holds, the slower).
void firstText()
{
    QLabel label(QStringLiteral("Team chat"));
    label.sizeHint();
}

// Team chat's floor: a window with a list of the 100 chats and a thread of 300 messages.
int bareChatOpen(bool cold)
{
    if (!cold) firstText();
    const qint64 t0 = monotonicNs();
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* chats = new QListWidget;
    for (int m = 0; m < 100; ++m) chats->addItem(QString::asprintf("mission-bench-%03d", m));
    layout->addWidget(chats);
    auto* thread = new QWidget;
    auto* column = new QVBoxLayout(thread);
    for (int r = 0; r < 300; ++r) {
        auto* message = new QLabel(r % 3 ? QStringLiteral("What happened today?\n\nNothing much happened.")
                                         : QStringLiteral("Pull the news.\n\nNothing much happened."));
        message->setWordWrap(true);
        column->addWidget(message);
    }
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setWidget(thread);
    layout->addWidget(scroll, 1);
    window.resize(900, 640);
    window.show();
    printFirstFrame(&window, t0);
    return 0;
}

// The program's team chat opened on a mission chat, the store already read.
int chatOpen(bool cold)
{
    if (!cold) firstText();
    AgentStore& store = AgentStore::shared();
    auto published = [&store] {
        qint64 n = 0;
        for (const auto& runs : store.runs()) n += runs.size();
        return n;
    };
    while (published() < 100 * 300) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (!cold) {
        // As in the program, where the dock has shown team chat's badge long before:
        // the chat list built once, and what it reads ahead behind it read.
        Summaries::badgeCount(store);
        while (TeamChatCaches::shared().warming()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    QEventLoop settle;
    QTimer::singleShot(500, &settle, &QEventLoop::quit);
    settle.exec();
    const qint64 t0 = monotonicNs();
    TeamChatWindows::open(ChatID::mission(chatMission));
    printFirstFrame(TeamChatWindow::existing(), t0);
    return 0;
}

// A new store on <data> until `expected` runs are published, then the time and the
// resident memory once the read has handed back what it no longer needs.
int storeChild(const QString& data, qint64 expected)
{
    auto cpuNs = [] {
        struct timespec ts;
        ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
        return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
    };
    const qint64 t0 = monotonicNs();
    const qint64 cpu0 = cpuNs();
    auto store = std::make_unique<AgentStore>(data, data + "/engine");
    auto published = [&store] {
        qint64 n = 0;
        for (const auto& runs : store->runs()) n += runs.size();
        return n;
    };
    // Counted when the store publishes, not in a loop: a loop polling the table
    // took the main thread from the read it measures.
    if (published() < expected) {
        QEventLoop read;
        QObject::connect(store.get(), &AgentStore::runsChanged, &read, [&] {
            if (published() >= expected) read.quit();
        });
        read.exec();
    }
    const double ms = double(monotonicNs() - t0) / 1e6;
    const double cpuMs = double(cpuNs() - cpu0) / 1e6;  // every thread's
    QEventLoop settle;
    QTimer::singleShot(1000, &settle, &QEventLoop::quit);
    settle.exec();
    std::printf("store-ms %.3f\nstore-cpu-ms %.3f\nstore-rss-kb %ld\nstore-peak-kb %ld\n", ms, cpuMs, residentKb(),
                residentKb("VmHWM:"));
    std::fflush(stdout);
    return 0;
}

}  // namespace RatioParts
