/*
 * Fills a list pane with one card per conversation of a given place. source() asks the store for
 * that place's conversations, and place() matches the cards to the ones it is handed, then fills
 * them. The constructor sets up the column the cards live in, and showing the pane marks the
 * place's runs as seen.
 */
#include "reports/view/ReportsPane.h"

#include "agents/AgentStore.h"
#include "app/Palette.h"
#include "hubstate/HubPaneState.h"
#include "reports/view/ListHeader.h"
#include "reports/view/ReportCard.h"
#include "reports/view/RunStyle.h"
#include "ui/Symbols.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QVBoxLayout* cardColumn(QWidget* content)
{
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(12);
    return column;
}

}  // namespace

ReportsPane::ReportsPane(ReportsList::Place place, AgentStore& store, HubPaneState& state, QWidget* parent)
    : ListPane(store, state, ReportsList::header(place).icon, Palette::lead(), ReportsList::header(place).title,
               ReportsList::header(place).note, QStringLiteral("Nothing here yet."), parent),
      m_place(place),
      m_cards(cardColumn(content()))
{
    setObjectName(place == ReportsList::Place::room ? QStringLiteral("meetingRoom") : QStringLiteral("briefs"));
    // The cast relies on cardColumn(), run by the m_cards initialiser, having put a QVBoxLayout on
    // content().
    auto* column = static_cast<QVBoxLayout*>(content()->layout());
    column->addWidget(emptyText());
    column->addStretch();
    if (const std::optional<QString> team = ReportsList::header(place).team) {
        m_call = new QPushButton(Symbols::icon(QStringLiteral("person.3"), palette().color(QPalette::ButtonText)),
                                 QStringLiteral("Call a meeting"));
        m_call->setObjectName(QStringLiteral("callMeeting"));
        m_call->setAutoDefault(false);
        connect(m_call, &QPushButton::clicked, this, [this, team] { m_state.setMeetingSetup(*team); });
        header()->addTrailing(m_call);
    }
    // Comes last, since source() and place() need m_place and m_cards, and a base constructor
    // could not reach these overrides.
    refresh();
}

QList<Conversation> ReportsPane::source() const { return ReportsList::chats(m_place, m_store); }

void ReportsPane::place(const QList<Conversation>& shown, const QDateTime& now)
{
    m_order = m_cards.sync(idsOf(shown), [this](const QString& id) {
        auto* card = new ReportCard(m_store, m_state);
        card->setObjectName(QStringLiteral("card:") + id);
        return card;
    });
    // Must follow sync(): row(c.id) is used without a null test.
    for (const Conversation& c : shown) m_cards.row(c.id)->setCard(c, ReportsList::card(c, now, &m_store));
}

void ReportsPane::showEvent(QShowEvent* event)
{
    ListPane::showEvent(event);
    QList<Run> runs;
    // Joins the turns of the conversations into one flat list: two conversations of 2 and 3 turns
    // give 5 runs.
    for (const Conversation& c : source()) runs << c.turns;
    m_store.operations().markSeen(runs);
}
