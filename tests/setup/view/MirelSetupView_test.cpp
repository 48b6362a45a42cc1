// The persona setup wizard on real widgets: what each step shows as the bot is
// connected, greeted and given a goal, the one window, and the one-time offer.
#include "agents/AgentStore.h"
#include "app/Appearance.h"
#include "app/Features.h"
#include "app/Mirel.h"
#include "platform/Defaults.h"
#include "setup/MirelSetupModel.h"
#include "setup/view/MirelSetup.h"
#include "setup/view/MirelSetupView.h"
#include "support/ClockTimers.h"
#include "support/EngineRoot.h"
#include "support/FakeClipboard.h"
#include "support/FakeClock.h"
#include "support/FakeWorkspace.h"
#include "support/LiveTimers.h"
#include "support/QtPrinting.h"
#include "support/Render.h"
#include "support/TestHome.h"
#include "telegram/Bridge.h"
#include "telegram/Telegram.h"
#include "ui/CaretRest.h"

#include <QApplication>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QDateTime tuesdayNoon(QDate(2026, 3, 10), QTime(12, 0), Qt::LocalTime);

struct WizardView {
    // With the bridge's own change notices, as the program's wizard has them.
    explicit WizardView(bool liveNotices = false) : liveNotices(liveNotices) { store.claude().setSearch({{}, {}, 5000}); }
    bool liveNotices;
    FakeClock clock{tuesdayNoon};
    FakeClipboard clipboard;
    FakeWorkspace workspace;
    EngineRoot root;
    AgentStore store{TestHome::dataFolder(), root.path()};
    std::function<void(const std::optional<QString>&)> pending;
    QStringList shared;
    MirelSetupModel model{store, bridge()};
    MirelSetupView view{model};

    MirelSetupModel::Bridge bridge()
    {
        MirelSetupModel::Bridge b{[this](const QString&, std::function<void(const std::optional<QString>&)> done) {
                                      pending = std::move(done);
                                  },
                                  [this](const QString& text) { shared << text; }};
        if (liveNotices) b.watch = MirelSetupModel::Bridge::live().watch;
        return b;
    }
    ~WizardView()
    {
        Telegram::setStandInForTesting(std::nullopt);
        EXPECT_TRUE(root.waitUntilDone());
    }

    // Visible texts of labels and buttons, in the view's order.
    QStringList shown() const
    {
        QStringList out;
        for (QWidget* w : view.findChildren<QWidget*>()) {
            if (!w->isVisibleTo(&view)) continue;
            if (auto* l = qobject_cast<QLabel*>(w); l && !l->text().isEmpty()) out << l->text();
            if (auto* b = qobject_cast<QAbstractButton*>(w); b && !b->text().isEmpty()) out << b->text();
        }
        return out;
    }
    QPushButton* button(const QString& text) const
    {
        for (QPushButton* b : view.findChildren<QPushButton*>())
            if (b->text() == text && b->isVisibleTo(&view)) return b;
        return nullptr;
    }
    void save(const QString& name)
    {
        for (const bool dark : {false, true}) {
            QApplication::setPalette(Appearance::palette(dark));
            // Steps shown or hidden since the last picture lay out again first, level by level.
            for (int i = 0; i < 8; ++i) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            Render::save(Render::grab(&view, QSize(MirelSetupView::width, view.sizeHint().height())),
                         "MirelSetupView-" + name + (dark ? "-dark" : "-light"));
        }
        QApplication::setPalette(Appearance::palette(false));
    }
};

}  // namespace

