/*
 * Draws one conversation as up to three texts and opens it on a click. The question exists twice,
 * in regular and semibold type, and setRow() shows one of the two according to the waiting flag.
 * The last row shown is kept in m_row, both to skip needless updates and to tell question() which
 * text is visible. Colours are set apart from the texts, at construction and on each palette
 * change.
 */
#include "reports/view/ChannelRow.h"

#include "app/Palette.h"
#include "history/view/StatusRowView.h"
#include "reports/view/RunStyle.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

ChannelRow::ChannelRow(AgentStore& store, HubPaneState& state, QWidget* parent) : ListItem(store, state, parent)
{
    setCursor(Qt::PointingHandCursor);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 4 + 4, 10, 4 + 4);
    column->setSpacing(3);
    m_question = new ClampedText(font(), 2);
    m_question->setObjectName(QStringLiteral("question"));
    column->addWidget(m_question);
    m_waiting = new ClampedText(RunStyle::scaled(font(), 1.0, QFont::DemiBold), 2);
    m_waiting->setObjectName(QStringLiteral("question"));
    m_waiting->setProperty("semibold", true);
    m_waiting->hide();
    column->addWidget(m_waiting);
    m_answer = new ClampedText(RunStyle::scaled(font(), 0.95), 2);
    m_answer->setObjectName(QStringLiteral("answer"));
    m_answer->hide();
    column->addWidget(m_answer);
    m_when = RunStyle::label({}, RunStyle::caption(font()), RunStyle::tertiary());
    m_when->setObjectName(QStringLiteral("when"));
    column->addWidget(m_when);
    recolour();
}

ClampedText* ChannelRow::question() const { return m_row.waiting ? m_waiting : m_question; }

void ChannelRow::setRow(const Conversation& chat, const ChannelList::Row& row)
{
    // Comes before the early return, so the item gets the current conversation even when its texts
    // are the same.
    setChat(chat, row.archived);
    // The empty id marks a row never filled, which must not be skipped.
    if (row == m_row && !m_row.id.isEmpty()) return;
    m_row = row;
    m_question->setText(row.question);
    m_waiting->setText(row.question);
    m_question->setVisible(!row.waiting);
    m_waiting->setVisible(row.waiting);
    m_answer->setText(row.answer.value_or(QString()));
    m_answer->setVisible(bool(row.answer));
    m_when->setText(row.when);
}

void ChannelRow::mouseReleaseEvent(QMouseEvent* event)
{
    // A press that is dragged off the row and released outside it opens nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        open();
        return;
    }
    ListItem::mouseReleaseEvent(event);
}

void ChannelRow::changeEvent(QEvent* event)
{
    ListItem::changeEvent(event);
    // The texts hold fixed colours, so a new palette has to be applied by hand.
    if (event->type() == QEvent::PaletteChange) recolour();
}

void ChannelRow::recolour()
{
    const QColor ink = palette().color(QPalette::WindowText);
    m_question->setColor(ink);
    m_waiting->setColor(ink);
    m_answer->setColor(Palette::secondary(Palette::tone(palette())));
}
