#pragma once
#include "board/ChecklistItem.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>

class ChecklistModel;

// The fixed things a user can do with one card, as data: the detail pane's
// menu and the cards' context menus draw these entries. Each entry sends one
// verb through the board (asking for text first where the verb needs some);
// the board itself is never changed here.
class ChecklistActions {
public:
    struct Entry {
        enum class Kind { action, submenu, separator };
        Kind kind = Kind::action;
        QString title;
        bool enabled = true;
        std::function<void()> run;  // an action's
        QList<Entry> children;      // a submenu's
    };

    // `item` is copied: the menu acts on the card as it was when built.
    ChecklistActions(ChecklistModel& board, ChecklistItem item);

    QList<Entry> entries() const;

    // The estimate choices, in menu order; "1d" is sent as "8h".
    static const QStringList& estimateChoices();
    static QString estimateValue(const QString& choice);

    // A modal question with one 320 × 24 field: the text trimmed of spaces and
    // tabs when the first button was chosen and something is left, else nothing.
    static std::optional<QString> ask(const QString& title, const QString& text, const QString& button);
    // A modal question with a title field and a description field (360 wide),
    // filled from the item: the trimmed title and description, or nothing when
    // cancelled or when the title is left empty.
    static std::optional<std::pair<QString, QString>> ask2(const QString& title, const ChecklistItem& item,
                                                           const QString& button);

private:
    // "No estimate", a separator, then the choices; each calls `action` with
    // the extra flags it adds.
    QList<Entry> estimates(const std::function<void(const QStringList& flags)>& action) const;
    Entry plain(const QString& title, const QStringList& words, const QStringList& flags = {}) const;
    Entry rewording(const QString& title, const QString& verb, const QString& button) const;

    QPointer<ChecklistModel> m_board;
    ChecklistItem m_item;
};