TEST(MirelSetupView, EachStepFollowsTheBotItsOwnerAndTheGoal)
{
    Defaults::shared().set(Mirel::nameKey, QString());
    WizardView w;
    const QStringList fresh = w.shown();
    EXPECT_TRUE(fresh.contains("Set up Mirel on your phone"));
    EXPECT_TRUE(fresh.contains("Give it a name, like"));
    EXPECT_TRUE(fresh.contains("Later"));
    EXPECT_FALSE(fresh.contains("Waiting for your message…"));
    ASSERT_TRUE(w.button("Use"));
    EXPECT_FALSE(w.button("Use")->isEnabled());
    ASSERT_TRUE(w.button("Open your bot"));
    EXPECT_FALSE(w.button("Open your bot")->isEnabled());
    EXPECT_FALSE(w.button("Next")->isEnabled());
    w.save("fresh");

    // Typing a name shows at once in the header.
    w.model.setName("Ada");
    EXPECT_TRUE(w.shown().contains("Set up Ada on your phone"));

    // A refused token says so under the field.
    w.model.setToken("12345:" + QString(30, 'a'));
    w.button("Use")->click();
    w.pending(std::nullopt);
    EXPECT_TRUE(w.shown().contains(MirelSetupModel::refusedText()));

    // Accepted: connected, the picture to drag, and the wait for a first message.
    w.button("Use")->click();
    w.pending(QStringLiteral("ada_bot"));
    QStringList connected = w.shown();
    EXPECT_TRUE(connected.contains("Connected: @ada_bot"));
    EXPECT_FALSE(connected.contains("Open BotFather"));
    EXPECT_TRUE(connected.contains("Waiting for your message…"));
    ASSERT_TRUE(w.button("Open @ada_bot"));
    w.button("Open @ada_bot")->click();
    EXPECT_EQ(w.workspace.links, QList<QUrl>{QUrl("https://t.me/ada_bot")});
    w.save("connected");

    // A draft waits for the owner before it can start.
    w.root.script("draft-mission", QJsonObject{{"stdout", R"({"title": "Find a cafe", "kind": "task"})"}});
    w.model.setGoal("find a cafe");
    w.button("Next")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.model.draft().has_value(); }, 30000));
    EXPECT_TRUE(w.shown().contains("Task · once, now"));
    EXPECT_FALSE(w.button("Start")->isEnabled());

    // The owner wrote: greeted, Done, and Start.
    Telegram::StandIn bridge;
    bridge.configured = true;
    bridge.botName = QStringLiteral("ada_bot");
    bridge.ownerName = QStringLiteral("Sam");
    Telegram::setStandInForTesting(bridge);
    w.view.refresh();
    const QStringList greeted = w.shown();
    EXPECT_TRUE(greeted.contains("Ada said hello to you (Sam), and answers only you."));
    EXPECT_TRUE(greeted.contains("Done"));
    EXPECT_TRUE(w.button("Start")->isEnabled());
    w.save("draft");

    w.button("Start")->click();
    EXPECT_TRUE(w.shown().contains("Started: Find a cafe. Its first report is on the way to Telegram."));
    EXPECT_EQ(w.shared.size(), 1);
    w.save("started");
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.root.callArgs().size() >= 3; }, 30000));
}

TEST(MirelSetupView, TheOwnersFirstMessageShowsAtOnce)
{
    Defaults::shared().set(Mirel::nameKey, QString());
    WizardView w(true);
    Telegram::StandIn bridge;
    bridge.configured = true;
    bridge.botName = QStringLiteral("ada_bot");
    Telegram::setStandInForTesting(bridge);
    w.model.setBot(QStringLiteral("ada_bot"));
    EXPECT_TRUE(w.shown().contains("Waiting for your message…"));
    EXPECT_TRUE(w.shown().contains("Later"));

    // The bridge records the owner and says so; nothing else touches the wizard.
    bridge.ownerName = QStringLiteral("@jo");
    Telegram::setStandInForTesting(bridge);
    Q_EMIT Telegram::shared().changed();
    const QStringList greeted = w.shown();
    EXPECT_TRUE(greeted.contains("Mirel said hello to you (@jo), and answers only you.")) << greeted.join(" | ").toStdString();
    EXPECT_FALSE(greeted.contains("Waiting for your message…"));
    EXPECT_TRUE(greeted.contains("Done"));
}

