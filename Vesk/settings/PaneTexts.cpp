/*
 * Works out the texts, rows and choices of the settings panes from the policy, the features, the
 * edition and the stored defaults. Nothing is kept between calls, so a pane has to call again to
 * see a changed setting. Choice lists pair the value to store with the label to show, and labels
 * can change freely while the values cannot. Some values are matched again elsewhere here: targets
 * with targetFooter, and modelRoles with modelChoices.
 */
#include "settings/PaneTexts.h"

#include "agents/ModelChoices.h"
#include "app/AppName.h"
#include "app/MenuPlace.h"
#include "app/Features.h"
#include "app/Flavor.h"
#include "app/Mirel.h"
#include "app/Policy.h"
#include "paste/ClaudeAppSettings.h"
#include "platform/Defaults.h"
#include "voice/Kokoro.h"
#include "voice/VoiceAgent.h"

#include <QFileInfo>

namespace PaneTexts {

// --- Features ---

FeatureRow featureRow(Feature feature)
{
    // The braces fill FeatureRow in field order: feature, label, on, enabled, help. Help starts
    // empty and stays so unless one of the two reasons below applies.
    FeatureRow row{feature, feature.label(), Features::on(feature), Features::allowed(feature), {}};
    // The policy is tested first, so a feature that is both disabled by policy and absent from the
    // lite edition shows only the policy as its reason.
    if (Policy::shared().disabled.contains(feature.id()))
        row.help = QStringLiteral("Turned off by your organization's policy");
    else if (Features::shared().vorlitPreview() && !feature.vorlit())
        row.help = QStringLiteral("Not in Quenbar: it runs Claude");
    return row;
}

QList<FeatureGroup> featureGroups()
{
    // Both groups are returned even when one has no rows. Within a group the rows keep the order
    // of Feature::allCases().
    FeatureGroup lite{QStringLiteral("Quenbar · helps you use the Claude app"), {}};
    FeatureGroup full{QStringLiteral("Tromble · runs your own claude for you"), {}};
    const bool tavlin = Flavor::current() == Flavor::tavlin;
    for (Feature f : Feature::allCases()) {
        // These three get no row in any edition, whatever the policy says.
        if (f == Feature::board || f == Feature::webStatus || f == Feature::location) continue;
        // The guide is listed in the tavlin edition alone.
        if (f == Feature::guide && !tavlin) continue;
        (f.vorlit() ? lite : full).rows << featureRow(f);
    }
    return {lite, full};
}

std::optional<PolicyRow> policyRow()
{
    const Policy& policy = Policy::shared();
    // A policy without a source was not read from a file, so the pane gets no row at all rather
    // than an empty one.
    if (!policy.source) return std::nullopt;
    QString value = policy.message.value_or(QStringLiteral("In effect"));
    // Added to the default text as well as to a policy's own message: with no message and no
    // enforcement the row reads "In effect (trial file, not enforced)".
    if (!policy.enforced) value += QStringLiteral(" (trial file, not enforced)");
    return PolicyRow{value, *policy.source};
}

QString featuresFooter()
{
    return QStringLiteral("Every part of Tromble has a switch. Quenbar turns off everything that runs Claude, so you see "
                          "exactly what the lite edition is. An organization can turn features and agent "
                          "tools off with a policy file in /etc/vesk.");
}

QString versionHelp()
{
    return QStringLiteral("Quenbar shows only what the lite edition has: nothing that runs Claude");
}

// --- General ---

QString fuelHelp()
{
    return QStringLiteral("Fuel: tokens are every token the runs went through (input, cache and output), which is "
                          "what your subscription spends. API value is what the same runs would cost on the paid API "
                          "(claude's own figure); on a subscription you don't pay it. Pick one in Settings → "
                          "Appearance.");
}

// --- Screenshots ---

QList<std::pair<qint64, QString>> lineChoices()
{
    QList<std::pair<qint64, QString>> choices;
    // Both ends count, giving six choices, and the one for 1 reads "1 (default)". That mark is
    // fixed here, not read from the setting, so it has to change together with the default.
    for (qint64 n = 0; n <= 5; ++n)
        choices.append({n, QString::number(n) + (n == 1 ? QStringLiteral(" (default)") : QString())});
    return choices;
}

bool linesEnabled()
{
    return Defaults::shared().get(ClaudeAppSettings::numberPictures);
}

QString numberHelp()
{
    // The five minutes are plain text, not read from the code that counts pictures, so the two
    // have to be kept in step.
    return QStringLiteral("Each picture pasted into Claude gets a label, so your words can say “in 🖼 2”. Counting "
                          "starts over when you send the message (Return in Claude), after five quiet minutes, or "
                          "from the tray menu's Reset. Removing a picture in Claude doesn't renumber the rest: ") +
           AppName::shown() + QStringLiteral(" can't see Claude's attachments");
}

QList<std::pair<QString, QString>> targets()
{
    const QString app = AppName::shown();
    // The first text of each pair is the value targetFooter compares with; renaming one here
    // without the other would show the wrong footer.
    return {
        {QStringLiteral("claude"), QStringLiteral("Claude's message box (") + app + QStringLiteral("'s Chat if Claude is closed)")},
        {QStringLiteral("chat"), app + QStringLiteral("'s Chat")},
        {QStringLiteral("front"), QStringLiteral("The app in front")},
        {QStringLiteral("clipboard"), QStringLiteral("Clipboard (you press Ctrl+V where you want it)")},
    };
}

QString targetFooter(const QString& target)
{
    const QString app = AppName::shown();
    if (target == QLatin1String("chat"))
        return QStringLiteral("Screenshots open in ") + app + QStringLiteral("'s Chat, ready for your question.");
    if (target == QLatin1String("front")) return QStringLiteral("Pastes into whatever app you are in.");
    if (target == QLatin1String("clipboard"))
        return QStringLiteral("Nothing is pasted for you. You'll hear a pop, then press Ctrl+V in any app.");
    // Serves "claude" and also an empty or unknown target, since it is the only text not behind a
    // comparison.
    return QStringLiteral("Claude comes forward and the paste lands in its message box, from any app. If Claude is "
                          "closed, screenshots go to ") +
           app + QStringLiteral("'s Chat.");
}

QString startWith(const QString& keysLabel)
{
    return QStringLiteral("Start with ") + keysLabel + QStringLiteral(" (hold, then drag)");
}

// --- Voice ---

bool kokoroInstalled()
{
    // Asks the file system at each call, so the answer follows a download or a deletion without a
    // restart. Only the path's existence counts, not its content.
    return QFileInfo::exists(Kokoro::home() + QStringLiteral("/model.onnx"));
}

QList<std::pair<QString, QString>> voiceChoices(bool installed)
{
    // The empty value stands for "no voice picked", and its label tells what that means now: Heart
    // once Kokoro is installed, a system voice before.
    QList<std::pair<QString, QString>> choices{
        {QString(), installed ? QStringLiteral("Heart (default)") : QStringLiteral("Best system voice")}};
    if (!installed) return choices;
    // af_heart is skipped because the default row already stands for it and would otherwise appear
    // twice. The others are stored with a "kokoro:" prefix before the voice's name.
    for (const QString& voice : Kokoro::voices())
        if (voice != QLatin1String("af_heart")) choices.append({QStringLiteral("kokoro:") + voice, Kokoro::label(voice)});
    return choices;
}

QString downloadingLabel(double fraction)
{
    // The conversion to int cuts off the decimals, so 0.999 shows 99% and 100% appears only when
    // the fraction reaches 1. The fraction is expected between 0 and 1; nothing here clamps it.
    return QStringLiteral("Downloading Kokoro… ") + QString::number(int(fraction * 100)) + QStringLiteral("%");
}

QString uvMissing()
{
    QString place = MenuPlace::setupChecklist();
    // The place opens a sentence here, so its first letter is raised in this local copy. The text
    // must not be empty, since index 0 has to exist.
    place[0] = place[0].toUpper();
    return QStringLiteral("Kokoro runs with uv, which isn't on this computer yet. ") + place + QStringLiteral(" shows how to get it.");
}

QString kokoroFooter()
{
    // The number of voices is written out, not counted from Kokoro::voices(), so a change to that
    // list needs a change here.
    return QStringLiteral("Ten natural voices for ") + Mirel::name() +
           QStringLiteral(", made on this computer. Downloaded once from Hugging Face (hexgrad's Kokoro, Apache-2.0) "
                          "and checked before use. Until then, replies use the best system voice.");
}

QString recognitionCaption(bool onDevice)
{
    if (onDevice) return QStringLiteral("You're heard in English by speech recognition on this computer; nothing leaves it.");
    return QStringLiteral("You're heard in English by speech recognition on this computer, once its English model is "
                          "installed; nothing leaves it.");
}

QString talkFooter()
{
    return QStringLiteral("Hold the keys (or the orb) and speak; let go to send. It answers out loud with the voice "
                          "above, sentence by sentence as the reply arrives, and remembers the conversation. While you "
                          "talk, one Claude session stays warm (about 250 MB, idle) so replies skip the start-up; it "
                          "closes after 10 quiet minutes.");
}

QList<std::pair<QString, QString>> hotkeyChoices()
{
    QList<std::pair<QString, QString>> choices;
    // Stores the id but shows the keys, so a saved choice doesn't depend on how the keys are
    // worded.
    for (const VoiceAgent::Hotkey& h : VoiceAgent::Hotkey::all()) choices.append({h.id, h.keys()});
    return choices;
}

// --- Models ---

QList<ModelRole> modelRoles()
{
    // "voice" and "phone" are compared literally in modelChoices, and "voice" again in
    // SettingsBindings::setModelPick, so these role names must stay the same in all three places.
    return {{QStringLiteral("chat"), QStringLiteral("Chat")},
            {QStringLiteral("voice"), QStringLiteral("Talk to ") + Mirel::name()},
            {QStringLiteral("phone"), QStringLiteral("Phone calls")},
            {QStringLiteral("agents"), QStringLiteral("Missions")}};
}

QList<std::pair<QString, QString>> modelChoices(const QString& role)
{
    QList<std::pair<QString, QString>> rows = ModelChoices::listed();
    // For these two roles only the first row's label is replaced; its model value stays, so
    // picking it still stores the same thing. "chat" and "agents" get the list as it comes. The
    // empty check is needed because first() requires an element.
    if ((role == QLatin1String("voice") || role == QLatin1String("phone")) && !rows.isEmpty())
        rows.first().second = QStringLiteral("Opus 5.5, low effort");
    return rows;
}

QString modelsFooter()
{
    // Opus 5.5 at low effort is also named in the first row modelChoices gives for voice and
    // phone; change both texts together.
    return QStringLiteral("Each reply in a chat shows which model answered and how long it took, so you can feel the "
                          "difference. Talking and phone calls use Opus 5.5 at low effort unless you pick another: in "
                          "our tests it answered in under a second and got every time sum right. Screen guide always "
                          "uses Sonnet. \"Opus\" is Claude Code's alias for what your install calls Opus; Opus 5.5 by "
                          "name needs Claude Code 2.1.280 or newer (claude update).");
}

}  // namespace PaneTexts
