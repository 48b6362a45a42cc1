// The program's costs beside the floors they compare with: bare programs doing
// the same work, measured in the same run on the same machine (a shared machine:
// read the ratios, not the absolute figures). Prints one table.
//
// - idle CPU (% of a core) with nothing working: the program (dock, tray) with a
//   fresh home vs a bare Qt window with no timer;
// - idle CPU with a run working: vs a bare program repainting one 26 x 6 mark at
//   the marks' rate (ThinkingDotsClock::kStepsPerSecond);
// - wake-ups a second while idle (context switches of all its threads);
// - start to the event loop, empty data: vs a bare Qt Widgets program showing one window;
// - the store's first refresh with 100 x 300 runs, all read: vs a bare read of
//   the same files (one open and read per file), and a second start with the
//   runs' cache files in place;
// - resident memory after the first refresh, empty and at 10 x 30 and 100 x 300
//   runs (300 x 1000 with VESK_BENCH_BIG=1: it writes 2.4 million files).
//
// The programs run on a private X server with openbox and a tray host. Idle
// windows are VESK_IDLE_SECONDS long (default 10 s, not 60: the whole bench
// stays within a few minutes).
#include "agents/AgentStore.h"
#include "ui/ThinkingDotsClock.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUuid>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

int idleSeconds = 10;

qint64 monotonicNs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) qFatal("cannot write %s", qPrintable(path));
}

// `missions` missions of `runs` runs each, as the engine leaves them, in <data>/agents.
void buildData(const QString& data, int missions, int runs, bool oneWorking)
{
    QDir().mkpath(data + "/agents");
    for (int m = 0; m < missions; ++m) {
        const QString agent = data + QString::asprintf("/agents/mission-bench-%03d", m);
        QDir().mkpath(agent + "/runs");
        writeFile(agent + "/persona.md", "# Bench\n\n> A mission for the benchmark.\n");
        writeFile(agent + "/mission.json", "{\"title\":\"Bench\",\"brief\":\"Reads the news.\"}\n");
        for (int r = 0; r < runs; ++r) {
            const QString run = agent + QString::asprintf("/runs/202601%02d-%02d%02d00-%04x/", 1 + r / 1440 % 28,
                                                          r / 60 % 24, r % 60, r);
            QDir().mkpath(run);
            const bool going = oneWorking && m == 0 && r == runs - 1;
            writeFile(run + "input.md", r % 3 ? "What happened today?\n" : "Pull the news.\n");
            writeFile(run + "kind", r % 3 ? "chat\n" : "pull\n");
            writeFile(run + "status", going ? "working\n" : "done\n");
            writeFile(run + "session_id", QUuid::createUuid().toByteArray(QUuid::WithoutBraces) + '\n');
            if (r % 2) writeFile(run + "resume", "previous-session\n");
            if (r < runs - 5) writeFile(run + "seen", "");
            writeFile(run + "result.md", "## Today\n\nNothing much happened.\n");
        }
    }
}

// --- the floors, run as children of this program ------------------------------------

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
        std::printf("startup-done %lld\n", (long long)monotonicNs());
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    return QApplication::exec();
}

// --- a private desktop --------------------------------------------------------------

struct Desktop {
    QProcess server, wm, tray;
    QString display;
    Desktop()
    {
        server.start(QStandardPaths::findExecutable("Xvfb"),
                     {"-displayfd", "1", "-noreset", "-nolisten", "tcp", "-screen", "0", "1600x1200x24"});
        while (!server.canReadLine() && server.state() != QProcess::NotRunning) server.waitForReadyRead(1000);
        const QString number = QString::fromUtf8(server.readLine()).trimmed();
        if (number.isEmpty()) qFatal("Xvfb did not start");
        display = ":" + number;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display);
        wm.setProcessEnvironment(env);
        wm.start(QStandardPaths::findExecutable("openbox"), {"--sm-disable"});
        tray.setProcessEnvironment(env);
        tray.start(QStandardPaths::findExecutable("trayer"),
                   {"--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24"});
        QThread::msleep(1500);  // both have taken the screen
    }
    ~Desktop()
    {
        for (QProcess* p : {&tray, &wm, &server}) {
            p->terminate();
            p->waitForFinished();
        }
    }
};

