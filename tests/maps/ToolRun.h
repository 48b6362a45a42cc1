/*
 * Runs a MapsTool over a fake map service inside the test process and parses the JSON line it
 * prints, so that tests check values rather than text. A test prepares the fake, the clock and the
 * limit first, then calls run(). Output is appended to printed and nothing here clears it, so a
 * second run on the same object fails the one-line check.
 */
#pragma once
#include "FakeMapService.h"
#include "maps/MapsTool.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

// One run of the tool over the fake, with a clock the test sets.
struct ToolRun {
    FakeMapService fake;
    QDateTime start = QDateTime(QDate(2024, 3, 10), QTime(12, 0), Qt::UTC);
    QDateTime now = start;
    qint64 limitMs = MapsTool::defaultLimitMs;
    QByteArray printed;
    std::unique_ptr<MapsTool> tool;

    // The one printed value; the test fails unless exactly one line was printed.
    QJsonValue run(const QStringList& words)
    {
        // The callbacks keep a pointer to this object, so it must not be moved or copied while the
        // tool lives.
        tool = std::make_unique<MapsTool>(
            fake, MapsTool::Options{[this] { return now; }, limitMs, [this](const QByteArray& l) { printed += l; }});
        tool->run(QStringList{QStringLiteral("vesk-maps")} + words, start);
        return value();
    }

    QJsonValue value() const
    {
        EXPECT_EQ(printed.count('\n'), 1) << printed.constData();
        EXPECT_TRUE(printed.endsWith('\n'));
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(printed, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << printed.constData();
        return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
    }

    static QString errorOf(const QJsonValue& v)
    {
        const QJsonObject o = v.toObject();
        EXPECT_EQ(o.keys(), QStringList{QStringLiteral("error")});
        return o.value(QLatin1String("error")).toString();
    }
};

inline Place town(const QString& name, double lat, double lon)
{
    Place p;
    p.name = name;
    p.coordinate = {lat, lon};
    return p;
}

inline MapService::SearchAnswer found(QList<Place> places) { return {std::move(places), std::nullopt}; }
