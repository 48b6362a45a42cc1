// The sessions column as data: its sections, its selection and its drop targets.
#include "HistoryFixtures.h"
#include "history/HistoryModel.h"
#include "base/Json.h"
#include "history/SessionsList.h"
#include "support/EngineRoot.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

using namespace HistoryFixtures;
using SessionsList::Section;

namespace {

QStringList shape(const QList<Section>& sections)
{
    QStringList out;
    for (const Section& s : sections) {
        QStringList rows;
        for (const auto& r : s.rows) rows << r.key;
        out << s.title + (s.kind == Section::Kind::folder ? QString("(%1)").arg(s.count) : QString()) + ": " + rows.join(",");
    }
    return out;
}

// A model over the stand-in engine with three sessions and one turn each.
struct Loaded {
    EngineRoot engine;
    HistoryModel model;
    Loaded()
    {
        engine.script("history", QJsonObject{{"stdout", text(QJsonArray{
            sessionJson("a", "Alpha", "2025-03-19T08:00:00Z"),
            sessionJson("b", "Beta", "2025-03-18T08:00:00Z"),
            sessionJson("c", "Gamma", "2025-03-18T07:00:00Z")})}});
        engine.script("session", QJsonObject{{"stdout", text(QJsonArray{turnJson("first"), turnJson("second")})}});
        model.setGroupBy("none");
        model.load();
        settle(model);
    }
};

}  // namespace

TEST(SessionsList, SectionsFromTopToBottom)
{
    Loaded l;
    HistoryModel& m = l.model;
    EXPECT_EQ(shape(SessionsList::sections(m)), QStringList({"3 sessions: a,b,c"}));

    // A pinned session and a pinned answer, a folder holding one session and an empty one.
    m.togglePin(m.sessions()[2]);
    m.setSelected(m.sessions()[0]);
    settle(m);
    m.togglePin(m.turns().first());
    const QString work = m.newFolder("Work");
    const QString empty = m.newFolder("Empty");
    m.move({"b"}, work);
    EXPECT_EQ(shape(SessionsList::sections(m)),
              QStringList({"Pinned: pinned-turns,c", "Work(1): b", "Empty(0): placeholder", "1 sessions: a"}));

    // While reading, the groups give way to "Reading…"; pinned and folders stay.
    m.load();
    EXPECT_EQ(shape(SessionsList::sections(m)),
              QStringList({"Pinned: pinned-turns,c", "Work(1): b", "Empty(0): placeholder", "Reading…: "}));
    settle(m);

    // A search that matches nothing keeps the pinned answers row and the folders, empty.
    m.setSearch("nothing like it");
    EXPECT_EQ(shape(SessionsList::sections(m)),
              QStringList({"Pinned: pinned-turns", "Work(0): placeholder", "Empty(0): placeholder", "0 sessions: "}));
    EXPECT_EQ(SessionsList::sections(m)[0].rows[0].pinnedAnswers, 1);
    EXPECT_EQ(SessionsList::pinnedAnswersLine(1), "1 from all sessions");
}

TEST(SessionsList, TheOtherAccountNoticeStaysPlural)
{
    EXPECT_EQ(SessionsList::otherAccountNotice(0), std::nullopt);
    EXPECT_EQ(SessionsList::otherAccountNotice(1), QString("1 sessions in another account"));
    EXPECT_EQ(SessionsList::otherAccountNotice(7), QString("7 sessions in another account"));
}

TEST(SessionsList, SelectionReadsAndWritesTheModel)
{
    Loaded l;
    HistoryModel& m = l.model;
    ASSERT_EQ(m.selected()->id, "a");
    m.togglePin(m.turns().first());
    m.setSelected(m.sessions()[1]);
    settle(m);
    m.togglePin(m.turns().first());  // the newest pin: of b
    EXPECT_EQ(SessionsList::selection(m), QString("b"));

    // Pinned answers: the newest pin is picked and the session stays selected.
    SessionsList::select(m, QString("pinned-turns"));
    EXPECT_TRUE(m.showPinnedTurns());
    EXPECT_EQ(m.pinnedPick(), m.pinnedTurns().first());
    EXPECT_EQ(m.selected()->id, "b");
    EXPECT_EQ(SessionsList::selection(m), QString("pinned-turns"));

    // A session afterwards leaves the pinned answers.
    SessionsList::select(m, QString("c"));
    EXPECT_FALSE(m.showPinnedTurns());
    EXPECT_EQ(m.selected()->id, "c");
    settle(m);
    EXPECT_EQ(m.turns().size(), 2);

    // A value no session has clears the selection and the turns.
    SessionsList::select(m, QString("gone"));
    EXPECT_EQ(m.selected(), std::nullopt);
    EXPECT_TRUE(m.turns().isEmpty());
    EXPECT_EQ(SessionsList::selection(m), std::nullopt);
}

TEST(SessionsList, DropsWhereTheyLand)
{
    Loaded l;
    HistoryModel& m = l.model;
    const QString a = m.newFolder("A");
    const QString b = m.newFolder("B");
    m.setCollapsed({a, b});
    using On = SessionsList::DropOn;
    const struct {
        On on;
        QStringList texts;
        QString folder;
        bool accepted;
        QHash<QString, QString> after;
    } table[] = {
        {On::folderHeader, {"a"}, a, true, {{"a", a}}},
        {On::folderRow, {"a"}, b, true, {{"a", b}}},  // from folder A onto a row of B
        {On::emptyFolder, {"c", "not a session"}, a, true, {{"a", b}, {"c", a}, {"not a session", a}}},
        {On::pinnedRow, {"b"}, QString(), false, {{"a", b}, {"c", a}, {"not a session", a}}},
        {On::groupRow, {"b"}, QString(), false, {{"a", b}, {"c", a}, {"not a session", a}}},
        {On::groupHeader, {"a", "c", "b"}, QString(), true, {{"not a session", a}}},
    };
    for (const auto& row : table) {
        EXPECT_EQ(SessionsList::drop(m, row.on, row.texts, row.folder), row.accepted);
        EXPECT_EQ(m.inFolder(), row.after);
    }
    // Both folders took a drop, so both are open again.
    EXPECT_TRUE(m.collapsed().isEmpty());
    // The file says the same.
    const auto file = Json::objectFile(m.foldersPath());
    ASSERT_TRUE(file.hasValue());
    EXPECT_EQ(file->value("sessions").toObject(), QJsonObject({{"not a session", a}}));
}
