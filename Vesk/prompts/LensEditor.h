#pragma once
#include "base/Later.h"
#include "prompts/LensStore.h"

#include <QObject>
#include <optional>

// The Lenses window's state: the set shown, the lens being edited and its four
// fields, whether they hold unsaved edits, and a counter that tells the lists to
// read the store again. Saving and deleting go through the store. It also holds
// what the window shows as plain answers, so they are checked without a screen.
// Main thread only.
class LensEditor : public QObject {
    Q_OBJECT
public:
    explicit LensEditor(LensStore store, QObject* parent = nullptr);

    const LensStore& store() const { return m_store; }
    const QString& set() const { return m_set; }
    const std::optional<Lens>& selected() const { return m_selected; }
    const QString& name() const { return m_name; }
    const QString& abbrev() const { return m_abbrev; }
    const QString& summary() const { return m_summary; }
    const QString& body() const { return m_body; }
    bool dirty() const { return m_dirty; }
    int version() const { return m_version; }
    const QString& newSetName() const { return m_newSetName; }
    const QString& search() const { return m_search; }

    void setSet(const QString& set);
    // The four fields as the user edits them: each real change marks the form dirty.
    void editName(const QString& text);
    void editAbbrev(const QString& text);
    void editSummary(const QString& text);
    void editBody(const QString& text);
    void setNewSetName(const QString& text);
    void setSearch(const QString& text);
    void bump();

    // Loads a lens into the fields, or clears them; unsaved edits are dropped.
    void pick(const std::optional<Lens>& lens);
    void newLens();
    void save();
    // Deletes the selected lens unless it is built-in.
    void remove();

    // What the window does with its controls.
    void chooseSet(const QString& set);                // a row of the sets column
    void setSetOn(const QString& set, bool on);        // its switch
    bool makeSet();                                    // the new-set button
    void chooseLens(const std::optional<QString>& id); // a row of the table
    void restartCounter();
    // The "Use" menu, on the saved lens.
    void pasteIntoClaude();
    void newSessionWithIt();
    void newWindowWithIt();
    void agentsTalkThisWay();

    // What the window shows, read afresh.
    QList<Lens> shownLenses() const;
    QString abbreviationCell(const Lens& lens) const;
    QString emptyLine() const;  // under the table; empty when none
    bool showsForm() const { return m_selected || m_dirty; }
    QString abbrevPlaceholder() const;
    QString clashLine(bool* isClash = nullptr) const;
    std::optional<int> restartableCount() const;  // the counter's n when it can restart
    bool builtInHint() const;
    bool canDelete() const;
    bool canSave() const;
    QString typeHint() const;

    // Timers of the delayed paste; empty puts back the main queue's.
    static void setSchedule(Later::Schedule schedule);

Q_SIGNALS:
    void changed();

private:
    void setField(QString& field, const QString& value);

    LensStore m_store;
    QString m_set = LensStore::builtIn;
    std::optional<Lens> m_selected;
    QString m_name, m_abbrev, m_summary, m_body;
    bool m_dirty = false;
    int m_version = 0;
    QString m_newSetName, m_search;
};
