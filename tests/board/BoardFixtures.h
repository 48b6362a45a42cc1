#pragma once
#include "board/ChecklistModel.h"
#include "support/EngineRoot.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <gtest/gtest.h>

// A card as the engine prints it: the required keys, then `extra` laid over them.
inline QJsonObject card(qint64 id, const QString& list, const QJsonObject& extra = {})
{
    QJsonObject o{{"id", id}, {"text", QStringLiteral("Card %1").arg(id)}, {"list", list},
                  {"added", "2026-03-02T09:00:00Z"}, {"by", "vuxel"}, {"notes", QJsonArray()}, {"words", QJsonArray()}};
    for (auto it = extra.begin(); it != extra.end(); ++it) o.insert(it.key(), it.value());
    return o;
}

inline QString boardReply(const QJsonArray& items, const QJsonObject& extra = {})
{
    QJsonObject o{{"name", "/home/me/src/vesk"}, {"items", items}};
    for (auto it = extra.begin(); it != extra.end(); ++it) o.insert(it.key(), it.value());
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// Waits (on events) until every engine answer the board asked for has been taken.
inline bool settle(const ChecklistModel& board)
{
    return QTest::qWaitFor([&] { return board.runsPending() == 0; }, 60000);
}

// Loads `board` for the repository "/r" from a scripted "show" reply.
inline void loadBoard(ChecklistModel& board, EngineRoot& engine, const QString& reply)
{
    engine.script(QStringLiteral("checklist"), QJsonObject{{"verbs", QJsonObject{{"show", QJsonObject{{"stdout", reply}}}}}});
    board.load(QStringLiteral("/r"));
    ASSERT_TRUE(settle(board));
}
