/*
 * Draws a running team batch as a lead line with one row per member under it. Each pass through
 * show() takes a fresh batch, finds or builds every member's row by name, refills it, and then
 * puts its open or closed state back. Rows and open states are kept apart, so a member can be
 * marked open before its row exists. What was last drawn is kept with the row, which lets frequent
 * passes touch little more than the clock and lets the text getters answer from it.
 */
#include "hub/view/InFlightCard.h"

#include "app/Palette.h"
#include "base/Text.h"
#include "base/Time.h"
#include "app/Fuel.h"
#include "ui/Panel.h"
#include "ui/SecondaryLabel.h"
#include "ui/Symbols.h"
#include "ui/ThinkingDots.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The round mark at the start of a line: a symbol, else a letter, in white.
QPixmap dot(const QString& symbol, const QColor& color, const QString& letter, qreal ratio)
{
    // Sizes here are logical: at a ratio of 2 the pixmap holds 40 by 40 real pixels, yet painting
    // still works in 20 by 20 because the ratio is set before the painter opens.
    const int side = 20;
    QPixmap pm(QSize(side, side) * ratio);
    pm.setDevicePixelRatio(ratio);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(0, 0, side, side);
    p.setPen(Qt::NoPen);
    p.setBrush(Palette::gradient(color, r));
    p.drawEllipse(r);
    if (!symbol.isEmpty()) {
        // A 10 point symbol in a 20 point circle leaves 5 on each side. The null source rectangle
        // means the whole pixmap, whatever its pixel size.
        p.drawPixmap(QRectF(5, 5, 10, 10), Symbols::icon(symbol, Qt::white, 10).pixmap(QSize(10, 10) * ratio), QRectF());
    } else {
        QFont f;
        f.setPixelSize(11);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(r, Qt::AlignCenter, Text::firstCharacter(letter).toUpper());
    }
    return pm;
}

// Hands back the label it was given, so a label can be created, sized and stored in one
// expression.
QLabel* caption(QLabel* label, int size)
{
    QFont f = label->font();
    f.setPixelSize(size);
    label->setFont(f);
    return label;
}

}  // namespace

InFlightCard::InFlightCard(QWidget* parent) : QWidget(parent)
{
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(10, 10, 10, 10);
    v->setSpacing(6);
    auto* lead = new QHBoxLayout;
    lead->setSpacing(8);
    auto* leadDot = new QLabel;
    leadDot->setPixmap(dot(QStringLiteral("person.2.fill"), Palette::lead(), {}, devicePixelRatioF()));
    lead->addWidget(leadDot);
    auto* title = new QLabel(QStringLiteral("Lead"));
    QFont bold = title->font();
    bold.setWeight(QFont::DemiBold);
    title->setFont(bold);
    lead->addWidget(title);
    m_leadText = new SecondaryLabel;
    m_leadText->setObjectName(QStringLiteral("leadText"));
    m_leadText->setWordWrap(false);
    m_leadText->setMinimumWidth(40);
    // Ignored width keeps a long lead text from widening the card: the label takes the space left
    // over, down to its minimum of 40.
    m_leadText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    lead->addWidget(m_leadText, 1);
    m_leadSpinner = new ThinkingDots;
    lead->addWidget(m_leadSpinner);
    v->addLayout(lead);
    m_lines = new QVBoxLayout;
    m_lines->setContentsMargins(16, 0, 0, 0);
    m_lines->setSpacing(6);
    v->addLayout(m_lines);
}

void InFlightCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    Panel::paint(p, QRectF(rect()), 10, Palette::fill(Palette::tone(palette())));
}

// Finds the member's row or builds an empty one, which fill() must then complete. The reference
// points into the hash, and inserting another member may move it, so it must not be kept past the
// next call.
InFlightCard::Line& InFlightCard::line(const QString& name)
{
    auto it = m_members.find(name);
    if (it != m_members.end()) return *it;
    Line l;
    l.row = new QWidget;
    auto* v = new QVBoxLayout(l.row);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    auto* h = new QHBoxLayout;
    h->setSpacing(8);
    l.toggle = new QToolButton;
    l.toggle->setObjectName(QStringLiteral("open-") + name);
    l.toggle->setAutoRaise(true);
    l.toggle->setArrowType(Qt::RightArrow);
    l.toggle->setFixedSize(14, 14);
    // The lambda carries the name rather than the row, so it doesn't depend on where the hash
    // keeps the entry.
    connect(l.toggle, &QToolButton::clicked, this, [this, name] { setOpen(name, !isOpen(name)); });
    h->addWidget(l.toggle);
    l.dot = new QLabel;
    h->addWidget(l.dot);
    l.name = new QLabel(name);
    QFont medium = l.name->font();
    medium.setWeight(QFont::Medium);
    l.name->setFont(medium);
    h->addWidget(l.name);
    l.detail = caption(new SecondaryLabel, 12);
    l.detail->setWordWrap(false);
    l.detail->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    h->addWidget(l.detail, 1);
    l.clock = caption(new SecondaryLabel, 11);
    l.clock->setWordWrap(false);
    h->addWidget(l.clock);
    l.spinner = new ThinkingDots;
    h->addWidget(l.spinner);
    l.mark = new QLabel;
    h->addWidget(l.mark);
    v->addLayout(h);
    l.steps = caption(new SecondaryLabel, 11);
    l.steps->setContentsMargins(26, 2, 0, 0);
    l.steps->hide();
    v->addWidget(l.steps);
    m_lines->addWidget(l.row);
    return *m_members.insert(name, l);
}

