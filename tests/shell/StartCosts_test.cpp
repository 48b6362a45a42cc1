// What a start with no data leaves alone: the pattern engine and the collation tables
// are loaded by what uses them, not by the start, and OpenSSL and the speech decoder
// are not even opened. Read from the program's own memory
// map on a private X server: a library's resident pages are the ones the process touched.
#include "support/SessionBus.h"
#include "support/TestHome.h"
#include "support/TestPaths.h"
#include "support/Xvfb.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

constexpr int kStartWait = 60000;

// Resident kB of the mappings of the file whose name contains `library`; -1 when the
// map cannot be read, 0 when nothing of it is mapped.
qint64 residentKb(qint64 pid, const QByteArray& library)
{
    QFile smaps(QStringLiteral("/proc/%1/smaps").arg(pid));
    if (!smaps.open(QIODevice::ReadOnly)) return -1;
    qint64 kb = 0;
    bool inside = false;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.isEmpty() || fields.first().isEmpty()) continue;
        // A mapping's header starts with its range; its figures are "Name: value kB".
        if (!fields.first().endsWith(':')) {
            inside = fields.size() >= 6 && fields.at(5).contains(library);
            continue;
        }
        if (inside && fields.first() == "Rss:" && fields.size() >= 2) kb += fields.at(1).toLongLong();
    }
    return kb;
}

}  // namespace

TEST(StartCosts, AStartWithNoDataLoadsOnlyWhatItUses)
{
    SessionBus bus;
    ASSERT_TRUE(bus.ok()) << bus.error().toStdString();
    Xvfb server;
    ASSERT_TRUE(server.start()) << server.missing().toStdString() << " (scripts/setup installs it)";

    // A picture handed out two days ago by a program that died: its removal is the
    // last step of the start, so once it is gone the start has run whole.
    const QString tmp = QDir::tempPath();
    ASSERT_TRUE(QDir().mkpath(tmp));
    const QString leftover = tmp + "/vesk-shot-0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9.png";
    {
        QFile f(leftover);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("png");
    }
    const time_t old = time_t(QDateTime::currentSecsSinceEpoch() - 2 * 86400);
    const timespec times[2] = {{old, 0}, {old, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(leftover).constData(), times, 0), 0);

    QProcess app;
    ASSERT_TRUE(server.startProgram(app, VESK_APP_PATH));
    const bool started =
        QTest::qWaitFor([&] { return !QFile::exists(leftover) || app.state() == QProcess::NotRunning; }, kStartWait);
    const qint64 pid = app.processId();
    struct Library {
        const char* what;
        QByteArray file;
        qint64 kb = 0;
    } libraries[] = {
        {"the pattern engine (QRegularExpression)", "libpcre2-16."},
        {"the collation tables (QCollator)", "libicudata."},
    }, unopened[] = {
        {"OpenSSL", "libcrypto."},
        {"the speech decoder", "libpocketsphinx."},
        {"the speech decoder's base", "libsphinxbase."},
        {"the usage window's charts (Qt Charts)", "libQt6Charts."},
        {"the sound devices (Qt Multimedia)", "libQt6Multimedia."},
        {"the sound server's library", "libpulse."},
    };
    if (started && app.state() == QProcess::Running) {
        for (Library& l : libraries) l.kb = residentKb(pid, l.file);
        for (Library& l : unopened) l.kb = residentKb(pid, l.file);
    }
    app.terminate();
    EXPECT_TRUE(app.waitForFinished(kStartWait));
    ASSERT_TRUE(started && !QFile::exists(leftover)) << "the start did not get through\n" << TestHome::readLog().toStdString();

    // Mapped and read (the loader touches a few pages of each: tens of kB), and no more:
    // compiling one pattern or opening one collator touches hundreds.
    for (const Library& l : libraries) {
        EXPECT_GT(l.kb, 0) << l.what << " is not in the program's memory map";
        EXPECT_LT(l.kb, 200) << l.what << " was used at start: " << l.kb << " kB resident";
    }
    for (const Library& l : unopened) EXPECT_EQ(l.kb, 0) << l.what << " was opened at start";
}
