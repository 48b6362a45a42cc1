#pragma once
#include "agents/Agent.h"

#include <QWidget>
#include <functional>
#include <optional>

class AgentStore;
class QPushButton;

// The card a member circle's pop-over holds: the member's name, what it reads,
// and "Edit" when an edit action is given. `member` none stands for the lead.
class MemberCard : public QWidget {
    Q_OBJECT
public:
    MemberCard(const Agent& agent, const std::optional<QString>& member, AgentStore& store,
               std::function<void()> edit, QWidget* parent = nullptr);

    // The member's sources summary.
    static QString reads(const Agent& agent, const std::optional<QString>& member);
    QPushButton* editButton() const { return m_edit; }

private:
    QPushButton* m_edit = nullptr;
};
