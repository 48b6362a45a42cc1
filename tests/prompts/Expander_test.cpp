// The expander fed key-downs through a stand-in input monitor, with the apps,
// keys and clipboard standing in and the lens files on disk.
#include "LensFixture.h"

#include "app/Access.h"
#include "app/Features.h"
#include "base/Owner.h"
#include "base/Text.h"
#include "paste/ClaudeAppSettings.h"
#include "paste/Paster.h"
#include "paste/PasterApps.h"
#include "paste/PasterSteps.h"
#include "platform/Defaults.h"
#include "prompts/Expander.h"
#include "support/ClockTimers.h"
#include "support/FakeAppRegistry.h"
#include "support/FakeClipboard.h"
#include "support/FakeInputMonitor.h"
#include "support/FakeKeySynth.h"
#include "support/FakePermissionProbe.h"

#include <QSignalSpy>

using namespace LensFixture;

namespace {

constexpr qint64 kClaudeExpander = 5151;
constexpr qint64 kEditor = 4242;

constexpr quint32 kReturn = 0xff0d, kBackSpace = 0xff08, kTab = 0xff09, kEscape = 0xff1b, kLeft = 0xff51;

}  // namespace

class ExpanderTest : public Test {
public:
    ClockTimers timers{clock};
    FakeAppRegistry apps;
    FakeClipboard clipboard;
    FakeKeySynth keys;
    FakePermissionProbe probe;
    FakeInputMonitor input;
    std::unique_ptr<Expander> expander;

    void SetUp() override
    {
        Test::SetUp();
        Paster::resetForTesting();
        PasterSteps::setSchedule(timers.schedule());
        apps.apps = {{kClaudeExpander, PasterApps::claudeApps().first(), "Claude"}, {kEditor, "org.example.editor", "Editor"}};
        apps.front(kClaudeExpander);
        keys.pasting = [this] { return clipboard.text(); };
        probe.setAccessibility(true);
        builtIn("standup", "Daily update", "Yesterday:\nToday:");
        builtIn("s", "short", "S!");
        builtIn("img", "numbered", "picture {n}");
        expander = std::make_unique<Expander>(store, true);
    }
    void TearDown() override
    {
        expander.reset();
        Paster::resetForTesting();
        PasterSteps::setSchedule({});
        Test::TearDown();
    }

    // Each character its own key, its keysym the character's code for Latin-1.
    void type(const QString& text)
    {
        for (const QString& c : Text::graphemes(text)) input.type(c.size() == 1 ? c.front().unicode() : 0x1000000, c);
    }
    void press(quint32 keysym, const QString& text = {}) { input.type(keysym, text); }
    QStringList pasted() const { return keys.sent; }
};

