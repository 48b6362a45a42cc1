// The switches of a running call (camera, screen, mute) and the picture and
// note that go with each turn.
#include "CallBench.h"

#include "FakeCapture.h"
#include "calls/CallCamera.h"
#include "support/QtPrinting.h"

#include <QFile>
#include <QImage>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// One test compares this with the whole of frameNote(), the other only with the end of a turn's
// note, because a call's first turn also puts the greeting's opening line in front. A change of
// wording in the call has to be made here too.
const QString cameraNote = "With this, a photo from the user's camera at this moment: you can see them and what's "
                           "around them. Mention it only when it matters or they ask.";

// The tests look only at the sizes of these pictures. The fill is still needed, since a new QImage
// holds uninitialised pixels.
QImage filled(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkMagenta);
    return image;
}

}  // namespace

TEST(CallSwitches, WithoutACallTheSwitchesDoNothing)
{
    CallBench bench;
    FakeCapture capture;
    AgentCall& call = bench.make();
    call.toggleCamera();
    call.shareScreen(ScreenShare::Target::display());
    EXPECT_FALSE(call.camera());
    EXPECT_FALSE(call.screen());
    // Counting the starts is stricter than asking whether the camera runs: it would also catch one
    // that was started and stopped again at once.
    EXPECT_EQ(bench.camera.starts, 0);
    // The share lives in a shared object outside the call, so the call's own flag alone would not
    // show a capture left running.
    EXPECT_FALSE(ScreenShare::shared().running());
    EXPECT_TRUE(bench.callLog().isEmpty());
}

TEST(CallSwitches, TheCameraGoesOnAndOffOrSaysWhyNot)
{
    CallBench bench;
    AgentCall& call = bench.make();
    bench.startAndGreet(ChatID::mirel());
    call.toggleCamera();
    EXPECT_TRUE(call.camera());
    EXPECT_TRUE(bench.camera.running());
    call.toggleCamera();
    EXPECT_FALSE(call.camera());
    EXPECT_FALSE(bench.camera.running());
    // The log is read afresh at each use, so the same filter serves again after the failed start.
    // It keeps any line containing "camera", so a logged "The camera didn't start" would raise the
    // count from 2 to 3.
    const auto cameraLines = [&] { return bench.callLog().filter("camera"); };
    EXPECT_EQ(cameraLines(), (QStringList{"call: camera on", "call: camera off"}));

    bench.camera.startProblem = "device busy";
    call.toggleCamera();
    EXPECT_FALSE(call.camera());
    EXPECT_EQ(call.problem(), "The camera didn't start: device busy");
    EXPECT_TRUE(call.chat()) << "the call goes on";
    EXPECT_EQ(cameraLines().size(), 2) << "a camera that does not start logs nothing here";
}

TEST(CallSwitches, MutingClearsWhatWasHeardAndUnmutingNothing)
{
    CallBench bench;
    AgentCall& call = bench.make();
    bench.startAndGreet(ChatID::mirel());
    bench.finishSpeech();
    ASSERT_EQ(call.phase(), AgentCall::Phase::listening);
    // With 0 ms of quiet after the words no turn can end, so they are still in heard() when the
    // mute comes.
    bench.say("so what I was", 0);
    ASSERT_EQ(call.heard(), "so what I was");
    call.toggleMute();
    EXPECT_TRUE(call.muted());
    EXPECT_EQ(call.heard(), "");
    bench.recognizer.report("ignored while muted", false);
    EXPECT_EQ(call.heard(), "");
    call.toggleMute();
    EXPECT_FALSE(call.muted());
    // Only the new word shows: the words cleared by muting do not come back, nor does the one
    // reported in between.
    bench.recognizer.report("thinking", false);
    EXPECT_EQ(call.heard(), "thinking") << "heard again once unmuted";
    const QStringList log = bench.callLog();
    // Only the last two lines are compared, because the start of the call and its greeting have
    // already written lines of their own.
    EXPECT_EQ(log.mid(log.size() - 2), (QStringList{"call: muted", "call: unmuted"}));
}

