// The layers hold by test, not by habit: base ← platform ← app ← area models ←
// views ← shell, and the areas in the order docs/ARCHITECTURE.md writes. The build
// keeps widgets out of the models; this reads what the link cannot see: which
// folder a file includes from.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLibraryInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "support/StrongParts.h"
#include "support/TestPaths.h"

namespace {

enum Rank { base = 0, platform = 1, app = 2, model = 3, view = 4, shell = 5 };

// Folders whose files may draw widgets: shared widgets, an area's views, the
// shell (it owns the application object, the tray and the windows) and the
// Linux implementations of OS services (the tray, alerts).
bool drawsWidgets(const QString& path)
{
    return path.startsWith("ui/") || path.contains("/view/") || path.startsWith("shell/")
        || path.startsWith("platform/linux/") || path == "main.cpp";
}

Rank rankOf(const QString& path)
{
    if (path.startsWith("base/")) return base;
    if (path.startsWith("platform/")) return platform;
    if (path.startsWith("app/")) return app;
    if (path.startsWith("shell/") || path == "main.cpp") return shell;
    if (drawsWidgets(path)) return view;
    return model;
}

// The area a file belongs to ("hub" for hub/view/HubView.h); none for the shared layers.
QString areaOf(const QString& path)
{
    const QString top = path.section('/', 0, 0);
    for (const char* shared : {"base", "platform", "app", "ui", "shell"})
        if (top == QLatin1String(shared)) return {};
    return path.contains('/') ? top : QString();
}

// An include as a path under Vesk/: beside the including file first (where a
// relative name lands), else from the include root.
QString resolved(const QString& file, const QString& name)
{
    const QString folder = QFileInfo(file).path();
    const QString beside = QDir::cleanPath(folder == "." ? name : folder + '/' + name);
    static const QString root = (VESK_SOURCE_DIR + QStringLiteral("/Vesk/"));
    if (name.startsWith("../") || name.startsWith("./") || QFileInfo::exists(root + beside)) return beside;
    return QDir::cleanPath(name);
}

// The path under Vesk/ of one of the program's own includes: quoted, or in angle
// brackets under one of Vesk/'s folders (`<hub/HubState.h>`); nothing for another library's.
std::optional<QString> projectPath(const QString& file, const QString& inc)
{
    const QString name = inc.mid(1, inc.size() - 2);
    if (inc.startsWith('"')) return resolved(file, name);
    static const QString root = (VESK_SOURCE_DIR + QStringLiteral("/Vesk/"));
    const QString top = name.section('/', 0, 0);
    if (name.contains('/') && QFileInfo(root + top).isDir()) return QDir::cleanPath(name);
    return std::nullopt;
}

// Qt's modules whose classes are widgets.
const char* const widgetModules[] = {"QtWidgets", "QtCharts", "QtSvgWidgets", "QtMultimediaWidgets",
                                     "QtOpenGLWidgets", "QtPrintSupport"};

bool isWidgetHeader(const QString& header)
{
    static const QString headers = QLibraryInfo::path(QLibraryInfo::HeadersPath);
    const QString module = header.section('/', 0, 0);
    for (const char* widgets : widgetModules)
        if (module == QLatin1String(widgets)) return header.contains('/');
    if (header.contains('/')) return false;
    for (const char* lower : {"QtCore", "QtGui"})
        if (QFileInfo::exists(headers + '/' + lower + '/' + header)) return false;
    for (const char* widgets : widgetModules)
        if (QFileInfo::exists(headers + '/' + widgets + '/' + header)) return true;
    return false;
}

// Every wrong include of `file` (a path under Vesk/), given its include lines.
QStringList violations(const QString& file, const QStringList& includes)
{
    QStringList out;
    const Rank own = rankOf(file);
    for (const QString& inc : includes) {
        const QString name = inc.mid(1, inc.size() - 2);
        if (const std::optional<QString> ours = projectPath(file, inc)) {
            const QString& path = *ours;
            if (!path.contains('/')) continue;  // generated beside the build, not ours
            const Rank target = rankOf(path);
            const bool down = target < own || (target == own && (own != model || !drawsWidgets(path)));
            // Shared widgets serve every area and know none; the OS's own side is
            // reached through the platform's interfaces.
            const bool sharedToArea = file.startsWith("ui/") && !areaOf(path).isEmpty();
            const bool intoLinux = path.startsWith("platform/linux/") && !file.startsWith("platform/");
            if (!down || sharedToArea || intoLinux) out << file + " includes " + name;
        } else if (!drawsWidgets(file) && isWidgetHeader(name)) {
            out << file + " includes the widget header " + name;
        }
    }
    return out;
}

QStringList includesOf(const QString& path)
{
    static const QRegularExpression line(R"(^\s*#\s*include\s*(["<][^">]+[">]))", QRegularExpression::MultilineOption);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList out;
    for (auto it = line.globalMatch(QString::fromUtf8(f.readAll())); it.hasNext();) out << it.next().captured(1);
    return out;
}

}  // namespace

