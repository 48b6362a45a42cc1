// A split area's parts stand on each other one way: a unit (a header with its source)
// never reaches itself again through the units it includes, so a part cannot lean
// back on a face that hands the parts on. Inside team chat and the paster there is no
// loop at all; elsewhere the loops standing today are listed, and a new one fails.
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