// A fresh home for one program start.
struct Home {
    QTemporaryDir dir;
    Home()
    {
        QDir().mkpath(dir.path() + "/.vesk");
        QDir().mkpath(dir.path() + "/engine");
        QDir().mkpath(dir.path() + "/run");
        QFile::setPermissions(dir.path() + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString data() const { return dir.path() + "/.vesk"; }
    QProcessEnvironment environment(const Desktop& desktop) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", dir.path());
        env.insert("XDG_RUNTIME_DIR", dir.path() + "/run");
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "VESK_DATA", "VESK_TIME_STARTUP"})
            env.remove(name);
        env.insert("VESK_LOG", dir.path() + "/vesk.log");
        env.insert("VESK_ROOT", dir.path() + "/engine");
        env.insert("VESK_FLAVOR", "tromble");
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DISPLAY", desktop.display);
        return env;
    }
};

struct Usage {
    double cpuTicks = 0;
    double switches = 0;
    double rssKb = 0;
};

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

Usage usageOf(qint64 pid)
{
    Usage u;
    const QByteArray stat = slurp(QString("/proc/%1/stat").arg(pid));
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() > 13) u.cpuTicks = fields.at(11).toDouble() + fields.at(12).toDouble();
    u.rssKb = statusValue(slurp(QString("/proc/%1/status").arg(pid)), "VmRSS:");
    for (const QString& task : QDir(QString("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QByteArray s = slurp(QString("/proc/%1/task/%2/status").arg(pid).arg(task));
        u.switches += statusValue(s, "voluntary_ctxt_switches:") + statusValue(s, "nonvoluntary_ctxt_switches:");
    }
    return u;
}

struct Idle {
    double cpuPercent = 0;
    double wakeups = 0;
    double rssMb = 0;
};

// Starts `program`, lets it settle for `settleMs`, then measures `idleSeconds`.
Idle idleOf(const QString& program, const QStringList& args, const QProcessEnvironment& env, int settleMs)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, args);
    if (!p.waitForStarted()) qFatal("cannot start %s", qPrintable(program));
    QThread::msleep(settleMs);
    const Usage a = usageOf(p.processId());
    const qint64 t0 = monotonicNs();
    QThread::msleep(idleSeconds * 1000);
    const Usage b = usageOf(p.processId());
    const double seconds = double(monotonicNs() - t0) / 1e9;
    p.terminate();
    if (!p.waitForFinished(10000)) p.kill();
    const double hz = double(sysconf(_SC_CLK_TCK));
    return {100 * (b.cpuTicks - a.cpuTicks) / hz / seconds, (b.switches - a.switches) / seconds, b.rssKb / 1024};
}

