#include "app/Permissions.h"

#include "base/Owner.h"
#include "app/Access.h"
#include "base/Log.h"
#include "platform/PermissionProbe.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>

namespace {
constexpr int recheckMs = 3000;

// A wait for the desktop's answer: the work to run and the limit's timer.
struct AnswerWait : QObject {
    using QObject::QObject;
    std::function<void()> then;
    std::unique_ptr<QObject> limit;
};
}

Permissions& Permissions::shared()
{
    return Owner::current().get<Permissions>([] { return new Permissions(PermissionProbe::shared()); });
}

Permissions::Permissions(PermissionProbe& probe, QObject* parent) : QObject(parent), m_probe(probe)
{
    m_accessibility = m_probe.accessibility();
    m_screen = m_probe.screenCapture();
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(gui, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive) check();
        });
    // The desktop's answers arrive later than the question; a changed one is checked at once.
    connect(&m_probe, &PermissionProbe::changed, this, &Permissions::check);
    check();
}

bool Permissions::announced() const
{
    return m_probe.announcesChanges();
}

void Permissions::check()
{
    const bool a = m_probe.accessibility();
    const bool s = m_probe.screenCapture();
    if (a != m_accessibility) {
        m_accessibility = a;
        Log::line(QStringLiteral("permissions: ") + Access::label() + (a ? QStringLiteral(" on") : QStringLiteral(" off")));
        Q_EMIT accessibilityChanged(a);
    }
    if (s != m_screen) {
        m_screen = s;
        Q_EMIT screenChanged(m_probe.screenCapture());
    }
    // A desktop that announces its changes is heard through changed(): asking it
    // again on a timer would only wake the program.
    if ((m_accessibility && m_screen) || m_probe.announcesChanges()) {
        if (m_timer) {
            m_timer->stop();
            m_timer->deleteLater();
            m_timer = nullptr;
        }
    } else if (!m_timer) {
        m_timer = new QTimer(this);
        m_timer->setInterval(recheckMs);
        connect(m_timer, &QTimer::timeout, this, &Permissions::check);
        m_timer->start();
    }
}

void Permissions::whenAnswered(std::function<void()> then, const Later::Schedule& later)
{
    check();
    if (!m_probe.answering()) {
        then();
        return;
    }
    // Whichever comes first, the answer or the limit, runs `then`; the wait goes with it.
    auto* wait = new AnswerWait(this);
    wait->then = std::move(then);
    const auto finish = [this, wait] {
        if (!wait->then) return;
        const std::function<void()> run = std::exchange(wait->then, nullptr);
        wait->limit.reset();
        wait->deleteLater();
        check();
        run();
    };
    connect(&m_probe, &PermissionProbe::answered, wait, finish);
    wait->limit = later(answerLimitMs, finish);
}

void Permissions::fix(std::optional<Which> which)
{
    if (!which) {
        if (!m_accessibility) which = Which::accessibility;
        else if (!m_screen) which = Which::screen;
        else {
            check();
            return;
        }
    }
    // A settings program that cannot be started is no error: the user still has the desktop's own.
    if (*which == Which::accessibility) {
        m_probe.requestAccessibility();
        m_probe.openSettings(PermissionProbe::Pane::accessibility);
    } else {
        m_probe.openSettings(PermissionProbe::Pane::screenCapture);
    }
    if (!m_sentToSettings) {
        m_sentToSettings = true;
        Q_EMIT sentToSettingsChanged();
    }
    check();
}

QString Permissions::resetCommand()
{
    return QStringLiteral("busctl --user set-property org.a11y.Bus /org/a11y/bus org.a11y.Status IsEnabled b true");
}

void Permissions::reopen()
{
    PermissionProbe::shared().relaunchAfterExit();
    QCoreApplication::quit();
}
