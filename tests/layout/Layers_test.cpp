// The layers hold by test, not by habit: base ← platform ← app ← area models ← views.
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "TestPaths.h"

namespace {

enum Rank { base = 0, platform = 1, app = 2, model = 3, view = 4 };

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
    if (drawsWidgets(path)) return view;
    return model;
}

bool isWidgetHeader(const QString& header)
{
    static const QString headers = QLibraryInfo::path(QLibraryInfo::HeadersPath);
    QString name = header;
    if (name.startsWith("QtWidgets/")) return true;
    if (name.contains('/')) return false;
    for (const char* lower : {"QtCore", "QtGui"})
        if (QFileInfo::exists(headers + '/' + lower + '/' + name)) return false;
    return QFileInfo::exists(headers + "/QtWidgets/" + name);
}

// Every wrong include of `file` (a path under Vesk/), given its include lines.
QStringList violations(const QString& file, const QStringList& includes)
{
    QStringList out;
    const Rank own = rankOf(file);
    for (const QString& inc : includes) {
        const bool ours = inc.startsWith('"');
        const QString name = inc.mid(1, inc.size() - 2);
        if (ours) {
            if (!name.contains('/')) continue;  // a file beside it
            const Rank target = rankOf(name);
            const bool wrong = target > own || (own == model && target == model && drawsWidgets(name));
            if (wrong) out << file + " includes " + name;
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
        {"ui/FuelBar.cpp", "\"agents/AgentStore.h\"", false},
        {"hub/view/HubWindow.cpp", "\"ui/FuelBar.h\"", false},
        {"base/Log.cpp", "<QMutex>", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(!violations(c.file, {c.include}).isEmpty(), c.wrong) << c.file << " " << c.include;
}

TEST(Layers, EveryIncludeUnderVeskPointsDown)
{
    const QString root = QStringLiteral(VESK_SOURCE_DIR "/Vesk/");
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
