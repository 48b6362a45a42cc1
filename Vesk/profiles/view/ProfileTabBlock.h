#pragma once
#include "teamchat/ChatID.h"
#include "teamchat/TeamLine.h"
#include "teamchat/thread/TeamWho.h"

#include <QList>
#include <QStringList>
#include <QWidget>
#include <optional>

class AgentStore;
class People;
class TeamChatState;

// The lower half of a chat's profile: the tab bar (Members, Reports, Links,
// People, as the chat has them) over the visible tab's list, on the card fill.
class ProfileTabBlock : public QWidget {
    Q_OBJECT
public:
    ProfileTabBlock(const ChatID& chat, const TeamWho& who, const QList<TeamLine>& lines, AgentStore& store,
                    TeamChatState& state, People& people, QWidget* parent = nullptr);

    const QStringList& names() const { return m_names; }
    std::optional<QString> visible() const { return m_visible; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* members(const ChatID& chat, const TeamWho& who, AgentStore& store, TeamChatState& state, People& people);
    QWidget* reports(const QList<TeamLine>& lines, TeamChatState& state);
    QWidget* links(const QList<TeamLine>& lines);
    QWidget* people(const TeamWho& who, TeamChatState& state, const People& people);
    QWidget* empty(const QString& text);

    QStringList m_names;
    std::optional<QString> m_visible;
};
