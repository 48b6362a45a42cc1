#pragma once
#include "agents/Agent.h"
#include "reports/RunSnapshot.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QVBoxLayout;
class StepList;

// One turn of a conversation: the question on the right, with its picture and
// what was heard; on the left the agent's steps and its reply, progress or failure.
class TurnView : public QWidget {
    Q_OBJECT
public:
    TurnView(const Run& turn, const Agent& agent, QWidget* parent = nullptr);

    // Takes the run anew; rebuilds only what its folder changed.
    void setTurn(const Run& turn);
    const Run& turn() const { return m_turn; }
    StepList* steps() const { return m_steps; }
    QWidget* reply() const { return m_reply; }

    void openImage() const;
    void showFiles() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Bubble;
    // The width the question's bubble may take.
    int bubbleRoom() const;
    void rebuild(const RunSnapshot& run);
    QWidget* question(const RunSnapshot& run);
    QWidget* replyBlock(const RunSnapshot& run);

    Run m_turn;
    Agent m_agent;
    std::optional<RunSnapshot> m_shown;
    QWidget* m_question = nullptr;
    QPointer<Bubble> m_bubble;
    QWidget* m_reply = nullptr;
    QVBoxLayout* m_questionSlot = nullptr;
    QVBoxLayout* m_replySlot = nullptr;
    StepList* m_steps = nullptr;
};