TEST_F(ExpanderTest, TypedAbbreviationsExpand)
{
    const QStringList standup = QStringList(8, "backspace") << "paste Yesterday:\nToday:";
    struct Row {
        const char* what;
        std::function<void(ExpanderTest&)> act;
        QStringList sent;
        QString buffer;
    };
    using T = ExpanderTest;
    const QList<Row> rows{
        {"the default abbreviation", [](T& t) { t.type(";standup"); }, standup, ""},
        {"capitals, with Shift held", [](T& t) {
             t.type(";");
             t.input.hold(InputMonitor::shift);
             t.type("STAND");
             t.input.releaseAll();
             t.type("up");
         }, standup, ""},
        {"a Delete inside", [](T& t) { t.type(";stand"); t.press(kBackSpace, "\b"); t.type("dup"); }, standup, ""},
        // The Backspaces and paste key of an expansion are no typing.
        {"our own keys between", [](T& t) {
             t.type(";stan");
             t.input.type(kBackSpace, "\b", false, true);
             t.input.hold(InputMonitor::control);
             t.input.type('v', "v", false, true);
             t.input.releaseAll();
             t.type("dup");
         }, standup, ""},
        {"words before it", [](T& t) { t.type("so here is my ;standup"); }, standup, ""},
        {"an arrow between", [](T& t) { t.type(";stan"); t.press(kLeft); t.type("dup"); }, {}, "dup"},
        {"Tab between", [](T& t) { t.type(";stan"); t.press(kTab, "\t"); t.type("dup"); }, {}, "dup"},
        {"Escape between", [](T& t) { t.type(";stan"); t.press(kEscape, "\x1b"); t.type("dup"); }, {}, "dup"},
        {"Return between", [](T& t) { t.type(";stan"); t.press(kReturn, "\r"); t.type("dup"); }, {}, "dup"},
        {"a special key's private character", [](T& t) { t.type(";stan"); t.press(0xffbe, QString(QChar(0xF704))); t.type("dup"); }, {}, "dup"},
        {"Ctrl held (Command)", [](T& t) { t.input.hold(InputMonitor::control); t.type(";standup"); }, {}, ""},
        {"Alt held (Option)", [](T& t) { t.input.hold(InputMonitor::alt); t.type(";standup"); }, {}, ""},
        {"Super held (Control)", [](T& t) { t.input.hold(InputMonitor::super); t.type(";standup"); }, {}, ""},
        {"another app in front", [](T& t) { t.apps.front(kEditor); t.type(";standup"); }, {}, ""},
        {"no app in front", [](T& t) { t.apps.front(0); t.type(";standup"); }, {}, ""},
        {"switched off", [](T& t) { t.expander->setEnabled(false); t.type(";standup"); }, {}, ""},
        {"the lenses feature off", [](T& t) { Features::set(Feature::lenses, false); t.type(";standup"); }, {}, ""},
        {"its set switched off", [](T& t) { LensSets::setOff({"Built-in"}); t.type(";standup"); }, {}, ";standup"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        keys.sent.clear();
        input.releaseAll();
        apps.front(kClaudeExpander);
        expander->setEnabled(true);
        Features::set(Feature::lenses, true);
        LensSets::setOff({});
        // Start each row from an empty buffer.
        press(kEscape, "\x1b");
        // ";s" would fire on the way to ";standup": give "s" another abbreviation here.
        store.setAbbreviation("s", "§§", std::nullopt);
        row.act(*this);
        EXPECT_EQ(pasted(), row.sent);
        EXPECT_EQ(expander->bufferForTesting(), row.buffer);
        timers.advance(1000);
    }
}

TEST_F(ExpanderTest, TheShortestAbbreviationFiresFirstAsTheUserTypes)
{
    type(";st");
    EXPECT_EQ(pasted(), (QStringList{"backspace", "backspace", "paste S!"}));
    EXPECT_EQ(expander->bufferForTesting(), "t");

    // A stored abbreviation in capitals matches either case; Delete presses count it as stored.
    keys.sent.clear();
    store.setAbbreviation("standup", "CC", std::nullopt);
    type("cc");
    EXPECT_EQ(pasted(), (QStringList{"backspace", "backspace", "paste Yesterday:\nToday:"}));

    // Each expansion moves the counter on.
    keys.sent.clear();
    type(";img");
    type(";img");
    EXPECT_EQ(keys.sent.filter("paste").size(), 2);
    EXPECT_EQ(clipboard.text(), "picture 2");
}

TEST_F(ExpanderTest, TheBufferKeepsThe32LastCharactersAsSeen)
{
    store.setAbbreviation("s", "§§", std::nullopt);
    type(QString("👍🏽").repeated(40));
    EXPECT_EQ(expander->bufferForTesting(), QString("👍🏽").repeated(32));
    press(kBackSpace, "\b");
    EXPECT_EQ(expander->bufferForTesting(), QString("👍🏽").repeated(31));
    // A name of 32 characters or more gives a default abbreviation that never fits.
    const QString longName = QString("a").repeated(32);
    builtIn(longName, "long", "never");
    type(";" + longName);
    EXPECT_TRUE(keys.sent.isEmpty());
}

TEST_F(ExpanderTest, APlainReturnInClaudeStartsThePictureNumberingOver)
{
    struct Row {
        const char* what;
        double at;
        unsigned held;
        qint64 front;
        bool enabled;
        bool startsOver;
    };
    const Row rows[] = {
        {"plain Return", 1000.0, 0, kClaudeExpander, true, true},
        {"with the expander off too", 1000.0, 0, kClaudeExpander, false, true},
        {"Shift held", 1000.0, InputMonitor::shift, kClaudeExpander, true, false},
        {"Ctrl held", 1000.0, InputMonitor::control, kClaudeExpander, true, false},
        {"another app", 1000.0, 0, kEditor, true, false},
        {"nothing numbered yet", 0.0, 0, kClaudeExpander, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Defaults::shared().set(ClaudeAppSettings::picturesAt, row.at);
        const int before = TestHome::logLines("pictures: numbering starts over").size();
        input.hold(row.held);
        apps.front(row.front);
        expander->setEnabled(row.enabled);
        press(kReturn, "\r");
        EXPECT_EQ(Defaults::shared().get(ClaudeAppSettings::picturesAt), row.startsOver ? 0.0 : row.at);
        EXPECT_EQ(TestHome::logLines("pictures: numbering starts over").size() - before, row.startsOver ? 1 : 0);
        input.releaseAll();
    }
}

TEST_F(ExpanderTest, ItWatchesOnlyOnceTrustedAndOnlyWhenLive)
{
    EXPECT_TRUE(expander->trusted());
    EXPECT_TRUE(expander->installed());
    EXPECT_EQ(input.starts, 1);

    // Not live: nothing installed, keys go by.
    expander.reset();
    Expander quiet(store, false);
    type(";standup");
    EXPECT_FALSE(quiet.installed());
    EXPECT_TRUE(keys.sent.isEmpty());

    // Without the permission it waits for the poll.
    probe.setAccessibility(false);
    Expander waiting(store, true);
    EXPECT_FALSE(waiting.trusted());
    EXPECT_FALSE(waiting.installed());
    QSignalSpy trusted(&waiting, &Expander::trustedChanged);
    probe.setAccessibility(true);
    Access::tick();
    EXPECT_TRUE(waiting.trusted());
    EXPECT_TRUE(waiting.installed());
    EXPECT_EQ(trusted.size(), 1);
    type(";standup");
    EXPECT_EQ(keys.sent.filter("paste").size(), 1);
}

TEST_F(ExpanderTest, TheLiveOneIsTheOwnersAndFoundAsCurrent)
{
    Owner owner;
    EXPECT_EQ(Expander::current(), nullptr);
    Expander& live = Expander::live();
    EXPECT_EQ(Expander::current(), &live);
    EXPECT_EQ(&Expander::live(), &live);
    EXPECT_TRUE(live.enabled());
    EXPECT_EQ(live.lenses(), LensStore::locate());
}

TEST_F(ExpanderTest, KeysTypedBehindTheAbbreviationFollowTheLens)
{
    keys.canHold = true;
    store.setAbbreviation("s", "§§", std::nullopt);
    const QStringList hold{"hold"};
    const auto erased = [](int n) { return QStringList(n, "backspace"); };
    struct Row {
        const char* what;
        std::function<void(ExpanderTest&)> behind;  // typed after the abbreviation, before the lens goes in
        QStringList sent;
        QString buffer;
    };
    using T = ExpanderTest;
    const QList<Row> rows{
        {"nothing", [](T&) {}, hold + erased(8) + QStringList{"paste Yesterday:\nToday:", "release"}, ""},
        // Already in Claude: erased with the abbreviation and pasted again behind the lens.
        {"keys that got through", [](T& t) { t.type(" Ok"); }, hold + erased(11) + QStringList{"paste Yesterday:\nToday: Ok", "release"}, " ok"},
        // Taken by the hold: the lens goes in at once, and they come again after the release.
        {"keys the hold took", [](T& t) { t.input.type(' ', " ", true); t.input.type('x', "x", true); },
         hold + erased(8) + QStringList{"paste Yesterday:\nToday:", "release"}, ""},
        {"both", [](T& t) { t.type(" "); t.input.type('x', "x", true); }, hold + erased(9) + QStringList{"paste Yesterday:\nToday: ", "release"}, " "},
        // What is no plain text cannot be taken back: the abbreviation stays.
        {"a Delete", [](T& t) { t.press(kBackSpace, "\b"); }, QStringList{"hold", "release"}, ""},
        {"Return", [](T& t) { t.press(kReturn, "\r"); }, QStringList{"hold", "release"}, ""},
        {"Ctrl held", [](T& t) { t.input.hold(InputMonitor::control); t.type("a"); t.input.releaseAll(); }, QStringList{"hold", "release"}, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        keys.sent.clear();
        press(kEscape, "\x1b");
        type(";standup");
        EXPECT_EQ(pasted(), hold);
        row.behind(*this);
        QCoreApplication::processEvents();
        EXPECT_EQ(pasted(), row.sent);
        EXPECT_EQ(expander->bufferForTesting(), row.buffer);
        timers.advance(1000);
    }
    // Where the keyboard cannot be held, the lens goes in at once as before.
    keys.canHold = false;
    keys.sent.clear();
    type(";standup");
    EXPECT_EQ(pasted(), erased(8) + QStringList{"paste Yesterday:\nToday:"});
}

TEST_F(ExpanderTest, AnAbbreviationAmongTheKeysBehindExpandsInItsTurn)
{
    keys.canHold = true;
    store.setAbbreviation("s", "§§", std::nullopt);
    const auto erased = [](int n) { return QStringList(n, "backspace"); };
    struct Row {
        const char* what;
        std::function<void(ExpanderTest&)> behind;  // typed after the abbreviation, before the lens goes in
        QString again;                              // the keys the hold took, as its release brings them back
        QStringList sent;
        QString buffer;
    };
    using T = ExpanderTest;
    const QList<Row> rows{
        {"among the keys that got through", [](T& t) { t.type(" §§ x"); }, {},
         QStringList{"hold"} + erased(13) + QStringList{"paste Yesterday:\nToday: S! x", "release"}, " x"},
        {"right behind it", [](T& t) { t.type(";standup"); }, {},
         QStringList{"hold"} + erased(16) + QStringList{"paste Yesterday:\nToday:Yesterday:\nToday:", "release"}, ""},
        {"among the keys the hold took", [](T& t) { t.type(" "); for (const QChar c : QString("§§ x")) t.input.type(c.unicode(), c, true); }, "§§ x",
         QStringList{"hold"} + erased(9) + QStringList{"paste Yesterday:\nToday: ", "release", "hold"} + erased(4) + QStringList{"paste S! x", "release"}, " x"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        keys.sent.clear();
        press(kEscape, "\x1b");
        type(";standup");
        row.behind(*this);
        QCoreApplication::processEvents();
        type(row.again);
        QCoreApplication::processEvents();
        EXPECT_EQ(pasted(), row.sent);
        EXPECT_EQ(expander->bufferForTesting(), row.buffer);
        timers.advance(1000);
    }
}

TEST_F(ExpanderTest, ALensWaitsForClaudeToReadTheOneBeforeOffTheClipboard)
{
    keys.canHold = true;
    clipboard.reads = 0;
    store.setAbbreviation("s", "§§", std::nullopt);
    const auto erased = [](int n) { return QStringList(n, "backspace"); };
    type(";standup");
    QCoreApplication::processEvents();
    keys.sent.clear();
    type("§§");
    QCoreApplication::processEvents();
    // The keyboard is not held meanwhile: the user's keys go on into Claude, and follow the lens.
    EXPECT_EQ(pasted(), QStringList{});
    type(" ok");
    timers.advance(200);
    EXPECT_EQ(pasted(), QStringList{});
    clipboard.reads = 1;
    timers.advance(50);
    QCoreApplication::processEvents();
    EXPECT_EQ(pasted(), (QStringList{"hold"} + erased(5) + QStringList{"paste S! ok", "release"}));

    // Never read: it goes in once the one before would have been taken back anyway.
    keys.sent.clear();
    type("§§");
    timers.advance(19950);
    QCoreApplication::processEvents();
    EXPECT_EQ(pasted(), QStringList{});
    timers.advance(50);
    QCoreApplication::processEvents();
    EXPECT_EQ(pasted(), (QStringList{"hold"} + erased(2) + QStringList{"paste S!", "release"}));

    // A key that types nothing while it waits leaves the abbreviation as typed, at once:
    // the next one does not wait behind it.
    keys.sent.clear();
    type("§§");
    press(kLeft);
    clipboard.reads = 2;
    type("§§");
    timers.advance(50);
    QCoreApplication::processEvents();
    EXPECT_EQ(pasted(), (QStringList{"hold"} + erased(2) + QStringList{"paste S!", "release"}));

    // The keys the release lets through bring the next abbreviation as it is made: that
    // lens too waits for this one to be read.
    keys.sent.clear();
    keys.releasing = [this] { type("§§"); };
    clipboard.reads = 3;
    type(";standup");
    QCoreApplication::processEvents();
    EXPECT_EQ(pasted(), (QStringList{"hold"} + erased(8) + QStringList{"paste Yesterday:\nToday:", "release"}));
    clipboard.reads = 4;
    timers.advance(50);
    QCoreApplication::processEvents();
    EXPECT_EQ(pasted().mid(11), (QStringList{"hold"} + erased(2) + QStringList{"paste S!", "release"}));
}
