#pragma once
#include "base/Later.h"
#include "app/Palette.h"
#include "board/MockTicket.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The practice workflow beside a real board: a scripted milestone played on
// sample tickets (Draft, Rank, Pick, Run, Review). It starts no engine, reads
// and writes no file; its state lives as long as the window view that owns
// it. The timed steps run on the main thread's timers and are never
// cancelled: "Start over" and "Next milestone" leave them running, and they
// then act on the new list, as a practice run may.
class WorkflowMock : public QObject {
    Q_OBJECT
public:
    // Sets a one-shot timer; the callback runs `ms` later on the main thread
    // unless the returned handle has gone first.
    using Schedule = Later::Schedule;
    static Schedule mainQueue();

    explicit WorkflowMock(Schedule schedule = mainQueue(), QObject* parent = nullptr);
    ~WorkflowMock() override;

    // --- published ------------------------------------------------------------------
    int step() const { return m_step; }
    void setStep(int step);
    const QList<MockTicket>& tickets() const { return m_tickets; }
    bool thinking() const { return m_thinking; }
    bool paused() const { return m_paused; }
    void setPaused(bool paused);
    int milestone() const { return m_milestone; }
    std::optional<qint64> asking() const { return m_asking; }
    void setAsking(const std::optional<qint64>& id);
    QString question() const { return m_question; }
    void setQuestion(const QString& text);
    // Toggles `picked` of the first ticket with this id.
    void togglePicked(qint64 id);

    // The last id given to an added ticket (100 before any).
    qint64 nextID() const { return m_nextID; }

    // --- static data ----------------------------------------------------------------
    static const QStringList& steps();      // "Draft" … "Review"
    static const QStringList& repoOrder();  // "tromble", "vintrel", "adapters", "website"
    static const QHash<QString, Palette::System>& repoColors();
    static QList<MockTicket> sample();

    // --- derived --------------------------------------------------------------------
    QStringList repos() const;
    QList<MockTicket> tickets(const QString& repo) const;
    QList<MockTicket> picked() const;
    bool running() const;

    // --- the script -----------------------------------------------------------------
    void rank();
    void ask(qint64 id, const QString& text);
    void start();
    void nextMilestone();
    void reset();

Q_SIGNALS:
    void changed();

private:
    void after(int ms, std::function<void()> then);
    void work(const QString& repo);
    void take(const QString& repo, qint64 id);
    MockTicket* find(qint64 id);
    void setThinking(bool on);
    void setTickets(const QList<MockTicket>& tickets);

    Schedule m_schedule;
    std::vector<std::unique_ptr<QObject>> m_timers;  // pending, so none is cancelled

    int m_step = 0;
    QList<MockTicket> m_tickets;
    bool m_thinking = false;
    bool m_paused = false;
    int m_milestone = 1;
    std::optional<qint64> m_asking;
    QString m_question;
    qint64 m_nextID = 100;
};
