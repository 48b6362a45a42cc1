#pragma once
#include "prompts/EnhanceShot.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>
#include <optional>

class WarmAgent;
struct RunState;

// The Enhance panel's state and its rewrite: the rough ask, the attached
// pictures with a note on each, the rewritten prompt and the progress and
// problem of the latest rewrite. A rewrite goes to the engine's agent
// "enhance" (warm when a process is ready, else cold) with one picture sheet,
// and the run's result becomes the prompt. Main thread only.
class EnhanceModel : public QObject {
    Q_OBJECT
public:
    // Rewrites go through the shared warm agent "enhance".
    explicit EnhanceModel(QObject* parent = nullptr);
    EnhanceModel(WarmAgent& warm, QObject* parent = nullptr);

    const QString& draft() const { return m_draft; }
    const QList<EnhanceShot>& shots() const { return m_shots; }
    const QString& result() const { return m_result; }
    bool working() const { return m_working; }
    QDateTime since() const { return m_since; }
    const std::optional<QString>& problem() const { return m_problem; }
    const std::optional<QUuid>& expanded() const { return m_expanded; }
    const std::optional<QUuid>& hovering() const { return m_hovering; }

    void setDraft(const QString& draft);
    void setShots(const QList<EnhanceShot>& shots);
    void setResult(const QString& result);
    void setExpanded(const std::optional<QUuid>& id);
    void setHovering(const std::optional<QUuid>& id);
    // The note of the shot with this id; nothing when there is none.
    void setNote(const QUuid& id, const QString& note);
    // Removes the shot with this id, keeping the order of the others.
    void remove(const QUuid& id);
    // The shot's number, counted from 1; nothing when it is not in the list.
    std::optional<int> number(const QUuid& id) const;

    // The PNG data of every shot, in order.
    QList<QByteArray> pictures() const;

    // Adds a picture at the end of the list.
    void attach(const QByteArray& png);
    // Starts a rewrite of the trimmed ask; nothing when it is blank or one is
    // already working. The outcome arrives later in `result` or `problem`.
    void enhance();

    // The text handed to the engine for this ask and these shots.
    static QString request(const QString& trimmedAsk, const QList<EnhanceShot>& shots);

    static QString notStarted();  // "Couldn't start your Claude."
    static QString noAnswer();    // "Your Claude didn't answer. Try again."

Q_SIGNALS:
    // Any of the properties above changed.
    void changed();

private:
    void started(const std::optional<QString>& runId);
    void finished(const RunState& state);
    void setWorking(bool working);
    void setProblem(const std::optional<QString>& problem);

    WarmAgent* m_warm = nullptr;
    QString m_draft;
    QList<EnhanceShot> m_shots;
    QString m_result;
    bool m_working = false;
    QDateTime m_since;
    std::optional<QString> m_problem;
    std::optional<QUuid> m_expanded;
    std::optional<QUuid> m_hovering;
};
