#pragma once
#include "shell/LaunchHooks.h"
#include "shell/StartupSchedule.h"

#include <QList>
#include <QString>
#include <QStringList>

// Timers that fire when the test moves their clock: the schedule arms them
// instead of QTimers, so delays are checked without waiting.
class FakeTimers {
public:
    StartupSchedule::Arm arm()
    {
        return [this](int ms, bool repeats, StartupSchedule::Fire fire) {
            m_timers.append({ms, repeats, std::move(fire), m_now + ms, m_armed++});
        };
    }
    // Fires, in time order (equal times in the order they were armed), every
    // timer due up to `ms` after the start.
    void advanceTo(int ms)
    {
        for (;;) {
            qsizetype next = -1;
            for (qsizetype i = 0; i < m_timers.size(); ++i) {
                const Timer& t = m_timers[i];
                if (t.due > ms) continue;
                if (next < 0 || t.due < m_timers[next].due || (t.due == m_timers[next].due && t.order < m_timers[next].order))
                    next = i;
            }
            if (next < 0) break;
            Timer timer = m_timers[next];
            m_now = timer.due;
            if (timer.repeats) {
                m_timers[next].due += timer.interval;
                m_timers[next].order = m_armed++;
            } else {
                m_timers.removeAt(next);
            }
            timer.fire();
        }
        m_now = ms;
    }
    int now() const { return m_now; }
    // (interval, repeats) of the timers still armed.
    QList<std::pair<int, bool>> armed() const
    {
        QList<std::pair<int, bool>> out;
        for (const Timer& t : m_timers) out.append({t.interval, t.repeats});
        return out;
    }

private:
    struct Timer {
        int interval;
        bool repeats;
        StartupSchedule::Fire fire;
        int due;
        int order;
    };
    QList<Timer> m_timers;
    int m_now = 0;
    int m_armed = 0;
};

// Hooks that record "<ms> <callee>[ <value>]" at the fake timers' time.
inline LaunchHooks recordingHooks(QStringList& calls, const FakeTimers& timers)
{
    const auto note = [&calls, &timers](const QString& what) { calls << QString::number(timers.now()) + ' ' + what; };
    const auto plain = [note](const char* name) { return [note, name] { note(name); }; };
    LaunchHooks h;
    h.setupCheck = [note](bool force) { note(force ? "setupCheck force" : "setupCheck"); };
    h.moveToApplicationsCheck = plain("moveToApplicationsCheck");
    h.otherBuildCheck = plain("otherBuildCheck");
    h.warnAboutTromble = plain("warnAboutTromble");
    h.startPermissions = plain("startPermissions");
    h.welcomeOffer = plain("welcomeOffer");
    h.registerLinks = plain("registerLinks");
    h.adoptPeople = plain("adoptPeople");
    h.endVacations = plain("endVacations");
    h.removeLeftovers = plain("removeLeftovers");
    h.migrateArchivedChats = plain("migrateArchivedChats");
    h.openTeamChat = [note](std::optional<ChatID> chat) { note(chat ? "openTeamChat " + chat->value : "openTeamChat"); };
    h.startRelay = plain("startRelay");
    h.startICloudPair = plain("startICloudPair");
    h.toggleDock = plain("toggleDock");
    h.openLink = [note](const QString& link) { note("openLink " + link); };
    h.openDock = plain("openDock");
    h.toggleUsage = plain("toggleUsage");
    h.openMirelSetup = plain("openMirelSetup");
    h.toggleHistory = plain("toggleHistory");
    h.openChecklist = [note](const QString& repo) { note("openChecklist " + repo); };
    h.openSettings = plain("openSettings");
    h.openLenses = plain("openLenses");
    h.showMission = [note](const QString& name) { note("showMission " + name); };
    h.showFleet = plain("showFleet");
    return h;
}
