// The render mode's frame: the name grammar, the scene table and its order,
// and what is (not) written, in this process and in the real program.
#include "shell/DeveloperModes.h"
#include "shell/RenderScenes.h"
#include "shell/Rendering.h"
#include "base/Files.h"
#include "base/Proc.h"
#include "platform/Defaults.h"
#include "support/FakeColorScheme.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"
#include "RenderingTest.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <gtest/gtest.h>

namespace {

using Forced = Rendering::Forced;
using M = RenderScene::Match;

// Makes the directory on each call, so callers can append a file name at once. The test of
// unwritable paths compares the full list of entries in here, so it needs a folder that holds
// nothing from other tests.
QString folder()
{
    const QString path = TestHome::path() + "/renders";
    QDir().mkpath(path);
    return path;
}

// The index of the row that takes `base`.
qsizetype rowOf(const QString& base)
{
    // The row must stay a reference into the table's own list. The index is the distance between
    // the two addresses, which means nothing for a copy of the row.
    const RenderScene& row = RenderScenes::match(base);
    return &row - RenderScenes::table().constData();
}

// Looks a row up by its literal name and ignores its match rule, so "teamchat" finds the prefix
// row and not "teamchat-bench". Gives -1 when no row has the name.
qsizetype rowNamed(const QString& name)
{
    const QList<RenderScene>& rows = RenderScenes::table();
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (rows[i].name == name) return i;
    return -1;
}

}  // namespace

TEST(Rendering, NamesGiveTheirAppearanceAndBase)
{
    // Each row holds the name as given, the base left after taking the suffixes out, and the look
    // it forces. An empty name is valid and stays empty.
    struct Case { const char* name; const char* base; Forced appearance; } cases[] = {
        {"marks", "marks", Forced::none},
        {"marks-light", "marks", Forced::light},
        {"history-dark", "history", Forced::dark},
        // Taken out wherever they stand, but only a closing suffix forces the look.
        {"ma-darkrks", "marks", Forced::none},
        {"status-light-dark", "status", Forced::dark},
        {"status-dark-light", "status", Forced::light},
        // "-light" goes first, which can join the pieces of a "-dark".
        {"x-da-lightrk", "x", Forced::none},
        // Each goes once through the name, as it stood before.
        {"x-dar-darkk", "x-dark", Forced::none},
        {"Marks-Dark", "Marks-Dark", Forced::none},
        {"-light", "", Forced::light},
        {"", "", Forced::none},
    };
    for (const Case& c : cases) {
        // Two rows traced: "x-da-lightrk" loses "-light" and becomes "x-dark", which then loses
        // "-dark" and leaves "x"; nothing is forced, because the name as given ends in neither
        // suffix. "x-dar-darkk" loses the inner "-dark" and becomes "x-dark", which is not
        // searched again.
        const Rendering::Name name = Rendering::parse(c.name);
        EXPECT_EQ(name.base, c.base) << c.name;
        EXPECT_EQ(name.appearance, c.appearance) << c.name;
    }
}

TEST(Rendering, TheScenesInTheOrderTheyAreTried)
{
    // The order is part of what is tested, since the first row that takes a name wins. A new scene
    // needs its row here at the same position as in the table. A width of 0 stands for a scene
    // without a fixed size.
    struct Row { const char* name; M match; int w, h; double settle; } rows[] = {
        {"mirel", M::exact, 560, 900, 2},
        {"teamchat-bench", M::exact, 0, 0, 0},
        {"site-", M::prefix, 1180, 760, 3},
        {"orgchart-team", M::exact, 360, 480, 3},
        {"teamchat", M::prefix, 0, 0, 3},
        {"pair", M::exact, 520, 600, 2},
        {"avatars", M::exact, 720, 192, 2},
        {"marks", M::exact, 260, 112, 2},
        {"pin", M::exact, 1260, 240, 2},
        {"dock", M::exact, 260, 900, 2},
        {"history", M::exact, 1080, 680, 6},
        {"settings-screenshots", M::exact, 900, 700, 2},
        {"settings-support", M::exact, 900, 600, 2},
        {"setup", M::exact, 580, 760, 2},
        {"setup-fresh", M::exact, 580, 760, 2},
        {"group-name", M::exact, 380, 330, 2},
        {"group-name-emoji", M::exact, 380, 330, 2},
        {"status", M::exact, 420, 260, 2},
        {"status-picked", M::exact, 420, 260, 2},
        {"settings-chats", M::exact, 900, 700, 2},
        {"settings-voice", M::exact, 900, 700, 2},
        {"commands", M::prefix, 760, 620, 4},  // "commands:code": Claude Code's commands
        {"dock-icon", M::exact, 640, 190, 2},
        {"screenshots", M::exact, 680, 420, 2},
        {"workspace-edit:", M::prefix, 1440, 1000, 4},
        {"workspace-new-agent", M::exact, 1440, 2000, 4},
        {"workspace-person:", M::prefix, 1440, 1000, 4},
        {"workspace-agent:", M::prefix, 1440, 1000, 4},
        {"teamwork", M::exact, 1440, 860, 2},
        {"welcome", M::anything, 600, 560, 2},
    };
    const QList<RenderScene>& table = RenderScenes::table();
    // Stops the test on a different count, because the loop runs to the table's size and would
    // read past the end of the expected rows if the table were longer.
    ASSERT_EQ(table.size(), qsizetype(std::size(rows)));
    for (qsizetype i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].name, rows[i].name) << i;
        EXPECT_EQ(table[i].match, rows[i].match) << rows[i].name;
        // A scene without a fixed size holds a default QSize, which is -1 by -1 and so differs
        // from QSize(0, 0).
        EXPECT_EQ(table[i].size, rows[i].w ? QSize(rows[i].w, rows[i].h) : QSize()) << rows[i].name;
        EXPECT_EQ(table[i].settle, rows[i].settle) << rows[i].name;
        // Every row has its scene.
        EXPECT_TRUE(bool(table[i].build)) << rows[i].name;
    }
}

