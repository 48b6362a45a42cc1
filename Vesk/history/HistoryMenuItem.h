#pragma once
#include <QList>
#include <QString>
#include <functional>
#include <optional>

// One entry of a history menu as data: the views build a QMenu from it, the
// tests read it and run its actions.
struct HistoryMenuItem {
    enum class Kind { action, separator, submenu, heading };
    Kind kind = Kind::action;
    QString title;
    QString tooltip;
    bool enabled = true;
    std::optional<bool> checked;  // a choice or a switch: whether its check mark shows
    QList<HistoryMenuItem> items;  // a submenu's entries
    std::function<void()> run;

    static HistoryMenuItem action(const QString& title, std::function<void()> run, const QString& tooltip = {})
    {
        HistoryMenuItem item;
        item.title = title;
        item.run = std::move(run);
        item.tooltip = tooltip;
        return item;
    }
    static HistoryMenuItem separator()
    {
        HistoryMenuItem item;
        item.kind = Kind::separator;
        return item;
    }
    static HistoryMenuItem submenu(const QString& title, QList<HistoryMenuItem> items)
    {
        HistoryMenuItem item;
        item.kind = Kind::submenu;
        item.title = title;
        item.items = std::move(items);
        return item;
    }
    static HistoryMenuItem heading(const QString& title)
    {
        HistoryMenuItem item;
        item.kind = Kind::heading;
        item.title = title;
        item.enabled = false;
        return item;
    }
};

// The titles of a menu, "-" for a separator, submenus as "title>" followed by
// their titles in brackets; for tests and logs.
inline QStringList menuTitles(const QList<HistoryMenuItem>& items)
{
    QStringList out;
    for (const HistoryMenuItem& item : items) {
        switch (item.kind) {
        case HistoryMenuItem::Kind::separator: out << QStringLiteral("-"); break;
        case HistoryMenuItem::Kind::submenu:
            out << item.title + QStringLiteral(" [") + menuTitles(item.items).join(QStringLiteral(", ")) + QStringLiteral("]");
            break;
        default: out << item.title;
        }
    }
    return out;
}
