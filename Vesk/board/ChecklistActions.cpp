/*
 * Builds the menu entries for one checklist item, choosing them by the list the item is in.
 * Running an entry passes a verb, the item's id and flags to ChecklistModel::act, after a modal
 * question where text is needed. The closures capture the board as a QPointer and the item's data
 * by value, not `this`, so entries can outlive the object that built them. Each closure therefore
 * has to test the board pointer before using it.
 */
#include "board/ChecklistActions.h"

#include "base/Text.h"
#include "board/ChecklistModel.h"
#include "platform/Alerts.h"

namespace {

using Entry = ChecklistActions::Entry;

Entry separator()
{
    Entry e;
    e.kind = Entry::Kind::separator;
    return e;
}

Entry submenu(const QString& title, QList<Entry> children)
{
    Entry e;
    e.kind = Entry::Kind::submenu;
    e.title = title;
    e.children = std::move(children);
    return e;
}

// Kind and enabled keep their defaults, so the result is an enabled action.
Entry action(const QString& title, std::function<void()> run)
{
    Entry e;
    e.title = title;
    e.run = std::move(run);
    return e;
}

}  // namespace

ChecklistActions::ChecklistActions(ChecklistModel& board, ChecklistItem item) : m_board(&board), m_item(std::move(item)) {}

const QStringList& ChecklistActions::estimateChoices()
{
    // Built once and returned by reference. These are menu labels; they go through estimateValue
    // before being sent.
    static const QStringList choices{QStringLiteral("15m"), QStringLiteral("30m"), QStringLiteral("1h"),
                                     QStringLiteral("2h"),  QStringLiteral("4h"),  QStringLiteral("1d")};
    return choices;
}

QString ChecklistActions::estimateValue(const QString& choice)
{
    // The engine counts a day of work as eight hours.
    return choice == QLatin1String("1d") ? QStringLiteral("8h") : choice;
}

// Each closure captures its own copy of `act`, because the reference passed in need not last until
// the user picks an entry.
QList<Entry> ChecklistActions::estimates(const std::function<void(const QStringList& flags)>& act) const
{
    // "No estimate" passes no flags, so the caller's command goes out without --estimate.
    QList<Entry> out{action(QStringLiteral("No estimate"), [act] { act({}); }), separator()};
    for (const QString& choice : estimateChoices()) {
        const QStringList flags{QStringLiteral("--estimate"), estimateValue(choice)};
        out << action(choice, [act, flags] { act(flags); });
    }
    return out;
}

Entry ChecklistActions::plain(const QString& title, const QStringList& words, const QStringList& flags) const
{
    return action(title, [board = m_board, words, flags] {
        if (board) board->act(words, flags);
    });
}

Entry ChecklistActions::rewording(const QString& title, const QString& verb, const QString& button) const
{
    // Only the menu label gets the ellipsis; the dialog shows the captured title without it.
    return action(title + QStringLiteral("…"), [board = m_board, item = m_item, title, verb, button] {
        if (!board) return;
        std::optional<std::pair<QString, QString>> answer;
        {
            // The inner block limits the Hold to the time the question is open, so it has ended
            // before act is called.
            ChecklistModel::Hold hold(*board);
            answer = ask2(title, item, button);
        }
        // The description goes along even when empty: that clears it.
        if (answer && board)
            board->act({verb, QString::number(item.id), answer->first}, {QStringLiteral("--about"), answer->second});
    });
}

