// The "Setup" window on real widgets with a fake claude in the test home: the
// start-up offer ends in the window or in the persona setup's offer, also
// while a sign-in check is on its way; the rows as they show; Done and Later.
#include "app/Flavor.h"
#include "base/Files.h"
#include "platform/Defaults.h"
#include "setup/Setup.h"
#include "setup/SetupModel.h"
#include "setup/view/CheckRow.h"
#include "setup/view/SetupMark.h"
#include "setup/view/MirelSetup.h"
#include "setup/view/SetupChecklist.h"
#include "setup/view/SetupChecklistView.h"
#include "support/FakeClipboard.h"
#include "support/FakeTerminal.h"
#include "support/QtPrinting.h"
#include "support/Render.h"
#include "support/ScopedEnv.h"
#include "support/TestHome.h"
#include "voice/KokoroInstaller.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QByteArray planAnswer = R"({"loggedIn":true,"authMethod":"claude.ai","subscriptionType":"max","email":"a@b.c"})";
const QByteArray consoleAnswer = R"({"loggedIn":true,"authMethod":"console","email":"a@b.c"})";

void asOstrilla()
{
    TestHome::resetProcessState();
    qputenv("VESK_FLAVOR", "ostrilla");
    Flavor::current();
}

void fakeProgram(const QString& name, const QByteArray& body)
{
    const QString folder = TestHome::path() + "/.local/bin";
    QDir().mkpath(folder);
    ASSERT_TRUE(Files::writeAtomic(folder + "/" + name, "#!/bin/sh\n" + body, 0755));
}

void claudeSays(const QByteArray& json)
{
    fakeProgram("claude", "echo '" + json + "'\n");
}

bool offered() { return Defaults::shared().get(MirelSetup::offeredKey); }

bool windowShown()
{
    return SetupChecklist::window() && SetupChecklist::window()->isVisible();
}

SetupChecklistView* view()
{
    return SetupChecklist::window() ? SetupChecklist::window()->findChild<SetupChecklistView*>() : nullptr;
}

struct Reset {
    ~Reset()
    {
        SetupModel& model = SetupModel::shared();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !model.checking(); }, 30000));
        SetupChecklist::resetForTesting();
        MirelSetup::resetForTesting();
    }
};

}  // namespace

TEST(SetupChecklist, TheOfferEndsInTheWindowOrThePersonaOffer)
{
    struct Case {
        QByteArray answer;
        bool uv;
        bool checkFirst;  // a sign-in check already on its way
        bool window;
    } cases[] = {
        {consoleAnswer, true, false, true},
        {planAnswer, true, false, false},
        {planAnswer, false, false, true},  // uv missing
        {consoleAnswer, true, true, true},
        {planAnswer, true, true, false},
    };
    for (const Case& c : cases) {
        asOstrilla();
        Reset reset;
        Defaults::shared().remove(MirelSetup::offeredKey);
        claudeSays(c.answer);
        if (c.uv) fakeProgram("uv", "exit 0\n");
        else QFile::remove(TestHome::path() + "/.local/bin/uv");
        if (c.checkFirst) {
            SetupModel::shared().checkSignIn({});
            ASSERT_TRUE(SetupModel::shared().checking());
        }
        SetupChecklist::offer();
        const bool ended = QTest::qWaitFor([] { return windowShown() || offered(); }, 30000);
        EXPECT_TRUE(ended) << c.answer.constData();
        EXPECT_EQ(windowShown(), c.window) << c.answer.constData() << " uv " << c.uv << " first " << c.checkFirst;
        EXPECT_EQ(offered(), !c.window) << c.answer.constData();
    }
}

