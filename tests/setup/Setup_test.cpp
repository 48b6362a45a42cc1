// The needs check and its alert, the run gate, the sign-in question put to a
// `claude` in the test home, and install commands handed to a terminal.
#include "setup/Setup.h"

#include "agents/Vesk.h"
#include "app/AppName.h"
#include "app/Feature.h"
#include "app/Features.h"
#include "app/Flavor.h"
#include "app/SetupGate.h"
#include "base/Files.h"
#include "platform/Defaults.h"
#include "setup/SetupModel.h"
#include "support/FakeAlerts.h"
#include "support/FakeClipboard.h"
#include "support/FakeTerminal.h"
#include "support/QtPrinting.h"
#include "support/ScopedEnv.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QThreadPool>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Puts the process into the given edition for one test. The variable is set after the reset, so
// the reset cannot undo it, and the edition is asked for at once with the result dropped, so the
// test body starts with it already looked up.
void asEditionSetup(const char* flavor)
{
    TestHome::resetProcessState();
    qputenv("VESK_FLAVOR", flavor);
    Flavor::current();
}

// A program in the home's own bin folder, the first folder of the children's PATH.
void program(const QString& name, const QByteArray& body)
{
    const QString folder = TestHome::path() + "/.local/bin";
    QDir().mkpath(folder);
    // ASSERT_TRUE in a helper leaves just the helper: the failure is recorded, but the calling
    // test carries on without the program. The 0755 mode matters, since a file without an execute
    // bit does not count as found.
    ASSERT_TRUE(Files::writeAtomic(folder + "/" + name, "#!/bin/sh\n" + body, 0755));
}

// The check looks on a worker, then answers on the main thread.
void settleCheck()
{
    // The order counts. The worker has to finish first, so that its answer is already queued for
    // the main thread when the events are processed; the other way round, the answer could arrive
    // after the test has looked.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
}

}  // namespace

