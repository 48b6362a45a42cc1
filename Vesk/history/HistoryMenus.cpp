/*
 * Builds the history menus as lists of entries whose closures run later, when an entry is chosen.
 * Titles, check marks and enabled states are fixed while a list is built. The closures made here
 * hold the model by reference and ids, folders, turns and sessions as copies, so they act on the
 * model as it is by then. Folder names come from ask(), so a cancelled or blank name changes
 * nothing.
 */
#include "history/HistoryMenus.h"

#include "base/Text.h"
#include "history/HistoryModel.h"
#include "history/SessionActions.h"
#include "platform/Alerts.h"

namespace HistoryMenus {
namespace {

// A value in checked, even false, marks the entry as a choice; a plain action leaves it empty.
HistoryMenuItem choice(const QString& title, bool on, std::function<void()> run)
{
    HistoryMenuItem item = HistoryMenuItem::action(title, std::move(run));
    item.checked = on;
    return item;
}

}  // namespace

// Gives back the new folder's id so that the caller can move a session into it at once.
std::optional<QString> askNewFolder(HistoryModel& model)
{
    const auto name = ask(QStringLiteral("New Folder"), QStringLiteral("New Folder"), QStringLiteral("Create"));
    if (!name) return std::nullopt;
    return model.newFolder(*name);
}

QList<HistoryMenuItem> sessionRow(HistoryModel& model, const HistorySession& session, bool pinned, bool dev)
{
    QList<HistoryMenuItem> out;
    // The pinned flag only picks the title; togglePin() looks at the pins when it runs and
    // reverses what it finds then.
    out << HistoryMenuItem::action(pinned ? QStringLiteral("Unpin session") : QStringLiteral("Pin session"),
                                   [&model, session] { model.togglePin(session); });

    QList<HistoryMenuItem> folders;
    const std::optional<HistoryFolder> current = model.folder(session);
    for (const HistoryFolder& f : model.folders()) {
        HistoryMenuItem item = HistoryMenuItem::action(f.name, [&model, id = session.id, folder = f.id] { model.move({id}, folder); });
        // The folder the session is already in stays listed but cannot be chosen.
        item.enabled = !(current && *current == f);
        folders << item;
    }
    // With no folders yet, the new-folder entry comes first and needs no line above it.
    if (!model.folders().isEmpty()) folders << HistoryMenuItem::separator();
    folders << HistoryMenuItem::action(QStringLiteral("New Folder\u2026"), [&model, id = session.id] {
        if (const auto folder = askNewFolder(model)) model.move({id}, *folder);
    });
    out << HistoryMenuItem::submenu(QStringLiteral("Move to Folder"), folders);

    // Also left out when the session's folder id names no folder in the list, as model.folder()
    // then finds none.
    if (current)
        out << HistoryMenuItem::action(QStringLiteral("Remove from Folder"), [&model, id = session.id] { model.move({id}, std::nullopt); });
    out << HistoryMenuItem::separator();
    out << SessionActions::items(session, dev);
    return out;
}

QList<HistoryMenuItem> turnRow(HistoryModel& model, const HistoryTurn& turn, bool pinMark, bool dev)
{
    QList<HistoryMenuItem> out{HistoryMenuItem::action(pinMark ? QStringLiteral("Unpin") : QStringLiteral("Pin this prompt and answer"),
                                                       [&model, turn] { model.togglePin(turn); })};
    // These entries act on the selected session, not on the turn; with none selected the pin entry
    // stands alone.
    if (const auto& session = model.selected()) {
        out << HistoryMenuItem::separator();
        out << SessionActions::items(*session, dev);
    }
    return out;
}

QList<HistoryMenuItem> pinnedAnswer(HistoryModel& model, const PinnedTurn& pin)
{
    return {HistoryMenuItem::action(QStringLiteral("Unpin"), [&model, pin] { model.unpin(pin); })};
}

QList<HistoryMenuItem> folderHeader(HistoryModel& model, const HistoryFolder& folder)
{
    QList<HistoryMenuItem> out;
    // The closure holds the folder as it was when the menu was built. rename() has to find an
    // equal one and otherwise does nothing, while deleteFolder() goes by id alone.
    out << HistoryMenuItem::action(QStringLiteral("Rename Folder"), [&model, folder] {
        if (const auto name = ask(QStringLiteral("Rename Folder"), folder.name, QStringLiteral("Rename")))
            model.rename(folder, *name);
    });
    out << HistoryMenuItem::action(QStringLiteral("Delete Folder"), [&model, folder] { model.deleteFolder(folder); },
                                   QStringLiteral("The sessions go back to the list"));
    out << HistoryMenuItem::separator();
    out << HistoryMenuItem::action(QStringLiteral("New Folder"), [&model] { askNewFolder(model); });
    return out;
}

QList<HistoryMenuItem> filter(HistoryModel& model)
{
    QList<HistoryMenuItem> out;
    out << HistoryMenuItem::heading(QStringLiteral("Status"));
    const struct { const char* label; const char* value; } statuses[] = {{"Active", "active"}, {"Archived", "archived"}, {"All", "all"}};
    // The closure needs its own text in v, as the table and s are gone by the time it runs.
    for (const auto& s : statuses)
        out << choice(QString::fromLatin1(s.label), model.status() == QLatin1String(s.value),
                      [&model, v = QString::fromLatin1(s.value)] { model.setStatus(v); });
    out << HistoryMenuItem::separator();

    // The word "app" itself is stored, not the app's present choice, which the model holds apart
    // in appGroup.
    QList<HistoryMenuItem> group{choice(QStringLiteral("Same as the Claude app"), model.groupBy() == QLatin1String("app"),
                                        [&model] { model.setGroupBy(QStringLiteral("app")); }),
                                 HistoryMenuItem::separator()};
    // The title "Folder" goes with the stored value "project"; with another value here, settings
    // already saved would match no entry.
    const struct { const char* label; const char* value; } groups[] = {{"Date", "date"}, {"Folder", "project"}, {"None", "none"}};
    for (const auto& g : groups)
        group << choice(QString::fromLatin1(g.label), model.groupBy() == QLatin1String(g.value),
                        [&model, v = QString::fromLatin1(g.value)] { model.setGroupBy(v); });
    out << HistoryMenuItem::submenu(QStringLiteral("Group by"), group);

    QList<HistoryMenuItem> sort{choice(QStringLiteral("Same as the Claude app"), model.sortBy() == QLatin1String("app"),
                                       [&model] { model.setSortBy(QStringLiteral("app")); }),
                                HistoryMenuItem::separator()};
    const struct { const char* label; const char* value; } sorts[] = {{"Recent", "recency"}, {"Name", "alpha"}};
    for (const auto& s : sorts)
        sort << choice(QString::fromLatin1(s.label), model.sortBy() == QLatin1String(s.value),
                       [&model, v = QString::fromLatin1(s.value)] { model.setSortBy(v); });
    out << HistoryMenuItem::submenu(QStringLiteral("Sort by"), sort);

    // The switch is reversed from its state when the entry runs, not when the menu was built.
    HistoryMenuItem notInApp = choice(QStringLiteral("Not in the Claude app"), model.notInApp(),
                                      [&model] { model.setNotInApp(!model.notInApp()); });
    notInApp.tooltip = QStringLiteral("Sessions the Claude app has no record of: deleted there, or started in Terminal. "
                                      "Their files are still on disk");
    out << notInApp;
    out << HistoryMenuItem::separator();
    // Each setter saves its own value. The search text and the collapsed folders are not touched.
    out << HistoryMenuItem::action(QStringLiteral("Clear filters"), [&model] {
        model.setStatus(QStringLiteral("active"));
        model.setNotInApp(false);
        model.setGroupBy(QStringLiteral("app"));
        model.setSortBy(QStringLiteral("app"));
    });
    return out;
}

}  // namespace HistoryMenus

std::optional<QString> HistoryMenus::ask(const QString& title, const QString& name, const QString& button)
{
    const Alerts::TextAnswer answer = Alerts::shared().ask({title, name, {button, QStringLiteral("Cancel")}, 260, 24});
    // Button 0 is the given one, by its place in the list above; anything else counts as no
    // answer.
    if (answer.button != 0) return std::nullopt;
    // Spaces and tabs go; line breaks stay.
    const QString text = Text::trimBlanks(answer.text);
    // A name of only spaces and tabs is treated like Cancel, so callers do not get an empty one.
    if (text.isEmpty()) return std::nullopt;
    return text;
}
