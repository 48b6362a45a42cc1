#include "shell/StartWarmUp.h"

#include <QDBusConnection>
#include <QFontDatabase>
#include <QtConcurrent/QtConcurrentRun>

StartWarmUp::StartWarmUp()
{
    m_fonts = QtConcurrent::run([this] { m_families = int(QFontDatabase::families().size()); });
    // Without a bus in the environment this is where the library tries to start one.
    m_bus = QtConcurrent::run([] { (void)QDBusConnection::sessionBus(); });
}

StartWarmUp::~StartWarmUp()
{
    wait();
}

void StartWarmUp::wait()
{
    m_fonts.waitForFinished();
    m_bus.waitForFinished();
}
