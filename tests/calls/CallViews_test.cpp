// The call's widgets: the header's call button, the speaker ring and the call bar.
#include "CallBench.h"

#include "FakeCapture.h"
#include "calls/CallBarModel.h"
#include "calls/CallTexts.h"
#include "calls/view/CallBar.h"
#include "calls/view/CallButton.h"
#include "calls/view/SpeakerRing.h"
#include "app/Appearance.h"
#include "app/Palette.h"
#include "support/QtPrinting.h"
#include "support/ScopedEnv.h"
#include "teamchat/TeamChat.h"
#include "teamchat/view/TeamThread.h"
#include "ui/Symbols.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSignalSpy>
#include <QMenu>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Separators come out as a dash, so one comparison of lists checks the titles, their order and
// their grouping.
QStringList menuTitles(const QMenu* menu)
{
    QStringList out;
    for (const QAction* a : menu->actions()) out << (a->isSeparator() ? QString("—") : a->text());
    return out;
}

}  // namespace

TEST(CallButton, VideoCallStartsWithTheCameraAndNoScreenAndTheButtonHidesForItsOwnChat)
{
    CallBench bench;
    AgentCall& call = bench.make();
    // Built before any call exists; the button must follow the call's start and end by itself from
    // here on.
    CallButton button(ChatID::mirel(), "Mirel", bench.store(), call);
    button.show();
    EXPECT_EQ(button.toolTip(), "Call Mirel: talk out loud, all on this computer");
    EXPECT_EQ(menuTitles(button.choices()), (QStringList{"Audio Call", "Video Call"}));
    EXPECT_FALSE(button.isHidden());
    // The video choice's icon takes the grey of a new appearance.
    for (const bool dark : {true, false}) {
        QApplication::setPalette(Appearance::palette(dark));
        // The new palette reaches the widgets through events, and handling one round may post
        // more, hence two.
        for (int i = 0; i < 2; ++i) QCoreApplication::processEvents();
        const QColor grey = Palette::secondary(dark ? Palette::Tone::dark : Palette::Tone::light);
        // The icons are compared as drawn pixels, since two QIcon objects cannot be compared
        // directly. The grey must be that of the appearance just set, so an icon drawn once and
        // kept would fail in one of the two rounds.
        EXPECT_EQ(button.choices()->actions()[1]->icon().pixmap(16).toImage(),
                  Symbols::icon(QStringLiteral("video"), grey, 16).pixmap(16).toImage())
            << dark;
    }
    button.choices()->actions()[1]->trigger();
    // Starting a call asks for permission first, and the fake recogniser leaves that question open
    // until the test answers it.
    bench.recognizer.answerPermissions(true);
    ASSERT_EQ(call.chat(), ChatID::mirel());
    EXPECT_TRUE(call.camera());
    EXPECT_FALSE(call.screen());
    EXPECT_TRUE(bench.camera.running());
    EXPECT_TRUE(button.isHidden());

    // Another chat's button stays while this call runs, and hides when not callable.
    CallButton other(ChatID::mission("watcher"), "  Watcher ", bench.store(), call);
    // This button is for a different chat, so the call now running does not concern it.
    EXPECT_FALSE(other.isHidden());
    // The name goes into the tip exactly as given, with its spaces.
    EXPECT_EQ(other.toolTip(), "Call   Watcher : talk out loud, all on this computer");
    // Not being callable hides the button by itself, whichever chat is on a call.
    other.setCallable(false);
    EXPECT_TRUE(other.isHidden());
    call.end();
    EXPECT_FALSE(button.isHidden());
}

