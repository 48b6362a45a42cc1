// The layers hold by test, not by habit: base ← platform ← app ← area models ←
// views ← shell. The build keeps widgets out of the models; this reads what the
// link cannot see: which folder a file includes from.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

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
        const bool ours = inc.startsWith('"');
        const QString name = inc.mid(1, inc.size() - 2);
        if (ours) {
            const QString path = resolved(file, name);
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
