/*
 * layOut sets the engine's canned replies and writes pins.json and folders.json under the test's
 * data folder, so it has to run before a window loads its history. Session ids tie the parts
 * together: a pin or folder entry refers to a session in the scripted list. Times are offsets from
 * the moment passed in, which should match the clock the window sees.
 */
#pragma once
// A small history for the window's tests and renders: sessions over the stand-in
// engine, pins and a folder on disk, and turns with pictures.
#include "../HistoryFixtures.h"
#include "base/Files.h"
#include "support/EngineRoot.h"
#include "support/TestHome.h"

#include <QDir>
#include <QImage>
#include <QPainter>

namespace HistoryScene {

inline QString stamp(const QDateTime& local) { return local.toUTC().toString(Qt::ISODateWithMs); }

inline QString picture(const QString& name, QColor colour)
{
    QImage image(640, 400, QImage::Format_RGB32);
    image.fill(colour);
    QPainter p(&image);
    p.fillRect(QRect(40, 40, 260, 160), colour.lighter(150));
    // The painter has to let go of the image before it is saved.
    p.end();
    const QString path = TestHome::path() + "/pictures/" + name;
    // Saving does not create folders, so the path is made first; mkpath also succeeds when it is
    // already there.
    QDir().mkpath(QFileInfo(path).path());
    image.save(path, "PNG");
    return path;
}

// Scripts the engine and writes the two history files; `now` is the scene's clock.
inline void layOut(EngineRoot& engine, const QDateTime& now)
{
    using namespace HistoryFixtures;
    // Takes the object by value and returns the changed copy; a key that is in both gets the value
    // from more.
    auto with = [](QJsonObject o, const QJsonObject& more) {
        for (auto it = more.begin(); it != more.end(); ++it) o.insert(it.key(), it.value());
        return o;
    };
    // The ages run from two hours to sixty days, and s7, twelve days old, comes after s6 at sixty,
    // so the list is not in time order. The entries also differ in kind: s2 lies in a worktree, s3
    // is marked byClaude and s4 is not inApp.
    const QJsonArray sessions{
        with(sessionJson("s1", "Refactor the parser", stamp(now.addSecs(-2 * 3600)), "/home/u/code/vesk"),
             {{"prompts", 12}, {"images", 2}, {"requests", 48},
              {"tokens", QJsonObject{{"in", 1200}, {"out", 34567}, {"cache_write", 30000}, {"cache_read", 500000}}}}),
        with(sessionJson("s2", "Fix the flaky login test", stamp(now.addDays(-1)), "/home/u/code/vesk/.claude/worktrees/login"),
             {{"prompts", 4}, {"fork", true}}),
        with(sessionJson("s3", "Write the release notes", stamp(now.addDays(-3)), "/home/u/docs"), {{"byClaude", true}}),
        with(sessionJson("s4", "Plan the history window", stamp(now.addDays(-10)), "/home/u/code/vesk"),
             {{"inApp", false}, {"prompts", 7}}),
        with(sessionJson("s5", "Sketch new icons", stamp(now.addDays(-40)), "/home/u/design"), {{"prompts", 3}, {"images", 5}}),
        with(sessionJson("s6", "Old colour experiment", stamp(now.addDays(-60)), "/home/u/design"), {}),
        with(sessionJson("s7", "Tidy the build scripts", stamp(now.addDays(-12)), "/home/u/code/tools"), {{"prompts", 2}}),
    };
    engine.script("history", QJsonObject{{"stdout", text(sessions)}});
    engine.script("app-accounts", QJsonObject{{"stdout", R"({"other":2})"}});
    engine.script("app-sidebar", QJsonObject{{"stdout", R"({"group":"date","sort":"recency"})"}});
    // The pictures must be on disk before the first turn names their paths.
    const QString red = picture("red.png", QColor(200, 60, 50));
    const QString teal = picture("teal.png", QColor(40, 150, 160));
    QJsonObject first = turnJson("Why does the parser choke on nested lists?",
                                 "Because the **indent** of the inner list is read before the marker.\n\n"
                                 "- read the marker first\n- then measure the indent\n\n```cpp\nauto marker = line.trimmed();\n```",
                                 stamp(now.addSecs(-3 * 3600)));
    first.insert("images", QJsonArray{red, teal});
    first.insert("tools", 6);
    first.insert("out", 1840);
    first.insert("in", 23000);
    first.insert("also", QJsonArray{"Also check the tables", "And the code blocks"});
    // The turns go from oldest to newest, 3, 2.5 and 2 hours back, the last at the same time as
    // session s1.
    QJsonObject second = turnJson("Now write a test for it", "Done: one table of cases.", stamp(now.addSecs(-2.5 * 3600)));
    second.insert("tools", 3);
    second.insert("out", 920);
    QJsonObject third = turnJson("Run the whole suite", "", stamp(now.addSecs(-2 * 3600)));
    // An empty answer together with working stands for a turn still under way.
    third.insert("working", true);
    third.insert("tools", 2);
    // The reply is set for the command and not for one session, so it names no session id.
    engine.script("session", QJsonObject{{"stdout", text(QJsonArray{first, second, third})}});

    // The first file pins session s4 whole and one turn of s3, the turn with its own copy of the
    // title, prompt and answer. The second puts s5 and s6 into a folder through its id, F1, which
    // must match in both places.
    const QString folder = TestHome::dataFolder() + "/history";
    Files::writeAtomic(folder + "/pins.json",
                       QJsonDocument(QJsonObject{{"sessions", QJsonArray{"s4"}},
                                                 {"turns", QJsonArray{QJsonObject{{"session", "s3"}, {"sessionTitle", "Write the release notes"},
                                                                                  {"prompt", "Summarise the changes"},
                                                                                  {"answer", "Three fixes and a new window."}}}}})
                           .toJson());
    Files::writeAtomic(folder + "/folders.json",
                       QJsonDocument(QJsonObject{{"folders", QJsonArray{QJsonObject{{"id", "F1"}, {"name", "Design"}}}},
                                                 {"sessions", QJsonObject{{"s5", "F1"}, {"s6", "F1"}}}})
                           .toJson());
}

}  // namespace HistoryScene
