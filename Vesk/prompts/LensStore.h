// prompts/: what shapes a prompt before it reaches Claude: lenses and their
// expander, Enhance, and the commands window over Claude's menus and the engine's
// commands.

#pragma once
#include "base/Later.h"
#include "prompts/Lens.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

// Where lenses live and how their files, abbreviations, counters and set
// switches are kept. Its only state is the built-in set's folder; every call
// reads the disk afresh and writes changes back at once, so all stores agree
// and files edited by hand count at the next call. Main thread only.
class LensStore {
public:
    static inline const QString builtIn = QStringLiteral("Built-in");
    static inline const QString mine = QStringLiteral("My lenses");
    // The longest abbreviation, in characters: the expander keeps no more of the typing.
    static constexpr int abbrevMost = 32;

    explicit LensStore(QString folder = {}) : m_folder(std::move(folder)) {}
    // The built-in set: the "VeskLensesPath" property when something is there,
    // else "lenses" in the resources folder.
    static LensStore locate();
    const QString& folder() const { return m_folder; }
    bool operator==(const LensStore& o) const { return m_folder == o.m_folder; }

    // <data folder>/lenses and the two files in it.
    static QString userRoot();
    static QString abbreviationsFile();
    static QString countersFile();

    // "Built-in", "My lenses", then the folders under userRoot() by code point.
    QStringList sets() const;
    // The ".md" files of a set, by name.
    QList<Lens> lenses(const QString& set) const;
    // Every lens of a switched-on set by name; a user set's lens hides a built-in one.
    QMap<QString, Lens> active() const;

    struct Trigger {
        QString abbrev;
        QString name;
        bool operator==(const Trigger& o) const { return abbrev == o.abbrev && name == o.name; }
    };
    // The order the expander tries them in: longest abbreviation first, then by name.
    QList<Trigger> triggers() const;
    // The active lens's body, its "{n}" numbered (the counter moves on).
    std::optional<QString> expansion(const QString& name) const;
    QString summary(const QString& name) const;

    struct Parts {
        QString summary;
        QString body;
    };
    static Parts parts(const Lens& lens);
    // Lower case, letters and numbers of any script, "-" and "_"; may be empty.
    static QString name(const QString& from);

    // Writes the lens file; none when the name cleans to nothing, the set cannot
    // be reached or the write fails. Another lens's file it would replace goes
    // to the Trash first.
    std::optional<Lens> save(const QString& name, const QString& summary, const QString& body, const QString& set,
                             const std::optional<Lens>& replacing) const;
    // Moves a user lens's file to the Trash; a built-in lens stays.
    void remove(const Lens& lens) const;
    // Makes the set's folder; false for a name that would not be a set of its own.
    bool addSet(const QString& set) const;
    static bool canMakeSet(const QString& set);
    void setAbbreviation(const QString& name, const QString& abbrev, const std::optional<QString>& was) const;
    // Other active lenses whose abbreviation matches, ignoring case.
    QStringList clashes(const QString& abbrev, const QString& except) const;
    void resetCounter(const QString& name) const;
    // Presses Claude's "New Session in New Window" and pastes the lens 1.6 s later.
    void openInNewWindow(const QString& name) const;

    static QSet<QString> offSets();
    static void setOffSets(const QSet<QString>& names);

    // The abbreviation stored for a name, else ";" and the name.
    static QString abbreviation(const QString& name);
    static QMap<QString, QString> abbreviations();

    static bool codePointLess(const QString& a, const QString& b);

    // Timers of the delayed pastes; empty puts back the main queue's.
    static void setSchedule(Later::Schedule schedule);
    static Later::Schedule schedule();

private:
    QString folderOf(const QString& set) const;
    QString m_folder;
};
