/*
 * Toggles the active window between filled and restored, and keeps the button's icon in step with
 * the result. A click goes through WindowFill, then raises the state object, whose signal runs
 * refresh(); showing the button and a switch of appearance run it too. refresh() asks WindowFill
 * for the window's state each time and remembers only the name of the symbol last drawn.
 */
#include "ui/FillButton.h"

#include "app/AppName.h"
#include "app/Palette.h"
#include "ui/PaletteFollow.h"
#include "ui/Symbols.h"
#include "ui/WindowFill.h"

#include <QApplication>

void FillState::raise()
{
    ++m_tick;
    Q_EMIT tickChanged(m_tick);
}

QString FillButton::label()
{
    return QStringLiteral("Fill the screen");
}

QString FillButton::symbolFor(bool filled)
{
    return filled ? QStringLiteral("arrow.up.right.and.arrow.down.left") : QStringLiteral("arrow.down.left.and.arrow.up.right");
}

QKeySequence FillButton::shortcutKeys()
{
    // Qt::META is the Control key on a Mac and CTRL its Command key: the same keys as there.
    return QKeySequence(Qt::CTRL | Qt::META | Qt::Key_F);
}

QString FillButton::tooltipText()
{
    return QStringLiteral("Fill the screen up to ") + AppName::shown() + QStringLiteral("'s dock (")
        + shortcutKeys().toString(QKeySequence::NativeText) + QStringLiteral("); again to put it back");
}

FillButton::FillButton(QWidget* parent) : QToolButton(parent)
{
    setText(label());
    setToolTip(tooltipText());
    setShortcut(shortcutKeys());
    setAutoRaise(true);
    connect(this, &QToolButton::clicked, this, [this] {
        WindowFill::toggle(keyWindow());
        m_state.raise();
    });
    connect(&m_state, &FillState::tickChanged, this, &FillButton::refresh);
    // Drawn again in the new text colour when the appearance switches.
    PaletteFollow::follow(this, [this] {
        // refresh() returns early while the symbol's name is unchanged, so the name is cleared to
        // force a new icon.
        m_symbol.clear();
        refresh();
    });
}

QWidget* FillButton::keyWindow() const
{
    // Null while no window of this application is active, hence the fallback.
    if (QWidget* active = QApplication::activeWindow()) return active;
    return window();
}

void FillButton::showEvent(QShowEvent* event)
{
    QToolButton::showEvent(event);
    refresh();
}

void FillButton::refresh()
{
    const QString symbol = symbolFor(WindowFill::isFilled(keyWindow()));
    if (symbol == m_symbol) return;
    m_symbol = symbol;
    setIcon(Symbols::icon(symbol, palette().color(QPalette::ButtonText), 16));
}
