#pragma once
#include "base/Assign.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <optional>

// One opened ask box: the capture, the question, where the answer stands and
// the engine run that answers it. Main thread only.
class AskState : public QObject {
    Q_OBJECT
public:
    enum class Phase { asking, thinking, answered, failed };

    explicit AskState(QByteArray png, QObject* parent = nullptr) : QObject(parent), m_png(std::move(png)) {}

    const QByteArray& png() const { return m_png; }
    QString question() const { return m_question; }
    void setQuestion(const QString& question)
    {
        assignAndAnnounce(m_question, question, [this] { Q_EMIT changed(); });
    }
    Phase phase() const { return m_phase; }
    void setPhase(Phase phase)
    {
        assignAndAnnounce(m_phase, phase, [this] { Q_EMIT changed(); });
    }
    QString answer() const { return m_answer; }
    void setAnswer(const QString& answer)
    {
        assignAndAnnounce(m_answer, answer, [this] { Q_EMIT changed(); });
    }
    std::optional<QString> runID;

Q_SIGNALS:
    void changed();

private:
    QByteArray m_png;
    QString m_question;
    Phase m_phase = Phase::asking;
    QString m_answer;
};
