#include "platform/SchemeHandler.h"

#include "base/Files.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <sys/stat.h>

TEST(SchemeHandler, TheDesktopEntryStartsTheEditionWithTheLink)
{
    const QByteArray entry = SchemeHandler::desktopFile(
        {"ostrilla", "Ostrilla", "quindle", "/opt/vesk/bin/Vesk", "/opt/vesk/share/vesk/vesk.svg"});
    EXPECT_EQ(entry, "[Desktop Entry]\n"
                     "Type=Application\n"
                     "Name=Ostrilla\n"
                     "Exec=/opt/vesk/bin/Vesk --edition=ostrilla %u\n"
                     "Icon=/opt/vesk/share/vesk/vesk.svg\n"
                     "Terminal=false\n"
                     "NoDisplay=true\n"
                     "StartupWMClass=Ostrilla\n"
                     "Categories=Utility;\n"
                     "MimeType=x-scheme-handler/quindle;\n");
    EXPECT_EQ(SchemeHandler::fileName("tavlin"), "vesk-tavlin.desktop");
    // A plain path stays bare; one with reserved characters is quoted and escaped
    // twice: for Exec, then for the file.
    const QByteArray odd = SchemeHandler::desktopFile({"tromble", "Tromble", "tromble", "/home/a b/100%/$x\"q\\", ""});
    EXPECT_TRUE(odd.contains("Exec=\"/home/a b/100%%/\\\\$x\\\\\"q\\\\\\\\\" --edition=tromble %u\n")) << odd.toStdString();
    EXPECT_FALSE(odd.contains("Icon=")) << "no icon file, no icon line";
    // Read back, the Exec line names the program as it was given, and so does an
    // older entry's that set the edition through env.
    EXPECT_EQ(SchemeHandler::execProgram(odd), "/home/a b/100%/$x\"q\\");
    EXPECT_EQ(SchemeHandler::execProgram(entry), "/opt/vesk/bin/Vesk");
    EXPECT_EQ(SchemeHandler::execProgram("[Desktop Entry]\nExec=env VESK_FLAVOR=tavlin /usr/bin/Vesk %u\n"), "/usr/bin/Vesk");
    EXPECT_EQ(SchemeHandler::execProgram("[Desktop Entry]\nName=x\n"), "");
}

