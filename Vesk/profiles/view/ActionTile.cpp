/*
 * Draws a row of equally shared tiles that act as buttons, each a symbol above a title of one or
 * two lines. The row builder makes one button per entry, and a click runs the callback copied from
 * that entry. Painting asks for the title's lines again at the current width, so a resized tile
 * rewraps with nothing cached.
 */
#include "profiles/view/ActionTile.h"

#include "app/Palette.h"
#include "profiles/view/Tints.h"
#include "ui/ClampedLabel.h"
#include "ui/Panel.h"

#include <QHBoxLayout>
#include <QPainter>

namespace {
constexpr int symbolSize = 17;
constexpr int captionSize = 10;
constexpr int stackGap = 5;
constexpr int maxTitleLines = 2;
constexpr int titleInset = 2;  // one pixel either side
}  // namespace

ActionTile::ActionTile(const ProfileTile& tile, QWidget* parent) : QAbstractButton(parent), m_symbol(tile.symbol)
{
    setText(tile.title);
    setAccessibleName(tile.title);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFont(Tints::sized(font(), captionSize));
    // The callback is copied, so the list of tiles may go once the row is built. Without a
    // callback the tile is still drawn but nothing is connected.
    if (tile.run) connect(this, &QAbstractButton::clicked, this, [run = tile.run] { run(); });
}

QWidget* ActionTile::row(const QList<ProfileTile>& tiles, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    for (const ProfileTile& tile : tiles) layout->addWidget(new ActionTile(tile, row), 1);
    return row;
}

QSize ActionTile::sizeHint() const
{
    // A title 30 wide gives the floor of 56, one 60 wide gives 72; the height stays fixed, so a
    // second line must fit inside it.
    return {std::max(56, fontMetrics().horizontalAdvance(text()) + 12), tileHeight};
}

QSize ActionTile::minimumSizeHint() const
{
    return {40, tileHeight};
}

QStringList ActionTile::titleLines() const
{
    return ClampedLabel::clamp(text(), font(), width() - titleInset, maxTitleLines);
}

void ActionTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Palette::Tone tone = Palette::tone(palette());
    QColor fill = Palette::fill(tone);
    if (isDown()) fill = fill.darker(110);
    Panel::paint(p, QRectF(rect()), 12, fill);
    const QColor accent = palette().color(QPalette::Highlight);
    const QFontMetrics metrics(font());
    const QStringList lines = titleLines();
    // Symbol, gap and lines are centred as one block. With a line height of 12, one line makes 34
    // and starts at 12 in a height of 58; two lines make 46 and start at 6.
    const int block = symbolSize + stackGap + int(lines.size()) * metrics.height();
    const int top = (height() - block) / 2;
    m_symbol.paint(&p, QRectF((width() - symbolSize) / 2.0, top, symbolSize, symbolSize), accent);
    p.setPen(accent);
    p.setFont(font());
    int y = top + symbolSize + stackGap;
    for (const QString& line : lines) {
        p.drawText(QRect(titleInset / 2, y, width() - titleInset, metrics.height()), Qt::AlignHCenter | Qt::AlignTop, line);
        y += metrics.height();
    }
}
