/*
 * Samples three permission answers from the probe and words them as a report. refresh() does the
 * reading; start() runs it at once and then from a timer that exists just while sampling is on.
 * text() asks the probe nothing but prints the answers kept by the last refresh(), so before the
 * first one all three show as false.
 */
#include "app/CaptureDiagnostic.h"

#include "app/Dates.h"
#include "app/Access.h"
#include "app/AppName.h"
#include "app/Permissions.h"
#include "platform/AppInfo.h"
#include "platform/PermissionProbe.h"

#include <QSysInfo>
#include <QTimer>

namespace {
constexpr int sampleMs = 1000;

QString word(bool on)
{
    return on ? QStringLiteral("true") : QStringLiteral("false");
}
}  // namespace

CaptureDiagnostic::CaptureDiagnostic(PermissionProbe& probe, QObject* parent) : QObject(parent), m_probe(probe) {}

void CaptureDiagnostic::refresh()
{
    const bool t = m_probe.accessibility();
    const bool s = m_probe.screenCapture();
    const bool i = m_probe.inputMonitoring();
    // Compared before the members are overwritten. A difference sends changed(), while sampled()
    // follows each reading, and both go out with the new answers already stored.
    const bool differs = t != m_trusted || s != m_screen || i != m_input;
    m_trusted = t;
    m_screen = s;
    m_input = i;
    if (differs) Q_EMIT changed();
    Q_EMIT sampled();
    Permissions::shared().check();
}

void CaptureDiagnostic::start()
{
    refresh();
    // A second start() still takes a fresh reading but adds no second timer.
    if (m_timer) return;
    m_timer = new QTimer(this);
    m_timer->setInterval(sampleMs);
    connect(m_timer, &QTimer::timeout, this, &CaptureDiagnostic::refresh);
    m_timer->start();
}

void CaptureDiagnostic::stop()
{
    if (!m_timer) return;
    m_timer->stop();
    delete m_timer;
    // running() tests this pointer and start() makes a timer only when it is null, so it must be
    // cleared.
    m_timer = nullptr;
}

QString CaptureDiagnostic::seenText(const std::optional<QDateTime>& at)
{
    if (!at) return QStringLiteral("never");
    return Dates::timeWithSeconds(at->time());
}

QString CaptureDiagnostic::text(const Keys& keys) const
{
    const QString version = AppInfo::text(QStringLiteral("CFBundleShortVersionString")).value_or(QStringLiteral("?"));
    return QStringList{
        AppName::shown() + u' ' + version + QStringLiteral(" · ") + QSysInfo::prettyProductName(),
        Access::label() + QStringLiteral(" (AT-SPI IsEnabled): ") + word(m_trusted),
        QStringLiteral("Screen Recording (X11 with XTest and XInput): ") + word(m_screen),
        QStringLiteral("Key watching (X11 with XTest and XInput): ") + word(m_input),
        QStringLiteral("Key monitor installed: ") + word(keys.monitorsInstalled),
        QStringLiteral("Last ") + keys.keysLabel + QStringLiteral(" seen: ") + seenText(keys.keysSeenAt),
    }.join(u'\n');
}
