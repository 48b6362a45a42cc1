/*
 * Checks how a log line is stamped, escaped and appended, and where the log lives. The path comes
 * from VESK_LOG if set, else from the default handed to setDefaultUrl. Cases that point VESK_LOG
 * elsewhere call resetForTesting before they write or ask for the path. The other cases read back
 * through TestHome::readLog.
 */
#include "base/Log.h"
#include "app/Flavor.h"
#include "support/FakeClock.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>
#include <sys/stat.h>

TEST(Log, CreatesFolderThenAppends)
{
    const QString path = QDir::homePath() + "/x/y.log";
    qputenv("VESK_LOG", QFile::encodeName(path));
    Log::resetForTesting();
    // A fixed clock makes the stamp 14:03:07.005, so the file can be compared byte for byte. The
    // empty message still gets a line, with the stamp and its space.
    FakeClock clock(QDateTime(QDate(2026, 5, 1), QTime(14, 3, 7, 5), Qt::LocalTime));
    Log::line("first: one");
    Log::line("");
    Log::line("multi\nline");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("14:03:07.005 first: one\n14:03:07.005 \n14:03:07.005 multi\\nline\n"));
}

TEST(Log, TheLogAndTheFoldersItMakesAreTheUsersAlone)
{
    // Gives the permission bits, or -1 if stat fails, so a path that was not created cannot pass
    // for a mode.
    const auto mode = [](const QString& path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
    };
    const QString path = QDir::homePath() + "/state/deeper/vesk.log";
    qputenv("VESK_LOG", QFile::encodeName(path));
    Log::resetForTesting();
    Log::line("names a mission");
    EXPECT_EQ(mode(path), 0600);
    EXPECT_EQ(mode(QDir::homePath() + "/state"), 0700);
    EXPECT_EQ(mode(QDir::homePath() + "/state/deeper"), 0700);
    // One an older version left readable by others is narrowed.
    const QString old = QDir::homePath() + "/old.log";
    QFile f(old);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // Starts the file at 0644, so the 0600 below can only come from the log narrowing a file that
    // already exists.
    ASSERT_TRUE(QFile::setPermissions(old, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther | QFileDevice::ReadGroup));
    qputenv("VESK_LOG", QFile::encodeName(old));
    Log::resetForTesting();
    Log::line("more");
    EXPECT_EQ(mode(old), 0600);
}

TEST(Log, OneEventIsOneLineWhateverItQuotes)
{
    // The zero character is added as a QChar because a C string would end at it. The literal is
    // split after \x07 because the "e" of "esc" would otherwise be read as another hex digit.
    // Backslashes already in the text stay as they are.
    struct Case { QString text; QString written; } cases[] = {
        {"plain: caf\u00e9 \U0001F600 back\\slash", "plain: caf\u00e9 \U0001F600 back\\slash"},
        {"a\nb", "a\\nb"},
        {"a\r\nb\tc", "a\\r\\nb\\tc"},
        {QString("nul") + QChar(0) + "bell\x07" "esc\x1b[31m", "nul\\x00bell\\x07esc\\x1B[31m"},
        {"del\x7f", "del\\x7F"},
        {"next\u0085line", "next\\x85line"},
        {"sep\u2028par\u2029", "sep\\u2028par\\u2029"},
    };
    for (const auto& c : cases) EXPECT_EQ(Log::escaped(c.text), c.written) << c.text.toStdString();

    // A name with a line break cannot make a second, forged line.
    const qsizetype before = TestHome::readLog().size();
    Log::line("person renamed: Bob\n12:00:00.000 vesk run exit=0");
    const QStringList lines = TestHome::readLog().mid(before).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.first().endsWith(" person renamed: Bob\\n12:00:00.000 vesk run exit=0"));
}

TEST(Log, StampUsesAsciiDigitsInAnyLocale)
{
    // This locale writes numbers with Arabic-Indic digits, which a stamp made through the default
    // locale would pick up.
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    EXPECT_EQ(Log::stamp(QDateTime(QDate(2026, 1, 1), QTime(9, 5, 3, 42), Qt::LocalTime)), "09:05:03.042");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(Log::stamp(QDateTime(QDate(2026, 1, 1), QTime(23, 59, 59, 999), Qt::LocalTime)), "23:59:59.999");
}

TEST(Log, PathByEditionInTheStateFolder)
{
    // VESK_LOG would win over the path under test.
    qunsetenv("VESK_LOG");
    const QString home = QDir::homePath();
    struct Case { const char* flavor; const char* stateHome; QString path; } cases[] = {
        {"tromble", nullptr, home + "/.local/state/vesk/vesk.log"},
        {"tavlin", nullptr, home + "/.local/state/tavlin/tavlin.log"},
        {"ostrilla", nullptr, home + "/.local/state/ostrilla/ostrilla.log"},
        {"tavlin", "/tmp/state-elsewhere", "/tmp/state-elsewhere/tavlin/tavlin.log"},
        {"tromble", "relative/ignored", home + "/.local/state/vesk/vesk.log"},
    };
    for (const auto& c : cases) {
        TestHome::resetProcessState();
        qputenv("VESK_FLAVOR", c.flavor);
        if (c.stateHome) qputenv("XDG_STATE_HOME", c.stateHome); else qunsetenv("XDG_STATE_HOME");
        // Handed in after both variables are set, since the path depends on the edition and the
        // state folder. A relative XDG_STATE_HOME is passed over for the one under home.
        Log::setDefaultUrl(Flavor::logUrl());
        EXPECT_EQ(Log::url(), c.path);
        // Rows that set a state folder check the path only, so nothing is written under /tmp.
        if (c.stateHome) continue;
        Log::line("x");
        EXPECT_TRUE(QFile::exists(c.path));
    }
    qunsetenv("XDG_STATE_HOME");
}

TEST(Log, VeskLogWinsOverTheHandedInPath)
{
    const QString path = QDir::homePath() + "/own.log";
    qputenv("VESK_LOG", QFile::encodeName(path));
    Log::resetForTesting();
    Log::setDefaultUrl(QDir::homePath() + "/other.log");
    EXPECT_EQ(Log::url(), path);
}

TEST(Log, ConcurrentWritersLoseNoLine)
{
    constexpr int threads = 8, lines = 200;
    QList<QThread*> workers;
    for (int t = 0; t < threads; ++t) {
        // The thread number is captured by value, because the loop changes it while earlier
        // workers run.
        workers << QThread::create([t] {
            for (int i = 0; i < lines; ++i) Log::line(QString::asprintf("w%d: line %d", t, i));
        });
        workers.last()->start();
    }
    // Waiting for each worker comes before its delete, as destroying a running QThread is fatal,
    // and before the log is read.
    for (QThread* w : workers) { w->wait(); delete w; }
    const QStringList all = TestHome::readLog().split('\n', Qt::SkipEmptyParts);
    // 8 threads of 200 lines make 1600, which holds only if the log was empty at the start.
    EXPECT_EQ(all.size(), threads * lines);
    // The pattern is anchored at both ends, so two writers mixed into one line would fail even
    // with the count right.
    for (const QString& l : all) EXPECT_TRUE(l.contains(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d\\.\\d{3} w\\d: line \\d+$"))) << l.toStdString();
}
