#include "shell/QuitSignals.h"

#include "base/Log.h"

#include <QCoreApplication>
#include <QObject>
#include <QSocketNotifier>
#include <QString>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace QuitSignals {
namespace {

int signalPipe[2] = {-1, -1};
int pipeError = 0;  // why the pipe could not be made

void onSignal(int number)
{
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    // Nothing else is safe here; a full pipe already holds a quit.
    const ssize_t written = ::write(signalPipe[1], &byte, 1);
    (void)written;
    errno = saved;
}

QString signalName(int number)
{
    switch (number) {
    case SIGTERM: return QStringLiteral("SIGTERM");
    case SIGINT: return QStringLiteral("SIGINT");
    case SIGHUP: return QStringLiteral("SIGHUP");
    }
    return QString::number(number);
}

}  // namespace

void catchEarly()
{
    if (signalPipe[0] >= 0) return;
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        pipeError = errno;
        return;
    }
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(number, &action, nullptr);
}

void install(QObject* owner)
{
    catchEarly();
    if (signalPipe[0] < 0) {
        Log::line(QStringLiteral("app: cannot watch for SIGTERM: ") + QString::fromLocal8Bit(std::strerror(pipeError)));
        return;
    }
    // A signal that came during the start waits in the pipe: the loop's first turn quits.
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, owner, [] {
        unsigned char byte = 0;
        int last = 0;
        while (::read(signalPipe[0], &byte, 1) == 1) last = byte;
        if (!last) return;
        quit(signalName(last));
    });
}

void quit(const QString& by)
{
    Log::line(QStringLiteral("app: quitting on ") + by);
    // exit, not quit: a window that refuses to close (a wizard half done, an alert)
    // must not keep the program from ending when it is told to.
    QCoreApplication::exit(0);
}

}  // namespace QuitSignals
