/*
 * Shows name chips and a search field in one wrapping flow and reports what the user does through
 * callbacks. The caller pushes state in with setContent, which matches it against the existing
 * chips by id, then lays everything out again. Typing, Return, menu choices and focus changes go
 * out through the actions, and the caller is expected to answer with new content, since a chip is
 * not removed or highlighted here on its own. Measuring and placing share one widget order, chips
 * first and the field last.
 */
#include "profiles/view/FlowChips.h"

#include "app/Palette.h"
#include "profiles/ChipLayout.h"
#include "profiles/view/Tints.h"
#include "ui/Symbols.h"

#include <QEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QtMath>

namespace {

using Tints::faded;

// A chip: its label and a small chevron on a capsule; white on the accent when
// highlighted, accent on a faint grey otherwise. Clicking opens its menu.
class Chip final : public QToolButton {
public:
    explicit Chip(QWidget* parent) : QToolButton(parent)
    {
        QFont f = font();
        f.setPixelSize(13);
        f.setWeight(QFont::Medium);
        setFont(f);
        setCursor(Qt::PointingHandCursor);
        setPopupMode(QToolButton::InstantPopup);
    }
    void setPicked(bool picked)
    {
        if (m_picked == picked) return;
        m_picked = picked;
        update();
    }
    QSize sizeHint() const override
    {
        const int text = QFontMetrics(font()).horizontalAdvance(this->text());
        // Lead 9, text, gap 3, chevron 9 and trail 7: a label 40 wide gives 68. paintEvent places
        // the text and chevron with the same numbers, so change both together.
        return {9 + text + 3 + 9 + 7, QFontMetrics(font()).height() + 8};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor accent = palette().color(QPalette::Highlight);
        const QColor fill = m_picked ? accent : faded(Palette::secondary(Palette::tone(palette())), 0.14);
        const QColor ink = m_picked ? QColor(Qt::white) : accent;
        QPainterPath capsule;
        const QRectF r(rect());
        capsule.addRoundedRect(r, r.height() / 2, r.height() / 2);
        p.fillPath(capsule, fill);
        p.setPen(ink);
        p.setFont(font());
        const int text = QFontMetrics(font()).horizontalAdvance(this->text());
        p.drawText(QRectF(9, 0, text, r.height()), Qt::AlignVCenter | Qt::AlignLeft, this->text());
        Symbols::paint(&p, QRectF(9 + text + 3, (r.height() - 9) / 2, 9, 9), QStringLiteral("chevron.down"), ink);
    }

private:
    bool m_picked = false;
};

}  // namespace

// The menu filled in setContent spells these words itself, so a changed entry has to be changed in
// both places.
QStringList FlowChips::menuEntries(bool withCard)
{
    QStringList entries;
    if (withCard) entries << QStringLiteral("Show Card");
    entries << QStringLiteral("Remove");
    return entries;
}

FlowChips::FlowChips(Actions actions, QWidget* parent) : QWidget(parent), m_actions(std::move(actions))
{
    m_field = new QLineEdit(this);
    m_field->setAccessibleName(QStringLiteral("Add people"));
    m_field->setFrame(false);
    m_field->setTextMargins(0, 4, 0, 4);
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    m_field->installEventFilter(this);
    // textEdited reports only the user's edits, not setText. The new text goes out first, then the
    // highlight is dropped, so a caller that answers the search with a pick of its own sees that
    // pick cleared again.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (m_updating) return;
        if (m_actions.search) m_actions.search(text);
        if (m_actions.picked) m_actions.picked(std::nullopt);
    });
    connect(m_field, &QLineEdit::returnPressed, this, [this] {
        if (m_actions.picked) m_actions.picked(std::nullopt);
        if (m_actions.submit) m_actions.submit();
    });
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