double startMs(const QString& program, const QStringList& args, QProcessEnvironment env)
{
    std::vector<double> times;
    env.insert("VESK_TIME_STARTUP", "1");
    for (int i = 0; i < 5; ++i) {
        QProcess p;
        p.setProcessEnvironment(env);
        const qint64 t0 = monotonicNs();
        p.start(program, args);
        if (!p.waitForFinished(60000)) qFatal("start did not end");
        const QByteArray out = p.readAllStandardOutput();
        const qsizetype at = out.indexOf("startup-done ");
        if (at < 0) qFatal("no start time from %s", qPrintable(program));
        times.push_back(double(out.mid(at + 13).split('\n').first().toLongLong() - t0) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The floor of the first refresh: every file a run's record takes, opened and read once.
double bareReadMs(const QString& agents)
{
    const qint64 t0 = monotonicNs();
    char buffer[4096];
    qint64 bytes = 0;
    for (const QString& agent : QDir(agents).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QByteArray runs = QFile::encodeName(agents + "/" + agent + "/runs/");
        DIR* dir = ::opendir(runs.constData());
        if (!dir) continue;
        while (const dirent* e = ::readdir(dir)) {
            if (e->d_name[0] == '.') continue;
            const QByteArray run = runs + e->d_name + '/';
            for (const char* name : {"input.md", "status", "pid", "resume", "session_id", "kind"}) {
                const int fd = ::open((run + name).constData(), O_RDONLY | O_CLOEXEC);
                if (fd < 0) continue;
                const ssize_t n = ::read(fd, buffer, sizeof buffer);
                if (n > 0) bytes += n;
                ::close(fd);
            }
            bytes += ::access((run + "seen").constData(), F_OK) == 0;
        }
        ::closedir(dir);
    }
    if (bytes == 0) qFatal("the bare read found nothing");
    return double(monotonicNs() - t0) / 1e6;
}

// A new store on the data until every run is published.
double storeMs(const QString& data, qint64 expected)
{
    const qint64 t0 = monotonicNs();
    AgentStore store(data, data + "/engine");
    auto published = [&store] {
        qint64 n = 0;
        for (const auto& runs : store.runs()) n += runs.size();
        return n;
    };
    while (published() < expected) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return double(monotonicNs() - t0) / 1e6;
}

void row(const char* what, double value, const char* unit, const char* floorName, double floor)
{
    if (floorName)
        std::printf("%-44s %10.2f %-4s | %-34s %10.2f | ratio %6.2f\n", what, value, unit, floorName, floor,
                    value / std::max(floor, 1e-3));
    else
        std::printf("%-44s %10.2f %-4s |\n", what, value, unit);
    std::fflush(stdout);
}

int measure()
{
    const QString self = QCoreApplication::applicationFilePath();
    const QString app = QStringLiteral(VESK_APP_PATH);
    Desktop desktop;
    std::printf("ratios: idle windows of %d s, on %s\n", idleSeconds, qPrintable(desktop.display));

    {
        Home empty;
        const QProcessEnvironment env = empty.environment(desktop);
        const Idle bare = idleOf(self, {"--bare-window"}, env, 2000);
        const Idle program = idleOf(app, {}, env, 4000);
        row("idle CPU, nothing working (%)", program.cpuPercent, "%", "bare Qt window, no timer", bare.cpuPercent);
        row("wake-ups a second, idle", program.wakeups, "/s", "bare Qt window, no timer", bare.wakeups);
        row("resident memory, empty data", program.rssMb, "MB", "bare Qt window", bare.rssMb);
    }
    {
        Home working;
        buildData(working.data(), 1, 3, true);
        QThread::msleep(2500);  // stamps settle, as they have when a user starts the program
        const QProcessEnvironment env = working.environment(desktop);
        const Idle bare = idleOf(self, {"--bare-mark"}, env, 2000);
        const Idle program = idleOf(app, {}, env, 4000);
        row("idle CPU, a run working (%)", program.cpuPercent, "%", "bare mark repainted at the rate", bare.cpuPercent);
    }
    {
        Home empty;
        const QProcessEnvironment env = empty.environment(desktop);
        const double bare = startMs(self, {"--bare-start"}, env);
        const double program = startMs(app, {}, env);
        row("start to the event loop, empty data (ms)", program, "ms", "bare Qt Widgets, one window", bare);
    }
    {
        QTemporaryDir dir;
        const QString data = dir.path();
        QDir().mkpath(data + "/engine");
        buildData(data, 100, 300, false);
        QThread::msleep(2500);
        bareReadMs(data + "/agents");  // both read from the page cache
        const double bare = bareReadMs(data + "/agents");
        const double cold = storeMs(data, 100 * 300);
        const double cached = storeMs(data, 100 * 300);
        QDir(data + "/cache").removeRecursively();
        const double cold2 = storeMs(data, 100 * 300);
        row("first refresh 100 x 300, all read (ms)", std::min(cold, cold2), "ms", "bare read of the same files", bare);
        row("second start, runs' cache in place (ms)", cached, "ms", "bare read of the same files", bare);
    }
    {
        struct Size {
            const char* name;
            int missions, runs;
        };
        std::vector<Size> sizes{{"resident memory at 10 x 30 runs", 10, 30}, {"resident memory at 100 x 300 runs", 100, 300}};
        if (qEnvironmentVariableIntValue("VESK_BENCH_BIG")) sizes.push_back({"resident memory at 300 x 1000 runs", 300, 1000});
        for (const Size& s : sizes) {
            Home home;
            buildData(home.data(), s.missions, s.runs, false);
            QThread::msleep(2500);
            const Idle program = idleOf(app, {}, home.environment(desktop), 4000 + s.missions * s.runs / 5);
            row(s.name, program.rssMb, "MB", nullptr, 0);
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && qstrncmp(argv[1], "--bare-", 7) == 0) {
        QApplication app(argc, argv);
        if (qstrcmp(argv[1], "--bare-window") == 0) return bareWindow();
        if (qstrcmp(argv[1], "--bare-mark") == 0) return bareMark();
        if (qstrcmp(argv[1], "--bare-start") == 0) return bareStart();
        return 2;
    }
    if (const int seconds = qEnvironmentVariableIntValue("VESK_IDLE_SECONDS"); seconds > 0) idleSeconds = seconds;
    // Google Benchmark's options, which scripts/bench passes to every program, mean nothing here.
    QCoreApplication app(argc, argv);
    return measure();
}
