/*
 * Runs paste deliveries against a fake desktop and checks what they leave behind: log lines
 * prefixed with elapsed milliseconds, clipboard contents, notices, sounds, and the keys or menu
 * items pressed. A typical test builds Claude's accessibility tree, chooses the app in front,
 * starts a delivery and then steps time with run(), because the waiting, the retries and the
 * return of the user's clipboard all happen after the call has returned. The mouse-up time is
 * state shared by deliveries, set through the reference that startedAt() returns, and has to be
 * set before the delivery that should report it. The last test calls the menu step directly and
 * waits on the Qt event loop for its callback.
 */
#include "PasterFixture.h"

#include "app/AppName.h"
#include "paste/PasterApps.h"
#include "paste/PasterDelivery.h"
#include "paste/PasterSteps.h"
#include "platform/Defaults.h"

using namespace PasterFixture;


namespace {

const QByteArray kPng("\x89PNG picture bytes");

}  // namespace

// Adds nothing to the fixture's Test but a suite name; the apps, clipboard, keys, notices and
// sounds used below are inherited members.
class PasterDeliveryTest : public Test {};

// Each row is one complete delivery, and its whole log is compared, so an extra line, a missing
// line or a shifted time fails the row.
TEST_F(PasterDeliveryTest, LogSequencesOfOneDelivery)
{
    const QString paste = "paste text into " + kClaudeId;
    const QString pasteImage = "paste image into " + kClaudeId;
    // The defaults describe a plain paste into a readable, empty, focused box. A label turns the
    // row into a picture delivery with two pastes, the label first and the picture once the label
    // is seen or given up on.
    struct Row {
        const char* name;
        qint64 front;               // the app in front at the start
        bool raises = true;          // whether Claude comes forward when asked
        qint64 arrivesAt = -1;       // when Claude comes forward by itself (ms), -1 never
        bool menu = true;
        std::optional<QString> text = QString();  // the box's text; none: unreadable
        bool focused = true;
        std::optional<QString> label = std::nullopt;
        qint64 labelLandsAt = -1;     // ms, -1 never
        qint64 mouseUpAgo = -1;       // ms, -1 none
        QStringList expected;
    };
    // How the times add up: Claude arriving at 30 ms is noticed at 50, and the paste follows 150
    // ms later, at 200; never arriving gives 2050 + 150 = 2200. A label that doesn't show is
    // pasted again at 400, and the picture goes in at 800 regardless. With an unreadable box there
    // is nothing to watch, so the two pastes are simply 250 ms apart, at 350 and 600. Mouse-up
    // figures add the age at the start: 1000 + 180 = 1180.
    const QList<Row> rows{
        {"Claude in front", kClaude, true, -1, true, QString(), true, std::nullopt, -1, -1,
         {"0 " + paste, "0 focus in Claude: AXTextArea / Prompt", "0 prompt box: already focused", "0 pressed Edit > Paste"}},
        {"Claude behind", kEditor, false, 30, true, QString(), true, std::nullopt, -1, -1,
         {"0 bringing Claude forward (front was org.example.editor)", "50 Claude in front after 50ms", "200 " + paste,
          "200 focus in Claude: AXTextArea / Prompt", "200 prompt box: already focused", "200 pressed Edit > Paste"}},
        {"never in front: the menu still takes the paste", kEditor, false, -1, true, QString(), true, std::nullopt, -1, -1,
         {"0 bringing Claude forward (front was org.example.editor)",
          "2050 Claude still not in front after 2 s, pasting anyway", "2200 " + paste,
          "2200 focus in Claude: AXTextArea / Prompt", "2200 prompt box: already focused", "2200 pressed Edit > Paste"}},
        {"the box not focused: 0.1 s", kClaude, true, -1, true, QString(), false, std::nullopt, -1, -1,
         {"0 " + paste, "0 focus in Claude: AXButton / Send", "0 prompt box: found and focused",
          "100 pressed Edit > Paste"}},
        {"no menu item, Claude in front: Ctrl+V", kClaude, true, -1, false, QString(), true, std::nullopt, -1, -1,
         {"0 " + paste, "0 focus in Claude: AXTextArea / Prompt", "0 prompt box: already focused",
          "0 no Paste menu item, sent ⌘V"}},
        {"label seen at 180 ms", kClaude, true, -1, true, QString("draft"), true, QString("🖼 1 "), 170, 1000,
         {"0 " + pasteImage, "0 focus in Claude: AXTextArea / Prompt", "0 prompt box: already focused",
          "0 pressed Edit > Paste", "180 label in after 180ms", "180 pressed Edit > Paste",
          "180 label + image pasted 1180ms after mouse-up"}},
        {"label never seen", kClaude, true, -1, true, QString("draft"), true, QString("🖼 1 "), -1, 1000,
         {"0 " + pasteImage, "0 focus in Claude: AXTextArea / Prompt", "0 prompt box: already focused",
          "0 pressed Edit > Paste", "400 label not in after 400ms, pasting it again (already focused)",
          "400 pressed Edit > Paste", "800 label still not in, pasting the picture anyway", "800 pressed Edit > Paste",
          "800 image pasted 1800ms after mouse-up"}},
        {"unreadable box: fixed gap", kClaude, true, -1, true, std::nullopt, true, QString("🖼 1 "), -1, 1000,
         {"0 " + pasteImage, "0 focus in Claude: AXTextArea / Prompt", "0 prompt box: already focused",
          "350 pressed Edit > Paste", "600 pressed Edit > Paste", "600 label + image (fixed gap) pasted 1600ms after mouse-up"}},
        {"mouse-up 3 s before", kClaude, true, -1, true, QString(), true, std::nullopt, -1, 3000,
         {"0 " + paste, "0 focus in Claude: AXTextArea / Prompt", "0 prompt box: already focused",
          "0 pressed Edit > Paste", "0 text pasted 3000ms after mouse-up"}},
        {"mouse-up 12 s before: no timing", kClaude, true, -1, true, QString(), true, std::nullopt, -1, 12000,
         {"0 " + paste, "0 focus in Claude: AXTextArea / Prompt", "0 prompt box: already focused",
          "0 pressed Edit > Paste"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Called by hand to give each row a fresh start. GoogleTest also calls SetUp before the
        // body and TearDown after it, so both have to tolerate being run twice in a row.
        SetUp();
        FakeAccessibility fresh;
        // The tree works on the row's own fake, so that fake has to be declared first and outlive
        // it.
        ClaudeTree claude(fresh, row.menu, row.text);
        // Focus on the Send button makes the delivery find and focus the prompt box itself, which
        // moves the paste from 0 to 100 ms.
        if (!row.focused) fresh.focus(claude.send);
        apps.front(row.front);
        apps.raises = row.raises;
        // The age is turned into a point in time just before the delivery starts. At -1 the start
        // stays unset and no timing line is expected.
        if (row.mouseUpAgo >= 0) PasterDelivery::startedAt() = Time::nowMs() - row.mouseUpAgo;
        if (row.label) PasterDelivery::deliver("image", row.label, {{"image/png", kPng}});
        else PasterDelivery::pasteIntoClaude("words");
        drain();
        // 401 steps of 10 ms reach 4010 ms, past the slowest paste at 2200 and the clipboard's
        // return a second later. An event is applied before its step runs, so a label landing at
        // 170 can be seen at 180.
        for (qint64 t = 0; t <= 4000; t += 10) {
            if (row.arrivesAt == t) apps.front(kClaude);
            // Passes the box's full contents, draft included. A row that sets labelLandsAt must
            // also set text and label, since both are dereferenced here.
            if (row.labelLandsAt == t) claude.type(*row.text + *row.label);
            run(10);
        }
        EXPECT_EQ(lines(), row.expected) << lines().join('\n').toStdString();
        // Whatever went in, the user's words are back on the clipboard.
        EXPECT_EQ(clipboard.text(), "the user's words");
        EXPECT_TRUE(notices.isEmpty());
        // The start is used up even when it was too old to be logged, as in the 12 s row, so it
        // can't time a later paste.
        EXPECT_FALSE(PasterDelivery::startedAt().has_value());
        TearDown();
    }
}

// Without Accessibility nothing can be pressed in Claude, so the delivery ends as a copy with a
// notice and a sound.
TEST_F(PasterDeliveryTest, WithoutAccessibilityTheContentStaysOnTheClipboard)
{
    ClaudeTree claude(access);
    apps.front(kClaude);
    probe.setAccessibility(false);
    PasterDelivery::deliver("image", QString("🖼 1 "), {{"image/png", kPng}});
    // Well past the one second after which a pasted clipboard goes back, so the picture still
    // being there shows that no restore was due.
    run(3000);
    EXPECT_EQ(lines(), QStringList{"0 copied image (no Accessibility to paste it)"});
    // The picture alone, no label, and it stays.
    EXPECT_EQ(clipboard.save(), (Clipboard::Content{{"image/png", kPng}}));
    EXPECT_EQ(notices, QStringList{"Copied. Press Ctrl+V to paste it. (3 s)"});
    EXPECT_EQ(sounds.played, QStringList{"Pop"});
    EXPECT_TRUE(access.pressed.isEmpty());
    EXPECT_TRUE(keys.sent.isEmpty());
}

// With this target the copy is the result: Claude is in front with a working menu, yet nothing is
// pressed and the words stay.
TEST_F(PasterDeliveryTest, TargetClipboardCopiesAndRestoresNothing)
{
    ClaudeTree claude(access);
    apps.front(kClaude);
    Defaults::shared().setText("pasteTarget", "clipboard");
    PasterDelivery::pasteIntoClaude("words");
    run(3000);
    EXPECT_EQ(lines(), QStringList{"0 copied text to the clipboard"});
    EXPECT_EQ(clipboard.text(), "words");
    EXPECT_EQ(sounds.played, QStringList{"Pop"});
    EXPECT_TRUE(access.pressed.isEmpty());
}

TEST_F(PasterDeliveryTest, TargetsChatAndFrontPasteIntoTheAppInFront)
{
    ClaudeTree claude(access);
    for (const char* target : {"chat", "front"}) {
        SCOPED_TRACE(target);
        // Both passes expect exactly two lines at time 0, so the log and its time have to start
        // afresh for the second target.
        SetUp();
        Defaults::shared().setText("pasteTarget", target);
        apps.front(kEditor);
        PasterDelivery::pasteIntoClaude("words");
        run(2000);
        // The editor has no menu on the bus and is in front: Ctrl+V, no focusing, nothing brought forward.
        EXPECT_EQ(lines(), (QStringList{"0 paste text into org.example.editor", "0 no Paste menu item, sent ⌘V"}));
        EXPECT_EQ(keys.sent, QStringList{"paste"});
        EXPECT_TRUE(apps.activated.isEmpty());
        EXPECT_EQ(clipboard.text(), "the user's words");
        // Emptied by hand so that the second target is also checked against a single "paste".
        keys.sent.clear();
    }
}

TEST_F(PasterDeliveryTest, TheTargetSettingAndItsLabels)
{
    // Stored values match exactly, including case: "Clipboard" is not "clipboard" and falls back
    // to claude, just like an unknown word or no value.
    const struct {
        std::optional<QString> stored;
        PasterApps::Target expected;
    } cases[] = {{std::nullopt, PasterApps::Target::claude}, {"claude", PasterApps::Target::claude},
                 {"chat", PasterApps::Target::chat},         {"front", PasterApps::Target::front},
                 {"clipboard", PasterApps::Target::clipboard}, {"Clipboard", PasterApps::Target::claude},
                 {"elsewhere", PasterApps::Target::claude}};
    for (const auto& c : cases) {
        // The row before leaves its value stored, so an unset row has to remove the key rather
        // than skip the write.
        if (c.stored) Defaults::shared().setText("pasteTarget", *c.stored);
        else Defaults::shared().remove("pasteTarget");
        EXPECT_EQ(PasterApps::target(), c.expected) << c.stored.value_or("unset").toStdString();
    }
    Defaults::shared().setBool("pasteTarget", true);  // not a text: as unset
    EXPECT_EQ(PasterApps::target(), PasterApps::Target::claude);
    QStringList labels;
    // Joined in the order targets() returns them, so the expected list pins the order as well as
    // the stored names and labels.
    for (PasterApps::Target t : PasterApps::targets()) labels << PasterApps::rawValue(t) + ": " + PasterApps::label(t);
    const QString name = AppName::shown();
    EXPECT_EQ(labels, (QStringList{"claude: Claude's message box (" + name + "'s Chat if Claude is closed)", "chat: " + name + "'s Chat",
                                   "front: The app in front",
                                   "clipboard: Clipboard (you press Ctrl+V where you want it)"}));
}

// The app list is replaced, leaving no Claude process. The delivery stops before it touches the
// clipboard, so the user's words are never displaced.
TEST_F(PasterDeliveryTest, ClaudeNotRunningPastesNothing)
{
    apps.apps = {{kEditor, kEditorId, "Editor"}};
    apps.front(kEditor);
    PasterDelivery::pasteIntoClaude("words");
    run(2000);
    EXPECT_EQ(lines(), QStringList{"0 Claude not running, nothing pasted"});
    EXPECT_EQ(clipboard.text(), "the user's words");
    EXPECT_TRUE(keys.sent.isEmpty());
}

// A menu item is pressed in Claude itself, but a key goes to whichever app is in front, here the
// editor. With no menu item and Claude behind, the words are therefore left on the clipboard for
// the user to paste.
TEST_F(PasterDeliveryTest, NoKeyGoesToAnotherAppWhenClaudeNeverComesForwardAndHasNoMenu)
{
    ClaudeTree claude(access, false);
    apps.front(kEditor);
    apps.raises = false;
    PasterDelivery::pasteIntoClaude("words");
    // Ends 1800 ms after the attempt at 2200, so a restore after one second would already have
    // replaced the words.
    run(4000);
    EXPECT_EQ(lines(), (QStringList{"0 bringing Claude forward (front was org.example.editor)",
                                    "2050 Claude still not in front after 2 s, pasting anyway",
                                    "2200 paste text into " + kClaudeId, "2200 focus in Claude: AXTextArea / Prompt",
                                    "2200 prompt box: already focused",
                                    "2200 no Paste menu item and Claude not in front: no ⌘V sent, left on the clipboard"}));
    EXPECT_TRUE(keys.sent.isEmpty());
    EXPECT_EQ(clipboard.text(), "words");
    EXPECT_EQ(notices, QStringList{"Copied. Press Ctrl+V to paste it. (3 s)"});
    EXPECT_EQ(sounds.played, QStringList{"Pop"});
}

TEST_F(PasterDeliveryTest, TheClipboardComesBackAfterOneSecondOnlyWhileUnchanged)
{
    ClaudeTree claude(access);
    apps.front(kClaude);
    // Two formats, neither of them plain text, so a restore that kept only text would fail the
    // comparison.
    const Clipboard::Content original{{"image/png", kPng}, {"text/uri-list", "file:///tmp/a.png\r\n"}};
    struct Step {
        const char* name;
        std::optional<Clipboard::Content> before;  // none: an empty clipboard
        bool userCopies;
        Clipboard::Content after;
    };
    const Step steps[] = {
        {"every format back", original, false, original},
        {"an empty clipboard stays empty", Clipboard::Content{}, false, Clipboard::Content{}},
        {"the user copied meanwhile", original, true, Clipboard::textContent("copied later")},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        clipboard.copiedElsewhere(*step.before);
        PasterDelivery::pasteIntoClaude("words");
        // The two runs bracket the restore: at 990 ms the pasted words must still be there, at
        // 1010 ms they must be gone. A copy made in between belongs to the user and must survive.
        run(990);
        EXPECT_EQ(clipboard.text(), "words");
        if (step.userCopies) clipboard.copiedElsewhere("copied later");
        run(20);
        EXPECT_EQ(clipboard.save(), step.after);
    }
}

// The second delivery starts while the clipboard holds "first". It has to bring back what was
// there before both, not what it found.
TEST_F(PasterDeliveryTest, OverlappingDeliveriesEndWithTheOriginalClipboard)
{
    ClaudeTree claude(access);
    apps.front(kClaude);
    PasterDelivery::pasteIntoClaude("first");
    run(500);
    PasterDelivery::pasteIntoClaude("second");  // while the first one's restore is pending
    // Now at 1100 ms: the first restore, due at 1000, must not have replaced "second", whose own
    // second runs until 1500.
    run(600);
    EXPECT_EQ(clipboard.text(), "second");
    run(1000);
    EXPECT_EQ(clipboard.text(), "the user's words");

    // A labelled picture under way while a text is pasted: neither the label nor the picture is left.
    claude.type("draft");
    PasterDelivery::deliver("image", QString("🖼 1 "), {{"image/png", kPng}});
    // Started with no time run since the picture's delivery, so the two overlap from the start.
    PasterDelivery::pasteIntoClaude("third");
    run(3000);
    EXPECT_EQ(clipboard.text(), "the user's words");
}

// The typed trigger is removed by one backspace per character before the paste, so the order of
// the keys matters. They are checked before any time runs: they must be sent within the call
// itself.
TEST_F(PasterDeliveryTest, ReplacingATypedTrigger)
{
    for (const int deleting : {0, 3}) {
        SCOPED_TRACE(deleting);
        keys.sent.clear();
        PasterDelivery::paste("expanded", deleting);
        QStringList expected(deleting, "backspace");
        expected << "paste";
        EXPECT_EQ(keys.sent, expected);
        EXPECT_EQ(clipboard.text(), "expanded");
        run(1000);
        EXPECT_EQ(clipboard.text(), "the user's words");
    }
    // Unlike the deliveries above, this route writes no log lines.
    EXPECT_TRUE(lines().isEmpty());
}

TEST_F(PasterDeliveryTest, WhereReadsShowTheClipboardComesBackOnlyOnceTheAppReadThePaste)
{
    // A busy app reads the clipboard late: putting the user's back before would lose the paste.
    clipboard.reads = 0;
    PasterDelivery::paste("expanded", 0);
    // Three times the usual one-second delay, and still no restore, because the read count has not
    // moved.
    run(3000);
    EXPECT_EQ(clipboard.text(), "expanded");
    clipboard.reads = 1;
    run(50);
    EXPECT_EQ(clipboard.text(), "the user's words");

    // Never read: it still comes back, twenty seconds on.
    PasterDelivery::paste("expanded", 0);
    // The count is still 1 from the first paste, and that earlier read must not pass for a read of
    // this one. The restore comes at 19950 + 50 = 20000 ms.
    run(19950);
    EXPECT_EQ(clipboard.text(), "expanded");
    run(50);
    EXPECT_EQ(clipboard.text(), "the user's words");
}

TEST_F(PasterDeliveryTest, OnlyTheFirstPasteAfterAMouseUpIsTimed)
{
    ClaudeTree claude(access);
    apps.front(kClaude);
    PasterDelivery::startedAt() = Time::nowMs() - 2500;
    PasterDelivery::pasteIntoClaude("one");
    // Long enough for the first clipboard restore to finish, so the pastes don't overlap. Had the
    // start been kept, the second paste would report about 4000 ms.
    run(1500);
    PasterDelivery::pasteIntoClaude("two");
    run(1500);
    EXPECT_EQ(TestHome::logLines().filter("after mouse-up"), QStringList{"text pasted 2500ms after mouse-up"});
}

// The item is called "Paste" and can be clicked in every row, so only its key binding decides
// whether it is pressed. The search also has to go below the first level of a menu.
TEST_F(PasterDeliveryTest, TheMenuItemBoundToCtrlVIsPressedInAnyMenu)
{
    using A = Accessibility;
    struct Row {
        const char* name;
        QString binding;
        bool inSubmenu;
        bool pressed;
    };
    const Row rows[] = {
        {"Ctrl+V in Edit", "<Control>v", false, true},
        {"one level deeper", "<Control>v", true, true},
        {"Ctrl+Shift+V is not Paste", "<Control><Shift>v", false, false},
        {"no binding", "", false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FakeAccessibility tree;
        const QString app = tree.addApp(kClaude);
        const QString window = tree.add(app, {.role = A::roleFrame, .states = A::bit(A::stateActive)});
        const QString bar = tree.add(window, {.role = A::roleMenuBar});
        tree.add(bar, {.role = A::roleMenu, .name = "File"});
        const QString edit = tree.add(bar, {.role = A::roleMenu, .name = "Edit"});
        const QString under = row.inSubmenu ? tree.add(edit, {.role = A::roleMenu}) : edit;
        const QString item = tree.add(under, {.role = A::roleMenuItem, .name = "Paste", .actions = {"click"}, .keyBinding = row.binding});
        // Optional, so that "not answered yet" can be told from an answer of false.
        std::optional<bool> answer;
        PasterSteps::pressMenuPaste(kClaude, [&](bool ok) { answer = ok; });
        // The answer arrives through the event loop, so the test has to spin it. ASSERT stops the
        // test on a timeout, before the empty optional is dereferenced and while the callback's
        // target still exists.
        ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 20000));
        EXPECT_EQ(*answer, row.pressed);
        EXPECT_EQ(tree.pressed, row.pressed ? QStringList{item} : QStringList{});
    }
    FakeAccessibility nobody;
    std::optional<bool> none;
    // No app has this pid in the tree. The callback must still come, with false, or a delivery
    // waiting on it would never go on to its next step.
    PasterSteps::pressMenuPaste(99, [&](bool ok) { none = ok; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return none.has_value(); }, 20000));
    EXPECT_FALSE(*none);
}