TEST(CallSwitches, SharingTheScreenLogsWhatAndTheCallsEndStopsIt)
{
    CallBench bench;
    FakeCapture capture;
    AgentCall& call = bench.make();
    bench.startAndGreet(ChatID::mirel());
    call.shareScreen(ScreenShare::Target::display());
    EXPECT_TRUE(call.screen());
    EXPECT_TRUE(ScreenShare::shared().running());
    EXPECT_EQ(bench.callLog().last(), "call: sharing Entire screen");
    // At 62 characters the title is longer than forty-eight, so the log line and the note below
    // show that both carry it uncut.
    const QString title = QString("A very long window title that goes on and on, past forty-eight");
    // The target changes while the first share still runs, with no stopSharing() in between.
    call.shareScreen(ScreenShare::Target::of(9, title));
    EXPECT_EQ(bench.callLog().last(), "call: sharing " + title);
    EXPECT_EQ(call.frameNote(), "With this, a screenshot of the user's " + title
                                    + " window at this moment. Refer to what's on it when it helps; don't describe "
                                      "it unasked.");
    call.stopSharing();
    EXPECT_FALSE(call.screen());
    EXPECT_FALSE(ScreenShare::shared().running());
    EXPECT_EQ(bench.callLog().last(), "call: sharing stopped");
    call.stopSharing();
    EXPECT_EQ(bench.callLog().last(), "call: sharing stopped");
    // One line after four steps: changing the target logged no stop, the first stopSharing()
    // logged one, and the second found nothing to stop.
    EXPECT_EQ(bench.callLog().count("call: sharing stopped"), 1);

    // Shared again so that end() has something to stop by itself.
    call.shareScreen(ScreenShare::Target::display());
    call.end();
    EXPECT_FALSE(ScreenShare::shared().running());
    EXPECT_FALSE(call.screen());
}

TEST(CallSwitches, TheCameraNoteComesEvenBeforeAFrameAndThePictureIsAbsent)
{
    CallBench bench;
    AgentCall& call = bench.make();
    bench.startAndGreet(ChatID::mirel());
    EXPECT_EQ(call.frameNote(), std::nullopt);
    call.toggleCamera();
    EXPECT_EQ(call.frameNote(), cameraNote);
    // The outer optional tells whether the callback has run, the inner one whether it brought a
    // file. With a single optional, "not answered yet" and "answered without a picture" would look
    // the same.
    std::optional<std::optional<QString>> answer;
    call.frame([&](std::optional<QString> file) { answer = file; });
    // The answer may come later through the event loop. The ASSERT also guards the dereference
    // that follows.
    ASSERT_TRUE(bench.waitFor([&] { return answer.has_value(); }));
    EXPECT_FALSE(answer->has_value());
    EXPECT_EQ(bench.callLog().last(), "call: no camera frame yet");
}

TEST(CallSwitches, TheTurnCarriesTheScreenWhenBothAreOn)
{
    CallBench bench;
    FakeCapture capture;
    bench.root.script("live", QJsonArray{QJsonObject{{"deltas", QJsonArray{"Nice."}}}});
    AgentCall& call = bench.make();
    bench.startAndGreet(ChatID::mirel());
    bench.finishSpeech();
    call.toggleCamera();
    // The camera has a frame ready, so the screen is taken by preference and not for want of a
    // photo.
    bench.camera.deliver(filled(1920, 1080));
    capture.setPicture(filled(2560, 1440));
    call.shareScreen(ScreenShare::Target::of(5, "Notes"));
    bench.say("What do you see?", 1000);
    ASSERT_TRUE(bench.waitFor([&] { return bench.turnLines().size() == 1; }));
    const QJsonObject line = bench.turnLines().first();
    EXPECT_EQ(line["camera"], "screen");
    // Only the end is compared, since this is the first turn and its note begins with the
    // greeting's opening line.
    EXPECT_TRUE(line["note"].toString().endsWith(
        "With this, a screenshot of the user's Notes window at this moment. Refer to what's on it when it helps; "
        "don't describe it unasked."))
        << line["note"].toString().toStdString();
    const QString image = line["image"].toString();
    // The 2560 pixels arrive as 1280. A camera photo would be 768 wide, so the width also tells
    // which picture was sent. It must be read before end(), which removes the file.
    EXPECT_EQ(QImage(image).width(), 1280);
    // 5 is the window id given to Target::of() above, so the capture was made of that window.
    EXPECT_TRUE(capture.asked().contains(5u));
    // The shared screen's picture lasts as long as the call.
    EXPECT_TRUE(QFileInfo(image).fileName().startsWith("vesk-screen-"));
    call.end();
    EXPECT_FALSE(QFileInfo::exists(image));
}

TEST(CallSwitches, ACameraTurnCarriesAPhotoAtMost768Wide)
{
    CallBench bench;
    bench.root.script("live", QJsonArray{QJsonObject{{"deltas", QJsonArray{"Hello."}}}});
    AgentCall& call = bench.make();
    bench.startAndGreet(ChatID::mirel());
    bench.finishSpeech();
    call.toggleCamera();
    bench.camera.deliver(filled(1920, 1080));
    bench.say("Can you see me?", 1000);
    ASSERT_TRUE(bench.waitFor([&] { return bench.turnLines().size() == 1; }));
    const QJsonObject line = bench.turnLines().first();
    EXPECT_EQ(line["camera"], "camera");
    EXPECT_TRUE(line["note"].toString().endsWith(cameraNote));
    // 1920 is scaled by 0.4 to 768. A missing or unreadable file would load as a null image of
    // width 0, so this also proves that the path in the line leads to a real picture.
    EXPECT_EQ(QImage(line["image"].toString()).width(), 768);
    call.end();
    EXPECT_FALSE(QFileInfo::exists(line["image"].toString()));
}