// Uses two folders and an explicit search path, so the outcome does not depend on what the machine
// has installed. The one-argument form of found() at the end searches the children's PATH instead.
TEST(Setup, FoundOnlyAnExecutableFileInAFolderOfThePath)
{
    const QString a = TestHome::path() + "/a", b = TestHome::path() + "/b";
    QDir().mkpath(a);
    QDir().mkpath(b + "/uvdir");
    Files::writeAtomic(a + "/uv", "#!/bin/sh\n");  // not executable
    Files::writeAtomic(b + "/claude", "#!/bin/sh\n");
    // Owner read and execute are enough, the write bit is not needed.
    QFile::setPermissions(b + "/claude", QFile::ReadOwner | QFile::ExeOwner);
    const QString path = a + ":" + b;
    struct Case {
        const char* name;
        // The refused names each have their own reason: uv has no execute bit, uvdir is a folder
        // although folders carry execute bits, the empty name would lead to the folder itself, and
        // ../b/claude leads from a to a real executable but is not a plain program name.
        bool found;
    } cases[] = {{"uv", false}, {"claude", true}, {"uvdir", false}, {"", false}, {"../b/claude", false}, {"nothing", false}};
    for (const Case& c : cases) EXPECT_EQ(Setup::found(c.name, path), c.found) << c.name;
    // The same file is now found, which shows that the missing execute bit alone had ruled it out
    // above.
    QFile::setPermissions(a + "/uv", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(Setup::found("uv", path));
    EXPECT_FALSE(Setup::found("uv", b));
    // The children's PATH begins with the home's own programs.
    QDir().mkpath(TestHome::path() + "/.local/bin");
    // QFile::copy carries the permissions over, so the copy is executable like its source. The
    // unusual name keeps a uv installed on the machine from satisfying the lookup.
    QFile::copy(a + "/uv", TestHome::path() + "/.local/bin/vesk-probe-uv");
    EXPECT_TRUE(Setup::found("vesk-probe-uv"));
}

TEST(Setup, AProgramOnlyInAFolderOutsideTheChildrensPathIsNotFound)
{
    // Such as a folder the user's shell profile adds.
    const QString own = TestHome::path() + "/bin";
    QDir().mkpath(own);
    ASSERT_TRUE(Files::writeAtomic(own + "/vesk-probe-claude", "#!/bin/sh\n", 0755));
    // Puts the folder at the front of this process's own PATH. Vesk::path() must still leave it
    // out, because a program found through it would not be found by the children later.
    ScopedEnv path("PATH", (own + ":" + qgetenv("PATH")).toUtf8());
    EXPECT_FALSE(Vesk::path().split(':').contains(own));
    EXPECT_FALSE(Setup::found("vesk-probe-claude"));
    // Found when its folder is named outright, so the refusal above came from the search path and
    // not from the file.
    EXPECT_TRUE(Setup::found("vesk-probe-claude", own));
}

// Walks each case from the list of needs to the alert's text and buttons, then presses Copy
// Commands and looks at the clipboard.
TEST(Setup, TheNeedsAlertPerEditionAndWhatItsButtonsDo)
{
    const QString shown = AppName::shown();
    struct Case {
        const char* edition;
        // The programs that count as installed. The lookup handed to Setup::missing answers from
        // this list, so nothing is searched for on the real machine.
        QStringList present;
        QStringList offFeatures;  // tavlin's switches turned off
        QString message;
        // Needs in the order they are listed. An empty list means that no alert is due, and the
        // remaining fields of the case are then not looked at.
        QStringList names;
        QStringList buttons;
        // One command per line, in the order of the needs and with no newline at the end.
        QString copied;       // after "Copy Commands"
        QString endsWith;
    } cases[] = {
        {"tromble", {"claude", "uv"}, {}, shown + " needs one thing on this computer", {"Python 3"},
         {"Install Python 3", "Copy Commands", "Later"}, "sudo apt-get install python3", "then reopen " + shown + "."},
        {"tromble", {}, {}, shown + " needs 3 things on this computer", {"Claude Code", "Python 3", "uv"},
         {"Install Python 3", "Copy Commands", "Later"},
         "curl -fsSL https://claude.ai/install.sh | bash\nsudo apt-get install python3\ncurl -LsSf https://astral.sh/uv/install.sh | sh",
         "then reopen " + shown + "."},
        {"tromble", {"claude", "python3"}, {}, shown + " needs one thing on this computer", {"uv"},
         {"Copy Commands", "Later"}, "curl -LsSf https://astral.sh/uv/install.sh | sh", "then reopen " + shown + "."},
        // Only "guide" on: claude missing, Python there; uv is never asked for here.
        {"tavlin", {"python3"}, {"commands", "usage", "history"},
         "Vuzeze Zedireri, History and Guide me need one thing on this computer", {"Claude Code"},
         {"Copy Commands", "Later"}, "curl -fsSL https://claude.ai/install.sh | bash",
         " Highlight and lenses work now, without them."},
        // Nothing that runs Claude is on: nothing is needed, even without claude.
        {"tavlin", {}, {"commands", "usage", "history", "guide"}, {}, {}, {}, {}, {}},
        // This edition has the checklist instead.
        {"ostrilla", {}, {}, {}, {}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        asEditionSetup(c.edition);
        FakeAlerts alerts;
        FakeClipboard clipboard;
        FakeTerminal terminal;
        // Switches are set after the edition is in place. The id is dereferenced without a check,
        // so the cases must use ids that Feature::fromId knows.
        for (const QString& id : c.offFeatures) Features::set(*Feature::fromId(id), false);
        // Guide is turned on explicitly unless the case turns it off, so the tavlin case that
        // leaves it out of offFeatures does not rest on the default.
        if (QByteArray(c.edition) == "tavlin" && !c.offFeatures.contains("guide")) Features::set(Feature::guide, true);
        const QList<Setup::Need> needs =
            Setup::missing(Setup::wants(), [&](const QString& name) { return c.present.contains(name); });
        QStringList names;
        for (const Setup::Need& n : needs) names << n.name;
        EXPECT_EQ(names, c.names) << c.edition << " " << c.present.join(',').toStdString();
        if (needs.isEmpty()) continue;
        const Alerts::Alert alert = Setup::needsAlert(needs);
        EXPECT_EQ(alert.message, c.message);
        EXPECT_EQ(alert.buttons, c.buttons);
        EXPECT_TRUE(alert.informative.endsWith(c.endsWith)) << alert.informative.toStdString();
        // One block per need: a bullet, the name, what for, and the command indented below.
        for (const Setup::Need& n : needs)
            EXPECT_TRUE(alert.informative.contains("\u2022 " + n.name + ": " + n.why + ".\n   " + n.how + "\n"))
                << alert.informative.toStdString();
        // The position differs per case: 1 when Install Python 3 comes first, 0 when Python is
        // present and that button is left out, as in the case where just uv is missing.
        alerts.answerWith(int(c.buttons.indexOf("Copy Commands")));
        Setup::show(needs);
        ASSERT_EQ(alerts.shown().size(), 1);
        EXPECT_EQ(clipboard.text(), c.copied);
        EXPECT_FALSE(clipboard.text().isEmpty());
        EXPECT_TRUE(terminal.lines.isEmpty());
    }
}

TEST(Setup, InstallPython3RunsItsCommandInATerminal)
{
    FakeAlerts alerts;
    FakeClipboard clipboard;
    FakeTerminal terminal;
    // A temporary folder of the test's own, so the script is the one file in it and can be found
    // without knowing its name.
    QDir().mkpath(TestHome::path() + "/tmp");
    ScopedEnv tmp("TMPDIR", (TestHome::path() + "/tmp").toUtf8());
    // Button 0 is Install Python 3, because Python is the need being shown.
    alerts.answerWith(0);
    Setup::show({Setup::pythonNeed()});
    ASSERT_EQ(terminal.lines.size(), 1);
    const QStringList scripts = QDir(TestHome::path() + "/tmp").entryList(QDir::Files);
    ASSERT_EQ(scripts.size(), 1);
    const auto bytes = Files::read(TestHome::path() + "/tmp/" + scripts.first());
    ASSERT_TRUE(bytes);
    // The newlines on both sides require the command to stand on a line of its own. The script's
    // echo of it has a dollar sign in front and would not match.
    EXPECT_TRUE(bytes->contains("\nsudo apt-get install python3\n"));
    EXPECT_EQ(clipboard.writes, 0);
    ASSERT_EQ(alerts.shown().size(), 1) << "a terminal started: nothing more to say";

    // No terminal: a second alert says the command is on the clipboard.
    terminal.failWith = "No such file or directory";
    Setup::show({Setup::pythonNeed()});
    // Three in all: the needs alert from the first run, the needs alert from this one, and then
    // the note at index 2.
    ASSERT_EQ(alerts.shown().size(), 3);
    EXPECT_EQ(alerts.shown().at(2).message, "No terminal found");
    EXPECT_EQ(alerts.shown().at(2).informative, Setup::noTerminalNote());
    EXPECT_EQ(clipboard.text(), "sudo apt-get install python3");
}

TEST(Setup, TheStartUpCheckShowsAnAlertOnlyWhenSomethingIsMissingOrWhenForced)
{
    // tavlin with nothing that runs Claude: nothing is needed, whatever is installed.
    asEditionSetup("tavlin");
    // With all four off, no program is wanted, so the result is the same on a machine with or
    // without claude.
    for (const char* id : {"commands", "usage", "history", "guide"}) Features::set(*Feature::fromId(id), false);
    FakeAlerts alerts;
    Setup::check(false);
    settleCheck();
    EXPECT_TRUE(alerts.shown().isEmpty());
    Setup::check(true);
    settleCheck();
    ASSERT_EQ(alerts.shown().size(), 1);
    EXPECT_EQ(alerts.shown()[0].message, AppName::shown() + " has everything it needs");
    EXPECT_EQ(alerts.shown()[0].informative, "Claude Code, Python 3 and uv are all on this computer.");
    EXPECT_EQ(alerts.shown()[0].buttons, QStringList{"OK"});

    // ostrilla never shows the alert; forced, it opens the checklist.
    asEditionSetup("ostrilla");
    int opened = 0;
    // The gate keeps a callback that refers to the local counter, so it has to be replaced before
    // the test returns; the empty install at the end does that.
    Setup::installGate([&] { ++opened; });
    Setup::check(false);
    settleCheck();
    EXPECT_EQ(opened, 0);
    Setup::check(true);
    settleCheck();
    EXPECT_EQ(opened, 1);
    // Still the one alert from tavlin's forced check, so neither ostrilla check added another.
    EXPECT_EQ(alerts.shown().size(), 1);
    SetupGate::install({});
}

TEST(Setup, TheSignInAnswerAsRead)
{
    using A = Setup::Auth;
    struct Case {
        const char* json;
        // No value means the output was not a JSON object. An object always gives an answer, with
        // fields of the wrong type treated as absent: "yes" reads as not logged in, the number 7
        // as an empty method, a null email as no email.
        std::optional<A> auth;
    } cases[] = {
        {R"({"loggedIn":true,"authMethod":"claude.ai","subscriptionType":"max","email":"a@b.c"})",
         A{true, "claude.ai", QString("max"), QString("a@b.c")}},
        {R"({"loggedIn":"yes"})", A{false, "", std::nullopt, std::nullopt}},
        {R"({"loggedIn":true,"authMethod":7,"email":null,"other":1})", A{true, "", std::nullopt, std::nullopt}},
        {R"([{"loggedIn":true}])", std::nullopt},
        {"", std::nullopt},
        {"signed in", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(Setup::parseAuth(c.json), c.auth) << c.json;
}

TEST(Setup, TheSignInIsAskedOfTheClaudeOnTheChildrensPath)
{
    const QString said = TestHome::path() + "/said";
    program("claude", "echo \"$*\" > '" + said.toUtf8() + "'\necho \"$PATH\" >> '" + said.toUtf8()
                          + "'\necho '{\"loggedIn\":true,\"authMethod\":\"console\",\"email\":\"a@b.c\"}'\n");
    // Two layers: the outer one tells whether the callback has run, the inner one whether it
    // brought a usable answer. A single optional could not tell still waiting from nothing usable.
    std::optional<std::optional<Setup::Auth>> answer;
    Setup::authStatus([&](std::optional<Setup::Auth> a) { answer = a; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 30000));
    EXPECT_EQ(*answer, (Setup::Auth{true, "console", std::nullopt, QString("a@b.c")}));
    EXPECT_EQ(Files::read(said).value_or(""), "auth status --json\n" + Vesk::path().toUtf8() + "\n");

    // A claude that says nothing usable gives no answer.
    program("claude", "echo 'not json'\n");
    // Without this the next wait would end at once on the first answer.
    answer.reset();
    Setup::authStatus([&](std::optional<Setup::Auth> a) { answer = a; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 30000));
    EXPECT_EQ(*answer, std::nullopt);
}

TEST(Setup, RunInTerminalWritesTheScriptAndHandsItsQuotedPathToTheTerminal)
{
    FakeTerminal terminal;
    FakeClipboard clipboard;
    // The space and the apostrophe are deliberate: both would break an unquoted path in a shell.
    const QString tmp = TestHome::path() + "/it's tmp";
    QDir().mkpath(tmp);
    ScopedEnv dir("TMPDIR", tmp.toUtf8());
    Setup::runInTerminal("curl -LsSf https://astral.sh/uv/install.sh | sh");
    const QStringList files = QDir(tmp).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(QRegularExpression("^Quindle setup [0-9A-F]{4}\\.command$").match(files.first()).hasMatch()) << files.first().toStdString();
    const QString path = tmp + "/" + files.first();
    // The $PATH stays literal here and is expanded when the script runs, so the children's folders
    // come before whatever the terminal already has. The command is echoed first, so the user sees
    // what is being run.
    const QByteArray want = "#!/bin/bash\n"
                            "export PATH=\"" + Vesk::path().toUtf8() + ":$PATH\"\n"
                            "echo '$ curl -LsSf https://astral.sh/uv/install.sh | sh'\n"
                            "curl -LsSf https://astral.sh/uv/install.sh | sh\n"
                            "echo\n"
                            "echo 'Done. Close this window and go back to " + AppName::shown().toUtf8() + ".'";
    EXPECT_EQ(Files::read(path).value_or(""), want);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // The mask drops the file type and keeps the permission bits, including set-id and sticky, so
    // the mode must be exactly 0755.
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    // The path is one word for the terminal's shell, its quote escaped.
    QString quoted = path;
    // Inside single quotes a quote is written by closing, adding an escaped quote and opening
    // again: it's becomes it'\''s.
    quoted.replace("'", "'\\''");
    EXPECT_EQ(terminal.lines, QStringList{"'" + quoted + "'"});
    EXPECT_EQ(clipboard.writes, 0);
    // Each run draws a new name.
    Setup::runInTerminal("true");
    EXPECT_EQ(QDir(tmp).entryList(QDir::Files).size(), 2);
}

TEST(Setup, WhenNoScriptOrNoTerminalTheCommandGoesOnTheClipboard)
{
    FakeClipboard clipboard;
    {
        FakeTerminal terminal;
        // A temporary folder that cannot be made: its parent is a file.
        ASSERT_TRUE(Files::writeAtomic(TestHome::path() + "/plain", "a file"));
        ScopedEnv dir("TMPDIR", (TestHome::path() + "/plain/tmp").toUtf8());
        Setup::runInTerminal("claude auth login --claudeai");
        EXPECT_TRUE(terminal.lines.isEmpty());
        EXPECT_EQ(clipboard.text(), "claude auth login --claudeai");
    }
    {
        // A folder that is there but cannot take the file.
        FakeTerminal terminal;
        // /proc exists, so making the folder is no obstacle, but the kernel refuses new files
        // there, even for root. That reaches the failed write rather than the failed folder.
        ScopedEnv dir("TMPDIR", "/proc");
        Setup::runInTerminal("curl -LsSf https://astral.sh/uv/install.sh | sh");
        EXPECT_TRUE(terminal.lines.isEmpty());
        EXPECT_EQ(clipboard.text(), "curl -LsSf https://astral.sh/uv/install.sh | sh");
    }
    {
        FakeTerminal terminal;
        terminal.failWith = "No such file or directory";
        QDir().mkpath(TestHome::path() + "/tmp2");
        ScopedEnv dir("TMPDIR", (TestHome::path() + "/tmp2").toUtf8());
        // Here the script is written and the terminal then fails to start, so the false result,
        // the clipboard, the removed script and the log line all belong to this later failure.
        EXPECT_FALSE(Setup::runInTerminal("sudo apt-get install python3"));
        EXPECT_EQ(clipboard.text(), "sudo apt-get install python3");
        EXPECT_TRUE(QDir(TestHome::path() + "/tmp2").entryList(QDir::Files).isEmpty()) << "the unrun script is removed";
        EXPECT_TRUE(TestHome::readLog().contains(
            "setup: no terminal started (No such file or directory), the command is on the clipboard\n"));
    }
}

TEST(Setup, TheRunGatePerEditionAndSignIn)
{
    // tromble and tavlin never refuse, claude or not.
    for (const char* edition : {"tromble", "tavlin"}) {
        asEditionSetup(edition);
        int opened = 0;
        Setup::installGate([&] { ++opened; });
        EXPECT_TRUE(SetupGate::ready()) << edition;
        EXPECT_EQ(opened, 0);
    }

    asEditionSetup("ostrilla");
    int opened = 0;
    Setup::installGate([&] { ++opened; });
    // Missing claude: refused, the checklist opens.
    EXPECT_FALSE(SetupGate::ready());
    EXPECT_EQ(opened, 1);

    // Installed, no answer yet: goes ahead and asks in the background.
    program("claude", "echo '{\"loggedIn\":true,\"authMethod\":\"console\",\"email\":\"a@b.c\"}'\n");
    SetupModel& model = SetupModel::shared();
    // The model is shared by the process, so an earlier answer is cleared to get the case where
    // nothing is known yet.
    model.setSignedIn(std::nullopt);
    // The gate does not wait for the answer: it lets this run through while the check is still
    // going, which the next line confirms.
    EXPECT_TRUE(SetupGate::ready());
    EXPECT_TRUE(model.checking());
    EXPECT_EQ(opened, 1);
    // The answer arrives through the event loop, which qWaitFor keeps turning. The refusal below
    // depends on it having been stored.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.checking(); }, 30000));
    // A Console account: refused, and the checklist comes forward.
    EXPECT_TRUE(model.console());
    EXPECT_FALSE(SetupGate::ready());
    EXPECT_EQ(opened, 2);
    // Lets a check still under way finish before the test ends.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.checking(); }, 30000));
    SetupGate::install({});
}