// The choice is recorded before the row is looked up. For a member without a row it simply waits,
// and show() applies it once the row is there.
void InFlightCard::setOpen(const QString& member, bool open)
{
    if (open) m_open.insert(member);
    else m_open.remove(member);
    auto it = m_members.find(member);
    if (it == m_members.end()) return;
    it->toggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    it->steps->setVisible(open);
}

QToolButton* InFlightCard::disclosure(const QString& member) const
{
    auto it = m_members.find(member);
    return it == m_members.end() ? nullptr : it->toggle;
}

// Compares the new member with the one last drawn and stops early when nothing but the clock
// differs. The tone and colour count too, since the marks are painted into pixmaps that don't
// follow a change of appearance by themselves.
void InFlightCard::fill(Line& l, const InFlight::Member& m, const QColor& color)
{
    // The clock moves every second; the rest is drawn again only when it changed.
    InFlight::Member clockless = m;
    // With the old clock copied in, the comparison below can differ only in the other fields.
    clockless.clock = l.shown.clock;
    const Palette::Tone tone = Palette::tone(palette());
    const bool same = l.tone == int(tone) && l.color == color && clockless == l.shown;
    // Stored before the early return, because clock() and detail() read it and must see the latest
    // clock even when nothing else is redrawn.
    l.shown = m;
    l.clock->setText(m.clock);
    l.clock->setVisible(m.mark == InFlight::Mark::working && !m.clock.isEmpty());
    if (same) return;
    l.tone = int(tone);
    l.color = color;
    l.dot->setPixmap(dot({}, color, m.name, devicePixelRatioF()));
    l.name->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    l.detail->setText(m.detail);
    l.detail->setToolTip(m.detail);
    l.spinner->setVisible(m.mark == InFlight::Mark::working);
    if (m.mark == InFlight::Mark::done)
        l.mark->setPixmap(Symbols::icon(QStringLiteral("checkmark.circle.fill"), Palette::watch(tone), 14).pixmap(14, 14));
    else if (m.mark == InFlight::Mark::failed)
        l.mark->setPixmap(Symbols::icon(QStringLiteral("xmark.circle.fill"), Palette::secondary(tone), 14).pixmap(14, 14));
    // Other states leave the pixmap of an earlier one in place, so the label has to be hidden for
    // them.
    l.mark->setVisible(m.mark == InFlight::Mark::done || m.mark == InFlight::Mark::failed);
    QStringList lines;
    if (m.steps.isEmpty()) lines << QStringLiteral("No steps yet.");
    // Escaping comes before the line breaks are put in; the other way round the br tags would be
    // escaped as well and show up as text. A step holding "a<b" thus reads exactly so in the rich
    // text label.
    for (const QString& step : m.steps) lines << step.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    if (!m.model.isEmpty()) lines << QStringLiteral("<i>") + m.model.toHtmlEscaped() + QStringLiteral("</i>");
    l.steps->setTextFormat(Qt::RichText);
    l.steps->setText(lines.join(QStringLiteral("<br>")));
}

void InFlightCard::show(const InFlight& batch)
{
    m_leadText->setText(batch.leadText());
    m_leadSpinner->setVisible(batch.spinning());
    // Read once, so all members are measured against the same moment.
    const QDateTime now = Time::now();
    const bool inTokens = Fuel::inTokens();
    for (const QString& name : batch.team) {
        Line& l = line(name);
        // The colour function may be unset, and calling an empty std::function throws, hence the
        // fallback.
        fill(l, batch.member(name, batch.memberRun(name), now, inTokens), batch.color ? batch.color(name) : Palette::member());
        l.row->show();
        // Looks like a no-op, but it brings the arrow and the steps of a newly built row in line
        // with a choice recorded earlier.
        setOpen(name, isOpen(name));
    }
    // Members no longer in the team are hidden, not deleted: if they come back, the same row is
    // shown again with its open state.
    for (auto it = m_members.begin(); it != m_members.end(); ++it)
        if (!batch.team.contains(it.key())) it->row->hide();
}

QString InFlightCard::leadText() const { return m_leadText->text(); }

QString InFlightCard::detail(const QString& member) const
{
    auto it = m_members.find(member);
    return it == m_members.end() ? QString() : it->shown.detail;
}

// Empty unless the clock is on display, as it is only for a working member with a clock text.
// isHidden() asks about the label's own setting, so the answer also holds while the card itself is
// off screen.
QString InFlightCard::clock(const QString& member) const
{
    auto it = m_members.find(member);
    return it == m_members.end() || it->clock->isHidden() ? QString() : it->shown.clock;
}
