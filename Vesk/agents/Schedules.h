#pragma once
#include "agents/Agent.h"
#include "agents/EngineLauncher.h"
#include "agents/Mission.h"
#include "agents/Run.h"
#include "agents/RunTable.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <optional>

// Missions pulled on their schedules. Once a minute the store's check pulls
// every mission whose schedule is due and, at most every 900 s, asks the engine
// to record the plan's usage.
class Schedules : public QObject {
    Q_OBJECT
public:
    // Created with the store: `lastCheck` starts now, so a daily time that passed
    // before the program started is not made up.
    Schedules(EngineLauncher& launcher, const RunTable& runs, QObject* parent = nullptr);

    // Today at the time of day of a "dailyAt" value ("HH:mm"); a time skipped by
    // a clock change gives the first time after the gap, a repeated one its first
    // occurrence.
    static std::optional<QDateTime> today(const QString& at);
    // The same on a given day.
    static std::optional<QDateTime> on(const QDate& day, const QString& at);

    // The interval that counts: below 1 is no interval, so a mission is never
    // pulled at every check.
    static std::optional<qint64> everyMinutes(const Mission::Schedule& schedule);
    static std::optional<qint64> everyHours(const Mission::Schedule& schedule);

    enum class Pull { no, once, scheduled };
    // Whether a mission with this schedule and these reports (newest first) is
    // pulled by a check at `now` whose previous check was at `lastCheck`. A
    // one-time pull is `once`, which is not logged.
    static Pull due(const Mission::Schedule& schedule, const QList<Run>& reports, const QDateTime& now,
                    const QDateTime& lastCheck);

    // The missions the check looks at: `allMissions` when the missions feature is
    // on, or when the Telegram bridge sends reports (digests or briefs); none
    // when the feature is not allowed at all.
    static QList<Agent> toCheck(const QList<Agent>& allMissions, bool telegramReports);
    // Whether this edition and its switches record usage.
    static bool recordsUsage();

    // One check over these missions: the usage recording when it is time, then
    // a pull of every mission that is due.
    void runSchedules(const QList<Agent>& missions);

    QDateTime lastCheck() const { return m_lastCheck; }
    QDateTime lastRecord() const { return m_lastRecord; }  // invalid (the distant past) before the first

    // The repeating schedule check, started by start(), never stopped. The end of
    // vacations every `vacationSeconds` is timed by the start-up schedule.
    void start();
    QTimer& scheduler() { return m_scheduler; }

    static constexpr int checkSeconds = 60;
    static constexpr int recordSeconds = 900;
    static constexpr int vacationSeconds = 60;

private:
    void recordUsage(const QDateTime& now);

    EngineLauncher& m_launcher;
    const RunTable& m_runs;
    QDateTime m_lastCheck;
    QDateTime m_lastRecord;
    QTimer m_scheduler;
};