TEST(SchemeHandler, TheDefaultHandlerIsAddedOnlyWhereNoneIsChosen)
{
    const QString mime = "x-scheme-handler/tromble";
    const QString file = "vesk-tromble.desktop";
    struct Case { QByteArray before; QByteArray after; } cases[] = {
        {"", "[Default Applications]\nx-scheme-handler/tromble=vesk-tromble.desktop;\n"},
        {"[Added Associations]\ntext/plain=a.desktop;\n",
         "[Added Associations]\ntext/plain=a.desktop;\n\n[Default Applications]\nx-scheme-handler/tromble=vesk-tromble.desktop;\n"},
        {"[Default Applications]\ntext/html=firefox.desktop\n\n[Added Associations]\nx-scheme-handler/tromble=other.desktop;\n",
         "[Default Applications]\nx-scheme-handler/tromble=vesk-tromble.desktop;\ntext/html=firefox.desktop\n\n"
         "[Added Associations]\nx-scheme-handler/tromble=other.desktop;\n"},
        // The user's own choice stands.
        {"[Default Applications]\nx-scheme-handler/tromble = other.desktop\n",
         "[Default Applications]\nx-scheme-handler/tromble = other.desktop\n"},
        {"[Default Applications]\nx-scheme-handler/trombles=x.desktop;\n",
         "[Default Applications]\nx-scheme-handler/tromble=vesk-tromble.desktop;\nx-scheme-handler/trombles=x.desktop;\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(SchemeHandler::withDefault(c.before, mime, file), c.after) << c.before.toStdString();
}

TEST(SchemeHandler, InstallWritesIntoTheUsersFoldersOnce)
{
    const SchemeHandler::Entry entry{"tromble", "Tromble", "tromble", "/usr/bin/Vesk", "/usr/share/vesk/vesk.svg"};
    EXPECT_EQ(SchemeHandler::applicationsFolder(), TestHome::path() + "/.local/share/applications");
    EXPECT_EQ(SchemeHandler::mimeAppsPath(), TestHome::path() + "/.config/mimeapps.list");
    ASSERT_TRUE(SchemeHandler::install(entry));
    const QString desktop = SchemeHandler::applicationsFolder() + "/vesk-tromble.desktop";
    EXPECT_EQ(Files::read(desktop), SchemeHandler::desktopFile(entry));
    const QDateTime written = QFileInfo(desktop).lastModified();
    ASSERT_TRUE(SchemeHandler::install(entry));
    EXPECT_EQ(QFileInfo(desktop).lastModified(), written) << "an unchanged entry is not rewritten";
    EXPECT_EQ(Files::read(SchemeHandler::mimeAppsPath()), QByteArray("[Default Applications]\nx-scheme-handler/tromble=vesk-tromble.desktop;\n"));

    qputenv("XDG_DATA_HOME", QFile::encodeName(TestHome::path() + "/data"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(TestHome::path() + "/config"));
    EXPECT_EQ(SchemeHandler::applicationsFolder(), TestHome::path() + "/data/applications");
    EXPECT_EQ(SchemeHandler::mimeAppsPath(), TestHome::path() + "/config/mimeapps.list");

    // A list the user keeps private stays private when the handler is added to it.
    ASSERT_TRUE(Files::writeAtomic(SchemeHandler::mimeAppsPath(), "[Added Associations]\n", Files::Private));
    ASSERT_TRUE(SchemeHandler::install(entry));
    EXPECT_TRUE(Files::read(SchemeHandler::mimeAppsPath())->contains("x-scheme-handler/tromble=vesk-tromble.desktop;"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(SchemeHandler::mimeAppsPath()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST(SchemeHandler, AnUnreadableMimeAppsListIsLeftAlone)
{
    // A pipe where the list should be: every read of it answers unreadable.
    const QString mimeapps = SchemeHandler::mimeAppsPath();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(mimeapps).absolutePath()));
    ASSERT_EQ(::mkfifo(QFile::encodeName(mimeapps).constData(), 0600), 0);
    EXPECT_FALSE(SchemeHandler::install({"tromble", "Tromble", "tromble", "/usr/bin/Vesk", ""}));
    EXPECT_FALSE(QFileInfo(mimeapps).isFile());
    EXPECT_TRUE(QFileInfo::exists(SchemeHandler::applicationsFolder() + "/vesk-tromble.desktop"));
    EXPECT_TRUE(TestHome::readLog().contains("is unreadable"));
}

// A per-user entry outliving its program (the package removed, a build gone) goes at
// the next start, with the default naming it; where the system declares the scheme,
// the user gets no entry of their own.
TEST(SchemeHandler, EntriesWhoseProgramIsGoneGoAndTheSystemsEntryStands)
{
    const QString apps = SchemeHandler::applicationsFolder();
    const QString program = TestHome::path() + "/bin/Vesk";
    ASSERT_TRUE(Files::writeAtomic(program, "#!/bin/sh\n", Files::Public));
    ASSERT_TRUE(QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner));
    const QString system = TestHome::path() + "/system";
    qputenv("XDG_DATA_DIRS", QFile::encodeName(TestHome::path() + "/none:" + system));

    // Ostrilla's entry from a removed package, Tavlin's from a program still there, and a
    // stranger's entry that only shares the name's start.
    ASSERT_TRUE(Files::writeAtomic(apps + "/vesk-ostrilla.desktop",
                                   "[Desktop Entry]\nExec=env VESK_FLAVOR=ostrilla /gone/bin/Vesk %u\nMimeType=x-scheme-handler/quindle;\n",
                                   Files::Public));
    const QByteArray tavlin = SchemeHandler::desktopFile({"tavlin", "Tavlin", "tavlin", program, ""});
    ASSERT_TRUE(Files::writeAtomic(apps + "/vesk-tavlin.desktop", tavlin, Files::Public));
    ASSERT_TRUE(Files::writeAtomic(apps + "/vesk-notes.desktop", "[Desktop Entry]\nExec=/gone/notes\n", Files::Public));
    ASSERT_TRUE(Files::writeAtomic(SchemeHandler::mimeAppsPath(),
                                   "[Default Applications]\nx-scheme-handler/quindle=vesk-ostrilla.desktop;\n"
                                   "x-scheme-handler/tavlin=vesk-tavlin.desktop;\n",
                                   Files::Public));

    const SchemeHandler::Entry tromble{"tromble", "Tromble", "tromble", program, ""};
    ASSERT_TRUE(SchemeHandler::install(tromble));
    EXPECT_FALSE(QFileInfo::exists(apps + "/vesk-ostrilla.desktop"));
    EXPECT_EQ(Files::read(apps + "/vesk-tavlin.desktop"), tavlin);
    EXPECT_TRUE(QFileInfo::exists(apps + "/vesk-notes.desktop")) << "not a link handler: not ours";
    EXPECT_EQ(Files::read(apps + "/vesk-tromble.desktop"), SchemeHandler::desktopFile(tromble));
    EXPECT_EQ(Files::read(SchemeHandler::mimeAppsPath()),
              QByteArray("[Default Applications]\nx-scheme-handler/tromble=vesk-tromble.desktop;\n"
                         "x-scheme-handler/tavlin=vesk-tavlin.desktop;\n"));
    EXPECT_TRUE(TestHome::readLog().contains("link: removed " + apps + "/vesk-ostrilla.desktop, its program is gone"))
        << TestHome::readLog().toStdString();

    // The package installed: the system's entry declares the scheme, the user's own goes
    // and so does the default naming it: either would outlive the package.
    EXPECT_EQ(SchemeHandler::systemEntry("tromble", "tromble"), "");
    ASSERT_TRUE(Files::writeAtomic(system + "/applications/vesk-tromble.desktop",
                                   SchemeHandler::desktopFile({"tromble", "Tromble", "tromble", "/usr/bin/Vesk", "vesk"}),
                                   Files::Public));
    EXPECT_EQ(SchemeHandler::systemEntry("tromble", "tromble"), system + "/applications/vesk-tromble.desktop");
    EXPECT_EQ(SchemeHandler::systemEntry("tromble", "quindle"), "") << "declares another scheme";
    ASSERT_TRUE(SchemeHandler::install(tromble));
    EXPECT_FALSE(QFileInfo::exists(apps + "/vesk-tromble.desktop"));
    EXPECT_EQ(Files::read(SchemeHandler::mimeAppsPath()),
              QByteArray("[Default Applications]\nx-scheme-handler/tavlin=vesk-tavlin.desktop;\n"));
    EXPECT_TRUE(TestHome::readLog().contains(
        "link: removed the default for x-scheme-handler/tromble: no entry of the user's own is vesk-tromble.desktop\n"))
        << TestHome::readLog().toStdString();
    ASSERT_TRUE(SchemeHandler::install(tromble));
    EXPECT_FALSE(QFileInfo::exists(apps + "/vesk-tromble.desktop")) << "none written while the system's stands";
    EXPECT_FALSE(Files::read(SchemeHandler::mimeAppsPath())->contains("x-scheme-handler/tromble"));
}

// The package installed, then removed: while it declares the scheme the program writes
// nothing of the user's own for it and takes away what an older one wrote, so after the
// removal nothing of the user's names an entry that is gone. The user's own choices stay.
TEST(SchemeHandler, APackageLeavesNothingOfTheUsersBehindWhenItGoes)
{
    const QString package = TestHome::path() + "/usr";
    const QString program = package + "/bin/Vesk";
    ASSERT_TRUE(Files::writeAtomic(program, "#!/bin/sh\n", Files::Public));
    ASSERT_TRUE(QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner));
    for (const auto& [edition, scheme] : {std::pair{"tromble", "tromble"}, {"ostrilla", "quindle"}})
        ASSERT_TRUE(Files::writeAtomic(package + "/share/applications/" + SchemeHandler::fileName(edition),
                                       SchemeHandler::desktopFile({edition, "X", scheme, program, "vesk"}), Files::Public));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(package + "/share"));
    // What an older program wrote, and the user's own choices.
    const QString apps = SchemeHandler::applicationsFolder();
    ASSERT_TRUE(Files::writeAtomic(apps + "/vesk-tromble.desktop",
                                   SchemeHandler::desktopFile({"tromble", "Tromble", "tromble", program, ""}), Files::Public));
    ASSERT_TRUE(Files::writeAtomic(SchemeHandler::mimeAppsPath(),
                                   "[Default Applications]\nx-scheme-handler/tromble=vesk-tromble.desktop;\n"
                                   "x-scheme-handler/quindle=vesk-ostrilla.desktop;\ntext/html=firefox.desktop\n"
                                   "x-scheme-handler/https=firefox.desktop;\n",
                                   Files::Public));

    ASSERT_TRUE(SchemeHandler::install({"tromble", "Tromble", "tromble", program, ""}));
    const QByteArray left("[Default Applications]\ntext/html=firefox.desktop\nx-scheme-handler/https=firefox.desktop;\n");
    EXPECT_EQ(Files::read(SchemeHandler::mimeAppsPath()), left);
    EXPECT_EQ(QDir(apps).entryList({"vesk-*"}), QStringList());

    // The package removed: nothing of the user's to dangle.
    ASSERT_TRUE(QDir(package).removeRecursively());
    EXPECT_EQ(Files::read(SchemeHandler::mimeAppsPath()), left);
    EXPECT_EQ(QDir(apps).entryList({"vesk-*"}), QStringList());
}

// `cmake --install --prefix ~/.local` puts the entry in the user's own applications
// folder: the installed program leaves it as installed, and makes it the default.
TEST(SchemeHandler, AnEntryTheProgramsOwnInstallPutThereStaysAsInstalled)
{
    const QString prefix = TestHome::path() + "/.local";
    const QString program = prefix + "/bin/Vesk";
    ASSERT_TRUE(Files::writeAtomic(program, "#!/bin/sh\n", Files::Public));
    ASSERT_TRUE(QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner));
    const QString entry = SchemeHandler::applicationsFolder() + "/vesk-tromble.desktop";
    ASSERT_EQ(entry, prefix + "/share/applications/vesk-tromble.desktop");
    const QByteArray installed = SchemeHandler::desktopFile({"tromble", "Tromble", "tromble", program, "vesk"});
    ASSERT_TRUE(Files::writeAtomic(entry, installed, Files::Public));
    EXPECT_TRUE(SchemeHandler::installedBy(program, entry));
    EXPECT_FALSE(SchemeHandler::installedBy("/usr/bin/Vesk", entry));

    ASSERT_TRUE(SchemeHandler::install({"tromble", "Tromble", "tromble", program, prefix + "/share/vesk/vesk.svg"}));
    EXPECT_EQ(Files::read(entry), installed);
    EXPECT_EQ(Files::read(SchemeHandler::mimeAppsPath()),
              QByteArray("[Default Applications]\nx-scheme-handler/tromble=vesk-tromble.desktop;\n"));

    // Another program of the edition (a build tree) leaves it as installed too.
    const QString other = TestHome::path() + "/build/Vesk";
    ASSERT_TRUE(Files::writeAtomic(other, "#!/bin/sh\n", Files::Public));
    ASSERT_TRUE(QFile::setPermissions(other, QFile::permissions(other) | QFileDevice::ExeOwner));
    ASSERT_TRUE(SchemeHandler::install({"tromble", "Tromble", "tromble", other, ""}));
    EXPECT_EQ(Files::read(entry), installed);
    // Once the installed program is gone, the entry is a stale one of the user's: replaced.
    ASSERT_TRUE(QFile::remove(program));
    ASSERT_TRUE(SchemeHandler::install({"tromble", "Tromble", "tromble", other, ""}));
    EXPECT_EQ(SchemeHandler::execProgram(Files::read(entry).value_or(QByteArray())), other);
}
