#pragma once
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

// Steps queued on the main thread at set delays after start. Steps are added in
// order and armed together by start(): all one-shot steps of one delay share one
// timer and run in the order they were added, so equal delays keep their order
// whatever the timers do. A repeating step has a timer of its own.
class StartupSchedule : public QObject {
    Q_OBJECT
public:
    using Fire = std::function<void()>;
    // Arms one timer: `fire` after `ms`, and every `ms` after that when `repeats`.
    using Arm = std::function<void(int ms, bool repeats, Fire fire)>;

    struct Step {
        QString name;
        int delayMs = 0;  // 0: the next turn of the main queue
        bool repeats = false;
        bool operator==(const Step& o) const { return name == o.name && delayMs == o.delayMs && repeats == o.repeats; }
    };

    explicit StartupSchedule(QObject* parent = nullptr);

    void after(int ms, const QString& name, Fire run);
    void every(int ms, const QString& name, Fire run);
    // Arms every step added so far; later additions are armed by the next start().
    void start();

    // What was scheduled, in order.
    QList<Step> steps() const;

    // Called after every step with its name and how long it held the main thread (the
    // start-up benchmark prints them); none by default.
    using Report = std::function<void(const QString& name, qint64 ns)>;
    static void setReport(Report report);

    // Tests arm through a fake instead of QTimer.
    void setArm(Arm arm) { m_arm = std::move(arm); }
    const Arm& arm() const { return m_arm; }

private:
    void armTimer(int ms, bool repeats, Fire fire);

    struct Entry {
        Step step;
        Fire run;
        bool armed = false;
    };
    QList<Entry> m_entries;
    Arm m_arm;
};
