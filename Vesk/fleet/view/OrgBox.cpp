/*
 * Draws a rounded box with a title over a one-line subtitle, and reports a left click on release.
 * set() swaps the whole look at once and shownTitle() breaks the title into lines for the paint. A
 * renamable box hands its title to a child label instead, which paintEvent() puts in place.
 */
#include "fleet/view/OrgBox.h"

#include "fleet/view/ChartLook.h"
#include "ui/AssistantName.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr double side = 8;     // text inset left and right
constexpr double lineSpacing = 2;  // between the two lines
}  // namespace

OrgBox::OrgBox(QSizeF size, bool renamable, QWidget* parent) : QWidget(parent)
{
    setFixedSize(size.toSize());
    setCursor(Qt::PointingHandCursor);
    if (renamable) {
        m_name = new AssistantName(QStringLiteral(" · chief of staff"), ChartLook::font(ChartLook::Text::callout, QFont::Medium), this);
        m_name->setAlignment(Qt::AlignCenter);
        // The label covers part of the box; without this it would take the clicks meant for the
        // box.
        m_name->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

void OrgBox::set(const Look& look)
{
    // Callers may set the look on every update: an equal one costs no repaint.
    if (look == m_look) return;
    m_look = look;
    setToolTip(m_help.isEmpty() ? look.title : m_help);
    update();
}

void OrgBox::setHelp(const QString& help)
{
    // Empty help brings the title back as hover help.
    m_help = help;
    setToolTip(help.isEmpty() ? m_look.title : help);
}

QStringList OrgBox::shownTitle() const
{
    if (m_name) return {m_name->text()};
    return ChartLook::wrapped(m_look.title, ChartLook::font(ChartLook::Text::callout, QFont::Medium), width() - 2 * side, 2);
}

void OrgBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half of the 3-wide focus outline, which so isn't cut at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    QPainterPath shape;
    shape.addRoundedRect(box, 8, 8);
    p.fillPath(shape, ChartLook::faded(m_look.fill, m_look.focused ? 0.3 : 0.13));
    p.setPen(m_look.focused ? QPen(ChartLook::accent(palette()), 3) : QPen(m_look.tint, 1.5));
    p.drawPath(shape);

    const QFont titleFont = ChartLook::font(ChartLook::Text::callout, QFont::Medium);
    const QFont subFont = ChartLook::font(ChartLook::Text::caption2);
    const QStringList title = shownTitle();
    // The live name takes one line; a wrapped title may take two.
    const double titleHeight = QFontMetricsF(titleFont).height() * double(m_name ? 1 : title.size());
    const double subHeight = QFontMetricsF(subFont).height();
    const double height = titleHeight + lineSpacing + subHeight;
    // Title and subtitle are centred as one block: in a box 56 high, lines of 18 and 13 with 2
    // between make 33, so the block starts at 11.5.
    const double top = (this->height() - height) / 2;
    const QRectF inside(side, top, width() - 2 * side, height);
    if (m_name) {
        m_name->setGeometry(QRectF(inside.left(), top, inside.width(), titleHeight).toRect());
    } else {
        p.setPen(ChartLook::text(palette()));
        ChartLook::drawCentred(p, title, titleFont, inside);
    }
    p.setPen(ChartLook::secondary(palette()));
    const QString sub = QFontMetricsF(subFont).elidedText(m_look.subtitle, Qt::ElideRight, inside.width());
    ChartLook::drawCentred(p, {sub}, subFont, QRectF(inside.left(), top + titleHeight + lineSpacing, inside.width(), subHeight));
}

void OrgBox::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) event->accept();
}

void OrgBox::mouseReleaseEvent(QMouseEvent* event)
{
    // Letting go outside the box cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) Q_EMIT clicked();
}
