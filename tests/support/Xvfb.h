#pragma once
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTest>

// A private X server for one test, on a display number it picks itself.
class Xvfb {
public:
    // `screen` as Xvfb takes it ("320x200x24").
    bool start(const QString& screen = QStringLiteral("1280x1024x24"))
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (program.isEmpty()) return false;
        // -noreset: a server that resets when its last client goes drops a client
        // still connecting at that moment ("cannot open display").
        m_process.start(program, {"-displayfd", "1", "-noreset", "-nolisten", "tcp", "-screen", "0", screen});
        // A bound on the server's first answer; nothing waits for time to pass.
        if (!QTest::qWaitFor([&] { return m_process.canReadLine() || m_process.state() == QProcess::NotRunning; }, 60000))
            return false;
        const QString number = QString::fromUtf8(m_process.readLine()).trimmed();
        if (number.isEmpty()) return false;
        m_display = QLatin1Char(':') + number;
        return true;
    }
    ~Xvfb()
    {
        m_process.terminate();
        m_process.waitForFinished();
    }
    QString display() const { return m_display; }

private:
    QProcess m_process;
    QString m_display;
};
