/*
 * Shows emoji in a grid under a row of tabs, with one model deciding what is on view. A tab click
 * only sets the model's group; its itemsChanged signal runs follow(), which refills the grid,
 * scrolls it to the top, renews the caption and repaints the tabs. A click on a cell goes from the
 * grid through pick() to the host's callback and then to the model. Painting and hit testing both
 * place cells with cellRect(), so the two cannot drift apart.
 */
#include "teamchat/view/EmojiPicker.h"

#include "app/Palette.h"
#include "platform/Defaults.h"
#include "ui/Divider.h"
#include "ui/EmojiFont.h"
#include "ui/Symbol.h"
#include "ui/ToneColor.h"

#include <QAbstractButton>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// Eight points above and below; at the sides only a point, so nine columns
// and the scroll bar fit in the picker's width.
constexpr int margin = 8;
constexpr int side = 1;

// A tab keeps no state of its own about being open: it compares its index with the model's group
// while painting. That is why the picker has to repaint the tabs after a change.
class Tab final : public QAbstractButton {
public:
    Tab(int index, const QString& symbol, const QString& name, EmojiPickerModel& model, QWidget* parent)
        : QAbstractButton(parent), m_index(index), m_symbol(symbol), m_model(model)
    {
        setToolTip(name);
        setAccessibleName(name);
        setFixedSize(30, 26);
        setCursor(Qt::PointingHandCursor);
        connect(this, &QAbstractButton::clicked, this, [this] { m_model.setGroup(m_index); });
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool current = m_model.group() == m_index;
        const QColor accent = palette().color(QPalette::Highlight);
        if (current) {
            QColor fill = accent;
            fill.setAlphaF(0.14f);
            QPainterPath shape;
            shape.addRoundedRect(QRectF(rect()), 6, 6);
            p.fillPath(shape, fill);
        }
        const QRectF box(rect().center().x() - 7 + 0.5, rect().center().y() - 7 + 0.5, 14, 14);
        m_symbol.paint(&p, box, current ? accent : Palette::secondary(Palette::tone(palette())));
    }

private:
    int m_index;
    Symbol m_symbol;
    EmojiPickerModel& m_model;
};

// The cells, drawn only where the scroll area shows them.
class Grid final : public QWidget {
public:
    explicit Grid(std::function<void(const QString&)> pick, QWidget* parent) : QWidget(parent), m_pick(std::move(pick))
    {
        setCursor(Qt::PointingHandCursor);
    }
    // Sizes the grid to hold all rows, rounding a partly filled one up: 20 items give (20 + 8) / 9
    // = 3 rows and a height of 3 * 36 - 2 + 16 = 122. The width is 9 * 36 - 2 + 2 = 324, which
    // leaves 16 of the picker's 340 for the scroll bar. No items leave only the two margins.
    void setItems(const QStringList& items)
    {
        m_items = items;
        // The indexes belong to the old items, so the record of drawn cells starts over.
        m_drawn.clear();
        const int rows = int((items.size() + EmojiPicker::columns - 1) / EmojiPicker::columns);
        setFixedSize(EmojiPicker::columns * (EmojiPicker::cell + EmojiPicker::gap) - EmojiPicker::gap + 2 * side,
                     rows > 0 ? rows * (EmojiPicker::cell + EmojiPicker::gap) - EmojiPicker::gap + 2 * margin : 2 * margin);
        update();
    }
    const QSet<int>& drawn() const { return m_drawn; }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter p(this);
        p.setFont(EmojiFont::of(font(), 24));
        const int row = EmojiPicker::cell + EmojiPicker::gap;
        // Turns the exposed strip into rows, so cells outside it cost nothing. A strip from y 80
        // to 150 gives (80 - 8) / 36 = 2 and (150 - 8) / 36 = 3. The lower bound keeps the first
        // row from going below 0.
        const int first = qMax(0, (event->rect().top() - margin) / row);
        const int last = (event->rect().bottom() - margin) / row;
        for (int r = first; r <= last; ++r)
            for (int c = 0; c < EmojiPicker::columns; ++c) {
                const int index = r * EmojiPicker::columns + c;
                // Indexes rise from cell to cell, so the first one past the end finishes the whole
                // paint, not just this row.
                if (index >= m_items.size()) return;
                m_drawn.insert(index);
                p.drawText(EmojiPicker::cellRect(index), Qt::AlignCenter, m_items[index]);
            }
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton) return;
        for (qsizetype i = 0; i < m_items.size(); ++i)
            if (EmojiPicker::cellRect(int(i)).contains(event->position().toPoint())) {
                // By position: the same emoji twice is two cells.
                const QString emoji = m_items[i];
                // The callback can lead back into setItems() and replace m_items, so it gets a
                // copy of the emoji, and the loop is left at once instead of reading the list
                // again. A release in the gap between cells picks nothing.
                m_pick(emoji);
                return;
            }
    }

