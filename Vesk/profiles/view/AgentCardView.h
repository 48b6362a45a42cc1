#pragma once
#include "profiles/AgentCard.h"

#include <QWidget>

// One contact's card: avatar, name with its speaker, say-as and role lines, the
// away state with "Clear status", the action tiles, the facts and the mission
// box. Made anew from an AgentCard whenever the store or the state changes.
class AgentCardView : public QWidget {
    Q_OBJECT
public:
    explicit AgentCardView(const AgentCard& card, QWidget* parent = nullptr);
    const AgentCard& card() const { return m_card; }

private:
    AgentCard m_card;
};
