/*
 * Shows one mission's conversation above a composer and redraws from a MissionChatPage, a value
 * worked out from the agent, the store and the hub's new-chat choice. Store signals and hub
 * toggles lead to refresh(), which compares the new page with the drawn one and changes widgets
 * only if they differ. Typing takes a shorter path, from the hub state straight to the composer's
 * model. A sent message goes through MissionChatPage::send() with the conversation on show.
 */
#include "reports/view/MissionChat.h"

#include "agents/AgentStore.h"
#include "reports/ChatTexts.h"
#include "hubstate/HubPaneState.h"
#include "reports/view/Composer.h"
#include "reports/view/RunStyle.h"
#include "reports/view/Transcript.h"
#include "ui/Divider.h"
#include "voice/Voice.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

MissionChat::MissionChat(const Agent& agent, AgentStore& store, HubPaneState& state, QWidget* parent)
    : MissionChat(agent, store, state, Voice::shared(), parent)
{
}

MissionChat::MissionChat(const Agent& agent, AgentStore& store, HubPaneState& state, Voice& voice, QWidget* parent)
    : QWidget(parent), m_agent(agent), m_store(store), m_state(state)
{
    setObjectName(QStringLiteral("missionChat"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(10, 10, 10, 10);
    m_title = RunStyle::label(QString(), RunStyle::scaled(font(), 1.0, QFont::DemiBold));
    m_title->setObjectName(QStringLiteral("header"));
    // A long mission title takes a second line rather than being cut in a narrow panel.
    m_title->setWordWrap(true);
    header->addWidget(m_title, 1);
    m_new = new SymbolButton(QStringLiteral("New"), QStringLiteral("square.and.pencil"), ToneColor::secondary());
    m_new->setObjectName(QStringLiteral("new"));
    connect(m_new, &QAbstractButton::clicked, this, [this] { m_state.setMissionNewChat(true); });
    header->addWidget(m_new);
    column->addLayout(header);
    column->addWidget(Divider::line());

    m_body = new QVBoxLayout;
    m_body->setContentsMargins(0, 0, 0, 0);
    m_invitation = RunStyle::label(ChatTexts::invitation(), font(), ToneColor::secondary(), this);
    m_invitation->setObjectName(QStringLiteral("invitation"));
    m_invitation->setWordWrap(true);
    m_invitation->setAlignment(Qt::AlignCenter);
    m_invitation->setContentsMargins(24, 24, 24, 24);
    m_body->addWidget(m_invitation);
    column->addLayout(m_body, 1);
    column->addWidget(Divider::line());

    m_composer = new Composer(voice, {[this] { return m_state.missionMessage(); },
                                      [this](const QString& text) { m_state.setMissionMessage(text); }}, this);
    // The agent and the conversation are read when a message is sent, not when this is set up, so
    // it goes to the one drawn at that moment.
    m_composer->model().setSend([this](const QString& text) {
        return MissionChatPage::send(m_store, m_state, m_agent, m_page.chat, text);
    });
    column->addWidget(m_composer);

    connect(&store, &AgentStore::runsChanged, this, &MissionChat::refresh);
    connect(&store, &AgentStore::agentsChanged, this, &MissionChat::refresh);
    connect(&store, &AgentStore::allMissionsChanged, this, &MissionChat::refresh);
    // A keystroke reaches the field alone; the conversation follows "New".
    connect(&state, &HubPaneState::typedChanged, &m_composer->model(), &ComposerModel::refresh);
    connect(&state, &HubPaneState::togglesChanged, this, &MissionChat::refresh);
    refresh();
}

void MissionChat::refresh()
{
    // Looked up by name on every pass; if the store no longer finds it, the last known copy stays
    // in use.
    if (const std::optional<Agent> fresh = m_store.views().agentNamed(m_agent.name)) m_agent = *fresh;
    const MissionChatPage page = MissionChatPage::of(m_agent, m_store, m_state.missionNewChat());
    ComposerModel& model = m_composer->model();
    // m_drawn lets the first pass through even when the page equals the default one m_page starts
    // with.
    if (m_drawn && page == m_page) return;
    // No conversation counts as an empty id. Going from "a" to "a" with more turns keeps the
    // transcript, while "a" to "b" or "a" to none replaces or drops it.
    const bool other = !m_drawn || (page.chat ? page.chat->id : QString()) != (m_page.chat ? m_page.chat->id : QString());
    m_page = page;
    m_drawn = true;
    m_title->setText(page.header);
    if (other && m_transcript) {
        // Another conversation opens at its own end.
        m_transcript->hide();
        // The old transcript lives on until the event loop runs again, so it is hidden first and
        // the pointer cleared at once; the code below then builds a new one.
        m_transcript->deleteLater();
        m_transcript = nullptr;
    }
    if (page.chat) {
        // A transcript still here belongs to the same conversation, so it is updated in place.
        if (m_transcript) m_transcript->setChat(*page.chat);
        else {
            m_transcript = new Transcript(*page.chat, m_agent, this);
            m_body->addWidget(m_transcript);
        }
    }
    m_invitation->setVisible(!page.chat);
    model.setPlaceholder(page.placeholder);
    model.setBusy(page.busy);
}
