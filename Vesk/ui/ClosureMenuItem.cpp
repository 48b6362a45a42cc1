/*
 * Ties an action's triggered signal to a stored function, so that choosing the item and calling
 * fire() take the same path.
 */
#include "ui/ClosureMenuItem.h"

#include "ui/Symbols.h"

#include <QGuiApplication>
#include <QPalette>

ClosureMenuItem::ClosureMenuItem(const QString& title, const QString& symbol, std::function<void()> handler, QObject* parent)
    : QAction(title, parent), m_handler(std::move(handler))
{
    if (!symbol.isEmpty()) setIcon(Symbols::icon(symbol, QGuiApplication::palette().color(QPalette::WindowText)));
    setIconVisibleInMenu(!symbol.isEmpty());
    connect(this, &QAction::triggered, this, &ClosureMenuItem::fire);
}

void ClosureMenuItem::fire()
{
    // Calling an empty std::function would throw.
    if (m_handler) m_handler();
}