QList<Entry> ChecklistActions::entries() const
{
    const QString id = QString::number(m_item.id);
    const QString& list = m_item.list;
    // A backlog item is neither accepted nor closed, which is why it has its own branch below yet
    // can still be given to a repo or dropped.
    const bool accepted = list == QLatin1String("now") || list == QLatin1String("detours");
    const bool closed = list == QLatin1String("done") || list == QLatin1String("dropped");
    QPointer<ChecklistModel> board = m_board;
    auto estimateBy = [board, id](const QStringList& flags) {
        if (board) board->act({QStringLiteral("estimate"), id}, flags);
    };
    QList<Entry> out;
    if (list == QLatin1String("backlog")) {
        const std::pair<QString, QString> accepts[] = {{QStringLiteral("Accept into Now"), QStringLiteral("now")},
                                                       {QStringLiteral("Accept into Detours"), QStringLiteral("detours")}};
        for (const auto& accept : accepts) {
            const QString to = accept.second;
            // The estimate flags are added after the target: for item 12, "Accept into Now" then
            // "1d" sends accept 12 with --to now --estimate 8h.
            out << submenu(accept.first, estimates([board, id, to](const QStringList& extra) {
                if (board) board->act({QStringLiteral("accept"), id}, QStringList{QStringLiteral("--to"), to} + extra);
            }));
        }
        out << rewording(QStringLiteral("Edit"), QStringLiteral("edit"), QStringLiteral("Save"));
        out << submenu(QStringLiteral("Estimate"), estimates(estimateBy));
    } else if (accepted) {
        // An item already started has no Start entry, but the rest of this branch stays the same.
        if (!m_item.started) out << plain(QStringLiteral("Start"), {QStringLiteral("start"), id});
        out << plain(QStringLiteral("Mark done"), {QStringLiteral("done"), id});
        if (list == QLatin1String("now"))
            out << plain(QStringLiteral("Move to Detours"), {QStringLiteral("move"), id}, {QStringLiteral("--to"), QStringLiteral("detours")});
        else
            out << plain(QStringLiteral("Move to Now"), {QStringLiteral("move"), id}, {QStringLiteral("--to"), QStringLiteral("now")});
        out << rewording(QStringLiteral("Reword"), QStringLiteral("reword"), QStringLiteral("Reword"));
        out << submenu(QStringLiteral("Estimate"), estimates(estimateBy));
    } else {
        // Items outside backlog, now and detours come here; reopening is the one list change they
        // are offered.
        out << plain(QStringLiteral("Reopen"), {QStringLiteral("reopen"), id});
    }

    const bool workspace = board && board->workspace().has_value();
    // Needs a workspace with at least one repo and an item that is not closed; otherwise the
    // submenu is left out rather than shown empty.
    if (workspace && !board->repos().isEmpty() && !closed) {
        QList<Entry> repos;
        for (const QString& repo : board->repos()) {
            Entry e = plain(repo, {QStringLiteral("retag"), id}, {QStringLiteral("--for"), repo});
            // The repo the item already has stays visible but disabled. An item with no repo can
            // be given to any of them.
            e.enabled = !m_item.repo || *m_item.repo != repo;
            repos << e;
        }
        out << submenu(QStringLiteral("Give to"), repos);
    }
    // Offered whatever list the item is in, closed ones included.
    out << action(QStringLiteral("Add a note…"), [board, id] {
        if (!board) return;
        std::optional<QString> note;
        {
            ChecklistModel::Hold hold(*board);
            note = ask(QStringLiteral("Add a note"), QString(), QStringLiteral("Add"));
        }
        // The board is tested again because the QPointer turns null if the board is destroyed
        // while the question is open. A cancelled or blank note sends nothing.
        if (note && board) board->act({QStringLiteral("note"), id, *note});
    });
    if (!closed) {
        out << separator();
        out << action(QStringLiteral("Drop…"), [board, id] {
            if (!board) return;
            std::optional<QString> why;
            {
                ChecklistModel::Hold hold(*board);
                why = ask(QStringLiteral("Why drop it?"), QString(), QStringLiteral("Drop"));
            }
            // A reason is required: ask returns nothing for blank text, so the item is then not
            // dropped.
            if (why && board) board->act({QStringLiteral("drop"), id}, {QStringLiteral("--why"), *why});
        });
    }
    return out;
}

std::optional<QString> ChecklistActions::ask(const QString& title, const QString& text, const QString& button)
{
    const Alerts::TextAnswer answer = Alerts::shared().ask({title, text, {button, QStringLiteral("Cancel")}, 320, 24});
    // Buttons are numbered in the order listed, so 0 is the confirming one and any other result
    // counts as cancelled.
    if (answer.button != 0) return std::nullopt;
    const QString trimmed = Text::trimBlanks(answer.text);
    if (trimmed.isEmpty()) return std::nullopt;
    return trimmed;
}

std::optional<std::pair<QString, QString>> ChecklistActions::ask2(const QString& title, const ChecklistItem& item,
                                                                  const QString& button)
{
    const Alerts::TextPairAnswer answer = Alerts::shared().askPair({title, item.text, QStringLiteral("Title"),
                                                                   item.about.value_or(QString()), QStringLiteral("Description"),
                                                                   {button, QStringLiteral("Cancel")}, 360, 24});
    if (answer.button != 0) return std::nullopt;
    const QString newTitle = Text::trimBlanks(answer.first);
    // A blank title discards the whole answer, including a changed description. A blank
    // description is returned as an empty string, which the caller sends on to clear the old one.
    if (newTitle.isEmpty()) return std::nullopt;
    return std::pair{newTitle, Text::trimBlanks(answer.second)};
}
