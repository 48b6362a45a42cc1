#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// One entry of a menu the chat window builds on demand, as plain data: the
// view turns a list of them into a real menu each time it opens.
struct TeamMenuItem {
    enum class Kind { action, separator, submenu, reactions };

    Kind kind = Kind::action;
    QString title;
    QString symbol;  // a system-symbol name; empty for none
    bool enabled = true;
    std::function<void()> run;               // action: what choosing it does (none when disabled)
    QList<TeamMenuItem> submenu;             // submenu
    QStringList current;                     // reactions: the emoji already on the message
    std::function<void(const QString&)> pick;  // reactions: toggles one emoji

    static TeamMenuItem action(const QString& title, const QString& symbol, std::function<void()> run)
    {
        TeamMenuItem item;
        item.title = title;
        item.symbol = symbol;
        item.run = std::move(run);
        return item;
    }
    static TeamMenuItem separator()
    {
        TeamMenuItem item;
        item.kind = Kind::separator;
        return item;
    }
};

using TeamMenu = QList<TeamMenuItem>;
