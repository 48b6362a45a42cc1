/*
 * Turns the setup state into the texts, flags and commands the checklist draws. The row functions
 * read the SetupModel and change nothing in it, so they can be called again after each change. For
 * the voices, Kokoro::of() first copies the installer's state together with the file and flag on
 * this computer, and kokoro() then chooses the text and button from that copy.
 */
#include "setup/SetupRows.h"

#include "app/AppName.h"
#include "app/MenuPlace.h"
#include "app/Mirel.h"
#include "platform/Defaults.h"
#include "platform/SettingKey.h"
#include "setup/Setup.h"
#include "setup/SetupModel.h"
#include "voice/Kokoro.h"
#include "voice/KokoroInstaller.h"

#include <QFileInfo>

namespace SetupRows {
namespace {
// Written by the voice's installer once its first test run has worked.
const SettingKey<bool> kokoroReadyKey{"kokoro.ready", false};
}  // namespace

Kokoro Kokoro::of(const KokoroInstaller& installer)
{
    Kokoro k;
    k.running = installer.running();
    k.preparing = installer.preparing();
    k.fraction = installer.fraction();
    k.failed = installer.failed();
    // The leading :: is needed, because a plain Kokoro here means the struct in this namespace.
    // Only the file's presence is tested, not its contents.
    k.modelFile = QFileInfo(::Kokoro::home() + QStringLiteral("/model.onnx")).isFile();
    k.readyFlag = Defaults::shared().get(kokoroReadyKey);
    return k;
}

QList<Row> needed(const SetupModel& m)
{
    // Filled by position, in the order of Row's fields: a field added in the middle of Row would
    // shift these values.
    Row claude{QStringLiteral("claude"), 1, m.claude(), QStringLiteral("Claude Code"),
               AppName::shown() + QStringLiteral(" runs your own Claude Code. Nothing new to pay."), Setup::claudeInstall(),
               QStringLiteral("Install"), {}};
    Row signin;
    signin.id = QStringLiteral("signin");
    signin.step = 2;
    // The same sign-in condition as in SetupModel::ready(); a Console account leaves the step
    // open.
    signin.done = m.signedIn() == std::optional<bool>(true) && !m.console();
    signin.title = QStringLiteral("Signed in to your Claude plan");
    // Tested first because a Console account is signed in too and would otherwise just show its
    // account line.
    if (m.console())
        signin.why = QStringLiteral("Signed in to an Anthropic Console account, which bills per use. "
                                    "Sign in with your Claude plan (Pro or Max) instead.");
    else if (m.signedIn() == std::optional<bool>(true))
        signin.why = m.account();
    else
        signin.why = QStringLiteral("Pick your Claude account in the browser, then come back here.");
    // The command runs `claude` itself, so it is held back until step 1 is done, and `waiting`
    // stands in for the button.
    if (m.claude()) signin.command = Setup::signInCommand();
    signin.button = QStringLiteral("Sign In");
    if (!m.claude()) signin.waiting = QStringLiteral("After step 1");
    Row uv{QStringLiteral("uv"), 3, m.uv(), QStringLiteral("uv"),
           // Names the default persona whatever the user called it.
           QStringLiteral("Runs your agents' tools (Reddit, Hacker News, weather) and Mirel's voices."), Setup::uvInstall(),
           QStringLiteral("Install"), {}};
    return {claude, signin, uv};
}

Row microphone(const SetupModel& m)
{
    Row r;
    r.id = QStringLiteral("microphone");
    // Having an input is enough. The row has no step number, command or button, since only the
    // user can connect a microphone.
    r.done = m.micName().has_value();
    r.title = QStringLiteral("A microphone");
    r.why = m.micName().value_or(QStringLiteral(
        "None found. Many desktop computers have none built in: connect a headset, a USB mic or a webcam with one."));
    return r;
}

Row permissions(const SetupModel& m)
{
    Row r;
    r.id = QStringLiteral("permissions");
    // With the live sources both statuses are authorized, so this row is done from the start.
    r.done = m.mic() == SetupModel::Status::authorized && m.speech() == SetupModel::Status::authorized;
    r.title = QStringLiteral("Microphone and Speech Recognition");
    r.why = QStringLiteral("The desktop asks once. Your words are turned into text on this computer.");
    r.button = QStringLiteral("Allow");
    return r;
}

KokoroRow kokoro(const SetupModel& m, const Kokoro& k)
{
    KokoroRow r;
    // The file alone is not enough: the flag is set only after a test run has worked.
    r.done = k.modelFile && k.readyFlag;
    r.failed = k.failed;
    r.fraction = k.fraction;
    // Work under way wins over the finished state, so a download shows its progress even when an
    // earlier one left the file and flag.
    if (k.running) {
        r.shows = KokoroRow::Shows::progress;
        // Cut off, not rounded: 0.999 shows 99%, and 100% appears only when the fraction reaches
        // 1.
        r.text = QStringLiteral("Downloading\u2026 ") + QString::number(int(k.fraction * 100)) + QLatin1Char('%');
    } else if (k.preparing) {
        r.shows = KokoroRow::Shows::preparing;
        r.text = QStringLiteral("Getting Kokoro ready (first time only)\u2026");
    } else if (r.done) {
        r.text = QStringLiteral("Ten natural voices, made on this computer.");
    } else if (k.modelFile) {
        r.text = QStringLiteral("Downloaded. One short test run left, then ") + Mirel::name() + QStringLiteral(" uses them.");
    } else {
        r.text = QStringLiteral("Ten natural voices for ") + Mirel::name()
            + QStringLiteral(", made on this computer (330 MB, once, from Hugging Face). Without them she uses a system voice.");
    }
    // A button or a wait is offered only when something is left to do and nothing is running. A
    // failure does not return here, so the user can try again.
    if (r.done || k.running || k.preparing) return r;
    // With the file in place only the test run is left. Without uv neither can be started, and the
    // row says what it waits for.
    if (m.uv()) r.button = k.modelFile ? QStringLiteral("Test") : QStringLiteral("Download");
    else r.waiting = QStringLiteral("After uv");
    return r;
}

QString heading() { return QStringLiteral("Set up ") + AppName::shown(); }
QString intro()
{
    return QStringLiteral("A few things this computer needs, once. Each button opens a terminal with one command, so you see what runs.");
}
QString neededHeading() { return QStringLiteral("Needed"); }
QString talkHeading() { return QStringLiteral("To talk to ") + Mirel::name(); }
// Goes by `claude`, the sign-in and uv; a missing microphone or missing voices still reads "Done".
QString closeText(const SetupModel& m) { return m.ready() ? QStringLiteral("Done") : QStringLiteral("Later"); }
QString hint() { return QStringLiteral("This list is always in ") + MenuPlace::setupChecklist(); }

}  // namespace SetupRows
