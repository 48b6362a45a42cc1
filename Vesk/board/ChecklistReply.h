#pragma once
#include "board/ChecklistItem.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The board as "checklist … show --json" prints it: one object whose keys the
// board takes in this order. Output that is not a JSON object counts as one
// with no keys.
struct ChecklistReply {
    QString name;                         // the last path component of "name" ("" without one)
    std::optional<QString> workspace;     // "workspace"
    std::optional<QString> repoTag;       // "repo"
    QStringList repos;                    // "repos", when every element is text
    // "items": nothing leaves the cards as they were: no "items", a value that
    // is no list, or a list with a card that does not read.
    std::optional<QList<ChecklistItem>> items;

    static ChecklistReply read(const QByteArray& out);
    // The last component of a file path, trailing slashes dropped; "" for "".
    static QString lastComponent(const QString& path);
};
