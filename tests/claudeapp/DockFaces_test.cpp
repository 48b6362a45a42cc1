/*
 * Checks the functions that turn plain values such as counts, phases, agents and editions into the
 * texts, tints, sizes and tile counts of the dock. No widget is built here, and time is passed in
 * as seconds instead of being read from a clock. Many cases are rows of a table run through one
 * loop, so a new rule usually means a new row. The shared state is Defaults, which the agent case
 * writes midway, so the order of its checks matters.
 */
#include "app/Mirel.h"
#include "app/Palette.h"
#include "claudeapp/DockFaces.h"
#include "platform/Defaults.h"

#include <QDateTime>
#include <gtest/gtest.h>

using PhaseDockFaces = VoiceAgent::Phase;

TEST(DockFaces, TheTabIconsBadgeAndMarks)
{
    // 99 is the last count shown as it is; from 100 on the text stays "99+", however large the
    // number.
    const std::pair<int, QString> counts[] = {{1, "1"}, {5, "5"}, {99, "99"}, {100, "99+"}, {4711, "99+"}};
    for (const auto& [n, text] : counts) EXPECT_EQ(DockFaces::badgeText(n), text) << n;
    struct Case {
        int unread;
        bool working;
        DockFaces::Mark mark;
    };
    // Unread outranks working: 5 unread on a busy tab gives the unread mark, and the working mark
    // shows only at 0.
    const Case marks[] = {{0, false, DockFaces::Mark::none}, {0, true, DockFaces::Mark::working},
                          {5, true, DockFaces::Mark::unread}, {2, true, DockFaces::Mark::unread},
                          {1, false, DockFaces::Mark::unread}};
    for (const Case& c : marks) EXPECT_EQ(DockFaces::mark(c.unread, c.working), c.mark) << c.unread << c.working;
    // The sizes scale with the icon: for 64 the shadow is 0.12 × 64 = 7.68 and the badge font 0.2
    // × 64 = 12.8.
    const auto m = DockFaces::iconMetrics(64);
    EXPECT_DOUBLE_EQ(m.shadowRadius, 7.68);
    EXPECT_DOUBLE_EQ(m.badgeFont, 12.8);
    EXPECT_DOUBLE_EQ(m.badgeMinimum, 20.48);
    EXPECT_DOUBLE_EQ(m.dotInset, 6.4);
    EXPECT_DOUBLE_EQ(m.badgeInset, 4.48);
    EXPECT_EQ(DockFaces::glow(PhaseDockFaces::idle, Qt::blue).alpha(), 0);
    // QColor stores alpha as an integer, so 0.9 may not come back exactly; 0.01 is wider than one
    // 8-bit step (about 0.004).
    EXPECT_NEAR(DockFaces::glow(PhaseDockFaces::thinking, Qt::blue).alphaF(), 0.9, 0.01);
}

TEST(DockFaces, AgentNamesTintsAndTips)
{
    Agent scout{"scout", "binoculars", "Looks around", "/a/scout", std::nullopt};
    Agent chat{"chat", "bubble", "The assistant", "/a/chat", std::nullopt};
    Mission m;
    m.title = "Price watch";
    Agent mission{"mission-price-watch", "tag", "Watches prices", "/a/m", m};
    EXPECT_EQ(DockFaces::agentName(scout), "Scout");
    EXPECT_EQ(DockFaces::agentName(chat), "Mirel");
    EXPECT_EQ(DockFaces::agentName(mission), "Price watch");
    EXPECT_EQ(DockFaces::agentTint(chat), Palette::chat());
    EXPECT_EQ(DockFaces::agentTint(mission), Palette::colorOfKind(m.kind));
    // Set only after the checks above, which expect the default "Mirel". The same chat object then
    // answers "Ada", so the name comes from the setting and not from the agent.
    Defaults::shared().set(Mirel::nameKey, QString("Ada"));
    EXPECT_EQ(DockFaces::agentName(chat), "Ada");

    struct Case {
        bool working;
        int unread;
        QString tip;
    };
    // Here working outranks unread, the reverse of mark(): a busy scout with 3 unread says only
    // "working". With neither, the tip is the agent's description.
    const Case tips[] = {{true, 3, "Scout: working"}, {false, 3, "Scout: 3 new"}, {false, 0, "Looks around"}};
    for (const Case& c : tips) EXPECT_EQ(DockFaces::agentTip(scout, c.working, c.unread), c.tip);
    EXPECT_EQ(DockFaces::teamChatTip(0), "Team chat: Mirel, your missions and groups, in one place. Click again to close");
    EXPECT_EQ(DockFaces::teamChatTip(4), "Team chat: 4 new. Click again to close");
}

