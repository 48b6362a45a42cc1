// The install: `cmake --install` of this build into a prefix in the test's home, the
// installed programs run from there, and the desktop's own validators on what it put
// where a desktop looks.
#include "base/Files.h"
#include "base/Proc.h"
#include "platform/SchemeHandler.h"
#include "support/QtPrinting.h"
#include "support/RunTool.h"
#include "support/TestHome.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QDate>
#include <QDirIterator>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QImage>
#include <QLibraryInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QCoro/QCoroTask>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Installs this build into each of <home>/<names>, all at once; the prefixes, or none
// after a failure.
QStringList installedPrefixes(const QStringList& names)
{
    const QString cmake = QStandardPaths::findExecutable("cmake");
    if (cmake.isEmpty()) {
        ADD_FAILURE() << "cmake is not on PATH";
        return {};
    }
    const QString build = QFileInfo(VESK_APP_PATH).absolutePath();
    QStringList prefixes;
    std::vector<std::unique_ptr<QProcess>> installs;
    for (const QString& name : names) {
        prefixes << TestHome::path() + "/" + name;
        installs.push_back(std::make_unique<QProcess>());
        installs.back()->setProcessChannelMode(QProcess::MergedChannels);
        installs.back()->start(cmake, {"--install", build, "--prefix", prefixes.last()});
    }
    bool ok = true;
    for (auto& install : installs) {
        install->waitForFinished(120000);
        if (install->exitStatus() != QProcess::NormalExit || install->exitCode() != 0) {
            ADD_FAILURE() << "cmake --install: " << install->exitCode() << "\n" << install->readAll().toStdString();
            ok = false;
        }
    }
    return ok ? prefixes : QStringList();
}

QString installedPrefix() { return installedPrefixes({"prefix"}).value(0); }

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

// Two installs at once each get entries that start their own program, and nothing an
// install writes lands in the build tree (where a root's install would leave files a
// user's cannot replace).
TEST(Install, TwoInstallsAtOnceEachGetTheirOwnEntriesAndLeaveTheBuildTreeAlone)
{
    const QString build = QFileInfo(VESK_APP_PATH).absolutePath();
    const QFileInfo packaging(build + "/packaging/dev.claude-vesk.Vesk.metainfo.xml");
    ASSERT_TRUE(packaging.exists()) << "made when configuring";
    const QDateTime made = packaging.lastModified();
    QDir(build + "/install").removeRecursively();  // an older build's installs staged their entries there
    const QStringList prefixes = installedPrefixes({"one", "two"});
    ASSERT_EQ(prefixes.size(), 2);
    for (const QString& prefix : prefixes) {
        QStringList entries{"dev.claude-vesk.Vesk.desktop"};
        for (const InstalledEdition& e : installedEditions) entries << SchemeHandler::fileName(e.edition);
        for (const QString& name : entries) {
            const QByteArray entry = Files::read(prefix + "/share/applications/" + name).value_or(QByteArray());
            EXPECT_TRUE(entry.contains("\nExec=" + (prefix + "/bin/Vesk").toUtf8())) << name.toStdString() << "\n" << entry.toStdString();
        }
        // The manifest lists the entries, so an uninstall from it takes them too.
        const QByteArray manifest = Files::read(build + "/install_manifest.txt").value_or(QByteArray());
        EXPECT_TRUE(manifest.contains("/share/applications/vesk-tavlin.desktop")) << manifest.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(build + "/install")) << "nothing staged in the build tree";
    EXPECT_EQ(QFileInfo(packaging.filePath()).lastModified(), made);
}

