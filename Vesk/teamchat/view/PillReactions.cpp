/*
 * Shows reactions as pills followed by a button that adds one. Clicks on pills and choices in the
 * bar both end in the host's toggle; the pills change only when setList() or setStyle() leads to
 * rebuild(). Whether the bar is open is held in the flag m_picking: the button, a choice, an
 * emptied list and the bar's own closing all set the flag, and its change signal runs showBar().
 */
#include "teamchat/view/PillReactions.h"

#include "app/Palette.h"
#include "teamchat/view/QuickReactions.h"
#include "ui/EmojiFont.h"
#include "ui/Popover.h"
#include "ui/Symbol.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QtMath>

namespace {

// Discord gets fixed corners of 7, the others fully round ends: a pill's outline is 26 - 3 = 23
// high, so its radius is 11.5.
QPainterPath shapeOf(const QRectF& r, TeamReactionStyle style)
{
    const qreal radius = style == TeamReactionStyle::discord ? 7 : r.height() / 2;
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

// The size is set in pixels. It is kept at 1 or more because Qt refuses a pixel size of 0 or less.
QFont sized(const QFont& base, qreal points, QFont::Weight weight = QFont::Normal)
{
    QFont font = base;
    font.setPixelSize(qMax(1, qRound(points)));
    font.setWeight(weight);
    return font;
}

// The emoji and its count, on the accent colour.
class Pill final : public QAbstractButton {
public:
    Pill(const QString& emoji, TeamReactionStyle style, QWidget* parent) : QAbstractButton(parent), m_style(style)
    {
        setText(emoji);
        setToolTip(PillReactions::pillHelp(emoji));
        setCursor(Qt::PointingHandCursor);
        // Comes after setText(), since sizeHint() measures the emoji held as the button's text.
        setFixedSize(sizeHint());
    }
    // Adds up the border, the padding, the emoji, a space of 4 and the count. An emoji 18 wide and
    // a "1" 7 wide give w = 29 and a pill of 1 + 8 + 29 + 8 + 1 = 47. The fonts must match those
    // in paintEvent(), or the text would not fit its pill.
    QSize sizeHint() const override
    {
        const qreal w = QFontMetricsF(EmojiFont::of(font(), 14)).horizontalAdvance(text()) + 4 +
                        QFontMetricsF(sized(font(), 12, QFont::DemiBold)).horizontalAdvance(QStringLiteral("1"));
        return QSize(qCeil(1 + 8 + w + 8 + 1), 26);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor accent = palette().color(QPalette::Highlight);
        QColor fill = accent;
        fill.setAlphaF(0.16f);
        const QRectF r = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
        const QPainterPath shape = shapeOf(r, m_style);
        p.fillPath(shape, fill);
        p.setPen(QPen(accent, 1));
        p.drawPath(shape);
        const QFont emojiFont = EmojiFont::of(font(), 14);
        const qreal ew = QFontMetricsF(emojiFont).horizontalAdvance(text());
        p.setFont(emojiFont);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(QRectF(r.left() + 8, r.top(), ew, r.height()), Qt::AlignCenter, text());
        p.setFont(sized(font(), 12, QFont::DemiBold));
        p.setPen(accent);
        // The count starts where the emoji's measured width and the space of 4 end. Its box is
        // wider than needed, which does no harm as the text is aligned left.
        p.drawText(QRectF(r.left() + 8 + ew + 4, r.top(), r.width(), r.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("1"));
    }

private:
    TeamReactionStyle m_style;
};

// A smiling face with a small plus, in the secondary colour.
class AddReaction final : public QAbstractButton {
public:
    AddReaction(TeamReactionStyle style, QWidget* parent) : QAbstractButton(parent), m_style(style)
    {
        setToolTip(QStringLiteral("Add a reaction"));
        setAccessibleName(QStringLiteral("Add a reaction"));
        setCursor(Qt::PointingHandCursor);
        setFixedSize(1 + 9 + 16 + 9 + 1, 26);
    }
    // This button stays through a rebuild, unlike the pills, so a new style has to be handed to
    // it.
    void setStyle(TeamReactionStyle style)
    {
        m_style = style;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor secondary = Palette::secondary(Palette::tone(palette()));
        QColor fill = secondary;
        fill.setAlphaF(0.12f);
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        p.fillPath(shapeOf(r, m_style), fill);
        const QRectF face(r.left() + 9, r.center().y() - 7, 14, 14);
        m_face.paint(&p, face, secondary);
        // The plus overlaps the face's top right corner: the face runs from x 10 to 24 and starts
        // at y 6, so the plus begins at 21 and 3.
        m_plus.paint(&p, QRectF(face.right() - 3, face.top() - 3, 7, 7), secondary);
    }

private:
    const Symbol m_face{QStringLiteral("face.smiling")};
    const Symbol m_plus{QStringLiteral("plus")};
    TeamReactionStyle m_style;
};

}  // namespace

QString PillReactions::pillHelp(const QString& emoji)
{
    return QStringLiteral("You reacted with ") + emoji + QStringLiteral(". Click to take it off");
}

PillReactions::PillReactions(TeamReactionStyle style, Toggle toggle, QWidget* parent)
    : QWidget(parent), m_style(style), m_toggle(std::move(toggle)), m_row(new QHBoxLayout(this))
{
    m_row->setContentsMargins(1, 0, 0, 0);
    m_row->setSpacing(5);
    m_add = new AddReaction(style, this);
    // The button and the stretch are the two items that stay at the row's end; rebuild() counts on
    // there being exactly two.
    m_row->addWidget(m_add);
    m_row->addStretch();
    // The click only turns the flag. The bar follows from its change signal, so flag and bar stay
    // in step whoever turns it.
    connect(m_add, &QAbstractButton::clicked, this, [this] { m_picking.toggle(); });
    connect(&m_picking, &TeamFlag::onChanged, this, &PillReactions::showBar);
    setVisible(false);
}

void PillReactions::setList(const QStringList& list)
{
    if (list == m_list) return;
    m_list = list;
    rebuild();
}

void PillReactions::setStyle(TeamReactionStyle style)
{
    if (style == m_style) return;
    m_style = style;
    static_cast<AddReaction*>(m_add)->setStyle(style);
    // A pill takes its style when it is made, so the pills are replaced even though the list is
    // the same.
    rebuild();
}

void PillReactions::rebuild()
{
    while (m_row->count() > 2) {
        QLayoutItem* item = m_row->takeAt(0);
        QWidget* old = item->widget();
        delete item;
        old->hide();
        old->deleteLater();  // a pill's own click may have brought us here
    }
    for (qsizetype i = 0; i < m_list.size(); ++i) {
        const QString emoji = m_list[i];
        auto* pill = new Pill(emoji, m_style, this);
        connect(pill, &QAbstractButton::clicked, this, [this, emoji] {
            // The emoji was captured by value, so it does not depend on m_list, which may be
            // replaced during this call.
            if (m_toggle) m_toggle(emoji);
        });
        m_row->insertWidget(int(i), pill);
    }
    // Without reactions there is no row, and so no way in but the message menu.
    setVisible(!m_list.isEmpty());
    // The bar hangs from the add button, which has just been hidden with the row, so it is closed
    // as well.
    if (m_list.isEmpty()) m_picking.setOn(false);
}

void PillReactions::showBar(bool open)
{
    if (!open) {
        if (m_bar) m_bar->close();
        return;
    }
    // A bar that is already up is kept, so there is never a second one.
    if (m_bar) return;
    m_bar = new Popover(this);
    auto* layout = new QHBoxLayout(m_bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QuickReactions(m_list, [this](const QString& emoji) {
        // Turning the flag off closes the bar through showBar(false) before the host is told, so
        // the rebuild that may follow finds the choice finished.
        m_picking.setOn(false);
        if (m_toggle) m_toggle(emoji);
    }, m_bar));
    connect(m_bar, &Popover::closed, this, [this] {
        // Cleared before the flag is turned off: that can run showBar(false), which would
        // otherwise call close() again on a bar that is already closing. When the user dismisses
        // the bar, this also brings the flag back to off, so the next click on the button opens
        // it.
        m_bar = nullptr;  // it deletes itself; the next open makes a new one
        m_picking.setOn(false);
    });
    m_bar->showAt(m_add, Popover::Edge::below);
}
