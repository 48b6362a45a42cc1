#pragma once
#include "base/Later.h"
#include "platform/Accessibility.h"
#include "prompts/CodeDoc.h"
#include "prompts/MenuCommand.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

// What the commands window shows: Claude's menus, read live through the
// accessibility service, and Claude Code's commands and keys, which the engine's
// `commands` subcommand prints. Main thread only. The reads answer later (the
// main thread never waits on Claude or the engine); each says so by its signal.
class CommandsModel : public QObject {
    Q_OBJECT
public:
    explicit CommandsModel(QObject* parent = nullptr);

    // Leaf items whose title holds one of these words, in any case, are never listed.
    static const QStringList& risky();

    const QList<MenuCommand>& menus() const { return m_menus; }
    bool claudeRunning() const { return m_claudeRunning; }
    const QList<CodeCommand>& code() const { return m_code; }
    const QList<CodeAction>& actions() const { return m_actions; }
    const QList<QuickKey>& quick() const { return m_quick; }
    bool refreshing() const { return m_refreshing; }
    const QString& docNote() const { return m_docNote; }
    const QString& search() const { return m_search; }
    int tab() const { return m_tab; }
    void setSearch(const QString& search);
    void setTab(int tab);

    // Finds the running Claude and reads the menu bar of its active window into
    // `menus`. Without Claude: not running and no menus, at once. A menu bar that
    // cannot be read leaves `menus` as it was. `done` runs once the read is over.
    void readMenus(std::function<void()> done = {});

    // Brings Claude forward and presses the item a quarter of a second later;
    // the outcome goes to the log only.
    static void run(const MenuCommand& item);
    // Reads Claude's menus afresh and presses the first item with exactly this
    // title; answers true when the press was scheduled, false (and logs why)
    // when there is no such item or it is greyed out.
    static void run(const QString& title, std::function<void(bool)> done);

    // One attribute of a menu item by its name (AXTitle, AXRole, AXEnabled,
    // AXMenuItemCmdChar, AXMenuItemCmdGlyph, AXMenuItemCmdModifiers); an invalid
    // value when the item has none.
    using Attr = std::function<QVariant(const Accessibility::Element&, const QString& name)>;
    static QVariant attribute(const Accessibility::Element& element, const QString& name);
    // The item's shortcut as Qt writes it ("Ctrl+N", "Shift+Ctrl+N", "Esc"); empty without one.
    static QString keys(const Accessibility::Element& item, const Attr& attr = attribute);

    // Runs `<engine root>/bin/vesk <args>`; `done` gets the standard output of a
    // run that ended with status 0, else nothing, always once.
    void vesk(const QStringList& args, std::function<void(const std::optional<QByteArray>&)> done);
    // Runs `commands` and takes the document it prints.
    void loadDoc();
    // Takes a document: a complete one replaces the lists and the note; anything else changes nothing.
    void applyDoc(const std::optional<QByteArray>& bytes);
    // Has the engine fetch the lists anew (`commands refresh`), then loads them.
    void refreshFromDocs();

    // The press's quarter-second wait, on the tests' clock.
    static void setPressScheduleForTesting(Later::Schedule schedule);
    static constexpr int kPressDelayMs = 250;

Q_SIGNALS:
    void menusChanged();       // menus or claudeRunning
    void docChanged();         // code, actions, quick and docNote
    void refreshingChanged();
    void searchChanged();
    void tabChanged();

private:
    void setMenus(const QList<MenuCommand>& menus);
    void setClaudeRunning(bool running);
    void setRefreshing(bool refreshing);

    QList<MenuCommand> m_menus;
    bool m_claudeRunning = false;
    QList<CodeCommand> m_code;
    QList<CodeAction> m_actions;
    QList<QuickKey> m_quick;
    bool m_refreshing = false;
    QString m_docNote;
    QString m_search;
    int m_tab = 0;
    quint64 m_reads = 0;  // a read answered after a newer one began is dropped
};
