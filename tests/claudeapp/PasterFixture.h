#pragma once
// The paster on doubles: apps, clipboard, keys, sounds, permissions and
// Claude's accessibility tree, with every wait on a fake clock.
#include "paste/Paster.h"
#include "paste/PasterSteps.h"
#include "platform/Accessibility.h"
#include "support/ClockTimers.h"
#include "support/FakeAccessibility.h"
#include "support/FakeAppRegistry.h"
#include "support/FakeClipboard.h"
#include "support/FakeClock.h"
#include "support/FakeKeySynth.h"
#include "support/FakePermissionProbe.h"
#include "support/FakeSounds.h"
#include "support/LogLines.h"

#include <QTest>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace PasterFixture {

inline constexpr qint64 kClaude = 5151;
inline constexpr qint64 kEditor = 4242;
inline const QString kClaudeId = QStringLiteral("com.anthropic.claudefordesktop");
inline const QString kEditorId = QStringLiteral("org.example.editor");

// Claude's window: a menu bar with Edit > Paste bound to Ctrl+V, and the message box.
struct ClaudeTree {
    FakeAccessibility& access;
    QString app, window, bar, edit, paste, box, send;
    explicit ClaudeTree(FakeAccessibility& a, bool withMenu = true, std::optional<QString> text = QString()) : access(a)
    {
        using A = Accessibility;
        app = access.addApp(kClaude);
        window = access.add(app, {.role = A::roleFrame, .states = A::bit(A::stateActive), .name = "Claude"});
        bar = access.add(window, {.role = A::roleMenuBar});
        edit = access.add(bar, {.role = A::roleMenu, .name = "Edit"});
        access.add(edit, {.role = A::roleMenuItem, .name = "Copy", .actions = {"click"}, .keyBinding = "<Control>c"});
        if (withMenu)
            paste = access.add(edit, {.role = A::roleMenuItem, .name = "Paste", .actions = {"click"}, .keyBinding = "<Control>v"});
        const QString composer = access.add(window, {.role = A::rolePanel, .name = "Composer"});
        const QString row = access.add(composer, {.role = A::rolePanel});
        box = access.add(row, {.role = A::roleText,
                               .states = A::bit(A::stateEditable) | A::bit(A::stateMultiLine) | A::bit(A::stateEnabled),
                               .name = "Prompt",
                               .text = text});
        send = access.add(row, {.role = A::rolePushButton, .name = "Send"});
        access.focus(box);
    }
    void type(const QString& text)
    {
        access.change(box, [&](FakeAccessibility::Node& n) { n.text = text; });
    }
};

class Test : public ::testing::Test {
protected:
    FakeClock clock{QDateTime(QDate(2026, 3, 10), QTime(9, 0), QTimeZone("Europe/Paris"))};
    ClockTimers timers{clock};
    FakeAppRegistry apps;
    FakeClipboard clipboard;
    FakeKeySynth keys;
    FakeSounds sounds;
    FakePermissionProbe probe;
    FakeAccessibility access;
    QStringList notices;
    QDateTime start;
    int logged = 0;

    void SetUp() override
    {
        Paster::resetForTesting();
        // Each timer's step runs with the clock at its due time until the doubles have answered it.
        PasterSteps::setSchedule([this](int ms, std::function<void()> then) {
            return timers.schedule()(ms, [this, then = std::move(then)] {
                then();
                drain();
            });
        });
        PasterSteps::setNotice([this](const QString& text, double seconds) {
            notices << QStringLiteral("%1 (%2 s)").arg(text).arg(seconds);
        });
        probe.setAccessibility(true);
        apps.apps = {{kClaude, kClaudeId, "Claude"}, {kEditor, kEditorId, "Editor"}};
        clipboard.copiedElsewhere(QStringLiteral("the user's words"));
        start = clock.now();
        logged = TestHome::logLines().size();
    }
    void TearDown() override
    {
        Paster::resetForTesting();
        PasterSteps::setNotice({});
    }

    // Until every request to the doubles has been answered (events, no time).
    void drain()
    {
        ASSERT_TRUE(QTest::qWaitFor([] { return PasterSteps::busyForTesting() == 0; }, 20000));
    }
    // Moves the clock on, each timer firing at its due time.
    void run(qint64 ms)
    {
        drain();
        timers.advance(ms);
        drain();
    }
    // The log lines since the test began, each after the milliseconds since then.
    QStringList lines() const
    {
        QStringList out;
        const QStringList all = TestHome::logLines();
        const QStringList stamped = TestHome::readLog().split('\n', Qt::SkipEmptyParts);
        for (int i = logged; i < all.size() && i < stamped.size(); ++i) {
            const QTime at = QTime::fromString(stamped[i].left(12), "HH:mm:ss.zzz");
            out << QStringLiteral("%1 %2").arg(start.time().msecsTo(at)).arg(all[i]);
        }
        return out;
    }
};

}  // namespace PasterFixture
