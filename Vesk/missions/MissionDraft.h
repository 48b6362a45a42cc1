// missions/: drafting and editing a mission: the draft with its schedules and
// templates, drafting from a goal through the engine, the form, quick edit and agent
// editor without widgets, and the save steps.

#pragma once
#include "agents/Agent.h"
#include "agents/Mission.h"
#include "app/Palette.h"
#include "missions/DraftTemplates.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <functional>
#include <optional>

class People;
struct Person;

// The editable form of one mission, shared by the mission form, the quick edit,
// the agent editor, the roster, the templates and goal drafting. A plain value:
// texts stay as typed; mission() cleans them up into the record the store saves.
struct MissionDraft {
    // One agent of the draft; the first row is the lead.
    struct Satellite {
        QUuid id = QUuid::createUuid();  // fresh for every row made; never saved
        QString name;
        QString reddit;  // comma-separated
        QString hn;
        QString web;     // comma-separated
        QString track;   // comma-separated
        bool mine = false;
        QString model;   // empty: the default
        QString effort;  // empty: the default
        std::optional<QString> person;

        Satellite() = default;
        explicit Satellite(const Person& person);
        explicit Satellite(const Mission::Satellite& saved);

        bool operator==(const Satellite&) const = default;
        // The row's sources, cleaned up but with placeholders left as typed.
        Mission::Sources sources() const;
    };

    // A fill-in value; texts refer to it as "{key}".
    struct Blank {
        QString key;
        QString label;
        QString prompt;
        QString value;
        bool operator==(const Blank&) const = default;
    };

    // A row of the repeat menu.
    struct Repeat {
        QString label;
        std::optional<Mission::Schedule> schedule;
    };

    using Template = DraftTemplates::Template;
    using Group = DraftTemplates::Group;

    std::optional<QString> name;
    QString title;
    QString brief;
    QString kind = QStringLiteral("orbit");
    QString until;
    QList<Satellite> satellites{Satellite()};
    QString tags;
    int schedule = 0;
    std::optional<QString> templateId;  // the template the draft came from
    QList<Blank> blanks;
    QString role;
    QString circle;
    QString objective;
    QSet<QString> plugins;
    int customN = 2;
    QString customUnit = QStringLiteral("hours");
    QDateTime time;     // only the hour and minute count
    int weekday = 2;    // 1 = Sunday … 7 = Saturday
    bool startNow = true;
    QDateTime startAt;
    bool ends = false;
    QDateTime endAt;

    // A new draft: today at 08:00, a start an hour from now, an end in 30 days.
    MissionDraft();
    // The agent's saved mission as a draft; a new draft when it has none.
    explicit MissionDraft(const Agent& agent);
    MissionDraft(const Agent& agent, const People& people);

    bool operator==(const MissionDraft&) const = default;

    // Whether any blank is still empty (spaces and tabs count as empty).
    bool missingBlanks() const;
    // The draft as the record the store writes.
    Mission mission() const;
    // `text` with every "{key}" replaced by its blank's value, trimmed.
    QString filled(const QString& text) const;

    // --- repeat schedules ---
    // The nine rows of the repeat menu; the draft's `schedule` indexes it.
    static const QList<Repeat>& schedules();
    // The schedule saved for this draft; nothing for one that never repeats.
    std::optional<Mission::Schedule> builtSchedule() const;
    // "HH:mm" of a moment's local time; "08:00" for an invalid one.
    static QString hhmm(const QDateTime& time);
    // Sets the schedule fields from a saved schedule.
    void readSchedule(const std::optional<Mission::Schedule>& saved);
    // The custom interval's unit as shown beside its count ("minute" for 1,
    // "minutes" otherwise); the stored unit never changes with the count.
    static QString unitWord(const QString& unit, int n);
    // The custom interval's hover help: the floor of a minutes interval.
    static QString customHelp(const QString& unit);
    // The weekly picker's option for a stored weekday (1 = Sunday), in the user's language.
    static QString weekdayName(int weekday);

};

size_t qHash(const MissionDraft::Blank& blank, size_t seed = 0);
