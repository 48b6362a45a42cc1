/*
 * Holds the output, waiting and file helpers. Apart from fail(), which ends the process, they do
 * not report errors: a failed write is dropped silently, so a caller that depends on the file has
 * to check for it.
 */
#include "Io.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QThread>

#include <cerrno>
#include <unistd.h>

void fail(int status, const QString& message)
{
    // _exit skips destructors and does not flush stdio buffers, so the message goes straight to
    // descriptor 2.
    const QByteArray bytes = message.toUtf8() + '\n';
    (void)!::write(2, bytes.constData(), size_t(bytes.size()));
    ::_exit(status);
}

void writeAll(int fd, const QByteArray& bytes)
{
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    // write() may take only part of the bytes, as on a pipe, so the rest is offered again; an
    // interrupted call is retried and other errors give up.
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        p += n;
        left -= n;
    }
}

void sleepSeconds(double seconds)
{
    // Fractions count down to the millisecond: 0.25 sleeps 250 ms.
    if (seconds > 0) QThread::msleep(static_cast<unsigned long>(seconds * 1000));
}

void waitForFile(const QString& path)
{
    // The test opens the gate; a bound so a forgotten gate cannot hang the run.
    for (int i = 0; i < 6000 && !QFileInfo::exists(path); ++i) QThread::msleep(10);
}

void appendLine(const QString& path, const QJsonObject& object)
{
    QFile file(path);
    // One write() on an O_APPEND file, so concurrent calls do not interleave.
    if (file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        file.write(QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n');
}

void put(const QString& dir, const QString& name, const QByteArray& bytes)
{
    QSaveFile file(dir + QLatin1Char('/') + name);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(bytes);
        file.commit();
    }
}

std::optional<QString> readText(const QString& path)
{
    if (path.isEmpty()) return std::nullopt;
    QFile file(path);
    // An empty but readable file gives an empty text, not nothing.
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return QString::fromUtf8(file.readAll());
}

bool safeName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".") && name != QLatin1String("..");
}
