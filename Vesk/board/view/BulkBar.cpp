/*
 * Applies one action to all selected rows. The selection is read from the board at each use, and
 * actMany receives the ids, a function that builds the verb for one id, and the arguments they
 * share. The board's changed signal runs sync, which refreshes the count and the visibility of the
 * "Give to" button. The board is held by a QPointer, so once it is destroyed the actions do
 * nothing.
 */
#include "board/view/BulkBar.h"

#include "board/ChecklistActions.h"
#include "board/ChecklistBoardContent.h"
#include "board/ChecklistModel.h"
#include "board/view/BoardLook.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

namespace {

QStringList verb(const char* word, const QString& id)
{
    return {QString::fromUtf8(word), id};
}

}  // namespace

BulkBar::BulkBar(ChecklistModel& board, QWidget* parent) : QWidget(parent), m_board(&board)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(10);
    m_count = new QLabel(this);
    BoardLook::style(m_count, BoardLook::callout, QFont::Medium);
    row->addWidget(m_count);

    auto add = [&](const QString& text, auto then) {
        auto* b = new QPushButton(text, this);
        // Inside a dialog, push buttons are otherwise candidates for the Return key.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, then);
        row->addWidget(b);
        return b;
    };
    add(QStringLiteral("Accept into Now"), [this] { acceptInto(QStringLiteral("now")); });
    add(QStringLiteral("Accept into Detours"), [this] { acceptInto(QStringLiteral("detours")); });

    m_giveTo = new QToolButton(this);
    m_giveTo->setText(QStringLiteral("Give to"));
    m_giveTo->setPopupMode(QToolButton::InstantPopup);
    m_giveMenu = new QMenu(m_giveTo);
    m_giveTo->setMenu(m_giveMenu);
    // Filled at each opening, so it lists the board's repositories of that moment. The tag is
    // captured by value because the action outlives the loop.
    connect(m_giveMenu, &QMenu::aboutToShow, this, [this] {
        m_giveMenu->clear();
        if (!m_board) return;
        for (const QString& tag : m_board->repos())
            m_giveMenu->addAction(tag, this, [this, tag] { give(tag); });
    });
    row->addWidget(m_giveTo);

    add(QStringLiteral("Drop…"), [this] { dropAll(); });
    row->addStretch(1);
    m_clear = add(QStringLiteral("Clear"), [this] {
        if (m_board) m_board->setSelection({});
    });
    m_clear->setFlat(true);
    m_clear->setCursor(Qt::PointingHandCursor);
    BoardLook::setTextColor(m_clear, BoardLook::accent(palette()));

    connect(&board, &ChecklistModel::changed, this, &BulkBar::sync);
    // No signal has come yet, so the first count and visibility are set here.
    sync();
}

// Matches the exact label, ellipsis included, as in "Drop…". "Give to" is a tool button and is not
// found this way.
QPushButton* BulkBar::button(const QString& text) const
{
    for (QPushButton* b : findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

QString BulkBar::countText() const
{
    return m_count->text();
}

QList<qint64> BulkBar::ids() const
{
    return m_board ? QList<qint64>(m_board->selection().cbegin(), m_board->selection().cend()) : QList<qint64>();
}

void BulkBar::sync()
{
    if (!m_board) return;
    m_count->setText(QString::number(m_board->selection().size()) + QStringLiteral(" selected"));
    m_giveTo->setVisible(ChecklistBoardContent::showsGiveTo(*m_board));
}

void BulkBar::acceptInto(const QString& list)
{
    if (!m_board) return;
    // For id "4" the function returns "accept" and "4"; "--to" and the list name are the same for
    // the whole batch.
    m_board->actMany(ids(), [](const QString& id) { return verb("accept", id); }, {QStringLiteral("--to"), list});
}

void BulkBar::give(const QString& tag)
{
    if (!m_board) return;
    m_board->actMany(ids(), [](const QString& id) { return verb("retag", id); }, {QStringLiteral("--for"), tag});
}

// The ids are taken before the question opens, so the reason applies to the rows selected then,
// even if the selection changes meanwhile.
void BulkBar::dropAll()
{
    if (!m_board) return;
    const QList<qint64> chosen = ids();
    std::optional<QString> why;
    {
        // The block ends the hold as soon as the question closes, before actMany runs.
        ChecklistModel::Hold hold(*m_board);
        why = ChecklistActions::ask(QStringLiteral("Why drop them?"), QString(), QStringLiteral("Drop"));
    }
    // No answer means no drop, and the board is checked again because it may have gone while the
    // question was open.
    if (!why || !m_board) return;
    m_board->actMany(chosen, [](const QString& id) { return verb("drop", id); }, {QStringLiteral("--why"), *why});
}

void BulkBar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The text colour was stored as a fixed value, so it is worked out again; the background tint
    // needs no such step, as painting reads the palette each time. Only the button's palette is
    // set, so this does not trigger itself.
    if (event->type() == QEvent::PaletteChange) BoardLook::setTextColor(m_clear, BoardLook::accent(palette()));
}

void BulkBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QColor tint = BoardLook::accent(palette());
    tint.setAlphaF(0.08);
    p.fillRect(rect(), tint);
}