// Reuses chips by id. With a, b, c present and c, a, d wanted, c and a move over in the new order,
// d is made, and b is left behind and deleted. An id listed twice gets a second chip, because the
// first match has already been taken out of the old list.
void FlowChips::setContent(const QList<AddMembers::Chip>& items, const QString& search, const std::optional<QString>& picked,
                     const QString& placeholder)
{
    m_updating = true;
    QList<std::pair<QString, QToolButton*>> kept;
    for (const AddMembers::Chip& item : items) {
        QToolButton* button = nullptr;
        for (qsizetype i = 0; i < m_chips.size(); ++i) {
            if (m_chips.at(i).first != item.id) continue;
            button = m_chips.takeAt(i).second;
            break;
        }
        if (!button) {
            auto* chip = new Chip(this);
            const QString id = item.id;
            auto* menu = new QMenu(chip);
            // The menu is filled afresh at each opening, so a second opening does not double its
            // entries. The id is captured by value, as the item belongs to the caller's list.
            connect(menu, &QMenu::aboutToShow, chip, [this, menu, id] {
                menu->clear();
                if (m_actions.card)
                    menu->addAction(QStringLiteral("Show Card"), this, [this, id] { m_actions.card(id); });
                menu->addAction(QStringLiteral("Remove"), this, [this, id] {
                    if (m_actions.remove) m_actions.remove(id);
                });
            });
            chip->setMenu(menu);
            // A child made after its parent is on screen stays hidden until it is shown
            // explicitly.
            chip->QWidget::show();
            button = chip;
        }
        if (button->text() != item.label) button->setText(item.label);
        // The cast holds because every button in the list was made above as a Chip. With no pick
        // the comparison is false for every id, so no chip is highlighted.
        static_cast<Chip*>(button)->setPicked(picked == item.id);
        kept.append({item.id, button});
    }
    // What is left matched no item. Deletion waits for the event loop because this call may come
    // from the Remove action of the very chip that is going.
    for (const auto& gone : m_chips) gone.second->deleteLater();
    m_chips = kept;
    m_picked = picked;
    // Setting equal text would still move the cursor to the end and drop the selection, which
    // would disturb someone typing in the middle.
    if (m_field->text() != search) m_field->setText(search);
    const QString shownPlaceholder = items.isEmpty() ? placeholder : QString();
    if (m_field->placeholderText() != shownPlaceholder) m_field->setPlaceholderText(shownPlaceholder);
    m_updating = false;
    // The parent layout is told that the height may differ, and the widgets are placed at once
    // because an unchanged size brings no resize event.
    updateGeometry();
    place();
}

QList<QToolButton*> FlowChips::chipButtons() const
{
    QList<QToolButton*> out;
    for (const auto& chip : m_chips) out << chip.second;
    return out;
}

QMenu* FlowChips::menuFor(const QString& id)
{
    for (const auto& chip : m_chips) {
        if (chip.first != id) continue;
        // The entries exist only after this signal, so it is sent by hand to fill the menu without
        // opening it. An unknown id gives null.
        Q_EMIT chip.second->menu()->aboutToShow();
        return chip.second->menu();
    }
    return nullptr;
}

// The one source of order: sizes and frames are matched to these widgets by index.
QList<QWidget*> FlowChips::ordered() const
{
    QList<QWidget*> out;
    for (const auto& chip : m_chips) out << chip.second;
    out << m_field;
    return out;
}

QList<QSizeF> FlowChips::sizes() const
{
    QList<QSizeF> out;
    for (QWidget* w : ordered()) {
        QSize size = w->sizeHint();
        // The field counts with a fixed least width instead of its own size hint, so the flow does
        // not depend on what a line edit would ask for.
        if (w == m_field) size = QSize(minSearchWidth, QFontMetrics(m_field->font()).height() + 8);
        out << QSizeF(size);
    }
    return out;
}

int FlowChips::heightForWidth(int width) const
{
    // Rounded up, so that a fractional height does not cut the last row.
    return int(qCeil(ChipLayout::sizeThatFits(sizes(), qreal(width), spacing).height()));
}

QSize FlowChips::sizeHint() const
{
    const QSizeF s = ChipLayout::sizeThatFits(sizes(), std::nullopt, spacing);
    return {int(s.width()), int(qCeil(s.height()))};
}

// The height is the one needed at the narrowest width, where the chips wrap the most.
QSize FlowChips::minimumSizeHint() const { return {minSearchWidth, heightForWidth(minSearchWidth)}; }

void FlowChips::place()
{
    const QList<QWidget*> widgets = ordered();
    const QList<QRectF> frames = ChipLayout::place(sizes(), QRectF(rect()), spacing);
    // Needs one frame for each widget, in the same order.
    for (qsizetype i = 0; i < widgets.size(); ++i) widgets.at(i)->setGeometry(frames.at(i).toRect());
}

void FlowChips::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

// Runs at every showing, so the field takes the focus again when the widget returns after being
// hidden.
void FlowChips::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Focus on the next turn, once the window that holds the field is shown.
    QTimer::singleShot(0, m_field, [field = QPointer<QLineEdit>(m_field)] {
        if (field) field->setFocus(Qt::OtherFocusReason);
    });
}

bool FlowChips::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        if (m_actions.focusChanged) m_actions.focusChanged(event->type() == QEvent::FocusIn);
    }
    // The focus event is only observed: passing it on lets the field handle it as usual.
    return QWidget::eventFilter(watched, event);
}