TEST(SpeakerRing, TheGlowFollowsTheVoiceOrPulsesAndTheTimerRunsOnlyWhileLit)
{
    // The glow reaches from 6 in silence to 24 at full level, and an unlit ring stays at 6
    // whatever the level.
    EXPECT_DOUBLE_EQ(SpeakerRing::reach(true, false, 1.0, 0), 24);
    EXPECT_DOUBLE_EQ(SpeakerRing::reach(true, false, 0.0, 0), 6);
    EXPECT_DOUBLE_EQ(SpeakerRing::reach(false, false, 1.0, 0), 6);
    // The pulse ignores the level and swings with time between 7.8 and 15, that is 3.6 to either
    // side of 11.4. One swing takes 2.4 s, so the top comes at a quarter of it (0.6 s), the bottom
    // at three quarters (1.8 s), and 0.6 + 2.4 s is at the top again.
    EXPECT_NEAR(SpeakerRing::reach(false, true, 0, 0.6), 15, 1e-9);   // the pulse's top
    EXPECT_NEAR(SpeakerRing::reach(false, true, 0, 1.8), 7.8, 1e-9);  // and its bottom
    EXPECT_NEAR(SpeakerRing::reach(false, true, 0, 0.6 + 2.4), 15, 1e-9);

    SpeakerRing ring(new QWidget);
    EXPECT_FALSE(ring.animating());
    ring.set(true, false, [] { return 0.5f; });
    EXPECT_TRUE(ring.animating());
    EXPECT_EQ(ring.colour(), Palette::system(Palette::System::blue));
    ring.set(true, true, [] { return 0.5f; });
    EXPECT_EQ(ring.colour(), Palette::system(Palette::System::purple));
    // No level source is passed along with the switch-off, so the ring must not ask for a level
    // while it is unlit.
    ring.set(false, false, {});
    EXPECT_FALSE(ring.animating());
}

TEST(CallBar, TheTilesButtonsAndTextsFollowTheCall)
{
    CallBench bench;
    FakeCapture capture;
    AgentCall& call = bench.make();
    bench.startAndGreet(ChatID::mirel());
    CallBar bar(call, bench.voice);
    // The bar's height depends on its width, and the tiles are measured below, so it gets its real
    // size first.
    bar.resize(900, bar.heightFor(900));
    EXPECT_EQ(bar.tileRects().size(), 2);
    EXPECT_EQ(bar.grid()->height(), 206);
    // There are two tiles but one ring: the agent's tile has it, the user's own has none.
    EXPECT_EQ(bar.rings().size(), 1);
    EXPECT_TRUE(bar.rings()[0]->active()) << "the greeting is being spoken";
    EXPECT_EQ(bar.phaseLabel()->text(), "speaking");
    EXPECT_EQ(bar.micButton()->toolTip(), "Mute");
    EXPECT_EQ(bar.cameraButton()->toolTip(), "Camera on");
    EXPECT_EQ(bar.screenButton()->toolTip(), "Share your screen or a window");
    EXPECT_EQ(bar.hangUpButton()->toolTip(), "End the call");
    EXPECT_TRUE(bar.stackLabel()->text().startsWith("Speech recognition, on this computer · "));

    // The click goes through the call and comes back to the button, whose tip names what the next
    // click will do, not the present state.
    bar.micButton()->click();
    EXPECT_TRUE(call.muted());
    EXPECT_EQ(bar.micButton()->toolTip(), "Unmute");
    QStringList tags;
    for (QLabel* t : bar.tags()) tags << t->text();
    EXPECT_EQ(tags, (QStringList{"Mirel", "You"}));

    // The shared screen gets a tile of its own. The third tile opens a second row, which takes the
    // grid from 206 to 404 in height.
    call.shareScreen(ScreenShare::Target::display());
    EXPECT_EQ(bar.tileRects().size(), 3);
    EXPECT_EQ(bar.grid()->height(), 404);
    EXPECT_EQ(bar.screenButton()->toolTip(), "Sharing Entire screen");
    EXPECT_TRUE(bar.stackLabel()->text().startsWith("Screen: a screenshot with each turn · "));
    // The greeting was still being spoken until here. Its end must change the phase text, the line
    // and the ring together.
    bench.finishSpeech();
    EXPECT_EQ(bar.phaseLabel()->text(), "listening");
    EXPECT_EQ(bar.lineLabel()->text(), "Say something. It sends when you pause.");
    EXPECT_FALSE(bar.rings()[0]->animating());

    // The window list is handed in, so the menu does not depend on what is open on the computer.
    // An entry joins the program and the window title; 3 is the window's id.
    QMenu* menu = CallBar::shareMenu(call, {{3, "Editor", "notes.txt"}}, &bar);
    EXPECT_EQ(menuTitles(menu), (QStringList{"Entire Screen", "—", "Editor: notes.txt", "—", "Stop Sharing"}));
    // Separators count as actions too: 0 is the entire screen, 2 the window and 4 Stop Sharing.
    menu->actions()[2]->trigger();
    // The tip has the window's title alone, without the "Editor" that the menu puts before it.
    EXPECT_EQ(bar.screenButton()->toolTip(), "Sharing notes.txt");
    menu->actions()[4]->trigger();
    EXPECT_FALSE(call.screen());
    EXPECT_EQ(bar.tileRects().size(), 2);
    EXPECT_EQ(bench.callLog().last(), "call: sharing stopped");

    bar.hangUpButton()->click();
    EXPECT_FALSE(call.chat());
}

