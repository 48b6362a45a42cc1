#pragma once
#include <QAction>
#include <functional>

// A menu item that runs its action when chosen.
class ClosureMenuItem : public QAction {
    Q_OBJECT
public:
    // `symbol`: a system-symbol name for the item's image; empty for none.
    ClosureMenuItem(const QString& title, const QString& symbol, std::function<void()> handler, QObject* parent = nullptr);

    void fire();

private:
    std::function<void()> m_handler;
};
