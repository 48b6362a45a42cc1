/*
 * Draws one node of the org chart as a button and, when the node carries a chat, opens it on a
 * click. The static font, line and height functions are shared by measuring and painting: OrgChart
 * asks heightFor before it places a box, and paintEvent repeats the same sums at the real width. A
 * change to fonts, gaps or wrapping has to keep both in agreement, or texts will not fit their
 * box.
 */
#include "profiles/view/PeopleBox.h"

#include "profiles/view/Tints.h"
#include "teamchat/TeamChatState.h"
#include "teamchat/view/TeamAvatarView.h"
#include "ui/Panel.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace {

constexpr int nameSize = 12;
constexpr int roleSize = 10;
constexpr qreal textGap = 1;  // between the name and the role

// The texts start at 8 + 22 + 7 = 37. A box 308 wide leaves them 308 - 37 - 8 = 263.
qreal textLeft() { return PeopleBox::padding + PeopleBox::avatarSize + PeopleBox::gap; }

qreal textWidth(qreal boxWidth) { return std::max<qreal>(0, boxWidth - textLeft() - PeopleBox::padding); }

// The inset of 0.6 is half the edge's width of 1.2, so the outline lies wholly inside the widget.
QRectF boxShape(const QRectF& r) { return r.adjusted(0.6, 0.6, -0.6, -0.6); }

}  // namespace

QFont PeopleBox::nameFont(const QFont& base, bool strong)
{
    return Tints::sized(base, nameSize, strong ? QFont::DemiBold : QFont::Medium);
}

QFont PeopleBox::roleFont(const QFont& base)
{
    return Tints::sized(base, roleSize);
}

// Lets QTextLayout break the whole role, notes each line's start and length, then builds at most
// two strings from them. An empty role gives an empty list, which callers take as no role line and
// no gap.
QStringList PeopleBox::roleLines(const QString& role, qreal width, const QFont& base)
{
    if (role.isEmpty()) return {};
    const QFont font = roleFont(base);
    QTextLayout layout(role, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QList<QPair<int, int>> spans;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // textWidth can be 0 in a very narrow box; the line still gets a width of at least 1.
        line.setLineWidth(std::max<qreal>(1, width));
        spans << qMakePair(line.textStart(), line.textLength());
    }
    layout.endLayout();
    QStringList out;
    for (qsizetype i = 0; i < std::min<qsizetype>(spans.size(), 2); ++i) out << role.mid(spans[i].first, spans[i].second).trimmed();
    if (spans.size() > 2) {
        // The rest runs on in the second line and is cut there.
        const QString rest = role.mid(spans[1].first).trimmed();
        // With lines starting at 0, 12 and 22, the second string is made anew from character 12 to
        // the end of the role and shortened to the width, so the ellipsis shows that text is
        // missing.
        out[1] = QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width);
    }
    return out;
}

qreal PeopleBox::heightFor(const OrgNode& node, qreal width, bool strong, const QFont& base)
{
    const qreal lines = qreal(roleLines(node.role, textWidth(width), base).size());
    const qreal text = QFontMetricsF(nameFont(base, strong)).height()
                       + (lines > 0 ? textGap + lines * QFontMetricsF(roleFont(base)).height() : 0);
    // Rounded up, then held to the minimum: texts of 34.5 give 42, texts of 44.3 give 45.
    return std::max(OrgLayout::boxHeight, std::ceil(text));
}

PeopleBox::PeopleBox(TeamChatState& state, QWidget* parent) : QAbstractButton(parent), m_state(state)
{
    m_avatar = new TeamAvatarView(TeamAvatar::mirel(), avatarSize, false, this);
    // Without this the avatar, a child widget, would take the clicks that fall on it instead of
    // the button.
    m_avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(this, &QAbstractButton::clicked, this, &PeopleBox::openChat);
    setBox({}, OrgLayout::Tint::member, false);
}

void PeopleBox::setBox(const OrgNode& node, OrgLayout::Tint tint, bool strong)
{
    // Compared before the members are overwritten. Only the repaint depends on it: the constructor
    // passes the default values, which count as the same, and still needs the cursor and focus
    // policy set below.
    const bool same = node == m_node && tint == m_tint && strong == m_strong;
    m_node = node;
    m_tint = tint;
    m_strong = strong;
    m_avatar->setAvatar(node.avatar);
    const bool live = node.open.has_value();
    setToolTip(OrgLayout::help(node));
    setAccessibleName(OrgLayout::help(node));
    setCursor(live ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(live ? Qt::TabFocus : Qt::NoFocus);
    if (!same) update();
}

void PeopleBox::openChat()
{
    // click() called from code raises the signal without passing the mouse and key handlers, so
    // the chat is tested here as well.
    if (!m_node.open) return;
    m_state.open(*m_node.open);
    m_state.setPane(TeamChatState::Pane::profile);
}

// Only a box that opens a chat takes the pointer: an inert box never shows itself pressed.
void PeopleBox::mousePressEvent(QMouseEvent* event)
{
    if (m_node.open) QAbstractButton::mousePressEvent(event);
    else event->ignore();
}

void PeopleBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_node.open) QAbstractButton::mouseReleaseEvent(event);
    else event->ignore();
}

void PeopleBox::keyPressEvent(QKeyEvent* event)
{
    // An ignored key goes on to the parent widget, as the ignored mouse events do.
    if (m_node.open) QAbstractButton::keyPressEvent(event);
    else event->ignore();
}

// The base class asks this for presses and releases, so the corners outside the rounded outline do
// not count as the button.
bool PeopleBox::hitButton(const QPoint& pos) const
{
    QPainterPath shape;
    shape.addRoundedRect(boxShape(rect()), radius, radius);
    return shape.contains(pos);
}

void PeopleBox::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    // Centred vertically: in a box 42 high the avatar's top is at (42 - 22) / 2 = 10.
    m_avatar->move(padding, (height() - avatarSize) / 2);
}

void PeopleBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Palette::Tone tone = Palette::tone(palette());
    const QColor tint = OrgLayout::color(m_tint, tone);
    if (isDown()) p.setOpacity(0.75);
    Panel::paint(p, boxShape(rect()), radius, Tints::faded(tint, fillAlpha), QPen(Tints::faded(tint, edgeAlpha), edgeWidth));

    const QFont name = nameFont(font(), m_strong);
    const QFont role = roleFont(font());
    const qreal width = textWidth(this->width());
    const QStringList lines = roleLines(m_node.role, width, font());
    const QFontMetricsF nameMetrics(name), roleMetrics(role);
    const qreal block = nameMetrics.height() + (lines.isEmpty() ? 0 : textGap + qreal(lines.size()) * roleMetrics.height());
    // Name and role are centred as one block; a block of 30 in a box of 42 starts at 6. Without a
    // role the name alone is centred.
    qreal y = (height() - block) / 2;
    p.setFont(name);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(QRectF(textLeft(), y, width, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
               nameMetrics.elidedText(m_node.name, Qt::ElideRight, width));
    y += nameMetrics.height() + textGap;
    p.setFont(role);
    p.setPen(Palette::secondary(tone));
    for (const QString& line : lines) {
        p.drawText(QRectF(textLeft(), y, width, roleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += roleMetrics.height();
    }
}