TEST(CallBar, InAGroupOnlyTheSpeakerIsLit)
{
    CallBench bench;
    // Has to be set before preview(), which builds the group from it.
    ScopedEnv agents("VESK_RENDER_AGENTS", "8");
    AgentCall& call = bench.make();
    call.preview(ChatID::mirel(), bench.store(), true, true);
    CallBar bar(call, bench.voice);
    bar.resize(900, bar.heightFor(900));
    EXPECT_EQ(bar.tileRects().size(), 10);
    EXPECT_EQ(bar.grid()->height(), 482);
    // Eight agents have a ring each; the other two of the ten tiles have none. The ASSERT keeps
    // the loop below inside the list.
    ASSERT_EQ(bar.rings().size(), 8);
    // Checks all eight rings, so it fails both when the speaker at index 1 is dark and when anyone
    // else is lit.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(bar.rings()[i]->active(), i == 1) << i;
    EXPECT_EQ(bar.speakerLabel()->text(), call.speaker().value_or(""));
    EXPECT_FALSE(bar.speakerLabel()->isHidden());
}

TEST(CallBar, ComesOverTheThreadWhileThisChatIsOnACallAndTheButtonSitsBeforeMore)
{
    CallBench bench;
    TeamThread thread(ChatID::mirel(), bench.store(), TeamChat::state(), bench.voice);
    thread.resize(900, 700);
    // The thread is never shown in this test, so its layout has to be run by hand. Otherwise the
    // positions compared below would not have been worked out yet.
    thread.layout()->activate();
    ASSERT_GT(thread.scrollArea()->y(), 0);
    auto* header = static_cast<QHBoxLayout*>(thread.header()->layout());
    // The order in the header is checked from both sides: the stretch or space, then the call
    // button, then the actions button, with nothing in between.
    EXPECT_EQ(header->indexOf(thread.callButton()) + 1, header->indexOf(thread.actionsButton()));
    EXPECT_EQ(header->itemAt(header->indexOf(thread.callButton()) - 1)->spacerItem() != nullptr, true);
    ASSERT_TRUE(qobject_cast<CallButton*>(thread.callButton()));
    EXPECT_FALSE(thread.callButton()->isHidden());
    EXPECT_EQ(thread.callButton()->toolTip(), CallButton::tip(thread.titleLabel()->text()));
    EXPECT_FALSE(thread.callBar());

    // The thread follows the shared call and not one made by the bench, so this test has to drive
    // that one, and ends it before it returns.
    AgentCall& call = AgentCall::shared();
    call.preview(ChatID::mission("somebody"), bench.store(), false, false);
    EXPECT_FALSE(thread.callBar()) << "another chat's call";
    call.preview(ChatID::mirel(), bench.store(), false, false);
    ASSERT_TRUE(qobject_cast<CallBar*>(thread.callBar()));
    // How far the bar is out, from 0.0 for away to 1.0 for fully shown. No events are run after
    // preview() or end(), so both take effect at once here.
    EXPECT_EQ(thread.callShown(), 1.0);
    EXPECT_FALSE(thread.callBar()->isHidden());
    EXPECT_TRUE(thread.callButton()->isHidden());
    // The same top edge as the scroll area: the bar lies over the messages and does not push them
    // down.
    EXPECT_EQ(thread.callBar()->y(), thread.scrollArea()->y());
    EXPECT_EQ(thread.callBar()->height(), qobject_cast<CallBar*>(thread.callBar())->heightFor(900));
    call.end();
    EXPECT_EQ(thread.callShown(), 0.0);
    // Once made, the bar is kept and only hidden after the call, whereas callBar() was null before
    // the first one.
    EXPECT_TRUE(thread.callBar()->isHidden());
    EXPECT_FALSE(thread.callButton()->isHidden());
}

