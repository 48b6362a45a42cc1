#pragma once
#include "guide/GuideStep.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QString>
#include <optional>

// One guide: its goal, phase, status line and steps. The panels follow
// `changed`, which a setter sends only when the value really changes. Main thread only.
class GuideState : public QObject {
    Q_OBJECT
public:
    enum class Phase { asking, looking, showing, done, failed };

    explicit GuideState(QObject* parent = nullptr);

    QString goal() const { return m_goal; }
    Phase phase() const { return m_phase; }
    QString say() const { return m_say; }
    QList<GuideStep> steps() const { return m_steps; }
    QString after() const { return m_after; }
    bool moreOpen() const { return m_moreOpen; }
    QString more() const { return m_more; }
    bool minimized() const { return m_minimized; }
    QDateTime since() const { return m_since; }

    void setGoal(const QString& v);
    void setPhase(Phase v);
    void setSay(const QString& v);
    void setSteps(const QList<GuideStep>& v);
    void setAfter(const QString& v);
    void setMoreOpen(bool v);
    void setMore(const QString& v);
    void setMinimized(bool v);
    void setSince(const QDateTime& v);

    // Plain values, no signal.
    bool last = false;                // the latest answer's steps finish the goal
    std::optional<QPointF> placed;    // where the user dragged the bubble
    int count = 0;                    // the last step number handed out
    QString appName;                  // the app being guided
    std::optional<QString> runID;     // the engine run of the latest question

Q_SIGNALS:
    void changed();

private:
    template <class T>
    void set(T& field, const T& value);

    QString m_goal;
    Phase m_phase = Phase::asking;
    QString m_say;
    QList<GuideStep> m_steps;
    QString m_after;
    bool m_moreOpen = false;
    QString m_more;
    bool m_minimized = false;
    QDateTime m_since;
};