TEST(DockFaces, BreathingStaysWithinItsRangeAndRepeats)
{
    const double t0 = DockFaces::referenceSeconds(QDateTime(QDate(2026, 3, 2), QTime(10, 0), QTimeZone::utc()).toMSecsSinceEpoch());
    // Reference seconds count from the start of 2001 in UTC, so one second past midnight gives 1.
    EXPECT_EQ(DockFaces::referenceSeconds(QDateTime(QDate(2001, 1, 1), QTime(0, 0, 1), QTimeZone::utc()).toMSecsSinceEpoch()), 1);
    for (double t = 0; t < 5; t += 0.05) EXPECT_EQ(DockFaces::breathingScale(PhaseDockFaces::idle, t0 + t), 1.0);
    const std::pair<PhaseDockFaces, double> periods[] = {{PhaseDockFaces::listening, 1.2}, {PhaseDockFaces::thinking, 2.4}, {PhaseDockFaces::speaking, 1.8}};
    for (const auto& [phase, period] : periods) {
        EXPECT_EQ(DockFaces::breathingPeriod(phase), period);
        // Both start outside the range 1.0 to 1.06, so the first sample replaces them.
        double low = 2, high = 0;
        for (double t = 0; t < 3 * period; t += 0.01) {
            const double s = DockFaces::breathingScale(phase, t0 + t);
            low = std::min(low, s);
            high = std::max(high, s);
            // At t0's size a double resolves only about 1e-7 s, so a whole period later the scale
            // matches closely but not bit for bit.
            EXPECT_NEAR(DockFaces::breathingScale(phase, t0 + t + period), s, 1e-6);
        }
        EXPECT_GE(low, 1.0);
        EXPECT_LE(high, 1.06);
        // The bounds above would also pass for a scale stuck at 1.0; these two prove that the
        // swing reaches both ends.
        EXPECT_NEAR(low, 1.0, 1e-4);
        EXPECT_NEAR(high, 1.06, 1e-4);
    }
}

TEST(DockFaces, TheVoiceTilesTextsByPhase)
{
    struct Case {
        DockFaces::VoiceInputs in;
        QString title;
        QString detail;
    };
    const QString key = "Super + Ctrl";
    // After phase and name come the text for idle and speaking, the one for thinking, the one for
    // listening, and the shortcut. A phase ignores the others' texts: listening with "old" still
    // says "say something".
    const Case cases[] = {
        {{PhaseDockFaces::idle, "Mirel", "", "", "", key}, "Talk to Mirel", "Hold here, or Super + Ctrl"},
        {{PhaseDockFaces::idle, "Ada", "It is sunny.", "", "", key}, "Talk to Ada", "It is sunny."},
        {{PhaseDockFaces::listening, "Mirel", "old", "", "", key}, "Listening…", "say something"},
        {{PhaseDockFaces::listening, "Mirel", "", "", "what is the", key}, "Listening…", "what is the"},
        {{PhaseDockFaces::thinking, "Mirel", "", "what is the weather", "", key}, "Thinking…", "what is the weather"},
        {{PhaseDockFaces::speaking, "Mirel", "It is sunny.", "q", "", key}, "Speaking", "It is sunny."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DockFaces::voiceTitle(c.in), c.title);
        EXPECT_EQ(DockFaces::voiceDetail(c.in), c.detail);
    }
    EXPECT_EQ(DockFaces::voiceTip(key), "Hold to talk, let go to send. Or hold Super + Ctrl anywhere");
    const std::pair<PhaseDockFaces, QString> symbols[] = {{PhaseDockFaces::idle, "mic"}, {PhaseDockFaces::listening, "waveform"},
                                                 {PhaseDockFaces::thinking, "ellipsis"}, {PhaseDockFaces::speaking, "speaker.wave.2.fill"}};
    for (const auto& [phase, symbol] : symbols) EXPECT_EQ(DockFaces::voiceSymbol(phase), symbol);
}

TEST(DockFaces, TheTabAndGridByEdition)
{
    // The two counts differ so the result tells which was used: tromble takes the first, ostrilla
    // the second, and tavlin drops both along with the working mark.
    EXPECT_EQ(DockFaces::tabMarks(Flavor::tromble, 4, 9, true).unread, 4);
    EXPECT_TRUE(DockFaces::tabMarks(Flavor::tromble, 4, 9, true).working);
    EXPECT_EQ(DockFaces::tabMarks(Flavor::ostrilla, 4, 9, true).unread, 9);
    EXPECT_TRUE(DockFaces::tabMarks(Flavor::ostrilla, 4, 9, true).working);
    EXPECT_EQ(DockFaces::tabMarks(Flavor::tavlin, 4, 9, true).unread, 0);
    EXPECT_FALSE(DockFaces::tabMarks(Flavor::tavlin, 4, 9, true).working);
    EXPECT_EQ(DockFaces::sectionTitle(Flavor::tavlin), "Runs your Claude");
    EXPECT_EQ(DockFaces::sectionTitle(Flavor::tromble), "Agents");
    EXPECT_EQ(DockFaces::gridMaxHeight(875), 859);
    EXPECT_EQ(DockFaces::gridMaxHeight(std::nullopt), 884);
    // The content's height is held between 60 and the given maximum: 20 grows to 60, 400 stays,
    // 2000 stops at 859.
    EXPECT_EQ(DockFaces::gridHeight(20, 859), 60);
    EXPECT_EQ(DockFaces::gridHeight(400, 859), 400);
    EXPECT_EQ(DockFaces::gridHeight(2000, 859), 859);
    EXPECT_EQ(DockFaces::agentTiles(5, 2), 2);
    // The largest qint64 acts as no limit; cut down to an int before the comparison, it would
    // become -1 instead of leaving 5.
    EXPECT_EQ(DockFaces::agentTiles(5, std::numeric_limits<qint64>::max()), 5);
    EXPECT_EQ(DockFaces::agentTiles(5, 0), 0);
}
