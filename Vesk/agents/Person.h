#pragma once
#include "agents/Mission.h"
#include "agents/MissionState.h"
#include "app/Palette.h"

#include <QByteArray>
#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// One of the user's agent people: the content of "<data>/people/<id>.json".
// Strict on reading (a missing required key or a value of the wrong type fails
// the whole file), sorted keys and no nulls on writing; keys this program does
// not know are kept in `unknown` and written back.
struct Person {
    QString id;
    QString name;
    QString role;
    QString about;
    QString instructions;
    Mission::Sources sources;
    std::optional<QString> model;
    std::optional<QString> effort;
    double created = 0;  // seconds since 1970
    std::optional<QString> voice;
    std::optional<QStringList> toolsOff;
    std::optional<QString> color;     // a name from colors()
    std::optional<QString> sayAs;
    std::optional<QString> vacation;  // "yyyy-MM-dd'T'HH:mm:ss" local; empty: away with no end
    QJsonObject unknown;

    bool operator==(const Person&) const = default;
    static const QStringList& knownKeys();

    // Whether an id may name a file and a folder: not empty, no "/", no NUL, not
    // beginning with ".". A person with any other id is never loaded or written.
    static bool usableID(const QString& id);

    // The colours a person may have, in the order the form offers them.
    struct Swatch {
        QString name;
        QColor color;
    };
    static QList<Swatch> colors(Palette::Tone tone = Palette::tone());
    // The colour of `color`; the member colour when it is absent or names no swatch.
    QColor tint(Palette::Tone tone = Palette::tone()) const;

    // Away while `vacation` is empty (no end) or a date later than now.
    std::optional<MissionState::Away> away() const;

    static std::optional<Person> decode(const QByteArray& bytes, QString* why = nullptr);
    static std::optional<Person> decode(const QJsonObject& object, QString* why = nullptr);
    // `onDisk`, the file's current object when there is one, gives unknown keys first.
    QJsonObject toJson(const QJsonObject& onDisk = {}) const;
    QByteArray encode(const QJsonObject& onDisk = {}) const;  // indented, sorted keys
};

size_t qHash(const Person& person, size_t seed = 0);