TEST(Rendering, TheFirstRowThatTakesANameWins)
{
    // An exact row takes only the whole name, so "teamchat-benchmark" passes "teamchat-bench" by
    // and lands on the "teamchat" prefix. A prefix row also takes its bare prefix, as "site-"
    // shows. Whatever no earlier row takes, the empty name included, ends at "welcome", the last
    // row.
    struct Case { const char* base; const char* row; } cases[] = {
        {"teamchat-bench", "teamchat-bench"},  // before the "teamchat" prefix
        {"teamchat-benchmark", "teamchat"},
        {"teamchat", "teamchat"},
        {"teamchat:mirel::emoji", "teamchat"},
        {"site-profile", "site-"},
        {"site-", "site-"},
        {"dock", "dock"},
        {"dock-icon", "dock-icon"},
        {"setup-fresh", "setup-fresh"},
        {"workspace-edit:nobody", "workspace-edit:"},
        {"workspace-new-agent", "workspace-new-agent"},
        {"workspace-agent:news", "workspace-agent:"},
        {"marks", "marks"},
        {"Status", "welcome"},  // case counts
        {"status-picked", "status-picked"},
        {"group-name-emojis", "welcome"},
        {"orgchart-teams", "welcome"},
        {"lenses", "welcome"},
        {"", "welcome"},
    };
    for (const Case& c : cases) {
        const qsizetype want = rowNamed(c.row);
        // A misspelt row name in the cases fails here, instead of showing up below as a wrong
        // match.
        ASSERT_GE(want, 0) << c.row;
        EXPECT_EQ(rowOf(c.base), want) << c.base;
    }
}

// The pairing view draws with a fresh code, light and dark.
TEST(Rendering, ThePairSceneDrawsThePairingViewWithAFreshCode)
{
    // Has to exist before the mode runs and outlive it: the hook it sets writes into this object,
    // and its destructor takes the hook away again.
    QuickSettle settle;
    FakeColorScheme desktop;
    for (const char* name : {"pair", "pair-dark"}) {
        const QString path = folder() + "/" + name + ".png";
        EXPECT_EQ(DeveloperModes::run({"--render", name, path}), 0) << name;
        // The exit code alone proves little, since the mode also ends with 0 when it could not
        // write. The picture is therefore read back and decoded.
        const auto bytes = Files::contents(path);
        ASSERT_TRUE(bytes.hasValue()) << name;
        EXPECT_EQ(QImage::fromData(*bytes, "PNG").size(), QSize(520, 600)) << name;
    }
    EXPECT_FALSE(TestHome::readLog().contains("pair: not built in"));
}

TEST(Rendering, APictureReplacesTheFileAfterTheSceneSettles)
{
    QuickSettle settle;
    FakeColorScheme desktop;
    const QString path = folder() + "/m.png";
    // Puts other bytes at the path first, so the PNG signature found below can only come from a
    // replaced file.
    ASSERT_TRUE(Files::writeAtomic(path, "an older file"));
    EXPECT_EQ(DeveloperModes::run({"--render", "marks", path}), 0);
    // One entry means the scene settled once, and 2 is the settle time in the "marks" row.
    EXPECT_EQ(settle.seconds(), QList<double>{2});
    const auto bytes = Files::contents(path);
    ASSERT_TRUE(bytes.hasValue());
    // These eight bytes are the signature that opens every PNG file.
    EXPECT_TRUE(bytes->startsWith("\x89PNG\r\n\x1a\n"));
    EXPECT_EQ(QImage::fromData(*bytes, "PNG").size(), QSize(260, 112));
    // The mode itself logs nothing.
    EXPECT_FALSE(TestHome::readLog().contains("marks"));
}

