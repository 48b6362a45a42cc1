/*
 * Builds the hub's titled cards and the header's tile buttons. A card is a title label above a
 * content layout, which callers fill directly or through setRows, addNote and addDivider. The
 * outer layout has no side margins, so each line brings its own inset, and paintEvent draws the
 * card's fill behind them.
 */
#include "hub/view/HubCard.h"

#include "app/Palette.h"
#include "ui/SecondaryLabel.h"
#include "ui/Divider.h"
#include "ui/Panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
constexpr int inset = 14;
}  // namespace

QLabel* hubSecondary(const QString& text, int pixelSize)
{
    auto* label = new SecondaryLabel(text);
    if (pixelSize > 0) {
        QFont f = label->font();
        f.setPixelSize(pixelSize);
        label->setFont(f);
    }
    return label;
}

namespace {

}  // namespace

HubCard::HubCard(const QString& title, QWidget* parent) : QWidget(parent)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 10, 0, 8);
    outer->setSpacing(2);
    m_title = hubSecondary(title);
    m_title->setObjectName(QStringLiteral("cardTitle"));
    QFont f = m_title->font();
    f.setPixelSize(13);
    f.setWeight(QFont::DemiBold);
    m_title->setFont(f);
    m_title->setContentsMargins(inset, 0, inset, 0);
    outer->addWidget(m_title);
    m_content = new QVBoxLayout;
    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->setSpacing(0);
    outer->addLayout(m_content);
    setAttribute(Qt::WA_StyledBackground, false);
}

QString HubCard::title() const { return m_title->text(); }

void HubCard::clear()
{
    // Hidden at once: a deleted-later line must not show in the next picture.
    auto drop = [](QWidget* w) {
        w->hide();
        w->deleteLater();
    };
    // takeAt hands over the layout item but not its widget, so the widget is dropped by itself.
    // The search goes one layout deep, which is enough for the rows addDivider makes; deleting the
    // item then deletes the nested layout too.
    while (QLayoutItem* item = m_content->takeAt(0)) {
        if (QWidget* w = item->widget()) drop(w);
        if (QLayout* l = item->layout()) {
            while (QLayoutItem* inner = l->takeAt(0)) {
                if (inner->widget()) drop(inner->widget());
                delete inner;
            }
        }
        delete item;
    }
}

void HubCard::addDivider()
{
    QWidget* line = Divider::solid(Palette::edge());
    auto* row = new QHBoxLayout;
    // Inset only at the leading edge, so the line runs on to the card's trailing edge.
    row->setContentsMargins(inset, 0, 0, 0);
    row->addWidget(line);
    m_content->addLayout(row);
}

void HubCard::setRows(const QList<QPair<QString, QString>>& rows, int labelWidth)
{
    // Notes and other content added before go too, not just earlier rows.
    clear();
    bool first = true;
    for (const auto& [label, value] : rows) {
        if (!first) addDivider();
        first = false;
        auto* line = new QWidget;
        auto* h = new QHBoxLayout(line);
        h->setContentsMargins(inset, 8, inset, 8);
        h->setSpacing(12);
        QLabel* l = hubSecondary(label);
        l->setWordWrap(false);
        // The fixed width lines up the values of all rows; a long value wraps in its own column
        // while the label stays at its top.
        l->setFixedWidth(labelWidth);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        auto* v = new QLabel(value);
        v->setWordWrap(true);
        v->setTextInteractionFlags(Qt::TextSelectableByMouse);
        v->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        h->addWidget(l, 0, Qt::AlignTop);
        h->addWidget(v, 1, Qt::AlignTop);
        m_content->addWidget(line);
    }
}

QLabel* HubCard::addNote(const QString& text, qreal scale)
{
    // A scale of exactly 1 passes 0, which keeps the label's own font; 0.85 gives 11 pixels (11.05
    // rounded).
    QLabel* note = hubSecondary(text, scale == 1.0 ? 0 : qRound(13 * scale));
    note->setContentsMargins(inset, 6, inset, 6);
    m_content->addWidget(note);
    return note;
}

void HubCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    Panel::paint(p, QRectF(rect()), 12, Palette::fill(Palette::tone(palette())));
}

HubTileButton::HubTileButton(const QString& symbol, const QString& label, QWidget* parent)
    : QWidget(parent), m_symbol(symbol), m_label(label)
{
    setFixedSize(72, 50);
    setCursor(Qt::PointingHandCursor);
    setToolTip(label);
}

void HubTileButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Palette::Tone tone = Palette::tone(palette());
    p.setPen(Qt::NoPen);
    p.setBrush(Palette::fill(tone));
    p.drawRoundedRect(QRectF(rect()), 10, 10);
    const QColor accent = Palette::system(Palette::System::blue, tone);
    // Centred at 72 wide: x from 27 to 45, y from 8 to 26, leaving 4 pixels above the caption at
    // 30.
    m_symbol.paint(&p, QRectF(width() / 2.0 - 9, 8, 18, 18), accent);
    QFont f = font();
    f.setPixelSize(11);
    p.setFont(f);
    p.setPen(accent);
    p.drawText(QRectF(0, 30, width(), 16), Qt::AlignCenter, m_label);
}

void HubTileButton::mouseReleaseEvent(QMouseEvent* event)
{
    // A release off the tile emits nothing, so a press can be taken back by dragging away.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) Q_EMIT clicked();
}