// What a Debian package and a desktop want beside the programs: the licence and the
// changelog, manual pages, the icon at the usual sizes, entries that hide the link
// handlers from the menus and match the windows' class, and the release's own date.
TEST(Install, ShipsTheLicenceManualsIconsAndTheReleasesDate)
{
    const QString prefix = installedPrefix();
    ASSERT_FALSE(prefix.isEmpty());
    const QByteArray copyright = Files::read(prefix + "/share/doc/vesk/copyright").value_or(QByteArray());
    EXPECT_TRUE(copyright.startsWith("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"));
    EXPECT_TRUE(copyright.contains("Files: *\n")) << copyright.toStdString();
    EXPECT_TRUE(copyright.contains("License: GPL-3.0-or-later\n")) << copyright.toStdString();
    EXPECT_TRUE(copyright.contains("Files: usr/share/vesk-maps/towns.index\n")) << copyright.toStdString();
    for (const char* file : {"share/doc/vesk/changelog.gz", "share/doc/vesk/vesk-maps-LICENSE", "share/man/man1/Vesk.1.gz",
                                "share/man/man1/vesk-maps.1.gz"}) {
        const QByteArray bytes = Files::read(prefix + "/" + file).value_or(QByteArray());
        EXPECT_FALSE(bytes.isEmpty()) << file;
        // gzip's header without a time (bytes 4 to 7) or a name (flag 8), as Debian wants it.
        if (QByteArray(file).endsWith(".gz") && bytes.size() > 10) {
            EXPECT_EQ(bytes.mid(4, 4), QByteArray(4, '\0')) << file;
            EXPECT_EQ(bytes[3] & 0x08, 0) << file;
        }
    }
    EXPECT_TRUE(Files::read(prefix + "/share/doc/vesk/vesk-maps-LICENSE")->contains("derived from that data"));
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        const QString png = QString("%1/share/icons/hicolor/%2x%2/apps/vesk.png").arg(prefix).arg(size);
        const QImage icon(png);
        EXPECT_EQ(icon.size(), QSize(size, size)) << png.toStdString();
        if (!icon.isNull()) EXPECT_TRUE(installIconBlue(icon.pixelColor(size / 8, size / 2))) << size;
    }

    const QString own = QString::fromUtf8(Files::read(prefix + "/share/applications/dev.claude-vesk.Vesk.desktop").value_or(QByteArray()));
    EXPECT_TRUE(own.contains("\nStartupWMClass=Tromble\n")) << own.toStdString();
    // The menus name it as its windows and the tray do; the program's and the editions'
    // names find it.
    EXPECT_TRUE(own.contains("\nName=Tromble\n")) << own.toStdString();
    EXPECT_TRUE(own.contains("\nKeywords=Vesk;Tromble;Ostrilla;Tavlin;")) << own.toStdString();
    EXPECT_FALSE(own.contains("NoDisplay")) << "the one launcher in the menus";
    for (const InstalledEdition& e : installedEditions) {
        const QString entry = QString::fromUtf8(Files::read(prefix + "/share/applications/" + SchemeHandler::fileName(e.edition)).value_or(QByteArray()));
        EXPECT_TRUE(entry.contains("\nNoDisplay=true\n")) << entry.toStdString();
        EXPECT_TRUE(entry.contains("\nStartupWMClass=" + e.name + "\n")) << entry.toStdString();
        EXPECT_TRUE(entry.contains("\nExec=" + prefix + "/bin/Vesk --edition=" + e.edition + " %u\n")) << entry.toStdString();
        EXPECT_FALSE(entry.contains("env ")) << entry.toStdString();
    }

    // The release named in the AppStream file is the changelog's newest, with its date,
    // whenever it is built.
    const QString metainfo = QString::fromUtf8(Files::read(prefix + "/share/metainfo/dev.claude-vesk.Vesk.metainfo.xml").value_or(QByteArray()));
    const QString changelog = QString::fromUtf8(Files::read(VESK_SOURCE_DIR + "/share/doc/changelog").value_or(QByteArray()));
    const QRegularExpressionMatch head = QRegularExpression("^vesk \\(([^)]+)\\)").match(changelog);
    const QRegularExpressionMatch dated = QRegularExpression("\n -- .*  (\\w\\w\\w, \\d+ \\w\\w\\w \\d{4})").match(changelog);
    ASSERT_TRUE(head.hasMatch() && dated.hasMatch()) << changelog.toStdString();
    const QDate date = QLocale::c().toDate(dated.captured(1), "ddd, d MMM yyyy");
    ASSERT_TRUE(date.isValid()) << dated.captured(1).toStdString();
    EXPECT_TRUE(metainfo.contains("<release version=\"" + head.captured(1) + "\" date=\"" + date.toString(Qt::ISODate) + "\"/>"))
        << metainfo.toStdString();
    EXPECT_TRUE(metainfo.contains("<project_license>GPL-3.0-or-later")) << metainfo.toStdString();

    // The edition is taken from its argument, which the program does not see.
    const QString picture = TestHome::path() + "/marks.png";
    const ProcResult drawn = runTool(prefix + "/bin/Vesk", {"--edition=tavlin", "--render", "marks", picture},
                                     {{"QT_QPA_PLATFORM", "offscreen"}, {"VESK_LOG", TestHome::path() + "/tavlin.log"}});
    EXPECT_TRUE(drawn.ok()) << drawn.exitCode << drawn.err.toStdString();
    EXPECT_TRUE(QImage(picture).width() > 0);
}

namespace {

// Starts an installed program in the test's home until `done` holds (its link handler is
// written half a second after start), then ends it.
bool startedUntil(const QString& program, const QMap<QString, QString>& env, const std::function<bool()>& done)
{
    QProcess app;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert("QT_QPA_PLATFORM", "offscreen");
    for (auto it = env.begin(); it != env.end(); ++it) e.insert(it.key(), it.value());
    app.setProcessEnvironment(e);
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.start(program, {});
    const bool held = QTest::qWaitFor([&] { return done() || app.state() == QProcess::NotRunning; }, 60000) && done();
    app.terminate();
    app.waitForFinished(60000);
    return held;
}

}  // namespace