TEST(Rendering, APathThatCannotTakeTheFileGetsNothingAndTheModeStillEndsWithZero)
{
    QuickSettle settle;
    FakeColorScheme desktop;
    ASSERT_TRUE(Files::writeAtomic(folder() + "/plain", "a file"));
    const QString folderPath = folder() + "/a-folder.png";
    ASSERT_TRUE(QDir().mkpath(folderPath));
    // Each case pairs the path to draw to with a path that must not exist afterwards. The second
    // one uses a regular file as if it were a folder. The empty path has nothing to look for, so
    // its check is skipped.
    struct Case { QString path; QString left; } cases[] = {
        {folder() + "/missing/m.png", folder() + "/missing"},  // no folder is made for it
        {folder() + "/plain/m.png", folder() + "/plain/m.png"},
        {"/proc/vesk-render.png", "/proc/vesk-render.png"},    // a folder no one may write into
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DeveloperModes::run({"--render", "marks", c.path}), 0) << c.path.toStdString();
        if (!c.left.isEmpty()) {
            EXPECT_FALSE(QFileInfo::exists(c.left)) << c.path.toStdString();
        }
    }
    // A folder where the file should go stays a folder.
    EXPECT_EQ(DeveloperModes::run({"--render", "marks", folderPath}), 0);
    EXPECT_TRUE(QFileInfo(folderPath).isDir());
    // "a file" is 6 bytes long, so the file used as a folder kept its length.
    EXPECT_EQ(QFileInfo(folder() + "/plain").size(), 6);
    // Hidden entries are listed too, so a temporary file left behind by a failed write would show
    // up here. The list comes sorted by name, which is QDir's default.
    EXPECT_EQ(QDir(folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList({"a-folder.png", "plain"}));
}

TEST(Rendering, TheProgramDrawsMarksAndEndsWithZero)
{
    ProcOptions options;
    // Qt's offscreen platform lets the child process draw without a display.
    options.env.insert("QT_QPA_PLATFORM", "offscreen");
    // The settle hook works only inside the process that sets it, so the child waits the real
    // time, 2 seconds for "marks". The limit of 60 seconds leaves ample room for starting up as
    // well.
    options.timeoutMs = 60000;
    const QString path = folder() + "/m.png";
    const QString missing = folder() + "/missing/m.png";
    // The same command runs with a good path and with one whose folder is missing. Both must
    // succeed and print nothing, so a caller can't tell from the result whether a picture was
    // written.
    for (const QString& target : {path, missing}) {
        const ProcResult result = QCoro::waitFor(Proc::run(VESK_APP_PATH, {"--render", "marks", target}, options));
        ASSERT_TRUE(result.ok()) << result.err.toStdString() << result.error.toStdString();
        EXPECT_EQ(result.out, "");
    }
    const auto bytes = Files::contents(path);
    ASSERT_TRUE(bytes.hasValue());
    EXPECT_EQ(QImage::fromData(*bytes, "PNG").size(), QSize(260, 112));
    EXPECT_FALSE(QFileInfo::exists(folder() + "/missing"));
}

TEST(Rendering, TheProgramDrawsTheEmojiPickerAloneAndLeavesTheRecentListAlone)
{
    ProcOptions options;
    options.env.insert("QT_QPA_PLATFORM", "offscreen");
    options.timeoutMs = 60000;
    // Taken from this process's settings and read only after both runs, to see what the child
    // processes left there.
    const QString settings = Defaults::shared().path();
    // Both names fall to the "teamchat" prefix row, which has no fixed size, so the size checked
    // below is not one from the table. The closing "-dark" is taken off before the row is looked
    // up.
    for (const char* name : {"teamchat:mirel::emoji", "teamchat:mirel:emoji-dark"}) {
        // Colons become underscores in the file name: "teamchat:mirel::emoji" is written to
        // "teamchat_mirel__emoji.png".
        const QString path = folder() + "/" + QString(name).replace(':', '_') + ".png";
        const ProcResult result = QCoro::waitFor(Proc::run(VESK_APP_PATH, {"--render", name, path}, options));
        ASSERT_TRUE(result.ok()) << result.err.toStdString() << result.error.toStdString();
        const auto bytes = Files::contents(path);
        ASSERT_TRUE(bytes.hasValue()) << name;
        const QImage image = QImage::fromData(*bytes, "PNG");
        EXPECT_EQ(image.size() / image.devicePixelRatio(), QSize(340, 330)) << name;
        // With VESK_RENDER_DIR set, a copy of each picture is kept there for looking at. The
        // result of the save is not checked, so a bad folder doesn't fail the test.
        if (!qEnvironmentVariableIsEmpty("VESK_RENDER_DIR"))
            image.save(qEnvironmentVariable("VESK_RENDER_DIR") + "/scene-" + QString(name).replace(':', '_') + ".png");
    }
    // A settings file that doesn't exist passes as well; only one that holds the recent list's key
    // fails.
    EXPECT_FALSE(Files::contents(settings).hasValue() &&
                 Files::contents(settings)->contains("teamchat.emoji.recent"));
}
