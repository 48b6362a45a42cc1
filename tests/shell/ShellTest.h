#pragma once
#include "app/LoggingNavigation.h"
#include "shell/LaunchWork.h"
#include "shell/StartupSchedule.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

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

// What the start-up asks for, as "<ms> <callee>[ <value>]" at the fake timers' time;
// `also` runs after the note of the callee it names (for a test's own windows).
struct LaunchRecord {
    QStringList& calls;
    const FakeTimers& timers;
    QHash<QString, std::function<void(const QString& value)>> also;

    void note(const QString& callee, const QString& value = {})
    {
        calls << QString::number(timers.now()) + ' ' + callee + (value.isEmpty() ? QString() : ' ' + value);
        if (const auto run = also.value(callee)) run(value);
    }
};

class RecordingWork final : public LaunchWork {
public:
    explicit RecordingWork(std::shared_ptr<LaunchRecord> record) : m_r(std::move(record)) {}
    void setupCheck(bool force) override { m_r->note(force ? "setupCheck force" : "setupCheck"); }
    void moveToApplicationsCheck() override { m_r->note("moveToApplicationsCheck"); }
    void otherBuildCheck() override { m_r->note("otherBuildCheck"); }
    void warnAboutTromble() override { m_r->note("warnAboutTromble"); }
    void startPermissions() override { m_r->note("startPermissions"); }
    void welcomeOffer() override { m_r->note("welcomeOffer"); }
    void registerLinks() override { m_r->note("registerLinks"); }
    void adoptPeople() override { m_r->note("adoptPeople"); }
    void endVacations() override { m_r->note("endVacations"); }
    void removeLeftovers() override { m_r->note("removeLeftovers"); }
    void migrateArchivedChats() override { m_r->note("migrateArchivedChats"); }
    void startRelay() override { m_r->note("startRelay"); }
    void startICloudPair() override { m_r->note("startICloudPair"); }
    void openLink(const QString& link) override { m_r->note("openLink", link); }

private:
    std::shared_ptr<LaunchRecord> m_r;
};

// The windows the flags, the schedule and a reopen open.
class RecordingWindows final : public LoggingNavigation {
public:
    explicit RecordingWindows(std::shared_ptr<LaunchRecord> record) : m_r(std::move(record)) {}
    void openTeamChat() override { m_r->note("openTeamChat"); }
    void toggleDock() override { m_r->note("toggleDock"); }
    void openDock() override { m_r->note("openDock"); }
    void toggleUsage() override { m_r->note("toggleUsage"); }
    void openMirelSetup() override { m_r->note("openMirelSetup"); }
    void toggleHistory() override { m_r->note("toggleHistory"); }
    void openChecklist(const QString& repo) override { m_r->note("openChecklist", repo); }
    void openSettings() override { m_r->note("openSettings"); }
    void openLenses() override { m_r->note("openLenses"); }
    void showMission(const QString& name) override { m_r->note("showMission", name); }
    void showFleet() override { m_r->note("showFleet"); }

private:
    std::shared_ptr<LaunchRecord> m_r;
};

// Installs a navigation that records into `calls`, and answers work that records there too.
inline std::unique_ptr<LaunchWork> recordingLaunch(QStringList& calls, const FakeTimers& timers,
                                                   QHash<QString, std::function<void(const QString&)>> also = {})
{
    auto record = std::make_shared<LaunchRecord>(LaunchRecord{calls, timers, std::move(also)});
    Navigation::install(std::make_unique<RecordingWindows>(record));
    return std::make_unique<RecordingWork>(record);
}
