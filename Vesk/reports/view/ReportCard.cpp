/*
 * Creates every part of the card once, then lets setCard() fill them and show only those the card
 * has something for. The conversation, the fade, the menu and opening come from ListItem, so
 * setCard() passes the conversation and archived state there first. The rounded background is
 * painted here, under the child widgets.
 */
#include "reports/view/ReportCard.h"

#include "app/Palette.h"
#include "reports/view/RunStyle.h"
#include "ui/LinkButton.h"
#include "ui/MarkdownView.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

ReportCard::ReportCard(AgentStore& store, HubPaneState& state, QWidget* parent) : ListItem(store, state, parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(8);

    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    m_when = RunStyle::label({}, RunStyle::scaled(font(), 1.0, QFont::Bold));
    m_when->setObjectName(QStringLiteral("when"));
    top->addWidget(m_when);
    m_messages = RunStyle::label({}, font(), ToneColor::secondary());
    m_messages->setObjectName(QStringLiteral("messages"));
    top->addWidget(m_messages);
    top->addStretch();
    m_open = new LinkButton(QStringLiteral("Open"), LinkButton::Ink::link);
    m_open->setObjectName(QStringLiteral("open"));
    connect(m_open, &LinkButton::clicked, this, &ReportCard::open);
    top->addWidget(m_open);
    column->addLayout(top);

    m_about = RunStyle::label({}, RunStyle::scaled(font(), 0.95));
    m_about->setObjectName(QStringLiteral("about"));
    m_about->setWordWrap(true);
    column->addWidget(m_about);
    m_room = RunStyle::label({}, RunStyle::caption(font()), ToneColor::secondary());
    m_room->setObjectName(QStringLiteral("room"));
    m_room->setWordWrap(true);
    column->addWidget(m_room);

    m_writing = RunStyle::busy(QStringLiteral("Writing…"), font());
    m_writing->setObjectName(QStringLiteral("writing"));
    column->addWidget(m_writing);

    m_result = new MarkdownView;
    m_result->setObjectName(QStringLiteral("result"));
    column->addWidget(m_result);

    // An empty card has none of these four; setCard() shows the ones its card brings.
    m_about->hide();
    m_room->hide();
    m_writing->hide();
    m_result->hide();
}

void ReportCard::setCard(const Conversation& chat, const ReportsList::Card& card)
{
    // Done before the comparison below, because the conversation behind the card can change while
    // everything the card displays stays the same.
    setChat(chat, card.archived);
    // The result shown is the first turn's: a long one opens from its file.
    if (!chat.turns.isEmpty()) m_result->setSourceFile(chat.turns.first().file(QStringLiteral("result.md")));
    // An empty id means no card has been set yet. Without that test, a first card equal to the
    // default one would return here with the labels never updated.
    if (card == m_card && !m_card.id.isEmpty()) return;
    m_card = card;
    m_when->setText(card.when);
    m_when->setVisible(!card.when.isEmpty());
    m_messages->setText(card.messages);
    m_messages->setVisible(!card.messages.isEmpty());
    m_about->setText(card.about.value_or(QString()));
    m_about->setVisible(bool(card.about));
    m_room->setText(card.room.value_or(QString()));
    m_room->setVisible(bool(card.room));
    m_writing->setVisible(card.working);
    // The Markdown is set again only when its text differs, so a card where just the date or the
    // message count changed keeps its rendered result.
    if (card.result && m_result->text() != *card.result) m_result->setText(*card.result);
    m_result->setVisible(bool(card.result));
    update();
}

void ReportCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 12, 12);
    // The fill is worked out from the palette at each paint, so a changed palette needs no stored
    // colour to be renewed.
    p.fillPath(shape, Palette::fill(Palette::tone(palette())));
}
