// A split area's parts stand on each other one way: a unit (a header with its source)
// never reaches itself again through the units it includes, so a part cannot lean
// back on a face that hands the parts on. Inside team chat and the paster there is no
// loop at all; elsewhere the loops standing today are listed, and a new one fails.
// Team chat's model folders stand in the order its row of docs/ARCHITECTURE.md writes,
// each including only teamchat/ itself and the folders before it.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "support/StrongParts.h"
#include "support/TestPaths.h"

namespace unitloops {

using Graph = QHash<QString, QSet<QString>>;  // unit → the units it includes

QString unitOf(const QString& path)
{
    return path.left(path.lastIndexOf('.'));
}

// Every unit's includes of other units under Vesk/: quoted, beside the file or from
// the include root.
Graph readGraph()
{
    static const QRegularExpression include(QStringLiteral(R"re(^\s*#\s*include\s*"([^"]+)")re"),
                                            QRegularExpression::MultilineOption);
    const QString root = VESK_SOURCE_DIR + QStringLiteral("/Vesk/");
    QSet<QString> files;
    for (QDirIterator it(root, {"*.h", "*.cpp"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        files.insert(it.next().mid(root.size()));
    Graph graph;
    for (const QString& file : files) {
        QFile f(root + file);
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QString text = QString::fromUtf8(f.readAll());
        const QString unit = unitOf(file);
        graph[unit];
        for (auto m = include.globalMatch(text); m.hasNext();) {
            const QString name = m.next().captured(1);
            const QString folder = QFileInfo(file).path();
            const QString beside = QDir::cleanPath(folder == "." ? name : folder + '/' + name);
            const QString path = files.contains(beside) ? beside : QDir::cleanPath(name);
            if (files.contains(path) && unitOf(path) != unit) graph[unit].insert(unitOf(path));
        }
    }
    return graph;
}

// The loops: each strongly connected set of more than one unit, its names sorted and
// joined with " ", the loops sorted.
QStringList loopsOf(const Graph& graph)
{
    QStringList out;
    for (const QStringList& part : strongParts(graph)) out << part.join(' ');
    out.sort();
    return out;
}

// Team chat's model folders by rank, as its row of the may-include table in
// docs/ARCHITECTURE.md writes them after its own name, lowest first: teamchat/ itself
// ("") is 0, the first folder named 1, and so on. The order is written once, there.
QHash<QString, int> teamChatRanks(const QString& doc)
{
    static const QRegularExpression row(QStringLiteral(R"(^\|\s*`teamchat/`\s*\|(.*)$)"),
                                        QRegularExpression::MultilineOption);
    static const QRegularExpression folder(QStringLiteral(R"(`([a-z]+)/`)"));
    const auto found = row.match(doc);
    if (!found.hasMatch()) return {};
    QHash<QString, int> out{{QString(), 0}};
    int rank = 0;
    for (auto it = folder.globalMatch(found.captured(1)); it.hasNext();) out.insert(it.next().captured(1), ++rank);
    return out;
}

QHash<QString, int> teamChatRanks()
{
    QFile f(VESK_SOURCE_DIR + QStringLiteral("/docs/ARCHITECTURE.md"));
    return f.open(QIODevice::ReadOnly) ? teamChatRanks(QString::fromUtf8(f.readAll())) : QHash<QString, int>();
}

// The folder of a team chat unit under teamchat/: "" for teamchat/ itself, "thread"
// for teamchat/thread/Threads; nothing for a unit of another area.
std::optional<QString> teamChatFolder(const QString& unit)
{
    if (!unit.startsWith(QLatin1String("teamchat/"))) return std::nullopt;
    const QStringList parts = unit.split('/');
    return parts.size() > 2 ? parts.at(1) : QString();
}

// The includes of team chat's model units against its folders' order, "from -> to":
// into a later folder, into view/, or into or from a folder the order does not place.
QStringList againstTeamChatOrder(const Graph& graph, const QHash<QString, int>& ranks)
{
    QStringList out;
    for (auto it = graph.cbegin(); it != graph.cend(); ++it) {
        const std::optional<QString> from = teamChatFolder(it.key());
        if (!from || *from == QLatin1String("view")) continue;
        for (const QString& target : it.value()) {
            const std::optional<QString> to = teamChatFolder(target);
            if (!to || *to == *from) continue;
            const QString text = it.key() + " -> " + target;
            if (!ranks.contains(*from) || !ranks.contains(*to))
                out << text + " (a folder the order does not place)";
            else if (ranks.value(*to) > ranks.value(*from))
                out << text;
        }
    }
    out.sort();
    return out;
}

}  // namespace unitloops

TEST(UnitLoops, FindsALoopAndOnlyALoop)
{
    const unitloops::Graph graph{
        {"paste/Paster", {"paste/PasterSteps"}},
        {"paste/PasterSteps", {"paste/Paster", "base/Log"}},
        {"base/Log", {}},
        {"teamchat/Threads", {"teamchat/ThreadParts"}},
        {"teamchat/ThreadParts", {"teamchat/ChatFiles"}},
        {"teamchat/ChatFiles", {}},
    };
    EXPECT_EQ(unitloops::loopsOf(graph), QStringList{"paste/Paster paste/PasterSteps"});
}

// Team chat's and the paster's parts name the parts they need, never a face that
// hands them on: no loop joins their units.
TEST(UnitLoops, NoneInsideTeamChatOrThePaster)
{
    QStringList wrong;
    for (const QString& loop : unitloops::loopsOf(unitloops::readGraph()))
        if (loop.contains(QLatin1String("teamchat/")) || loop.contains(QLatin1String("paste/"))) wrong << loop;
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join('\n').toStdString();
}

// The loops that stand elsewhere, each a small pair or knot of one area; a loop not
// listed fails here, and one that goes is struck from the list.
TEST(UnitLoops, NoNewOnesElsewhere)
{
    const QStringList standing{
        "agents/People agents/PeopleAdoption",
        "agents/StoreRefresh agents/StoreWatch",
        "app/Feature app/Flavor app/Mirel",
        "base/Files base/FilesGuard",
        "board/ChecklistActions board/ChecklistModel",
        "claudeapp/AskPanel claudeapp/Highlighter",
        "guide/Guide guide/GuideFollow",
        "history/view/StatusRowView history/view/StatusView",
        "missions/AgentEditTarget missions/MissionHost",
        "missions/DraftTemplates missions/MissionDraft",
        "phone/Broker phone/ICloudPair phone/Olvek phone/Ring",
        "prompts/Enhance prompts/EnhanceModel",
        "settings/view/AssistantPane settings/view/SettingsView",
        "setup/Setup setup/SetupModel",
        "telegram/Bridge telegram/Business telegram/CatchUp telegram/Commands telegram/Messages "
        "telegram/Reports telegram/Telegram telegram/Turns",
        "ui/MarkdownDocument ui/MarkdownView",
        "ui/PaletteFollow ui/ToneColor",
    };
    EXPECT_EQ(unitloops::loopsOf(unitloops::readGraph()), standing);
}

TEST(UnitLoops, TeamChatFolderOrderCatchesAnArrowUp)
{
    const QString doc = "| `fleet/` | charts | earlier rows |\n"
                        "| `teamchat/` | state; folders `chats/`, `thread/`, `list/` | earlier rows |\n"
                        "| `phone/` | `relay/` | earlier rows |\n";
    const QHash<QString, int> ranks = unitloops::teamChatRanks(doc);
    EXPECT_EQ(ranks, (QHash<QString, int>{{"", 0}, {"chats", 1}, {"thread", 2}, {"list", 3}}));

    struct Case { const char* unit; const char* include; bool wrong; } cases[] = {
        {"teamchat/list/Summaries", "teamchat/thread/Threads", false},
        {"teamchat/list/Summaries", "teamchat/TeamChatState", false},
        {"teamchat/thread/Threads", "teamchat/thread/ThreadParts", false},
        {"teamchat/thread/Threads", "agents/AgentStore", false},
        {"teamchat/view/TeamThread", "teamchat/list/Summaries", false},
        {"teamchat/chats/DirectChats", "teamchat/thread/Threads", true},
        {"teamchat/thread/Threads", "teamchat/list/Summaries", true},
        {"teamchat/TeamChatState", "teamchat/chats/DirectChats", true},
        {"teamchat/chats/DirectChats", "teamchat/view/TeamThread", true},
        {"teamchat/chats/DirectChats", "teamchat/sending/TeamChatSend", true},
        {"teamchat/sending/TeamChatSend", "teamchat/chats/DirectChats", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(!unitloops::againstTeamChatOrder(unitloops::Graph{{c.unit, {QString(c.include)}}}, ranks).isEmpty(), c.wrong)
            << c.unit << " " << c.include;
}

// Team chat's model folders lean only on the folders before them: no arrow back up.
TEST(UnitLoops, TeamChatFoldersIncludeOnlyTheFoldersBelowThem)
{
    const QHash<QString, int> ranks = unitloops::teamChatRanks();
    ASSERT_GT(ranks.size(), 2) << "docs/ARCHITECTURE.md's row of teamchat/ names its folders in order";
    const QDir teamchat(VESK_SOURCE_DIR + QStringLiteral("/Vesk/teamchat"));
    for (const QString& folder : teamchat.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (folder != QLatin1String("view")) {
            EXPECT_TRUE(ranks.contains(folder)) << "teamchat/" << folder.toStdString() << " has no place in the order";
        }
    const QStringList wrong = unitloops::againstTeamChatOrder(unitloops::readGraph(), ranks);
    EXPECT_TRUE(wrong.isEmpty()) << "includes against team chat's folders' order:\n" << wrong.join('\n').toStdString();
}
