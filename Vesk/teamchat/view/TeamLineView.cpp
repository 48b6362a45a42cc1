/*
 * Builds the widgets for one thread line inside the constructor, chosen by the line's kind. A day
 * line and a divider get a plain label; a message or a reply gets a bubble that is handed the
 * store and the state. So a view holds a label or one of the two bubbles, and the other pointers
 * stay null, which is what the later calls test before they act. TeamThread calls fit before a row
 * is shown, and setGroup on rows it keeps when it refreshes.
 */
#include "teamchat/view/TeamLineView.h"

#include "app/Clock.h"
#include "teamchat/TeamChatLook.h"
#include "teamchat/TeamChatState.h"
#include "teamchat/thread/ThreadParts.h"
#include "teamchat/view/MineBubble.h"
#include "teamchat/view/TheirsBubble.h"
#include "ui/ToneColor.h"
#include "ui/Divider.h"

#include <QPainter>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <utility>

namespace {

QWidget* rule(QWidget* parent) { return Divider::rule(0.15, parent); }

}  // namespace

QString TeamLineView::dayText(const QDateTime& date)
{
    // Same words as the day label on screen, without its bold markup.
    return ThreadParts::dayLabel(date) + QLatin1Char(' ') + Clock::time(date);
}

TeamLineView::TeamLineView(const TeamLine& line, const ChatID& chat, AgentStore& store, TeamChatState& state,
                           bool group, QWidget* parent)
    : QWidget(parent), m_line(line)
{
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    switch (line.kind) {
    case TeamLine::Kind::day: {
        layout->setContentsMargins(0, 14, 0, 6);
        m_label = new QLabel(this);
        QFont font = m_label->font();
        font.setPixelSize(11);
        m_label->setFont(font);
        m_label->setTextFormat(Qt::RichText);
        // The label is rich text, so both parts are escaped before they go between the tags. The
        // lambda copies the label pointer and the date, because it runs again long after the
        // constructor has returned.
        const auto fill = [label = m_label, date = line.date] {
            label->setText(QStringLiteral("<b>") + ThreadParts::dayLabel(date).toHtmlEscaped() + QStringLiteral("</b> ") +
                           Clock::time(date).toHtmlEscaped());
        };
        fill();
        // The time follows the clock style as it changes.
        connect(&state.look(), &TeamChatLook::changed, m_label, [fill, &look = state.look(), words = state.look().wordsTick()]() mutable {
            // The look reports other changes through the same signal, the chat inset among them.
            // The last tick seen is kept in the lambda, and the text is set again only when the
            // tick has moved.
            const int was = std::exchange(words, look.wordsTick());
            if (was != words) fill();
        });
        m_label->setAlignment(Qt::AlignCenter);
        ToneColor::follow(m_label, ToneColor::secondary());
        layout->addWidget(m_label);
        break;
    }
    case TeamLine::Kind::divider: {
        layout->setContentsMargins(0, 8, 0, 8);
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        m_label = new QLabel(line.label.value_or(QString()), this);
        QFont font = m_label->font();
        font.setPixelSize(11);
        m_label->setFont(font);
        // The label keeps its own width and the two rules share the rest equally, which holds it
        // in the middle.
        m_label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        ToneColor::follow(m_label, ToneColor::secondary());
        row->addWidget(rule(this), 1, Qt::AlignVCenter);
        row->addWidget(m_label);
        row->addWidget(rule(this), 1, Qt::AlignVCenter);
        layout->addLayout(row);
        break;
    }
    case TeamLine::Kind::mine:
        layout->setContentsMargins(0, 0, 0, 0);
        m_mine = new MineBubble(line.run, line.label, chat, store, state, this);
        layout->addWidget(m_mine);
        break;
    case TeamLine::Kind::theirs:
        layout->setContentsMargins(0, 0, 0, 0);
        m_theirs = new TheirsBubble(line.run, line.sender, line.color, line.report, group, chat, store, state, this);
        layout->addWidget(m_theirs);
        break;
    }
}

void TeamLineView::fit(int width)
{
    if (m_theirs) m_theirs->limitTo(width);
    if (m_mine) m_mine->limitTo(width);
}

void TeamLineView::setGroup(bool group)
{
    // Only a reply was built with the group flag, so the other kinds have nothing to update.
    if (m_theirs) m_theirs->setGroup(group);
}
