/*
 * Builds a queued message as a column pushed to the right by a stretch, holding the bubble and its
 * caption. Widths are not known at construction, so resizeEvent caps the column and hands the
 * label its wrapping limit. The state is held by reference and must outlive the widget, since both
 * the resize and the menu read it.
 */
#include "teamchat/view/QueuedBubble.h"

#include "app/Palette.h"
#include "teamchat/thread/BubbleParts.h"
#include "teamchat/thread/QueuedLine.h"
#include "teamchat/TeamChatState.h"
#include "teamchat/view/BubbleLabel.h"
#include "teamchat/view/BubbleShape.h"
#include "teamchat/view/RightClickMenu.h"
#include "ui/Symbols.h"
#include "ui/ToneColor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Only the fill is translucent: the label and clock are child widgets and keep their full white
// over it.
class FadedBody final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = palette().color(QPalette::Highlight);
        fill.setAlphaF(0.55f);
        p.fillPath(BubbleShape::path(QRectF(rect()), true), fill);
    }
};

}  // namespace

QueuedBubble::QueuedBubble(const QString& text, const QString& who, int index, const ChatID& chat, TeamChatState& state,
                           QWidget* parent)
    : QWidget(parent), m_state(state)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    m_column = new QWidget(this);
    auto* column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    row->addWidget(m_column);

    m_bubble = new FadedBody(m_column);
    QPalette white = m_bubble->palette();
    // Set on the bubble so its labels inherit it; Highlight stays untouched for FadedBody to fill
    // with.
    white.setColor(QPalette::WindowText, Qt::white);
    m_bubble->setPalette(white);
    auto* inside = new QHBoxLayout(m_bubble);
    inside->setContentsMargins(12, 8, 12, 8);
    inside->setSpacing(8);
    m_text = new BubbleLabel(text, m_bubble);
    m_text->setWordWrap(true);
    // Without this QLabel may detect markup in a message and render it instead of showing it as
    // typed.
    m_text->setTextFormat(Qt::PlainText);
    inside->addWidget(m_text);
    auto* clock = new QLabel(m_bubble);
    clock->setPixmap(Symbols::icon(QStringLiteral("clock"), Qt::white, 10).pixmap(10, 10));
    inside->addWidget(clock, 0, Qt::AlignBottom);
    column->addWidget(m_bubble, 0, Qt::AlignRight);

    m_caption = new QLabel(QueuedLine::caption(who), m_column);
    QFont tiny = m_caption->font();
    tiny.setPixelSize(9);
    m_caption->setFont(tiny);
    ToneColor::follow(m_caption, ToneColor::secondary(0.7f));
    column->addWidget(m_caption, 0, Qt::AlignRight);

    // The chat and index are fixed copies from construction, while the menu's items are worked out
    // from the state when the menu is built.
    m_menu = new RightClickMenu(m_bubble, [this, chat, index] { return QueuedLine::menu(m_state, chat, index); });
}

void QueuedBubble::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int room = qMax(0, int(width() - BubbleParts::farGap(m_state.look().threadWidth())));
    m_column->setMaximumWidth(room);
    // 24 is the bubble's two side margins, 18 the spacing of 8 plus the clock's 10: a room of 300
    // leaves the text 258. The cast holds because the constructor always makes m_text a
    // BubbleLabel.
    static_cast<BubbleLabel*>(m_text)->setLimit(qMax(1, room - 24 - 18));
}