TEST(MirelSetupView, ChangeBringsBackTheGoalField)
{
    WizardView w;
    w.root.script("draft-mission", QJsonObject{{"stdout", R"({"title": "Cafe", "kind": "watch"})"}});
    w.model.setGoal("cafe");
    w.model.makeDraft();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.model.draft().has_value(); }, 30000));
    EXPECT_TRUE(w.shown().contains("Watch · Every 4 hours"));
    for (QAbstractButton* b : w.view.findChildren<QAbstractButton*>())
        if (b->text() == "Change") b->click();
    EXPECT_FALSE(w.model.draft());
    QLineEdit* goal = nullptr;
    for (QLineEdit* e : w.view.findChildren<QLineEdit*>())
        if (e->placeholderText().startsWith("e.g.")) goal = e;
    ASSERT_TRUE(goal);
    EXPECT_TRUE(goal->isVisibleTo(&w.view));
    EXPECT_EQ(goal->text(), "cafe");
}

TEST(MirelSetup, TheOfferIsMadeOnceAndOpensOneWindow)
{
    FakeClock clock(tuesdayNoon);
    ClockTimers timers(clock);
    Defaults::shared().remove(MirelSetup::offeredKey);

    // Not allowed in the lite set: nothing, and the offer is still to make.
    Features::shared().setVorlitPreview(true);
    MirelSetup::offer(timers.schedule());
    EXPECT_FALSE(Defaults::shared().get(MirelSetup::offeredKey));
    Features::shared().setVorlitPreview(false);

    // A bot set up already: nothing.
    Telegram::StandIn bridge;
    bridge.configured = true;
    Telegram::setStandInForTesting(bridge);
    MirelSetup::offer(timers.schedule());
    EXPECT_FALSE(Defaults::shared().get(MirelSetup::offeredKey));
    Telegram::setStandInForTesting(std::nullopt);

    MirelSetup::offer(timers.schedule());
    EXPECT_TRUE(Defaults::shared().get(MirelSetup::offeredKey));
    timers.advance(1499);
    EXPECT_FALSE(MirelSetup::window());
    timers.advance(1);
    QWidget* window = MirelSetup::window();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->width(), MirelSetupView::width);
    EXPECT_EQ(window->windowTitle(), Mirel::name());

    // Closed at once: a second offer does nothing; opening again reuses the window.
    window->close();
    MirelSetup::offer(timers.schedule());
    timers.advance(5000);
    EXPECT_FALSE(window->isVisible());
    MirelSetup::show();
    MirelSetup::show();
    EXPECT_EQ(MirelSetup::window(), window);
    EXPECT_TRUE(window->isVisible());
    int windows = 0;
    for (QWidget* top : QApplication::topLevelWidgets()) windows += top->findChild<MirelSetupView*>() != nullptr;
    EXPECT_EQ(windows, 1);
    MirelSetup::resetForTesting();
}

// The wizard left open while the user is elsewhere wakes nothing: its clipboard watch
// rests with the caret. Back in the program, it looks at once and takes the token
// copied meanwhile.
TEST(MirelSetupView, TheClipboardWatchRestsWithTheCaret)
{
    LiveTimers live;
    CaretRest caret(qGuiApp);
    WizardView w;
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    w.view.show();
    EXPECT_TRUE(w.model.watching());

    const auto fast = [&] {
        QList<LiveTimers::Timer> out;
        for (const LiveTimers::Timer& t : live.timers())
            if (t.intervalMs < 30000) out << t;
        return out;
    };
    struct Case {
        Qt::ApplicationState state;
        bool watching;
    };
    for (const Case& c : {Case{Qt::ApplicationInactive, false}, Case{Qt::ApplicationActive, true},
                          Case{Qt::ApplicationHidden, false}}) {
        SCOPED_TRACE(int(c.state));
        Q_EMIT qGuiApp->applicationStateChanged(c.state);
        EXPECT_EQ(w.model.watching(), c.watching);
        if (!c.watching) EXPECT_TRUE(fast().isEmpty()) << qPrintable(LiveTimers::list(fast()));
    }

    // Copied in another program while the wizard rests: taken on the way back.
    const QString token = QStringLiteral("12345:") + QString(30, QLatin1Char('a'));
    w.clipboard.copiedElsewhere(token);
    EXPECT_FALSE(w.pending);
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_TRUE(w.model.watching());
    EXPECT_EQ(w.model.token(), token);
    ASSERT_TRUE(w.pending);
    w.pending(std::nullopt);
    w.view.hide();
    EXPECT_FALSE(w.model.watching());
}
