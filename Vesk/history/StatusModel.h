#pragma once
#include "history/StatusRow.h"
#include "history/StatusSession.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

class Accessibility;
class StatusReader;

// One live status panel's model: the user's recent sessions from the engine, the
// one followed, and the rows to draw from its transcript, read again each second.
// Main thread only; the first (whole) read of a transcript runs on a worker.
class StatusModel : public QObject {
    Q_OBJECT
public:
    explicit StatusModel(QObject* parent = nullptr);
    ~StatusModel() override;

    // "history" "40" through the engine, kept when offered in the app and neither
    // archived nor by Claude, newest first; then `then` on the main thread, also
    // when nothing could be loaded (the list is then left as it was).
    void loadSessions(std::function<void()> then);
    // The session shown in the Claude app's front window, else the newest, else
    // none: to `then` on the main thread, once the window has been read.
    void frontSession(std::function<void(std::optional<StatusSession>)> then) const;
    // Follows `session` from now on: a new reader, its first read on a worker,
    // then a read each second on the main thread.
    void watch(const StatusSession& session);
    // Names the session on show without following it: a transcript drawn once.
    void setSession(const std::optional<StatusSession>& session);
    // Stops following: the timer ends (the panel closes).
    void stop();
    // Copies a reader's state into the published properties.
    void publish(const StatusReader& reader);
    // What the timer does each second.
    void onTick();

    // The engine's "history" answer made into the offered sessions, in order.
    static QList<StatusSession> sessionsFrom(const QByteArray& engineOutput);
    // The read behind frontSession(), of the app with process id `claudePid`
    // (none: not running), over any accessibility service.
    static void frontIn(const QList<StatusSession>& sessions, std::optional<qint64> claudePid, Accessibility& access,
                        std::function<void(std::optional<StatusSession>)> then);

    static constexpr int kShownSteps = 12;
    static constexpr int kStaleSeconds = 300;
    static constexpr int kTickMs = 1000;

    const QList<StatusSession>& sessions() const { return m_sessions; }
    const std::optional<StatusSession>& session() const { return m_session; }
    const QList<StatusRow>& rows() const { return m_rows; }
    bool tasks() const { return m_tasks; }
    const QString& ask() const { return m_ask; }
    int earlier() const { return m_earlier; }
    int tick() const { return m_tick; }
    bool ready() const { return m_ready; }
    const StatusReader* reader() const { return m_reader.get(); }
    const QTimer* timer() const { return m_timer; }

signals:
    void sessionsChanged();
    void sessionChanged();
    void rowsChanged();
    void tasksChanged();
    void askChanged();
    void earlierChanged();
    void tickChanged();
    void readyChanged();

private:
    void setRows(const QList<StatusRow>& rows);
    void setTasks(bool tasks);
    void setAsk(const QString& ask);
    void setEarlier(int earlier);
    void setReady(bool ready);

    QList<StatusSession> m_sessions;
    std::optional<StatusSession> m_session;
    QList<StatusRow> m_rows;
    bool m_tasks = false;
    QString m_ask;
    int m_earlier = 0;
    int m_tick = 0;
    std::shared_ptr<StatusReader> m_reader;
    bool m_ready = false;
    QPointer<QTimer> m_timer;
};
