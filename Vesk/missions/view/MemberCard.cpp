/*
 * Builds the small card for one member of a mission: a bold name, a line on what it reads and, if
 * the caller passes an action, an Edit button. The contents are taken once, in the constructor, so
 * the card doesn't follow later changes to the agent.
 */
#include "missions/view/MemberCard.h"

#include "hub/MissionPage.h"
#include "ui/SecondaryLabel.h"
#include "ui/Symbols.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QString MemberCard::reads(const Agent& agent, const std::optional<QString>& member)
{
    if (!agent.mission) return MissionPage::sources({});
    if (!member) return MissionPage::sources(agent.mission->sources);
    // The first satellite with the name wins; an unknown name ends in the same summary as an agent
    // without a mission, that of empty sources.
    for (const Mission::Satellite& s : agent.mission->satellites.value_or(QList<Mission::Satellite>()))
        if (s.name == *member) return MissionPage::sources(s.sources);
    return MissionPage::sources({});
}

MemberCard::MemberCard(const Agent& agent, const std::optional<QString>& member, AgentStore&,
                       std::function<void()> edit, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("memberCard"));
    setMinimumWidth(220);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(14, 12, 14, 12);
    v->setSpacing(6);
    auto* name = new QLabel(member.value_or(QStringLiteral("lead")));
    name->setObjectName(QStringLiteral("name"));
    QFont f = name->font();
    f.setBold(true);
    name->setFont(f);
    v->addWidget(name);
    auto* reading = new SecondaryLabel(QStringLiteral("reads ") + reads(agent, member));
    reading->setObjectName(QStringLiteral("reads"));
    reading->setWordWrap(true);
    v->addWidget(reading);
    // Without an action no button is made and editButton() answers null, so callers must check it.
    if (edit) {
        m_edit = new QPushButton(QStringLiteral("Edit"));
        m_edit->setObjectName(QStringLiteral("edit"));
        m_edit->setIcon(Symbols::icon(QStringLiteral("pencil"), palette().color(QPalette::ButtonText), 14));
        m_edit->setAutoDefault(false);
        // The action is captured by copy, since the constructor's argument is gone by the time of
        // a click.
        connect(m_edit, &QPushButton::clicked, this, [edit] { edit(); });
        v->addWidget(m_edit, 0, Qt::AlignLeft);
    }
}
