#include "hub/view/MissionSlots.h"

#include "agents/AgentStore.h"
#include "ui/LinkButton.h"
#include "ui/SecondaryLabel.h"

#include <QLabel>
#include <QVBoxLayout>

namespace MissionSlots {

QWidget* tags(const std::optional<Mission>&)
{
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("missionTags"));
    return w;
}

QWidget* info(const Agent& agent, AgentStore&, std::function<void()> edit)
{
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("missionInfo"));
    w->setMinimumWidth(300);
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(14, 12, 14, 12);
    auto* title = new QLabel(agent.title());
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    v->addWidget(title);
    if (agent.mission) {
        QString when = agent.mission->kindLabel();
        if (agent.mission->schedule) when += QStringLiteral(" · ") + agent.mission->schedule->label();
        v->addWidget(new SecondaryLabel(when));
        if (!agent.mission->brief.isEmpty()) v->addWidget(new SecondaryLabel(agent.mission->brief));
    }
    auto* button = new LinkButton(QStringLiteral("Edit"), LinkButton::Ink::link);
    button->setObjectName(QStringLiteral("edit"));
    QObject::connect(button, &LinkButton::clicked, w, [edit] { if (edit) edit(); });
    v->addWidget(button, 0, Qt::AlignLeft);
    return w;
}

QWidget* roster(const Agent&, AgentStore&, HubState&, bool)
{
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("roster"));
    return w;
}

QWidget* chat(const Agent&, AgentStore&, HubState&)
{
    auto* label = new SecondaryLabel(QStringLiteral("Mission chat"));
    label->setObjectName(QStringLiteral("missionChat"));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

}  // namespace MissionSlots
