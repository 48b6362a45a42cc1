// The towns index against the place library itself: the same towns in the same order for
// the same query, and the library again when the index cannot answer.
#include "maps/OfflineMaps.h"
#include "maps/ToolLog.h"
#include "maps/TownIndex.h"
#include "maps/TownIndexFormat.h"
#include "support/QtPrinting.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>
#include <gtest/gtest.h>

namespace {

// A place as one line, every digit of its coordinate kept.
QStringList townLines(const QList<Place>& places)
{
    QStringList lines;
    for (const Place& p : places)
        lines << QStringLiteral("%1 | %2 | %3, %4")
                     .arg(p.name.value_or(QStringLiteral("<none>")),
                          p.address ? p.address->shortForm + QLatin1Char('/') + p.address->fullForm : QStringLiteral("<none>"),
                          QString::number(p.coordinate.latitude, 'g', 17), QString::number(p.coordinate.longitude, 'g', 17));
    return lines;
}

// Where our answer and the library's part. Towns whose weights chain within 1e-5 of
// each other come in an order of the library's that changes from run to run: within
// such a run of towns only the towns must be the same; everywhere else the order too.
std::string firstDifference(const QList<std::pair<Place, double>>& weighed, const QList<Place>& library)
{
    QList<Place> places;
    std::vector<double> weights;
    for (const auto& [place, weight] : weighed) {
        places << place;
        weights.push_back(weight);
    }
    const QStringList ours = townLines(places), theirs = townLines(library);
    if (ours.size() != theirs.size())
        return QStringLiteral("%1 towns, the library %2").arg(ours.size()).arg(theirs.size()).toStdString();
    std::vector<double> sorted = weights;
    std::sort(sorted.begin(), sorted.end(), std::greater<>());
    qsizetype start = 0;
    while (start < ours.size()) {
        qsizetype end = start + 1;
        while (end < ours.size() && sorted[size_t(end - 1)] - sorted[size_t(end)] <= 1e-5) ++end;
        QStringList a = ours.mid(start, end - start), b = theirs.mid(start, end - start);
        if (end - start > 1) {
            a.sort();
            b.sort();
        }
        if (a != b)
            return QStringLiteral("towns %1 to %2 of %3: ours [%4] library [%5]")
                .arg(start)
                .arg(end - 1)
                .arg(ours.size())
                .arg(a.mid(0, 4).join(QLatin1String("; ")), b.mid(0, 4).join(QLatin1String("; ")))
                .toStdString();
        start = end;
    }
    return {};
}

std::unique_ptr<TownIndex> builtIndex()
{
    QString why;
    auto index = TownIndex::open(TownIndex::defaultPath(), &why);
    EXPECT_TRUE(index) << why.toStdString();
    return index;
}

QByteArray builtIndexBytes()
{
    QFile file(TownIndex::defaultPath());
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    return file.readAll();
}

QStringList logFileLines()
{
    QFile file(ToolLog::path());
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

}  // namespace

TEST(TownIndex, AnswersAsTheLibraryDoes)
{
    const auto index = builtIndex();
    ASSERT_TRUE(index);
    QString why;
    ASSERT_TRUE(index->fitsHere(&why)) << why.toStdString();

    // "a" begins a word of thousands of towns, many of equal weight: the order of ties.
    const QList<Place> manyTowns = OfflineMaps::libraryTownsMatching(QStringLiteral("a"));
    ASSERT_GT(manyTowns.size(), 1000);
    EXPECT_EQ(firstDifference(index->weighed(QStringLiteral("a")), manyTowns), "");

    // Names shared by several towns, prefixes, accents either way, words in another
    // order, punctuation, nothing at all; then a spread of towns by their own names.
    QStringList queries = {"Hoboken", "York", "Springfield", "San Fr", "san", "Zürich", "zurich", "São Paulo", "sao",
                           "Łódź", "lodz", "Saint-Étienne", "FRANKFURT am", "am frankfurt", "Qwertyuiopzz", "", "  ,  "};
    for (qsizetype i = 0; i < manyTowns.size(); i += manyTowns.size() / 10)
        if (manyTowns[i].name) queries << *manyTowns[i].name;
    for (const QString& query : queries) {
        SCOPED_TRACE(query.toStdString());
        EXPECT_EQ(firstDifference(index->weighed(query), OfflineMaps::libraryTownsMatching(query)), "");
    }
}

TEST(TownIndex, AnIndexThatCannotBeReadIsRefusedWithItsReason)
{
    using namespace TownIndexFormat;
    const QByteArray good = builtIndexBytes();
    ASSERT_GT(good.size(), qsizetype(sizeof(Header)));
    Header header;
    std::memcpy(&header, good.constData(), sizeof header);
    auto withHeader = [&](auto change) {
        QByteArray bytes = good;
        Header h = header;
        change(h);
        std::memcpy(bytes.data(), &h, sizeof h);
        return bytes;
    };
    // A town pointing past the word lists, its checksum made good again.
    QByteArray badOffset = good;
    Town first;
    std::memcpy(&first, badOffset.constData() + sizeof(Header), sizeof first);
    first.node = header.nodes + 7;
    std::memcpy(badOffset.data() + sizeof(Header), &first, sizeof first);
    Header resummed = header;
    resummed.checksum = checksum(reinterpret_cast<const unsigned char*>(badOffset.constData()) + sizeof(Header),
                                 quint64(badOffset.size()) - sizeof(Header));
    std::memcpy(badOffset.data(), &resummed, sizeof resummed);
    QByteArray flipped = good;
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x40);

