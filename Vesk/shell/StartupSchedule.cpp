/*
 * Collects named steps and turns them into timers when started. after() and every() only append
 * entries; start() takes those not yet armed, wraps each in timed() and passes them to armTimer(),
 * which uses the arm function set from outside or a QTimer owned by the schedule. The report
 * function is one for the whole program, not one for each schedule.
 */
#include "shell/StartupSchedule.h"

#include <QElapsedTimer>
#include <QTimer>
#include <memory>

namespace {

StartupSchedule::Report& report()
{
    static StartupSchedule::Report r;
    return r;
}

// The step's run, timed when someone asks for the times.
StartupSchedule::Fire timed(const QString& name, StartupSchedule::Fire run)
{
    return [name, run = std::move(run)] {
        // Looked up when the step runs, so a report set after start() still counts. It is looked
        // up again after run(), since the step itself may have cleared it.
        if (!report()) return run();
        QElapsedTimer clock;
        clock.start();
        run();
        if (report()) report()(name, clock.nsecsElapsed());
    };
}

}  // namespace

StartupSchedule::StartupSchedule(QObject* parent) : QObject(parent) {}

void StartupSchedule::setReport(Report r)
{
    report() = std::move(r);
}

void StartupSchedule::after(int ms, const QString& name, Fire run)
{
    m_entries.append({{name, ms, false}, std::move(run)});
}

void StartupSchedule::every(int ms, const QString& name, Fire run)
{
    m_entries.append({{name, ms, true}, std::move(run)});
}

QList<StartupSchedule::Step> StartupSchedule::steps() const
{
    QList<Step> out;
    for (const Entry& e : m_entries) out.append(e.step);
    return out;
}

void StartupSchedule::start()
{
    // One-shot steps grouped by delay, the groups in the order of their first step.
    QList<int> delays;
    QList<QList<Fire>> groups;
    for (Entry& e : m_entries) {
        if (e.armed) continue;
        e.armed = true;
        if (e.step.repeats) {
            armTimer(e.step.delayMs, true, timed(e.step.name, e.run));
            continue;
        }
        // Steps a, b and c at 0, 50 and 0 ms give delays {0, 50} and groups {{a, c}, {b}}: two
        // timers, with a before c. The two lists must grow together, as one index serves both.
        const qsizetype at = delays.indexOf(e.step.delayMs);
        if (at >= 0) {
            groups[at].append(timed(e.step.name, e.run));
        } else {
            delays.append(e.step.delayMs);
            groups.append({timed(e.step.name, e.run)});
        }
    }
    for (qsizetype i = 0; i < delays.size(); ++i) {
        armTimer(delays[i], false, [group = groups[i]] {
            for (const Fire& run : group) run();
        });
    }
}

void StartupSchedule::armTimer(int ms, bool repeats, Fire fire)
{
    if (m_arm) {
        m_arm(ms, repeats, std::move(fire));
        return;
    }
    // Precise: a coarse timer may move a step by 5 %, past a later delay's step.
    auto* timer = new QTimer(this);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setSingleShot(!repeats);
    timer->setInterval(ms);
    // A one-shot timer is freed with deleteLater() because it is still emitting the signal that
    // runs this.
    connect(timer, &QTimer::timeout, this, [timer, repeats, fire = std::move(fire)] {
        fire();
        if (!repeats) timer->deleteLater();
    });
    timer->start();
}
