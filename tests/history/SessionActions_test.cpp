// Taking a session elsewhere, against doubles of the desktop and the stand-in engine.
#include "HistoryFixtures.h"
#include "history/SessionActions.h"
#include "platform/DesktopApps.h"
#include "platform/Terminal.h"
#include "support/EngineRoot.h"
#include "support/FakeAlerts.h"
#include "support/FakeClipboard.h"
#include "support/FakeDesktopApps.h"
#include "support/FakeTerminal.h"
#include "support/FakeWorkspace.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"

#include "base/Files.h"

#include <QDir>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace HistoryFixtures;

namespace {

// Fixes the title and leaves the third argument empty, so a test varies just the two values that
// end up in shell lines and links: the id and the project folder.
HistorySession at(const QString& id, const QString& project) { return session(id, "T", {}, project); }

// Looks an entry up by its title, so the tests don't depend on menu order. An entry with the right
// title but an empty action is passed over and ends in the same failure as a missing one.
void run(const QList<HistoryMenuItem>& items, const QString& title)
{
    for (const HistoryMenuItem& item : items)
        if (item.title == title && item.run) return item.run();
    ADD_FAILURE() << "no " << title.toStdString();
}

// Turns the callback into a return value. An empty outcome is itself a valid answer, so a separate
// flag tells "called with nothing" from "not called yet".
std::optional<SessionActions::Outcome> openInClaude(const HistorySession& s)
{
    bool finished = false;
    std::optional<SessionActions::Outcome> outcome;
    SessionActions::openInClaude(s, [&](std::optional<SessionActions::Outcome> o) {
        outcome = o;
        finished = true;
    });
    // The wait runs the event loop, which lets the answer arrive while the locals captured by
    // reference are still alive.
    EXPECT_TRUE(QTest::qWaitFor([&] { return finished; }, 60000));
    return outcome;
}

}  // namespace

// Each row is checked twice: as the line built directly from the command and folder, and as the
// line the menu entry hands to the terminal.
TEST(SessionActions, ShellLinesQuoteTheFolderAndTheId)
{
    const QString odd = TestHome::path() + "/it's";
    // The folder has to exist, because the line gets its cd just for a folder that is there. The
    // "gone" rows use a path that nothing creates, and they expect the bare command.
    ASSERT_TRUE(QDir().mkpath(odd));
    // Nothing can be escaped inside single quotes in a POSIX shell, so the quote is closed, an
    // escaped one added and the quoting reopened: it's becomes 'it'\''s'. The C++ literal doubles
    // the backslash.
    const QString quoted = "'" + TestHome::path() + "/it'\\''s'";
    const struct {
        QString id;
        QString folder;
        QString line;
    } table[] = {
        {"S", odd, "cd " + quoted + " && claude --resume 'S'"},
        {"S", TestHome::path() + "/gone", "claude --resume 'S'"},
        // An id from the engine is data: it never runs as a command.
        {"x; rm -rf ~", TestHome::path() + "/gone", "claude --resume 'x; rm -rf ~'"},
        {"it's", TestHome::path() + "/gone", "claude --resume 'it'\\''s'"},
    };
    FakeTerminal terminal;
    for (const auto& row : table) {
        const HistorySession s = at(row.id, row.folder);
        EXPECT_EQ(SessionActions::shellLine(SessionActions::resumeCommand(s), s.project), row.line);
        run(SessionActions::items(s, true), "Resume in Terminal");
        EXPECT_EQ(terminal.lines.last(), row.line);
    }
    // The terminal keeps the window with the user's shell once the line ends.
    EXPECT_EQ(Terminal::keptOpen("claude --resume 'S'"), "claude --resume 'S'; exec \"${SHELL:-/bin/sh}\"");
    // A terminal that cannot start is logged.
    terminal.failWith = "No such file or directory";
    // There is no result to look at here. The failure shows up just in the log, as a fixed prefix
    // followed by the error text set on the double.
    SessionActions::terminal("claude", "/nowhere");
    EXPECT_TRUE(TestHome::readLog().contains("history: Terminal: No such file or directory\n"));
}

TEST(SessionActions, DeveloperEntriesReachTheDesktop)
{
    FakeWorkspace workspace;
    FakeClipboard clipboard;
    // The space, & and # each have a meaning in a URL. Left as they are, the & would start a
    // second query item and the # would cut the folder off as a fragment.
    const HistorySession s = at("abc", "/home/a/my app&co #1");
    const auto items = SessionActions::items(s, true);
    run(items, "New Claude session in this folder");
    ASSERT_EQ(workspace.links.size(), 1);
    EXPECT_EQ(workspace.links[0].toString(QUrl::FullyEncoded), "claude://code/new?folder=/home/a/my%20app%26co%20%231");
    // Decoding has to give back the exact folder, which also rules out escaping it twice.
    EXPECT_EQ(QUrlQuery(workspace.links[0]).queryItemValue("folder", QUrl::FullyDecoded), "/home/a/my app&co #1");
    run(items, "Copy session ID");
    EXPECT_EQ(clipboard.text(), "abc");
    run(items, "Show transcript in File Manager");
    EXPECT_EQ(workspace.revealed, QStringList{s.path});
    // Without the flag a single entry is left, so the entries run above depend on it being true.
    EXPECT_EQ(SessionActions::items(s, false).size(), 1);
    // Links that do not parse are not opened.
    EXPECT_FALSE(SessionActions::open("claude://resume?session=a b"));
    EXPECT_FALSE(SessionActions::open("not a link"));
    EXPECT_EQ(workspace.links.size(), 1);
}

