#include "reports/view/Transcript.h"

#include "reports/view/TurnView.h"

#include <QScrollBar>
#include <QVBoxLayout>

namespace {

QStringList statusesOf(const Conversation& chat)
{
    QStringList out;
    for (const Run& turn : chat.turns) out << turn.status;
    return out;
}

}  // namespace

Transcript::Transcript(const Conversation& chat, const Agent& agent, QWidget* parent)
    : QScrollArea(parent), m_agent(agent)
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    // A stop of Tab's that scrolls the thread with the keys; heard by what it holds.
    setAccessibleName(QStringLiteral("Conversation"));
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    m_stack = new QVBoxLayout(content);
    m_stack->setContentsMargins(16, 16, 16, 16);
    m_stack->setSpacing(18);
    m_stack->addStretch();
    setWidget(content);
    // New turns are laid out a moment after they are added, so the range grows
    // after the scroll: the view stays at the end until the reader scrolls away.
    QScrollBar* bar = verticalScrollBar();
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar] {
        if (m_pinned) bar->setValue(bar->maximum());
    });
    connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) {
        if (value != bar->maximum()) m_pinned = false;
    });
    setChat(chat);
}

void Transcript::setChat(const Conversation& chat)
{
    QList<TurnView*> kept;
    for (int i = 0; i < chat.turns.size(); ++i) {
        const Run& turn = chat.turns.at(i);
        TurnView* view = nullptr;
        for (TurnView* old : std::as_const(m_views))
            if (old->turn().id == turn.id) view = old;
        if (view) {
            view->setTurn(turn);
            m_views.removeOne(view);
        } else {
            view = new TurnView(turn, m_agent);
        }
        m_stack->insertWidget(i, view);
        kept << view;
    }
    qDeleteAll(m_views);
    m_views = kept;
    m_chat = chat;
    const QStringList statuses = statusesOf(chat);
    if (statuses != m_statuses) {
        m_statuses = statuses;
        if (m_shownOnce) scrollToEnd();
    }
}

bool Transcript::atEnd() const { return verticalScrollBar()->value() == verticalScrollBar()->maximum(); }

void Transcript::showEvent(QShowEvent* event)
{
    QScrollArea::showEvent(event);
    if (m_shownOnce) return;
    m_shownOnce = true;
    scrollToEnd();
}

void Transcript::scrollToEnd()
{
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    m_pinned = true;
}
