#pragma once
#include "agents/AbilityGroup.h"
#include "agents/Agent.h"
#include "agents/Person.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

class People;

// The person form's fields while the user types, and everything the form
// decides (title, avatar, switches, the record it saves), without drawing.
class PersonFormModel : public QObject {
    Q_OBJECT
public:
    struct Fields {
        QString name;
        QString role;
        QString about;
        QString instructions;
        QString reddit;  // comma-separated
        QString hn;
        QString web;     // comma-separated
        QString model;   // empty: the mission default
        QString effort;  // empty: the default
        QSet<QString> assign;  // agent folder names of the missions a new person joins
        QString color = QStringLiteral("blue");
        QString sayAs;
        QString voice = QStringLiteral("af_heart");
        QSet<QString> off;  // tools switched off

        bool operator==(const Fields&) const = default;
    };

    struct Avatar {
        bool letter = false;  // the initial; else the symbol
        QString text;         // the upper-cased first character, or "person.fill"
        QColor color;
        bool operator==(const Avatar&) const = default;
    };

    // What the Play button says, in which voice, with the name's spoken form.
    struct Sample {
        QString text;
        QString voice;
        std::optional<std::pair<QString, QString>> sayAs;  // written, spoken
        bool operator==(const Sample&) const = default;
    };

    explicit PersonFormModel(QObject* parent = nullptr) : QObject(parent) {}

    const Fields& fields() const { return m_fields; }
    void setFields(const Fields& fields);
    void setText(QString Fields::*field, const QString& value);

    // The edited person into the fields, once: nothing for a new person, nothing
    // when a name is there already (the user's typing survives a second showing).
    void fill(const std::optional<Person>& editing);

    bool canSave() const;  // a name that is not blank
    Avatar preview() const;
    Sample sample() const;

    // On while at least one of the group's tools is not switched off.
    bool groupOn(const AbilityGroup& group) const;
    void setGroupOn(const AbilityGroup& group, bool on);
    bool assigned(const QString& agent) const { return m_fields.assign.contains(agent); }
    void setAssigned(const QString& agent, bool on);

    // The record Done saves: the edited person (id, creation, vacation and the
    // unseen sources kept) or a new one, with the fields put in.
    Person record(const std::optional<Person>& editing, People& people) const;
    // Saves the record, puts a new person on the chosen missions (in the order
    // of `missions`) and answers it. Nothing, with `problem` saying so, when the
    // person could not be written: nothing is assigned then.
    std::optional<Person> save(const std::optional<Person>& editing, People& people, const QList<Agent>& missions,
                               QString* problem = nullptr) const;

    static QString title(const std::optional<Person>& editing);  // "New agent", "Edit <name>"
    // Comma-separated entries: blank-trimmed, "r/" removed, empty ones dropped.
    static QStringList list(const QString& text);
    // The ten voices the form offers, and how each is shown.
    static const QStringList& voices();
    static QString voiceLabel(const QString& voice);
    // Whether the speech model is installed (voices/kokoro/model.onnx in the data folder).
    static bool speechInstalled(const QString& dataFolder);

Q_SIGNALS:
    void changed();

private:
    Fields m_fields;
};
