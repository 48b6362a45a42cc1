// The answers the program gives from its towns index alone, beside what the whole tool
// (Qt, the place library's index face, the same clock) prints for the same words.
#include "maps/IndexAnswer.h"
#include "maps/MapsTool.h"
#include "maps/OfflineMaps.h"
#include "maps/TownIndex.h"
#include "support/QtPrinting.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

const QDateTime answerClock = QDateTime(QDate(2024, 3, 10), QTime(12, 0, 0, 750), Qt::UTC);

std::string wholeToolLine(const QStringList& words)
{
    const QDateTime now = answerClock;
    OfflineMaps maps([now] { return now; });
    QByteArray printed;
    MapsTool tool(maps, {[now] { return now; }, MapsTool::defaultLimitMs, [&](const QByteArray& l) { printed += l; }});
    tool.run(QStringList{QStringLiteral("vesk-maps")} + words, now);
    return printed.toStdString();
}

std::optional<std::string> indexLine(const QStringList& words, const QString& towns = TownIndex::defaultPath())
{
    std::vector<std::string> args{"vesk-maps"};
    for (const QString& w : words) args.push_back(w.toStdString());
    return IndexAnswer::answer(args, QFile::encodeName(towns).toStdString(),
                               [] { return answerClock.toMSecsSinceEpoch(); });
}

}  // namespace

TEST(IndexAnswer, PrintsWhatTheWholeToolPrints)
{
    const QList<QStringList> cases{
        {"nearby", "Paris", "48.8566", "2.3522"},
        {"nearby", "Hoboken", "40.7", "-74.0"},
        {"nearby", "York", "39.96", "-76.73"},
        {"nearby", "sao paulo", "-23.5", "-46.6"},
        {"nearby", "Zürich", "47.37", "8.54"},
        {"nearby", "a", "0", "0"},                 // more towns than are shown
        {"nearby", "san", "abc", "1e400"},         // numbers that do not read are 0
        {"nearby", "", "10", "10"},                // no words, no towns
        {"nearby", "Xyzzyq", "1", "2"},
        {"nearby", "x", "90.5", "0"},
        {"nearby", "x", "0", "-180.1"},
        {"nearby", "New York", "40.7", "-74", "extra"},
        {"eta", "Paris", "Lyon"},
        {"eta", "New York", "Hoboken", "walk"},
        {"eta", "Zürich", "Genève", "transit"},
        {"eta", "48.85, 2.35", "45.75,4.85", "fly"},  // an unknown way drives, named as given
        {"eta", "a, 1, 2", "Lyon"},                   // what does not read is left out
        {"eta", "Xyzzyq", "Paris"},
        {"eta", "Paris", "Xyzzyq \"quoted\\"},
        {"eta", "91, 0", "Paris"},
        {"eta", ",,", "Paris"},
        {},
        {"nearby", "a", "1"},
        {"eta", "x"},
        {"where", "a", "b", "c"},
    };
    for (const QStringList& words : cases) {
        SCOPED_TRACE(words.join(QLatin1Char('|')).toStdString());
        const std::string whole = wholeToolLine(words);
        ASSERT_FALSE(whole.empty());
        EXPECT_EQ(indexLine(words).value_or("(left to the whole tool)"), whole);
    }
}

TEST(IndexAnswer, LeavesToTheWholeToolWhatTheIndexCannotAnswer)
{
    const QString missing = QDir::homePath() + QStringLiteral("/no-such.index");
    const QString damaged = QDir::homePath() + QStringLiteral("/damaged.index");
    {
        QFile in(TownIndex::defaultPath());
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        QByteArray bytes = in.readAll();
        bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x20);
        QFile out(damaged);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    for (const QString& towns : {missing, damaged}) {
        SCOPED_TRACE(towns.toStdString());
        EXPECT_EQ(indexLine({"nearby", "Paris", "48.8", "2.3"}, towns), std::nullopt);
        EXPECT_EQ(indexLine({"eta", "Paris", "Lyon"}, towns), std::nullopt);
        // Two coordinates need no index.
        EXPECT_EQ(indexLine({"eta", "48.85, 2.35", "45.75, 4.85"}, towns), wholeToolLine({"eta", "48.85, 2.35", "45.75, 4.85"}));
        // Nor do the errors found in the words alone.
        EXPECT_EQ(indexLine({"nearby", "x", "95", "0"}, towns), wholeToolLine({"nearby", "x", "95", "0"}));
        EXPECT_EQ(indexLine({"where"}, towns), wholeToolLine({"where"}));
    }
    // A text that is not UTF-8 is read as Qt reads it, by the whole tool.
    const std::vector<std::string> notUtf8{"vesk-maps", "nearby", "Par\xffis", "48.8", "2.3"};
    EXPECT_EQ(IndexAnswer::answer(notUtf8, QFile::encodeName(TownIndex::defaultPath()).toStdString(), [] { return 0; }),
              std::nullopt);
}