TEST(SetupChecklist, TheWindowShowsTheRowsAndLaterOrDoneClosesIt)
{
    asOstrilla();
    Reset reset;
    FakeClipboard clipboard;
    FakeTerminal terminal;
    QDir().mkpath(TestHome::path() + "/tmp");
    ScopedEnv tmp("TMPDIR", (TestHome::path() + "/tmp").toUtf8());
    claudeSays(consoleAnswer);
    fakeProgram("uv", "exit 0\n");
    SetupChecklist::offer();
    ASSERT_TRUE(QTest::qWaitFor(windowShown, 30000));
    QWidget* w = SetupChecklist::window();
    EXPECT_EQ(w->windowTitle(), "Setup");
    EXPECT_EQ(w->width(), SetupChecklistView::width);
    SetupChecklistView* v = view();
    ASSERT_TRUE(v);
    ASSERT_TRUE(QTest::qWaitFor([&] { return SetupModel::shared().console(); }, 30000));
    // Row 2: the Console account, its command with Copy, and Sign In.
    CheckRow* signin = v->row("signin");
    ASSERT_TRUE(signin);
    EXPECT_FALSE(signin->mark()->done());
    EXPECT_TRUE(signin->whyLabel()->text().startsWith("Signed in to an Anthropic Console account"));
    EXPECT_TRUE(signin->commandLine()->isVisibleTo(w));
    EXPECT_TRUE(signin->button()->isVisibleTo(w));
    EXPECT_EQ(signin->button()->text(), "Sign In");
    EXPECT_EQ(v->closeText(), "Later");
    EXPECT_TRUE(v->hintLabel()->isVisibleTo(w));
    // Row 1 is done: no button, no command.
    EXPECT_FALSE(v->row("claude")->button()->isVisibleTo(w));
    EXPECT_FALSE(v->row("claude")->commandLine()->isVisibleTo(w));
    // Sign In hands its command to a terminal.
    signin->button()->click();
    ASSERT_EQ(terminal.lines.size(), 1);
    const QStringList scripts = QDir(TestHome::path() + "/tmp").entryList(QDir::Files);
    ASSERT_EQ(scripts.size(), 1);
    EXPECT_TRUE(Files::read(TestHome::path() + "/tmp/" + scripts.first())->contains("\nclaude auth login --claudeai\n"));
    auto* noTerminal = w->findChild<QLabel*>("noTerminal");
    ASSERT_TRUE(noTerminal);
    EXPECT_FALSE(noTerminal->isVisibleTo(w));
    // The re-check runs while the window shows.
    EXPECT_TRUE(SetupModel::shared().polling());
    Render::save(Render::grab(w), "setup-console");

    // No terminal to start: the window says where the command went, and no script is left.
    terminal.failWith = "No such file or directory";
    signin->button()->click();
    EXPECT_TRUE(noTerminal->isVisibleTo(w));
    EXPECT_EQ(noTerminal->text(), Setup::noTerminalNote());
    EXPECT_EQ(clipboard.text(), "claude auth login --claudeai");
    EXPECT_EQ(QDir(TestHome::path() + "/tmp").entryList(QDir::Files), scripts);
    Render::save(Render::grab(w), "setup-no-terminal");
    // A later press that starts one takes the note away.
    terminal.failWith.clear();
    signin->button()->click();
    EXPECT_FALSE(noTerminal->isVisibleTo(w));

    // Later, while not ready: the window closes, nothing is offered.
    v->closeButton()->click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(SetupModel::shared().polling());
    EXPECT_FALSE(offered());

    // Signed in with a plan: reopened, the row ticks off and the button reads Done.
    claudeSays(planAnswer);
    SetupChecklist::show();
    EXPECT_TRUE(SetupModel::shared().polling());
    ASSERT_TRUE(QTest::qWaitFor([&] { return SetupModel::shared().ready(); }, 30000));
    EXPECT_EQ(v->closeText(), "Done");
    EXPECT_FALSE(v->hintLabel()->isVisibleTo(w));
    EXPECT_EQ(signin->whyLabel()->text(), "Max plan \u00B7 a@b.c");
    EXPECT_FALSE(signin->button()->isVisibleTo(w));
    v->closeButton()->click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(offered());
}

TEST(SetupChecklist, WithoutClaudeRowTwoWaitsForStepOne)
{
    asOstrilla();
    Reset reset;
    SetupChecklist::offer();
    ASSERT_TRUE(windowShown());
    SetupChecklistView* v = view();
    QWidget* w = SetupChecklist::window();
    CheckRow* signin = v->row("signin");
    EXPECT_EQ(signin->waitingLabel()->text(), "After step 1");
    EXPECT_TRUE(signin->waitingLabel()->isVisibleTo(w));
    EXPECT_FALSE(signin->button()->isVisibleTo(w));
    EXPECT_FALSE(signin->commandLine()->isVisibleTo(w));
    EXPECT_EQ(v->row("claude")->button()->text(), "Install");
    // Without uv the voices wait for it.
    if (!SetupModel::shared().uv()) {
        EXPECT_FALSE(v->kokoroButton()->isVisibleTo(w));
    }
}
