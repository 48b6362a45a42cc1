#pragma once
#include "teamchat/TeamMenuItem.h"

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

// Opens a menu built on demand when a widget (or anything inside it) is
// right-clicked, Ctrl+clicked or Meta+clicked. Every other click, drag, scroll and text
// selection goes on to the widget as before.
class RightClickMenu : public QObject {
    Q_OBJECT
public:
    using Build = std::function<TeamMenu()>;
    RightClickMenu(QWidget* target, Build build);

    void setBuild(Build build) { m_build = std::move(build); }
    // Watches a child added after construction.
    void watch(QWidget* widget);
    // The open menu, while it is open.
    QMenu* menu() const { return m_menu; }

Q_SIGNALS:
    void opened(QMenu* menu);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void open(const QPoint& global);

    QWidget* m_target;
    Build m_build;
    QPointer<QMenu> m_menu;
};