    const struct {
        const char* what;
        std::optional<QByteArray> bytes;  // none: no file at all
        const char* reason;
    } cases[] = {
        {"missing", std::nullopt, "no towns index at "},
        {"empty", QByteArray(), "cannot read the towns index"},
        {"header only", good.left(sizeof(Header) - 1), "is cut short"},
        {"another format", withHeader([](Header& h) { h.magic[7] = '9'; }), "is not one this program reads"},
        {"cut short", good.chopped(100), "is cut short or too long"},
        {"a byte changed", flipped, "is damaged"},
        {"an offset out of range", badOffset, "is damaged"},
        {"another library", withHeader([](Header& h) { h.librarySize += 1; }),
         "was made from another version of the place library"},
        // The library's file named by a text that names no file (a town's name).
        {"the library gone", withHeader([&](Header& h) { h.libraryPath = first.name; }),
         "was made from another version of the place library"},
        {"the library's name out of range", withHeader([](Header& h) { h.libraryPath = h.poolBytes; }), "is damaged"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = QDir::homePath() + QStringLiteral("/towns-") + QString::number(qHash(QByteArray(c.what)));
        if (c.bytes) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(*c.bytes);
        }
        QString why;
        EXPECT_FALSE(TownIndex::open(path, &why));
        EXPECT_TRUE(why.contains(QLatin1String(c.reason))) << why.toStdString();
    }
    // The file as built reads.
    QString why;
    EXPECT_TRUE(TownIndex::open(TownIndex::defaultPath(), &why)) << why.toStdString();
}

TEST(TownIndex, OfflineSearchFallsBackToTheLibraryAndLogsOnce)
{
    QByteArray damaged = builtIndexBytes();
    damaged[damaged.size() - 5] = char(damaged[damaged.size() - 5] ^ 0x01);
    const QString path = QDir::homePath() + QStringLiteral("/damaged.index");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(damaged);
    }
    OfflineMaps maps({}, path);
    for (const QString query : {"Hoboken", "York"}) {
        QList<Place> found;
        QEventLoop loop;
        maps.search(query, std::nullopt, [&](const MapService::SearchAnswer& a) {
            found = a.places.value_or(QList<Place>{});
            loop.quit();
        });
        loop.exec();
        ASSERT_FALSE(found.isEmpty());
        EXPECT_EQ(townLines(found), townLines(OfflineMaps::libraryTownsMatching(query)));
    }
    const QStringList lines = logFileLines();
    ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].contains(path + QStringLiteral(" is damaged; asking the place library"))) << lines[0].toStdString();

    // With the index as built, nothing to say.
    QFile::remove(ToolLog::path());
    OfflineMaps built;
    EXPECT_EQ(townLines(built.townsMatching(QStringLiteral("Hoboken"))),
              townLines(OfflineMaps::libraryTownsMatching(QStringLiteral("Hoboken"))));
    EXPECT_TRUE(logFileLines().isEmpty());
}
