// What a session row shows, worked out from the record, the pin and the filter.
#include "HistoryFixtures.h"
#include "history/SessionRow.h"
#include "support/QtPrinting.h"

#include <gtest/gtest.h>

using namespace HistoryFixtures;

namespace {

// A fixed moment handed to each row, so "yesterday" and "2 hours ago" don't depend on when the
// tests run.
const QDateTime now(QDate(2025, 3, 19), QTime(10, 0));

// Builds the record as JSON and decodes it, so the rows also cover how odd values are read. Keys
// in extra replace those of the base record, and the result must still decode, since it is
// dereferenced directly.
HistorySession make(const QJsonObject& extra, const QString& project = "/home/u/code/app")
{
    QJsonObject o = sessionJson("s1", "Plain title", {}, project);
    for (auto it = extra.begin(); it != extra.end(); ++it) o.insert(it.key(), it.value());
    return *HistorySession::decode(Json::compact(o));
}

}  // namespace

TEST(SessionRow, DetailLines)
{
    // 09:00 on the day before is 25 hours back by the wall clock, yet the row says "yesterday" and
    // doesn't count hours. This time is written with milliseconds and the next one without, so
    // both forms have to parse.
    const QString yesterday = QDateTime(QDate(2025, 3, 18), QTime(9, 0)).toUTC().toString(Qt::ISODateWithMs);
    const QString twoHours = now.addSecs(-2 * 3600).toUTC().toString(Qt::ISODate);
    // Parts are joined by a dot and left out when they have nothing to say: zero images, or an end
    // that isn't a date. "started by Claude" takes the place of the prompt count, and the counted
    // words stay plural even for 1.
    const struct {
        QJsonObject extra;
        const char* project;
        const char* detail;
    } table[] = {
        {{{"prompts", 12}}, "/home/u/code/app", "app · 12 prompts"},
        {{{"prompts", 1}}, "/home/u/code/app", "app · 1 prompts"},
        {{{"prompts", 5}, {"byClaude", true}}, "/home/u/code/app", "app · started by Claude"},
        {{{"prompts", 3}, {"images", 1}}, "/home/u/code/app", "app · 3 prompts · 1 images"},
        {{{"prompts", 3}, {"images", 0}, {"end", "free text"}}, "/home/u/code/app", "app · 3 prompts"},
        {{{"prompts", 4}, {"images", 2}, {"end", yesterday}}, "/home/u/code/app", "app · 4 prompts · 2 images · yesterday"},
        {{{"prompts", 4}, {"end", twoHours}}, "/home/u/code/app", "app · 4 prompts · 2 hours ago"},
        // A worktree shows its own folder, not the project's.
        {{{"prompts", 2}}, "/home/u/code/app/.claude/worktrees/fix-1", "fix-1 · 2 prompts"},
        {{{"prompts", 2}}, "/home/u/code/app/", "app · 2 prompts"},
    };
    for (const auto& row : table) {
        const SessionRow look = SessionRow::of(make(row.extra, row.project), false, "active", now);
        EXPECT_EQ(look.detail, QString::fromUtf8(row.detail)) << row.detail;
    }
}

TEST(SessionRow, TileTitlePillsAndPin)
{
    // Only the row with inApp set to false gets the gray document tile. A title from the app wins
    // over the session's own, and the pills keep the order fork, archived.
    const struct {
        QJsonObject extra;
        bool pinned;
        const char* status;
        const char* symbol;
        bool gray;
        const char* title;
        QStringList pills;
    } table[] = {
        {{}, false, "active", "text.bubble.fill", false, "Plain title", {}},
        {{{"inApp", true}}, false, "active", "text.bubble.fill", false, "Plain title", {}},
        {{{"inApp", false}}, false, "active", "doc.text.fill", true, "Plain title", {}},
        {{{"appTitle", "App's title"}}, false, "active", "text.bubble.fill", false, "App's title", {}},
        {{{"fork", true}, {"archived", true}}, false, "all", "text.bubble.fill", false, "Plain title", {"fork", "archived"}},
        {{{"fork", true}, {"archived", true}}, false, "archived", "text.bubble.fill", false, "Plain title", {"fork", "archived"}},
        // Under "Active" the archived pill never shows, also in the pinned section.
        {{{"fork", true}, {"archived", true}}, true, "active", "text.bubble.fill", false, "Plain title", {"fork"}},
        {{{"archived", false}}, false, "all", "text.bubble.fill", false, "Plain title", {}},
    };
    for (const auto& row : table) {
        // The pin and the status filter are arguments and not part of the record, so the same
        // record can show different pills under different filters.
        const SessionRow look = SessionRow::of(make(row.extra), row.pinned, row.status, now);
        EXPECT_EQ(look.tileSymbol, QString(row.symbol));
        EXPECT_EQ(look.tileGray, row.gray);
        // The tooltip explains the gray tile, so the two must come and go together.
        EXPECT_EQ(look.tileTooltip.isEmpty(), !row.gray);
        EXPECT_EQ(look.title, QString(row.title));
        EXPECT_EQ(look.pills, row.pills);
        EXPECT_EQ(look.pinMark, row.pinned);
    }
    EXPECT_EQ(SessionRow::of(make({{"inApp", false}}), false, "all", now).tileTooltip,
              "Not in the Claude app (deleted there, or started in Terminal). The file is still on disk");
}
