#pragma once
#include "support/TestPaths.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

// The stand-in chat app as a real child on a test's X server, drawing with the
// toolkit's X11 platform, its box and pictures written to a dump file.
class ClaudeStandin {
public:
    explicit ClaudeStandin(const QString& display, const QStringList& extra = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.remove(QStringLiteral("ASAN_OPTIONS"));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(VESK_CLAUDE_STANDIN_PATH,
                        QStringList{QStringLiteral("--dump"), dumpPath()} + extra);
    }
    ~ClaudeStandin()
    {
        m_process.kill();
        m_process.waitForFinished();
    }

    qint64 pid() const { return m_process.processId(); }
    QString dumpPath() const { return m_dir.filePath(QStringLiteral("dump.txt")); }
    QString dump() const
    {
        QFile file(dumpPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // Waits (bounded) until the dump says exactly this.
    bool waitForDump(const QString& text, int ms = 20000) const
    {
        return QTest::qWaitFor([&] { return dump() == text; }, ms);
    }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
};
