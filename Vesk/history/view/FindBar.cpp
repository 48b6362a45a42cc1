/*
 * Keeps a find field and the history model in step. Typing and the clear button write the find
 * text to the model, while Return, the arrows and their shortcuts ask it to move to another match.
 * The bar keeps no find state of its own: when the model reports a change, refresh() sets the
 * text, count, visibility and enabled states from it.
 */
#include "history/view/FindBar.h"

#include "app/Palette.h"
#include "history/HistoryLook.h"
#include "history/HistoryModel.h"
#include "ui/PaletteFollow.h"
#include "ui/Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QShortcut>
#include <QToolButton>

namespace {

QToolButton* arrow(const QString& symbol, const QString& tooltip, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setAutoRaise(true);
    PaletteFollow::icon(b, symbol, 14);
    b->setToolTip(tooltip);
    // "Next match (Ctrl+G)" is announced as "Next match"; a tooltip without keys, such as "Clear",
    // stays whole.
    b->setAccessibleName(tooltip.section(QStringLiteral(" ("), 0, 0));  // the words, without the keys
    return b;
}

}  // namespace

// The model is held by reference, so it must outlive the bar.
FindBar::FindBar(HistoryModel& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 6, 12, 6);
    layout->setSpacing(6);
    auto* glass = new QLabel(this);
    PaletteFollow::icon(glass, QStringLiteral("magnifyingglass"), 14);
    m_field = new QLineEdit(this);
    m_field->setFrame(false);
    m_field->setPlaceholderText(QStringLiteral("Find in this session"));
    m_field->setAccessibleName(QStringLiteral("Find in this session"));
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette clear = m_field->palette();
    // Lets the tint from paintEvent() show through the field.
    clear.setColor(QPalette::Base, Qt::transparent);
    m_field->setPalette(clear);
    m_count = new QLabel(this);
    QFont small = font();
    small.setPointSizeF(font().pointSizeF() * 0.85);
    small.setStyleHint(QFont::Monospace);
    m_count->setFont(small);
    PaletteFollow::secondary(m_count);
    // Shared by the tooltips and the shortcuts below, so the keys shown are the keys that work.
    const QKeySequence nextKeys(Qt::CTRL | Qt::Key_G), previousKeys(Qt::SHIFT | Qt::CTRL | Qt::Key_G);
    m_previous = arrow(QStringLiteral("chevron.up"),
                       QStringLiteral("Previous match (") + previousKeys.toString(QKeySequence::NativeText) + QLatin1Char(')'), this);
    m_next = arrow(QStringLiteral("chevron.down"),
                   QStringLiteral("Next match (") + nextKeys.toString(QKeySequence::NativeText) + QLatin1Char(')'), this);
    m_clear = arrow(QStringLiteral("xmark.circle.fill"), QStringLiteral("Clear"), this);
    layout->addWidget(glass);
    layout->addWidget(m_field, 1);
    layout->addWidget(m_count);
    layout->addWidget(m_previous);
    layout->addWidget(m_next);
    layout->addWidget(m_clear);

    // textEdited comes only from the user's typing, not from setText(), so refresh() cannot send
    // text back to the model.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString& text) { m_model.setFind(text); });
    connect(m_field, &QLineEdit::returnPressed, this, [this] { m_model.nextMatch(1); });
    connect(m_previous, &QToolButton::clicked, this, [this] { m_model.nextMatch(-1); });
    connect(m_next, &QToolButton::clicked, this, [this] { m_model.nextMatch(1); });
    connect(m_clear, &QToolButton::clicked, this, [this] { m_model.setFind(QString()); });

    m_focusKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this);
    m_focusKey->setContext(Qt::WindowShortcut);
    connect(m_focusKey, &QShortcut::activated, this, [this] { m_field->setFocus(Qt::ShortcutFocusReason); });
    m_nextKey = new QShortcut(nextKeys, this);
    m_nextKey->setContext(Qt::WindowShortcut);
    // The shortcut goes through the button, and a disabled button ignores click().
    connect(m_nextKey, &QShortcut::activated, m_next, &QToolButton::click);
    m_previousKey = new QShortcut(previousKeys, this);
    m_previousKey->setContext(Qt::WindowShortcut);
    connect(m_previousKey, &QShortcut::activated, m_previous, &QToolButton::click);

    connect(&model, &HistoryModel::changed, this, [this](HistoryModel::Field f) {
        using F = HistoryModel::Field;
        if (f == F::find || f == F::findIndex || f == F::turns) refresh();
    });
    // Shows the model's present state at once, without waiting for its first change.
    refresh();
}

bool FindBar::finding() const { return m_field->hasFocus(); }

void FindBar::setKeysActive(bool active)
{
    m_keysActive = active;
    refresh();
}

void FindBar::refresh()
{
    // Set only when different: setText() moves the cursor to the end, which would disturb typing
    // in the middle of the text.
    if (m_field->text() != m_model.find()) m_field->setText(m_model.find());
    const bool any = !m_model.find().isEmpty();
    // With a find text but no match, the arrows stay visible but disabled.
    const bool matches = any && !m_model.lists().matches().isEmpty();
    m_count->setVisible(any);
    m_previous->setVisible(any);
    m_next->setVisible(any);
    m_clear->setVisible(any);
    m_previous->setEnabled(matches);
    m_next->setEnabled(matches);
    if (any) m_count->setText(HistoryLook::findCount(m_model));
    // The focus key needs no matches, since it is the way to begin a search.
    m_focusKey->setEnabled(m_keysActive);
    m_nextKey->setEnabled(m_keysActive && matches);
    m_previousKey->setEnabled(m_keysActive && matches);
}

void FindBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QColor tint = Palette::secondary(Palette::tone(palette()));
    // The secondary colour at 6 percent opacity sets the bar off only faintly from what lies
    // behind it.
    tint.setAlphaF(0.06);
    p.fillRect(rect(), tint);
}
