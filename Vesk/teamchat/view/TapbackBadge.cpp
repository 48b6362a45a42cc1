/*
 * Draws the reactions as overlapping discs and lists them in a popover, each with a link to remove
 * it. m_open is the one switch for that popover: a click, an emptied list, removing the last
 * reaction and the popover's own closing all go through it, and showList builds or closes the
 * popover in answer. Remove only hands the emoji to m_toggle; m_list changes in setList alone.
 */
#include "teamchat/view/TapbackBadge.h"

#include "app/Palette.h"
#include "ui/EmojiFont.h"
#include "ui/LinkButton.h"
#include "ui/Popover.h"
#include "ui/ToneColor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtMath>

qreal TapbackBadge::widthFor(qsizetype count)
{
    // Three circles take 3 * 28 - 2 * 8 = 68. Zero needs its own case, since the formula would
    // give 8.
    return count <= 0 ? 0 : count * circle - (count - 1) * overlap;
}

TapbackBadge::TapbackBadge(Toggle toggle, QWidget* parent) : QAbstractButton(parent), m_toggle(std::move(toggle))
{
    setToolTip(QStringLiteral("Who reacted"));
    setAccessibleName(QStringLiteral("Who reacted"));
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [this] { m_open.toggle(); });
    connect(&m_open, &TeamFlag::onChanged, this, &TapbackBadge::showList);
    setVisible(false);
}

void TapbackBadge::setList(const QStringList& list)
{
    if (list == m_list) return;
    m_list = list;
    setFixedSize(sizeHint());
    setVisible(!m_list.isEmpty());
    // An empty badge is hidden, so its list must not stay open.
    if (m_list.isEmpty()) m_open.setOn(false);
    update();
}

QSize TapbackBadge::sizeHint() const
{
    return QSize(qCeil(widthFor(m_list.size())), qCeil(circle));
}

void TapbackBadge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = palette().color(QPalette::Highlight);
    p.setFont(EmojiFont::of(font(), 15));
    for (qsizetype i = 0; i < m_list.size(); ++i) {
        // Each disc starts 20 after the one before and covers 8 of it; the ring in the background
        // colour keeps the two apart.
        const QRectF r(i * (circle - overlap), 0, circle, circle);
        QPainterPath disc;
        disc.addEllipse(r.adjusted(1, 1, -1, -1));
        p.fillPath(disc, accent);
        p.setPen(QPen(Palette::background(Palette::tone(palette())), 2));
        p.drawPath(disc);
        p.drawText(r, Qt::AlignCenter, m_list[i]);
    }
}

void TapbackBadge::showList(bool open)
{
    if (!open) {
        if (m_popover) m_popover->close();
        return;
    }
    // A popover still up is kept, so there is never a second one.
    if (m_popover) return;
    m_popover = new Popover(this);
    auto* column = new QVBoxLayout(m_popover);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(8);
    auto* title = new QLabel(QStringLiteral("Reactions"), m_popover);
    QFont headline = title->font();
    headline.setBold(true);
    title->setFont(headline);
    column->addWidget(title);
    const bool last = m_list.size() == 1;
    for (const QString& emoji : m_list) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        auto* face = new QLabel(emoji, m_popover);
        face->setFont(EmojiFont::of(face->font(), 18));
        row->addWidget(face);
        row->addWidget(new QLabel(QStringLiteral("You"), m_popover));
        row->addSpacing(24);
        row->addStretch();
        auto* remove = new LinkButton(QStringLiteral("Remove"), LinkButton::Ink::link, m_popover);
        // The emoji is captured by value, as the loop's reference does not outlive this call.
        connect(remove, &LinkButton::clicked, this, [this, emoji, last] {
            if (m_toggle) m_toggle(emoji);
            if (last) m_open.setOn(false);
        });
        row->addWidget(remove);
        column->addLayout(row);
    }
    m_popover->setMinimumWidth(200);
    // The pointer is cleared before the flag, so the showList(false) that may follow finds nothing
    // to close again.
    connect(m_popover, &Popover::closed, this, [this] {
        m_popover = nullptr;  // it deletes itself; the next open makes a new one
        m_open.setOn(false);
    });
    m_popover->showAt(this, Popover::Edge::above);
}