TEST(CallButton, ACallThatCannotHearSaysWhyUnderTheButtonAndStartsNoEngine)
{
    // Two ways of not hearing: there is no input at all, or there is one and opening it fails. In
    // the second, the reason given by the microphone has to turn up in the text the user sees.
    const struct {
        const char* name;
        bool input;
        const char* openError;
        QString problem;
    } cases[] = {
        {"no audio input", false, "", CallTexts::noMicrophone()},
        {"an input that does not start", true, "the device is busy", CallTexts::micDidNotStart("the device is busy")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CallBench bench;
        bench.microphone.input = c.input;
        bench.microphone.openError = c.openError;
        AgentCall& call = bench.make();
        QWidget window;
        auto* row = new QHBoxLayout(&window);
        // The window owns the button. As it is declared after the call, it is destroyed before it,
        // so the button never outlives the call it refers to.
        auto* button = new CallButton(ChatID::mirel(), "Mirel", bench.store(), call, &window);
        row->addWidget(button);
        window.show();
        // The spy has to be in place before the call is started, or a failure reported during the
        // start would be missed.
        QSignalSpy failed(&call, &AgentCall::failed);
        // The engine root and the log stay from case to case: count what this one adds.
        const qsizetype enginesBefore = bench.root.calls().size();
        const qsizetype sessionsBefore = TestHome::logLines("voice session").size();
        button->choices()->actions()[0]->trigger();
        bench.recognizer.answerPermissions(true);

        // The microphone is found wanting only after permission was given. The call must then undo
        // its start completely, so that chat() is empty while problem() still tells why.
        EXPECT_FALSE(call.chat()) << "the call has ended";
        EXPECT_EQ(call.problem(), c.problem);
        // Exactly one signal is expected, since a second would report the same failure twice. The
        // ASSERT also protects the access to its arguments below.
        ASSERT_EQ(failed.size(), 1);
        EXPECT_EQ(failed[0][0].value<ChatID>(), ChatID::mirel());
        EXPECT_TRUE(bench.callLog().contains("call: " + c.problem));
        // The window it was started from says why, under the button that is back.
        EXPECT_FALSE(button->isHidden());
        EXPECT_TRUE(button->note()->isVisible());
        EXPECT_EQ(button->note()->text(), c.problem);
        // The note's position is in screen coordinates, so the button's lower edge is mapped to
        // them as well before the two are compared.
        EXPECT_GE(button->note()->y(), button->mapToGlobal(QPoint(0, button->height())).y());
        // No engine was started for a call that could not hear.
        EXPECT_FALSE(call.session());
        EXPECT_EQ(bench.root.calls().size(), enginesBefore);
        EXPECT_EQ(TestHome::logLines("voice session").size(), sessionsBefore) << TestHome::readLog().toStdString();
        EXPECT_TRUE(bench.synth.spoken.isEmpty()) << "no greeting";

        // A click on the note puts it away; so does the next call.
        QTest::mouseClick(button->note(), Qt::LeftButton);
        EXPECT_FALSE(button->note()->isVisible());
        // The microphone is put right and the same button used again: a failed call must leave
        // nothing behind that stops the next one, and the old problem goes when that one starts.
        bench.microphone.input = true;
        bench.microphone.openError.clear();
        button->choices()->actions()[0]->trigger();
        bench.recognizer.answerPermissions(true);
        EXPECT_EQ(call.chat(), ChatID::mirel());
        EXPECT_FALSE(call.problem());
        EXPECT_TRUE(call.session()) << "a call that hears has its engine";
        EXPECT_FALSE(button->note()->isVisible());
        call.end();
        EXPECT_FALSE(button->note()->isVisible()) << "an ordinary hang-up says nothing";
    }
}

// In the thread, the bar follows every change of its tiles: a shared screen adds a
// row and the controls move down under it, its end takes the row away and leaves no
// gap. A camera pressed where there is none says so in the bar, above its buttons.
TEST(CallBar, InTheThreadTheBarFollowsEveryChangeOfItsTilesAndSaysWhenNoCameraIsFound)
{
    CallBench bench;
    FakeCapture capture;
    // Set before anything starts, so that the click on the camera button further down finds no
    // camera.
    bench.camera.input = false;
    TeamThread thread(ChatID::mirel(), bench.store(), TeamChat::state(), bench.voice);
    thread.resize(900, 900);
    AgentCall& call = AgentCall::shared();
    call.preview(ChatID::mirel(), bench.store(), false, false);
    thread.show();
    auto* bar = qobject_cast<CallBar*>(thread.callBar());
    ASSERT_TRUE(bar);
    // Run after each change, it compares the bar as laid out with the sizes worked out for its
    // present number of tiles. The text passed in says which step failed.
    const auto settled = [&](const char* when) {
        // A new tile asks for a new layout through posted events, and each layout may post another
        // for the widget around it, hence several rounds.
        for (int i = 0; i < 3; ++i) QCoreApplication::sendPostedEvents();
        EXPECT_EQ(bar->height(), bar->heightFor(thread.width())) << when;
        const QRect grid(bar->grid()->mapTo(bar, QPoint()), bar->grid()->size());
        const QRect panel(bar->controlPanel()->mapTo(bar, QPoint()), bar->controlPanel()->size());
        EXPECT_EQ(grid.height(), CallBarModel::grid(int(bar->tileRects().size())).regionHeight) << when;
        // QRect::bottom() is the last row inside, not the first one below: a grid at y 10 with a
        // height of 206 has its bottom at 215, so the panel may start at 216.
        EXPECT_GE(panel.top(), grid.bottom() + 1) << when << ": the controls under the tiles";
        EXPECT_EQ(panel.bottom(), bar->height() - 1) << when << ": the controls at the bar's foot";
        // Whatever the tiles and the 10 pixels outside them leave of the height has to belong to
        // the controls. A grid that kept its old size after the sharing ended would show up here.
        EXPECT_EQ(panel.height(), bar->heightFor(thread.width()) - 10 - grid.height()) << when << ": no gap";
    };
    settled("at the start");
    call.shareScreen(ScreenShare::Target::display());
    EXPECT_EQ(bar->tileRects().size(), 3);
    settled("sharing the screen");
    call.stopSharing();
    EXPECT_EQ(bar->tileRects().size(), 2);
    settled("after sharing");

    EXPECT_TRUE(bar->problemLabel()->isHidden());
    // The button must not light up: the call goes on without a camera, and the reason appears in
    // the bar.
    bar->cameraButton()->click();
    EXPECT_FALSE(call.camera());
    EXPECT_FALSE(bar->problemLabel()->isHidden());
    EXPECT_EQ(bar->problemLabel()->text(), "No camera found.");
    // The problem line takes room in the panel, so heightFor() has to count it and the bar must
    // have followed.
    settled("saying there is no camera");
    // The call is shared with other tests in this process, so it must not be left running.
    call.end();
}