private:
    std::function<void(const QString&)> m_pick;
    QStringList m_items;
    QSet<int> m_drawn;
};

}  // namespace

// Cells run left to right, then down. Index 20 is row 2, column 2, so its corner is at x 1 + 2 *
// 36 = 73 and y 8 + 2 * 36 = 80.
QRect EmojiPicker::cellRect(int index)
{
    const int row = index / columns, column = index % columns;
    return QRect(side + column * (cell + gap), margin + row * (cell + gap), cell, cell);
}

EmojiPicker::EmojiPicker(Defaults& defaults, std::function<void(const QString&)> insert, QWidget* parent)
    : QWidget(parent), m_model(defaults), m_insert(std::move(insert))
{
    setFixedWidth(width);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* tabs = new QHBoxLayout;
    tabs->setContentsMargins(6, 6, 6, 6);
    tabs->setSpacing(2);
    // Recent goes in first, so group i sits at position i + 1 of m_tabs; tab() relies on this
    // shift.
    m_tabs << new Tab(EmojiPickerModel::recentTab, QStringLiteral("clock"), QStringLiteral("Recent"), m_model, this);
    for (int i = 0; i < EmojiPickerModel::groups().size(); ++i)
        m_tabs << new Tab(i, EmojiPickerModel::groups()[i].symbol, EmojiPickerModel::groups()[i].name, m_model, this);
    for (QAbstractButton* t : m_tabs) tabs->addWidget(t);
    tabs->addStretch();
    column->addLayout(tabs);

    column->addWidget(Divider::line(this));

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setFixedHeight(gridHeight);
    m_scroll->setFocusPolicy(Qt::NoFocus);  // the emoji take the keyboard, not a filler around them
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_grid = new Grid([this](const QString& emoji) { pick(emoji); }, m_scroll);
    m_scroll->setWidget(m_grid);
    // The grid sets its own fixed size in setItems(); a resizable one would be fitted to the
    // viewport by the scroll area instead.
    m_scroll->setWidgetResizable(false);
    column->addWidget(m_scroll);

    m_caption = new QLabel(this);
    QFont caption = m_caption->font();
    caption.setPixelSize(10);
    m_caption->setFont(caption);
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->setContentsMargins(0, 0, 0, 6);
    ToneColor::follow(m_caption, ToneColor::secondary());
    column->addWidget(m_caption);
    column->addStretch();

    connect(&m_model, &EmojiPickerModel::itemsChanged, this, &EmojiPicker::follow);
    // Fills the grid and caption for the first time, since no signal has come yet.
    follow();
}

// The host gets the emoji before the model does, and may have passed an empty function. The
// model's update can refill the grid through follow().
void EmojiPicker::pick(const QString& emoji)
{
    if (m_insert) m_insert(emoji);
    m_model.pick(emoji);
}

// Shifts by one because Recent is stored first: -1 reads position 0 and 8 reads position 9. An
// index outside the list gives nullptr, so callers must check.
QAbstractButton* EmojiPicker::tab(int index) const
{
    const int at = index + 1;
    return at >= 0 && at < m_tabs.size() ? m_tabs[at] : nullptr;
}

const QSet<int>& EmojiPicker::drawnCells() const
{
    // Grid is local to this file, so the header holds it as a plain QWidget; the cast is valid
    // because the constructor puts nothing else there.
    return static_cast<Grid*>(m_grid)->drawn();
}

void EmojiPicker::follow()
{
    static_cast<Grid*>(m_grid)->setItems(m_model.items());
    // Any change of items goes back to the top, since the old scroll position says nothing about
    // the new list.
    m_scroll->verticalScrollBar()->setValue(0);
    m_caption->setText(m_model.caption());
    for (QAbstractButton* t : m_tabs) t->update();
}