// The steps share one engine and one set of doubles, so links and terminal lines add up. An
// unchanged count of 1 is the proof that a step opened no further link.
TEST(SessionActions, OpenInClaudeFollowsTheEnginesAnswer)
{
    EngineRoot engine;
    FakeAlerts alerts;
    FakeWorkspace workspace;
    FakeTerminal terminal;
    const HistorySession s = at("S1", "/nowhere");
    using O = SessionActions::Outcome;

    engine.script("app-session", QJsonObject{{"stdout", R"({"here":true,"id":"APP-7"})"}});
    EXPECT_EQ(openInClaude(s), O::openInApp);
    // The link carries the id from the engine's answer, APP-7, and not the session's own S1.
    EXPECT_EQ(workspace.links.last().toString(), "claude://code/continue?session=APP-7");
    EXPECT_TRUE(alerts.shown().isEmpty());
    EXPECT_EQ(engine.callArgs().last(), QStringList({"app-session", "S1"}));

    // Another account's session, even with an id: the alert, then a terminal.
    engine.script("app-session", QJsonObject{{"stdout", R"({"here":false,"id":"APP-7"})"}});
    // The number is the position of the button to press: 0 is "Resume in Terminal", 1 is "Cancel".
    // It is set beforehand because the alert is answered while the call runs.
    alerts.answerWith(0);
    EXPECT_EQ(openInClaude(s), O::otherAccount);
    EXPECT_EQ(alerts.shown().last().message, "This session is in another Claude account's sidebar");
    EXPECT_EQ(alerts.shown().last().buttons, QStringList({"Resume in Terminal", "Cancel"}));
    EXPECT_EQ(terminal.lines, QStringList{"claude --resume 'S1'"});
    EXPECT_EQ(workspace.links.size(), 1);

    // Neither: the import offer; "Cancel" opens nothing, the first button the import link.
    for (const char* out : {R"({"here":true})", "not json", ""}) {
        engine.script("app-session", QJsonObject{{"stdout", out}});
        alerts.answerWith(1);
        // An answer without an id, one that isn't JSON and an empty one all lead to the same
        // offer, so a broken answer is handled like an unknown session.
        EXPECT_EQ(openInClaude(s), O::importOffer) << out;
        EXPECT_EQ(alerts.shown().last().message, "Bring this session into the Claude app?");
        EXPECT_EQ(alerts.shown().last().buttons, QStringList({"Import and open", "Cancel"}));
        EXPECT_EQ(workspace.links.size(), 1);
    }
    // The engine still gives the last scripted answer, the empty one. What changes is the button,
    // from "Cancel" to "Import and open".
    alerts.answerWith(0);
    EXPECT_EQ(openInClaude(s), O::importOffer);
    // The app has given no id of its own here, so the import link uses the session's id, S1.
    EXPECT_EQ(workspace.links.last().toString(), "claude://resume?session=S1");
    engine.waitUntilDone();
}

TEST(SessionActions, WithoutAnEngineRootNothingHappens)
{
    qputenv("VESK_ROOT", "");
    FakeAlerts alerts;
    FakeWorkspace workspace;
    // The callback still comes, just without an outcome, so a caller that waits for it can go on.
    // If it stayed away, the helper would report a failure after its 60 seconds.
    EXPECT_EQ(openInClaude(at("S1", "/nowhere")), std::nullopt);
    EXPECT_TRUE(alerts.shown().isEmpty());
    EXPECT_TRUE(workspace.links.isEmpty());
}

TEST(SessionActions, AmbreviveIsFoundInTheUsersOwnApplicationsOrExplained)
{
    FakeAlerts alerts;
    FakeDesktopApps apps;
    // Points the system-wide search at a folder inside the test home, so a copy installed on the
    // machine running the test can't be found.
    qputenv("XDG_DATA_DIRS", (TestHome::path() + "/system").toUtf8());
    Ambrevive::open();
    EXPECT_TRUE(apps.launched.isEmpty());
    ASSERT_EQ(alerts.shown().size(), 1);
    EXPECT_EQ(alerts.shown()[0].message, "Ambrevive isn't installed yet");
    EXPECT_EQ(alerts.shown()[0].buttons, QStringList{"OK"});

    // This is the per-user applications folder of the XDG layout. The file name has to match the
    // desktop id that the lookup below is given.
    const QString mine = TestHome::path() + "/.local/share/applications/com.dunmarra.ambrevive.desktop";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(mine).path()));
    ASSERT_TRUE(Files::writeAtomic(mine, "[Desktop Entry]\nType=Application\nName=Ambrevive\nExec=ambrevive %U\n"));
    EXPECT_EQ(DesktopApps::find(Ambrevive::desktopId), mine);
    Ambrevive::open();
    EXPECT_EQ(apps.launched, QStringList{mine});
    // The count is still the one from the first attempt, so the second launched the entry without
    // an alert.
    EXPECT_EQ(alerts.shown().size(), 1);
}