// The link handler's files in the user's home, after the README's install into ~/.local
// and after a package (a prefix the desktop reads through XDG_DATA_DIRS) comes and goes.
TEST(Install, TheUsersLinkHandlerFilesAfterAnInstallAndAfterAPackageComesAndGoes)
{
    const QStringList prefixes = installedPrefixes({".local", "usr"});
    ASSERT_EQ(prefixes.size(), 2);
    const QString apps = TestHome::path() + "/.local/share/applications";
    const QString mimeapps = TestHome::path() + "/.config/mimeapps.list";
    const QString entry = apps + "/vesk-tromble.desktop";
    const QByteArray installed = Files::read(entry).value_or(QByteArray());
    ASSERT_FALSE(installed.isEmpty());
    const auto defaultOf = [&] { return Files::read(mimeapps).value_or(QByteArray()); };

    // Installed into ~/.local: the entry stays as installed and becomes the default.
    EXPECT_TRUE(startedUntil(prefixes[0] + "/bin/Vesk", {},
                             [&] { return defaultOf().contains("x-scheme-handler/tromble=vesk-tromble.desktop;"); }))
        << defaultOf().toStdString() << TestHome::readLog().toStdString();
    EXPECT_EQ(Files::read(entry), installed) << "the installed entry was rewritten";

    // That install taken away, a package installed: its program writes no entry or default
    // of the user's own, and takes away the default that now names nothing.
    for (const QString& name : QDir(apps).entryList({"vesk-*"})) ASSERT_TRUE(QFile::remove(apps + "/" + name));
    const QMap<QString, QString> package{{"XDG_DATA_DIRS", prefixes[1] + "/share:/usr/share"}};
    EXPECT_TRUE(startedUntil(prefixes[1] + "/bin/Vesk", package, [&] { return !defaultOf().contains("vesk-"); }))
        << defaultOf().toStdString() << TestHome::readLog().toStdString();
    EXPECT_EQ(QDir(apps).entryList({"vesk-*"}), QStringList());

    // The package removed: nothing of the user's names what went with it.
    ASSERT_TRUE(QDir(prefixes[1]).removeRecursively());
    EXPECT_FALSE(defaultOf().contains("vesk-")) << defaultOf().toStdString();
    EXPECT_EQ(QDir(apps).entryList({"vesk-*"}), QStringList());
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

// The package names what the program opens without linking it: every library opened on
// first use is in Depends under the Debian package that really ships it. A library
// missing from the package turned dictation into an abort.
TEST(Install, ThePackageDependsOnEveryLibraryTheProgramOpensOnUse)
{
    const QString build = QFileInfo(VESK_APP_PATH).absolutePath();
    const QString config = QString::fromUtf8(Files::read(build + "/CPackConfig.cmake").value_or(QByteArray()));
    const QRegularExpressionMatch dependsLine =
        QRegularExpression(R"re(set\(CPACK_DEBIAN_PACKAGE_DEPENDS "([^"]*)"\))re").match(config);
    ASSERT_TRUE(dependsLine.hasMatch()) << "no Depends in " << build.toStdString() << "/CPackConfig.cmake";
    QStringList depends;
    for (const QString& item : dependsLine.captured(1).split(',', Qt::SkipEmptyParts))
        depends << item.trimmed().section(' ', 0, 0);

    // Each `LibraryOnUse name("file", "package", …)` in the sources.
    const QRegularExpression declared(R"re(LibraryOnUse\s+\w+\s*\(\s*"([^"]+)"\s*,\s*"([^"]+)")re");
    QList<QPair<QString, QString>> opened;
    for (const QString& folder : {QStringLiteral("Vesk"), QStringLiteral("maps")}) {
        QDirIterator files(QString(VESK_SOURCE_DIR) + "/" + folder, {"*.cpp", "*.h"}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString text = QString::fromUtf8(Files::read(files.next()).value_or(QByteArray()));
            for (auto it = declared.globalMatch(text); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                opened << qMakePair(m.captured(1), m.captured(2));
            }
        }
    }
    ASSERT_GE(opened.size(), 2) << "the speech decoder and OpenSSL are opened on use";

    const QString libraries = QLibraryInfo::path(QLibraryInfo::LibrariesPath);
    for (const auto& [file, package] : opened) {
        EXPECT_TRUE(depends.contains(package)) << file.toStdString() << " comes from " << package.toStdString()
                                               << ", which the package does not depend on: "
                                               << dependsLine.captured(1).toStdString();
        // The package named is the one that ships the file here.
        const QString path = QFileInfo(libraries + "/" + file).canonicalFilePath();
        ASSERT_FALSE(path.isEmpty()) << file.toStdString() << " is not in " << libraries.toStdString();
        const ProcResult owner = runTool(QStandardPaths::findExecutable("dpkg"), {"-S", path});
        EXPECT_TRUE(owner.ok() && owner.out.startsWith(package + ":")) << file.toStdString() << ": " << (owner.out + owner.err).toStdString();
    }
}
