// The install: `cmake --install` of this build into a prefix in the test's home, the
// installed programs run from there, and the desktop's own validators on what it put
// where a desktop looks.
#include "base/Files.h"
#include "base/Proc.h"
#include "platform/SchemeHandler.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QStandardPaths>
#include <QCoro/QCoroTask>
#include <gtest/gtest.h>

namespace {

ProcResult runTool(const QString& program, const QStringList& arguments, const QMap<QString, QString>& env = {})
{
    ProcOptions options;
    options.env = env;
    options.timeoutMs = 120000;
    return QCoro::waitFor(Proc::run(program, arguments, options));
}

// Installs this build into <home>/prefix; the prefix, or empty after a failure.
QString installedPrefix()
{
    const QString cmake = QStandardPaths::findExecutable("cmake");
    if (cmake.isEmpty()) {
        ADD_FAILURE() << "cmake is not on PATH";
        return {};
    }
    const QString build = QFileInfo(VESK_APP_PATH).absolutePath();
    const QString prefix = TestHome::path() + "/prefix";
    const ProcResult r = runTool(cmake, {"--install", build, "--prefix", prefix});
    if (!r.ok()) {
        ADD_FAILURE() << "cmake --install: " << r.exitCode << "\n" << (r.out + r.err).toStdString();
        return {};
    }
    return prefix;
}

// The desktop entries: the program's own and one per edition's link scheme.
struct InstalledEdition { QString edition, name, scheme; };
const QList<InstalledEdition> installedEditions{{"tromble", "Tromble", "tromble"}, {"ostrilla", "Ostrilla", "quindle"}, {"tavlin", "Tavlin", "tavlin"}};

bool installIconBlue(const QColor& c) { return c.blue() > 190 && c.red() < 100; }

}  // namespace

TEST(Install, PutsTheProgramWhereADesktopFindsItAndItRunsFromThere)
{
    const QString prefix = installedPrefix();
    ASSERT_FALSE(prefix.isEmpty());
    for (const char* program : {"bin/Vesk", "bin/vesk-maps"})
        EXPECT_TRUE(QFileInfo(prefix + "/" + program).isExecutable()) << program;
    // The parts the program opens on first use, where it looks for them from bin/.
    for (const char* module : {"lib/vesk/vesk-usage.so", "lib/vesk/vesk-media.so"})
        EXPECT_TRUE(QFileInfo(prefix + "/" + module).isFile()) << module;
    for (const char* file : {"share/vesk/vesk.svg", "share/vesk/sounds/Pop.wav", "share/vesk/lenses/concise.md",
                                "share/icons/hicolor/scalable/apps/vesk.svg",
                                "share/metainfo/dev.claude-vesk.Vesk.metainfo.xml",
                                "share/applications/dev.claude-vesk.Vesk.desktop"})
        EXPECT_TRUE(QFileInfo(prefix + "/" + file).isFile()) << file;

    // The program's own entry starts the installed program.
    const QString own = QString::fromUtf8(Files::read(prefix + "/share/applications/dev.claude-vesk.Vesk.desktop").value_or(QByteArray()));
    EXPECT_TRUE(own.contains("\nExec=" + prefix + "/bin/Vesk\n")) << own.toStdString();
    EXPECT_TRUE(own.contains("\nIcon=vesk\n")) << own.toStdString();

    // Each edition's entry is the one the program writes for the user at start but
    // for the icon, which the installed one names from the theme.
    for (const InstalledEdition& e : installedEditions) {
        const QByteArray entry = Files::read(prefix + "/share/applications/" + SchemeHandler::fileName(e.edition)).value_or(QByteArray());
        EXPECT_EQ(entry, SchemeHandler::desktopFile({e.edition, e.name, e.scheme, prefix + "/bin/Vesk", "vesk"})) << e.edition.toStdString();
    }

    // The installed program finds what it ships from its own place: no build tree
    // beside it, yet the scene's first cell is the icon from <prefix>/share/vesk.
    const QString picture = TestHome::path() + "/dock-icon.png";
    const ProcResult drawn = runTool(prefix + "/bin/Vesk", {"--render", "dock-icon", picture}, {{"QT_QPA_PLATFORM", "offscreen"}});
    ASSERT_TRUE(drawn.ok()) << drawn.exitCode << drawn.err.toStdString();
    const QImage scene(picture);
    ASSERT_EQ(scene.size(), QSize(640, 190));
    int blue = 0;
    for (int y = 0; y < 130; ++y)
        for (int x = 53; x < 173; ++x) blue += installIconBlue(scene.pixelColor(x, y));
    EXPECT_GT(blue, 1500);

    const ProcResult maps = runTool(prefix + "/bin/vesk-maps", {"nearby", "paris", "48.85", "2.35"});
    ASSERT_TRUE(maps.ok()) << maps.err.toStdString();
    EXPECT_TRUE(maps.out.startsWith("[{")) << maps.out.toStdString();
    EXPECT_TRUE(maps.out.contains("\"name\":\"Paris\"")) << maps.out.toStdString();
}

TEST(Install, TheDesktopEntriesAndTheAppStreamFilePassTheValidators)
{
    const QString desktopValidate = QStandardPaths::findExecutable("desktop-file-validate");
    const QString appstream = QStandardPaths::findExecutable("appstreamcli");
    if (desktopValidate.isEmpty() || appstream.isEmpty())
        GTEST_SKIP() << "desktop-file-validate (desktop-file-utils) or appstreamcli (appstream) is not installed; "
                        "scripts/setup installs both";
    const QString prefix = installedPrefix();
    ASSERT_FALSE(prefix.isEmpty());

    QStringList entries{prefix + "/share/applications/dev.claude-vesk.Vesk.desktop"};
    for (const InstalledEdition& e : installedEditions) entries << prefix + "/share/applications/" + SchemeHandler::fileName(e.edition);
    for (const QString& entry : entries) {
        const ProcResult r = runTool(desktopValidate, {entry});
        EXPECT_TRUE(r.ok()) << entry.toStdString() << "\n" << (r.out + r.err).toStdString();
        EXPECT_EQ((r.out + r.err).toStdString(), "") << "no hint either";
    }
    // The entry the program writes at start passes too.
    const QString written = TestHome::path() + "/vesk-tromble.desktop";
    ASSERT_TRUE(Files::writeAtomic(written, SchemeHandler::desktopFile({"tromble", "Tromble", "tromble", prefix + "/bin/Vesk",
                                                                        prefix + "/share/vesk/vesk.svg"}),
                                   Files::Public));
    const ProcResult own = runTool(desktopValidate, {written});
    EXPECT_TRUE(own.ok() && (own.out + own.err).isEmpty()) << (own.out + own.err).toStdString();

    // --no-net: the validator checks the addresses it names online unless told not to.
    const QString metainfo = prefix + "/share/metainfo/dev.claude-vesk.Vesk.metainfo.xml";
    const ProcResult r = runTool(appstream, {"validate", "--no-net", "--pedantic", metainfo});
    EXPECT_TRUE(r.ok()) << (r.out + r.err).toStdString();
}
