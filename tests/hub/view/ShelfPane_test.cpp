// Recently deleted missions over a real data folder: the empty page, putting a
// mission back, refusing to put it back over a live one, and Delete Now into
// the test home's Trash.
#include "agents/AgentStore.h"
#include "base/Files.h"
#include "base/Json.h"
#include "hub/view/ShelfPane.h"
#include "support/DataFolder.h"
#include "support/FakeClock.h"
#include "support/Render.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Drives a ShelfPane over folders written to disk and checks both the rows it shows and where the
// folders end up. Each test builds a Shelf, writes shelved missions into it, and only then
// constructs the pane on its store. Clicks go through button(), settle() clears the replaced rows,
// and titles() reads back what is left. Every age on the page is measured from this fixed noon, so
// five minutes earlier is still the same day and one day earlier is plainly yesterday.
const QDateTime nowShelfPane(QDate(2026, 3, 10), QTime(12, 0));

QJsonObject mission(const QString& title, const QString& kind)
{
    return {{"title", title}, {"brief", "b"}, {"icon", "star"}, {"kind", kind}};
}

// Members are built in this order and destroyed in reverse, so the clock is set before the store
// exists. A pane declared after the Shelf is destroyed before the store it refers to.
struct Shelf {
    FakeClock clock{nowShelfPane};
    DataFolder data{TestHome::dataFolder()};
    AgentStore store{TestHome::dataFolder(), QString()};

    // Writes one deleted mission as a folder under _trash and returns the Shelf so that calls
    // chain. Without `when` no "shelved" file is written, which gives a mission with no known time
    // of deletion.
    Shelf& shelved(const QString& name, const QString& title, const QString& kind, std::optional<QDateTime> when)
    {
        data.agentFile("_trash/" + name, "mission.json", Json::write(mission(title, kind)));
        // The time is stored as whole seconds since the epoch, in decimal text.
        if (when) data.agentFile("_trash/" + name, "shelved", QByteArray::number(when->toSecsSinceEpoch()));
        return *this;
    }
};

// One string per row, in the order the pane holds them: "title / date", or the title alone when
// the row has no date label. Rows waiting for deferred deletion are still children and would be
// counted, so call settle() after a click.
QStringList titles(const ShelfPane& pane)
{
    QStringList out;
    for (QWidget* row : pane.findChildren<QWidget*>()) {
        if (!row->objectName().startsWith("shelved:") || row->parent() == nullptr) continue;
        QStringList lines;
        for (QLabel* l : row->findChildren<QLabel*>())
            if (l->objectName() == "title" || l->objectName() == "date") lines << l->text();
        out << lines.join(" / ");
    }
    return out;
}

// Finds a button by the mission's folder name, not its title; null when no such row holds one.
QPushButton* button(const ShelfPane& pane, const QString& mission, const QString& name)
{
    for (QWidget* row : pane.findChildren<QWidget*>("shelved:" + mission))
        if (auto* b = row->findChild<QPushButton*>(name)) return b;
    return nullptr;
}

// Rows are deleted later; let the event loop drop the old ones.
void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

}  // namespace

TEST(ShelfPane, EmptyShelfShowsTheHeadingTheNoteAndTheFooter)
{
    Shelf s;
    ShelfPane pane(s.store);
    EXPECT_EQ(pane.findChild<QLabel*>("heading")->text(), "Recently deleted");
    // Stops the test here if the note is absent, as the next line dereferences it.
    ASSERT_TRUE(pane.findChild<QLabel*>("empty"));
    EXPECT_EQ(pane.findChild<QLabel*>("empty")->text(), "Nothing deleted.");
    EXPECT_EQ(pane.findChild<QLabel*>("footer")->text(),
              "Delete Now moves it to the Trash, where it can still be put back until you empty it.");
    Render::save(Render::grab(&pane, {560, 260}), "shelf-empty");
}

TEST(ShelfPane, RowsNewestFirstAndRestorePutsTheMissionBack)
{
    Shelf s;
    s.shelved("mission-old", "Old news", "watch", nowShelfPane.addDays(-1))
        .shelved("mission-new", "Fresh news", "task", nowShelfPane.addSecs(-300))
        .shelved("mission-undated", "Undated", "heartbeat", std::nullopt);
    ShelfPane pane(s.store);
    // 300 seconds back reads as 5 minutes; the older mission was written first, so the order comes
    // from the times. The undated one goes last.
    EXPECT_EQ(titles(pane), (QStringList{"Fresh news / 5 minutes ago", "Old news / yesterday", "Undated"}));
    Render::save(Render::grab(&pane, {560, 300}), "shelf");

    button(pane, "mission-old", "restore")->click();
    settle();
    EXPECT_TRUE(QFileInfo(s.data.agentDir("mission-old") + "/mission.json").isFile());
    EXPECT_FALSE(QFile::exists(s.data.agentDir("_trash/mission-old")));
    // The deletion stamp must not travel back with the folder.
    EXPECT_FALSE(QFile::exists(s.data.agentDir("mission-old") + "/shelved"));
    EXPECT_EQ(titles(pane), (QStringList{"Fresh news / 5 minutes ago", "Undated"}));
}

TEST(ShelfPane, RestoreOverALiveMissionMovesNothing)
{
    Shelf s;
    s.shelved("mission-news", "Old news", "orbit", nowShelfPane.addDays(-2));
    // Same folder name as the shelved mission but another title, so the title read back below
    // tells which of the two survived.
    s.data.mission("mission-news", mission("Live news", "orbit"));
    // The live folder was written after the store was constructed, so the store is told to look
    // again before the pane is built.
    s.store.refresh();
    ShelfPane pane(s.store);
    button(pane, "mission-news", "restore")->click();
    settle();
    EXPECT_TRUE(TestHome::readLog().contains(" mission: mission-news already exists; not restoring over it\n"));
    EXPECT_EQ(Json::parseObject(Files::read(s.data.agentDir("mission-news") + "/mission.json").value_or(""))
                  .value_or(QJsonObject())
                  .value("title"),
              "Live news");
    // The refused mission stays on the shelf, both on disk and as a row.
    EXPECT_TRUE(QFile::exists(s.data.agentDir("_trash/mission-news") + "/mission.json"));
    EXPECT_EQ(titles(pane), QStringList{"Old news / 2 days ago"});
}

TEST(ShelfPane, DeleteNowHandsTheFolderToTheTrash)
{
    Shelf s;
    s.shelved("mission-news", "News", "orbit", nowShelfPane.addSecs(-60));
    ShelfPane pane(s.store);
    button(pane, "mission-news", "deleteNow")->click();
    settle();
    EXPECT_FALSE(QFile::exists(s.data.agentDir("_trash/mission-news")));
    EXPECT_TRUE(QFileInfo(QDir::homePath() + "/.local/share/Trash/files/mission-news/mission.json").isFile());
    // With its only row gone, the same pane falls back to the empty note without being rebuilt.
    ASSERT_TRUE(pane.findChild<QLabel*>("empty"));
}