TEST(Layers, RulesCatchEachWrongDirection)
{
    struct Case { const char* file; const char* include; bool wrong; } cases[] = {
        {"platform/Defaults.cpp", "\"app/Flavor.h\"", true},
        {"base/Files.cpp", "\"platform/AppInfo.h\"", true},
        {"app/Flavor.cpp", "\"agents/AgentStore.h\"", true},
        {"app/Mirel.cpp", "\"ui/Symbols.h\"", true},
        {"agents/AgentStore.cpp", "\"ui/FuelBar.h\"", true},
        {"agents/AgentStore.cpp", "\"hub/view/HubWindow.h\"", true},
        {"agents/AgentStore.cpp", "<QWidget>", true},
        {"app/Palette.cpp", "<QtWidgets/QLabel>", true},
        {"platform/Alerts.h", "<QMessageBox>", true},
        {"agents/AgentStore.cpp", "\"teamchat/TeamChatState.h\"", false},
        {"agents/AgentStore.cpp", "\"app/Flavor.h\"", false},
        {"agents/AgentStore.cpp", "<QAction>", false},
        {"platform/linux/Alerts.cpp", "<QMessageBox>", false},
        {"agents/view/PersonForm.cpp", "\"../../shell/NotBuilt.h\"", true},
        {"ui/FuelBar.cpp", "\"../hub/HubState.h\"", true},
        {"hub/HubState.cpp", "\"view/HubView.h\"", true},
        {"usage/UsageModel.cpp", "<QChartView>", true},
        {"usage/UsageModel.cpp", "<QtCharts/QChart>", true},
        {"hub/view/HubView.cpp", "\"shell/Menus.h\"", true},
        {"ui/Symbols.cpp", "\"shell/Rendering.h\"", true},
        {"ui/FuelBar.cpp", "\"teamchat/TeamAvatar.h\"", true},
        {"agents/AgentStore.cpp", "\"platform/linux/Trash.h\"", true},
        {"ui/Notice.cpp", "\"platform/linux/Alerts.h\"", true},
        {"platform/Trash.cpp", "\"platform/linux/Trash.h\"", false},
        {"shell/VeskApp.cpp", "\"hub/view/HubView.h\"", false},
        {"main.cpp", "\"shell/Launcher.h\"", false},
        {"hub/view/HubView.cpp", "\"reports/view/ChatPane.h\"", false},
        {"usage/view/UsageWindow.cpp", "<QChartView>", false},
        {"ui/FuelBar.cpp", "\"agents/AgentStore.h\"", true},
        {"ui/FuelBar.cpp", "\"app/Fuel.h\"", false},
        {"hub/view/HubWindow.cpp", "\"ui/FuelBar.h\"", false},
        {"base/Log.cpp", "<QMutex>", false},
        // The program's own headers in angle brackets are read the same.
        {"agents/AgentStore.cpp", "<hub/view/HubView.h>", true},
        {"ui/FuelBar.cpp", "<teamchat/TeamAvatar.h>", true},
        {"hub/view/HubView.cpp", "<shell/Menus.h>", true},
        {"hub/view/HubView.cpp", "<agents/AgentStore.h>", false},
        {"platform/linux/InputMonitorX11.cpp", "<xkbcommon/xkbcommon.h>", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(!violations(c.file, {c.include}).isEmpty(), c.wrong) << c.file << " " << c.include;
}

TEST(Layers, EveryIncludeUnderVeskPointsDown)
{
    const QString root = (VESK_SOURCE_DIR + QStringLiteral("/Vesk/"));
    QStringList all;
    int files = 0;
    for (QDirIterator it(root, {"*.h", "*.cpp"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        if (path.endsWith("/pch.h")) continue;  // precompiled for speed, not a layer
        ++files;
        all << violations(path.mid(root.size()), includesOf(path));
    }
    EXPECT_GT(files, 50);
    EXPECT_TRUE(all.isEmpty()) << all.join('\n').toStdString();
}

// --- the order between areas ------------------------------------------------------------

namespace {

const QString sourceRoot()
{
    return VESK_SOURCE_DIR + QStringLiteral("/Vesk/");
}

// The areas' ranks as the may-include table (the first table under "## Layers" in
// docs/ARCHITECTURE.md) writes them, lowest first: each row naming area folders (`agents/`, `board/`, …) is one rank, so
// the order is written once and this reads it.
QHash<QString, int> ranksFromTable(const QString& doc)
{
    static const QRegularExpression row(R"(^\|([^|]*)\|)");
    static const QRegularExpression folder(R"(`([a-z]+)/`)");
    QHash<QString, int> out;
    bool inLayers = false, inTable = false;
    int rank = 0;
    for (const QString& line : doc.split('\n')) {
        if (line.startsWith("## ")) inLayers = line == "## Layers";
        if (!inLayers) continue;
        const auto cell = row.match(line);
        if (!cell.hasMatch()) {
            if (inTable) break;  // the first table of the section is the order
            continue;
        }
        inTable = true;
        bool any = false;
        for (auto it = folder.globalMatch(cell.captured(1)); it.hasNext();) {
            const QString name = it.next().captured(1);
            if (name == "base" || name == "platform" || name == "app" || name == "ui" || name == "shell") continue;
            out.insert(name, rank);
            any = true;
        }
        if (any) ++rank;
    }
    return out;
}

QHash<QString, int> areaRanks()
{
    QFile f(VESK_SOURCE_DIR + QStringLiteral("/docs/ARCHITECTURE.md"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return ranksFromTable(QString::fromUtf8(f.readAll()));
}

// One include from one area into another: "teamchat/view/TeamDetail.cpp -> profiles/view/ProfilePane.h".
struct AreaInclude {
    QString from, to;  // the files, as paths under Vesk/
    QString text() const { return from + " -> " + to; }
};

// Every include of an area's file into another area's, given the files and their include lines.
QList<AreaInclude> areaIncludes(const QList<std::pair<QString, QStringList>>& files)
{
    QList<AreaInclude> out;
    for (const auto& [file, includes] : files) {
        const QString own = areaOf(file);
        if (own.isEmpty()) continue;
        for (const QString& inc : includes) {
            const std::optional<QString> ours = projectPath(file, inc);
            if (!ours) continue;
            const QString path = *ours;
            const QString area = areaOf(path);
            if (!area.isEmpty() && area != own) out << AreaInclude{file, path};
        }
    }
    return out;
}

// The includes that go against the order: into an area of the same rank or higher,
// or into an area the table does not place (named as such).
QStringList againstOrder(const QList<AreaInclude>& includes, const QHash<QString, int>& ranks)
{
    QStringList out;
    for (const AreaInclude& inc : includes) {
        const QString from = areaOf(inc.from), to = areaOf(inc.to);
        if (!ranks.contains(from) || !ranks.contains(to))
            out << inc.text() + " (an area the order does not place)";
        else if (ranks.value(to) >= ranks.value(from))
            out << inc.text();
    }
    return out;
}

// Every set of areas that include each other round a loop (Tarjan's strongly
// connected components over the areas), each named by the file pairs between its
// areas, so the message says which includes close it.
QStringList cycles(const QList<AreaInclude>& includes)
{
    QMap<QString, QSet<QString>> next;
    for (const AreaInclude& inc : includes) next[areaOf(inc.from)].insert(areaOf(inc.to)), next[areaOf(inc.to)];
    QStringList out;
    for (const QStringList& names : strongParts(next)) {
        const QSet<QString> part(names.cbegin(), names.cend());
        QStringList pairs;
        for (const AreaInclude& inc : includes)
            if (part.contains(areaOf(inc.from)) && part.contains(areaOf(inc.to))) pairs << "  " + inc.text();
        pairs.sort();
        out << "areas " + names.join(", ") + " include each other:\n" + pairs.join('\n');
    }
    return out;
}

QList<std::pair<QString, QStringList>> allFiles()
{
    QList<std::pair<QString, QStringList>> out;
    const QString root = sourceRoot();
    for (QDirIterator it(root, {"*.h", "*.cpp"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        out.append({path.mid(root.size()), includesOf(path)});
    }
    return out;
}

}  // namespace

TEST(Layers, AreaOrderCatchesAnIncludeUpAndEveryLoop)
{
    const QString doc = "## Layers\n| folder | holds | may include |\n|---|---|---|\n"
                        "| `app/` | shared | below |\n| `agents/` | a | b |\n| `voice/`, `usage/` | c | d |\n"
                        "| `hub/` | e | f |\n| `<area>/view/` | g | h |\n\n| moved | to |\n|---|---|\n| `agents/` | `hub/` |\n"
                        "## Next\n| `late/` | i | j |\n";
    const QHash<QString, int> ranks = ranksFromTable(doc);
    EXPECT_EQ(ranks, (QHash<QString, int>{{"agents", 0}, {"voice", 1}, {"usage", 1}, {"hub", 2}}));

    auto files = [](std::initializer_list<std::pair<const char*, const char*>> list) {
        QList<std::pair<QString, QStringList>> out;
        for (const auto& [file, include] : list)
            out.append({file, {QString(include).startsWith('<') ? QString(include) : QString("\"%1\"").arg(include)}});
        return out;
    };
    struct Case { const char* file; const char* include; bool wrong; } cases[] = {
        {"hub/HubState.cpp", "agents/Agent.h", false},
        {"hub/view/HubView.cpp", "voice/view/NamesSection.h", false},
        {"voice/VoiceAgent.cpp", "agents/AgentStore.h", false},
        {"voice/VoiceAgent.cpp", "voice/VoiceAgentTexts.h", false},
        {"agents/ModelChoices.cpp", "voice/VoiceAgent.h", true},
        {"agents/view/PersonForm.cpp", "hub/view/HubView.h", true},
        {"voice/VoiceAgent.cpp", "usage/UsageModel.h", true},
        {"voice/VoiceAgent.cpp", "guide/Guide.h", true},
        {"guide/Guide.cpp", "agents/AgentStore.h", true},
        {"hub/HubState.cpp", "app/Flavor.h", false},
        {"agents/AgentStore.cpp", "<hub/HubState.h>", true},
        {"hub/HubState.cpp", "<agents/Agent.h>", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(!againstOrder(areaIncludes(files({{c.file, c.include}})), ranks).isEmpty(), c.wrong)
            << c.file << " " << c.include;

    EXPECT_TRUE(cycles(areaIncludes(files({{"hub/A.cpp", "voice/B.h"}, {"voice/B.cpp", "agents/C.h"}}))).isEmpty());
    const QStringList loop = cycles(areaIncludes(files({{"hub/A.cpp", "voice/B.h"},
                                                        {"voice/B.cpp", "agents/C.h"},
                                                        {"agents/view/C.cpp", "hub/view/D.h"},
                                                        {"usage/E.cpp", "agents/C.h"}})));
    ASSERT_EQ(loop.size(), 1);
    EXPECT_EQ(loop.first().toStdString(),
              "areas agents, hub, voice include each other:\n"
              "  agents/view/C.cpp -> hub/view/D.h\n  hub/A.cpp -> voice/B.h\n  voice/B.cpp -> agents/C.h");
}

TEST(Layers, AreasIncludeOnlyAreasBelowThem)
{
    const QHash<QString, int> ranks = areaRanks();
    ASSERT_GT(ranks.size(), 10) << "docs/ARCHITECTURE.md's may-include table names the areas in order";
    for (const QString& folder : QDir(sourceRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (!areaOf(folder + "/x.h").isEmpty()) {
            EXPECT_TRUE(ranks.contains(folder)) << folder.toStdString() << " has no place in the order";
        }

    const QList<AreaInclude> includes = areaIncludes(allFiles());
    const QStringList wrong = againstOrder(includes, ranks);
    EXPECT_TRUE(wrong.isEmpty()) << "includes against the areas' order:\n" << wrong.join('\n').toStdString();
    const QStringList loops = cycles(includes);
    EXPECT_TRUE(loops.isEmpty()) << loops.join('\n').toStdString();
}

// --- another area's windows only through Navigation ---------------------------------------

namespace {

// A window header: a header under an area's view/ through which the program opens
// one of that area's windows, pages or sheets: named "…Window.h" or "…Windows.h",
// declaring an `open`, `show` or `toggle` at namespace scope (unindented) or as a
// static member, or declaring a dialog (a class deriving from QDialog: a top-level
// window, or a sheet over one).
bool isWindowHeader(const QString& path, const QString& text)
{
    static const QRegularExpression opener(
        R"(^(?:[\w:<>*&]+[ \t]+)+(?:open|show|toggle)[ \t]*\(|^[ \t]+static[ \t]+(?:[\w:<>*&]+[ \t]+)+(?:open|show|toggle)[ \t]*\()",
        QRegularExpression::MultilineOption);
    static const QRegularExpression dialog(R"(^class\s+\w+(?:\s+final)?\s*:\s*(?:public\s+)?QDialog\b)",
                                           QRegularExpression::MultilineOption);
    if (areaOf(path).isEmpty() || !path.contains("/view/") || !path.endsWith(".h")) return false;
    const QString name = QFileInfo(path).fileName();
    return name.endsWith("Window.h") || name.endsWith("Windows.h") || opener.match(text).hasMatch()
        || dialog.match(text).hasMatch();
}

// Every include of another area's window header by a view file; `text` gives a header's text.
QStringList windowIncludes(const QList<std::pair<QString, QStringList>>& files,
                           const std::function<QString(const QString&)>& text)
{
    QStringList out;
    for (const auto& [file, includes] : files) {
        if (!file.contains("/view/") || areaOf(file).isEmpty()) continue;
        for (const QString& inc : includes) {
            const std::optional<QString> path = projectPath(file, inc);
            if (!path || areaOf(*path).isEmpty() || areaOf(*path) == areaOf(file)) continue;
            if (isWindowHeader(*path, text(*path))) out << file + " -> " + *path;
        }
    }
    return out;
}

QString sourceText(const QString& path)
{
    QFile f(sourceRoot() + path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

}  // namespace

TEST(Layers, WindowHeadersAreTold)
{
    struct Case { const char* path; const char* text; bool window; } cases[] = {
        {"board/view/ChecklistWindow.h", "namespace ChecklistWindow {\nvoid toggleWorkspace();\n}", true},
        {"history/view/StatusWindows.h", "QWidget* newSticky();", true},
        {"setup/view/Welcome.h", "namespace Welcome {\nvoid open();\n}", true},
        {"profiles/view/StatusSheet.h", "class StatusSheet {\n    static void open(const Agent& agent, AgentStore& store);\n};", true},
        {"teamchat/view/TeamAvatarView.h", "class TeamAvatarView {\n    void show(const Avatar& a);\n};", false},
        {"fleet/view/PopUp.h", "class PopUp {\npublic:\n    void open();\n};", false},
        {"hub/view/MeetingSetup.h", "class MeetingSetup : public QDialog {\n    Q_OBJECT\n};", true},
        {"hub/view/AgentEditor.h", "class AgentEditor final : public QDialog {\n};", true},
        {"fleet/view/Chart.h", "class Chart : public QWidget {\n    QDialog* m_sheet;\n};", false},
        {"teamchat/TeamChat.h", "void open();", false},
        {"ui/SingleWindow.h", "void show(QWidget* w);", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isWindowHeader(c.path, c.text), c.window) << c.path;

    const auto text = [](const QString& path) {
        return path.endsWith("Shown.h") ? QStringLiteral("namespace Shown {\nvoid show();\n}") : QString();
    };
    const QList<std::pair<QString, QStringList>> files{
        {"claudeapp/view/OverlayView.cpp", {"\"history/view/HistoryWindow.h\"", "<board/view/Shown.h>", "\"ui/Panel.h\""}},
        {"claudeapp/view/OverlayView.cpp", {"\"claudeapp/view/DockWindow.h\"", "\"teamchat/view/TeamAvatarView.h\""}},
        {"shell/ShellNavigation.cpp", {"\"history/view/HistoryWindow.h\""}},
        {"hub/HubRoute.cpp", {"\"hub/view/AgentWindows.h\""}},
    };
    EXPECT_EQ(windowIncludes(files, text), (QStringList{"claudeapp/view/OverlayView.cpp -> history/view/HistoryWindow.h",
                                                        "claudeapp/view/OverlayView.cpp -> board/view/Shown.h"}));
}

// A view opens another area's window through `Navigation` (app/), which the shell
// answers; it never includes that area's window header.
TEST(Layers, ViewsReachOtherAreasWindowsOnlyThroughNavigation)
{
    const QStringList wrong = windowIncludes(allFiles(), sourceText);
    EXPECT_TRUE(wrong.isEmpty()) << "views including another area's window header:\n" << wrong.join('\n').toStdString();
}
