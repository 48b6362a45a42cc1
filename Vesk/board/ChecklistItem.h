#pragma once
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// One card of a checklist board as the engine's "checklist … show" prints it.
// Decoded only, strictly: a required key missing or null, or a value of the
// wrong type, fails the card. Time stamps stay texts.
struct ChecklistItem {
    struct Note {
        QString at;
        QString by;
        QString text;

        bool operator==(const Note&) const = default;
        static std::optional<Note> decode(const QJsonObject& object);
    };

    qint64 id = 0;
    QString text;
    std::optional<QString> about;
    std::optional<QString> repo;
    QString list;
    QString added;
    QString by;
    QList<Note> notes;
    std::optional<qint64> estimate;  // minutes
    std::optional<QString> proof;
    std::optional<QString> why;
    std::optional<QString> quote;
    std::optional<QString> accepted;
    std::optional<QString> started;
    std::optional<QString> finished;
    QStringList words;  // earlier wordings of the title

    bool operator==(const ChecklistItem&) const = default;

    // The five lists in display order: "now", "detours", "backlog", "done", "dropped".
    static const QStringList& order();

    static std::optional<ChecklistItem> decode(const QJsonObject& object);
    // Every element must decode; one that does not fails the whole list.
    static std::optional<QList<ChecklistItem>> decodeList(const QJsonArray& array);
};

size_t qHash(const ChecklistItem::Note& note, size_t seed = 0);
size_t qHash(const ChecklistItem& item, size_t seed = 0);
