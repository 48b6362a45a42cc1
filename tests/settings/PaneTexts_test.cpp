/*
 * Checks the wording and the choices that the settings panes offer: feature rows by edition and
 * policy, picture lines, paste targets, voices, keys and models. Most of these texts depend on
 * state kept elsewhere, namely the edition named in the environment, policy files, stored defaults
 * and installed voice files. Each test therefore sets up that state first and then asks PaneTexts
 * for its rows. Tests that depend on an edition begin with startAs(), which has to run before they
 * write policy files or defaults.
 */
#include "settings/PaneTexts.h"

#include "app/AppName.h"
#include "app/Features.h"
#include "app/Flavor.h"
#include "app/Policy.h"
#include "base/Files.h"
#include "platform/Defaults.h"
#include "support/TestHome.h"
#include "voice/Kokoro.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {
// Starts over as the given edition. The variable is set after the reset and before
// Flavor::current() is called, so that this call finds the new name.
void startAs(const char* flavor)
{
    TestHome::resetProcessState();
    qputenv("VESK_FLAVOR", flavor);
    Flavor::current();
}

// The ids of one group in the order of its rows, and those among them that cannot be switched.
struct Shown {
    QStringList ids;
    QStringList disabled;
};
// Reads the second group, the one for the full version. value(1) gives an empty group if there is
// no second one, so a test then fails on its comparison and does not crash.
Shown fullGroup()
{
    Shown s;
    for (const PaneTexts::FeatureRow& row : PaneTexts::featureGroups().value(1).rows) {
        s.ids << row.feature.id();
        if (!row.enabled) s.disabled << row.feature.id();
    }
    return s;
}

// Puts voice files and, if wanted, the model under Kokoro's folder. Their content is a single
// byte, since these tests depend only on which files exist. Calls add up: a later call with no
// voices and `true` completes what an earlier one began.
void install(const QStringList& voices, bool model)
{
    QDir().mkpath(Kokoro::home() + "/voices");
    for (const QString& v : voices) Files::writeAtomic(Kokoro::home() + "/voices/" + v + ".bin", "x");
    if (model) Files::writeAtomic(Kokoro::home() + "/model.onnx", "x");
}
}  // namespace

// Compares the same two groups in two editions: the ids and their order, the headers, and which
// rows are disabled.
TEST(PaneTexts, FeatureGroupsByEdition)
{
    startAs("tromble");
    const QList<PaneTexts::FeatureGroup> groups = PaneTexts::featureGroups();
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[0].header, "Quenbar · helps you use the Claude app");
    EXPECT_EQ(groups[1].header, "Tromble · runs your own claude for you");
    QStringList lite;
    for (const auto& r : groups[0].rows) lite << r.feature.id();
    EXPECT_EQ(lite, (QStringList{"capture", "lenses", "commands", "usage", "history", "sessions", "pin", "makeRoom"}));
    EXPECT_EQ(fullGroup().ids, (QStringList{"voice", "chat", "missions", "telegram", "phone"}));
    EXPECT_TRUE(fullGroup().disabled.isEmpty());
    EXPECT_EQ(groups[0].rows[0].label, "Screenshot and draw into Claude (hold your keys, Super+Alt unless you changed them)");

    // This edition has one more row, "guide", which is its only enabled one. The other five are
    // still listed, but disabled.
    startAs("tavlin");
    EXPECT_EQ(fullGroup().ids, (QStringList{"guide", "voice", "chat", "missions", "telegram", "phone"}));
    EXPECT_EQ(fullGroup().disabled, (QStringList{"voice", "chat", "missions", "telegram", "phone"}));
}

// Three features cover the possible cases: one blocked by policy as well as by the preview, one
// blocked by the preview alone, and one left free. For the first, the help must name the policy.
TEST(PaneTexts, FeatureHelpThePolicyWinsOverTheLitePreview)
{
    startAs("tromble");
    Files::writeAtomic(Policy::userPath(), R"({"disable": ["voice"]})");
    // Stored off before the preview begins, so the end of the test can tell whether the preview
    // left the stored switch alone.
    Defaults::shared().setBool("feature.chat", false);
    Features::shared().setVorlitPreview(true);
    struct Case {
        Feature feature;
        bool enabled;
        const char* help;
    } cases[] = {
        {Feature::voice, false, "Turned off by your organization's policy"},
        {Feature::chat, false, "Not in Quenbar: it runs Claude"},
        {Feature::lenses, true, ""},
    };
    for (const Case& c : cases) {
        const PaneTexts::FeatureRow row = PaneTexts::featureRow(c.feature);
        EXPECT_EQ(row.enabled, c.enabled) << c.feature.id().toStdString();
        EXPECT_EQ(row.help, c.help) << c.feature.id().toStdString();
        // A row that cannot be switched must not appear as switched on.
        EXPECT_FALSE(row.on && !row.enabled);
    }
    // Back to the full version: the stored switches are as they were.
    Features::shared().setVorlitPreview(false);
    EXPECT_FALSE(PaneTexts::featureRow(Feature::chat).on);
    // Nothing was stored for this feature, so it is on by default, while the chat above stays off
    // as stored.
    EXPECT_TRUE(PaneTexts::featureRow(Feature::missions).on);
    EXPECT_EQ(PaneTexts::featureRow(Feature::chat).help, "");
}

// Goes from no policy file to one at the user's path and then one at the system's path. Each stage
// starts over first, so that it begins from fresh process state.
TEST(PaneTexts, PolicyRowOnlyForAPolicyFile)
{
    startAs("tromble");
    EXPECT_FALSE(PaneTexts::policyRow().has_value());
    startAs("tromble");
    Files::writeAtomic(Policy::userPath(), R"({"disable": []})");
    auto row = PaneTexts::policyRow();
    ASSERT_TRUE(row);
    // This policy has no message of its own, so the row shows a standard text and its help gives
    // the path of the file. A message in the file, as in the next stage, takes the place of that
    // text.
    EXPECT_EQ(row->value, "In effect (trial file, not enforced)");
    EXPECT_EQ(row->help, Policy::userPath());
    startAs("tromble");
    Files::writeAtomic(Policy::systemPath(), R"({"disable": [], "message": "Set by IT"})");
    EXPECT_EQ(PaneTexts::policyRow()->value, "Set by IT");
    // Deleted again, so that the system-wide policy does not stay behind after the test.
    QFile::remove(Policy::systemPath());
    EXPECT_TRUE(PaneTexts::featuresFooter().endsWith("with a policy file in /etc/vesk."));
}

// Each choice pairs the number to store with the text to show. The two differ only for 1, whose
// text also marks it as the default.
TEST(PaneTexts, PictureLinesDefaultToOneAndFollowNumbering)
{
    const auto lines = PaneTexts::lineChoices();
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[0], (std::pair<qint64, QString>{0, "0"}));
    EXPECT_EQ(lines[1], (std::pair<qint64, QString>{1, "1 (default)"}));
    EXPECT_EQ(lines[5], (std::pair<qint64, QString>{5, "5"}));
    EXPECT_TRUE(PaneTexts::linesEnabled());
    // Turning off the numbering of screenshots also disables the choice of lines.
    Defaults::shared().setBool("screenshots.number", false);
    EXPECT_FALSE(PaneTexts::linesEnabled());
}

TEST(PaneTexts, EachTargetHasItsFooter)
{
    const QString app = AppName::shown();
    struct Case {
        const char* target;
        QString footer;
    } cases[] = {
        {"claude", "Claude comes forward and the paste lands in its message box, from any app. If Claude is closed, "
                   "screenshots go to " + app + "'s Chat."},
        {"chat", "Screenshots open in " + app + "'s Chat, ready for your question."},
        {"front", "Pastes into whatever app you are in."},
        {"clipboard", "Nothing is pasted for you. You'll hear a pop, then press Ctrl+V in any app."},
    };
    QStringList order;
    // The ids are compared as a list, since their order is the order in which the choices are
    // offered.
    for (const auto& t : PaneTexts::targets()) order << t.first;
    EXPECT_EQ(order, (QStringList{"claude", "chat", "front", "clipboard"}));
    EXPECT_EQ(PaneTexts::targets().last().second, "Clipboard (you press Ctrl+V where you want it)");
    for (const Case& c : cases) EXPECT_EQ(PaneTexts::targetFooter(c.target), c.footer) << c.target;
}

// Goes through three stages: nothing installed, voices alone, and voices with the model. Only the
// last counts as installed.
TEST(PaneTexts, VoiceChoicesWithAndWithoutTheModel)
{
    EXPECT_FALSE(PaneTexts::kokoroInstalled());
    EXPECT_EQ(PaneTexts::voiceChoices(false), (QList<std::pair<QString, QString>>{{"", "Best system voice"}}));

    install({"af_heart", "bf_emma", "am_michael"}, false);
    EXPECT_FALSE(PaneTexts::kokoroInstalled());  // voices without the model are no installation
    // The three voices are still there from the call before; only the model was lacking.
    install({}, true);
    ASSERT_TRUE(PaneTexts::kokoroInstalled());
    const auto rows = PaneTexts::voiceChoices(true);
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows[0], (std::pair<QString, QString>{"", "Heart (default)"}));
    QStringList ids;
    for (const auto& r : rows) ids << r.first;
    // The default voice is already offered by the first row under an empty id, so it must not
    // appear again under its own. That is why three installed voices give three rows and not four.
    EXPECT_EQ(ids.count("kokoro:af_heart"), 0);
    EXPECT_TRUE(ids.contains("kokoro:bf_emma"));
    EXPECT_TRUE(ids.contains("kokoro:am_michael"));
    EXPECT_EQ(rows.size(), 3);
    // mid(1) skips the default row, and mid(7) cuts off the seven characters of "kokoro:", so
    // "kokoro:bf_emma" is looked up as "bf_emma".
    for (const auto& r : rows.mid(1)) EXPECT_EQ(r.second, Kokoro::label(r.first.mid(7)));
}

TEST(PaneTexts, TalkRowsNameTheKeysAndModelPickersTheirDefault)
{
    QStringList keys;
    for (const auto& h : PaneTexts::hotkeyChoices()) keys << h.second;
    EXPECT_EQ(keys, (QStringList{"Super + Ctrl", "Super", "Super + Alt", "Super + Ctrl + Alt", "Right Super"}));
    EXPECT_FALSE(PaneTexts::talkFooter().contains("Fn"));

    // The stored name is put into the label of the voice role, so it has to be set before the
    // roles are read.
    Defaults::shared().setText("mirel.name", "Ada");
    QStringList roles, labels;
    for (const auto& r : PaneTexts::modelRoles()) roles << r.role, labels << r.label;
    EXPECT_EQ(roles, (QStringList{"chat", "voice", "phone", "agents"}));
    EXPECT_EQ(labels, (QStringList{"Chat", "Talk to Ada", "Phone calls", "Missions"}));
    // The first choice stands for the role's default, and its text depends on the role: voice and
    // phone name a specific model and effort, while chat and agents leave it to Claude Code.
    for (const char* role : {"voice", "phone"}) EXPECT_EQ(PaneTexts::modelChoices(role).value(0).second, "Opus 5.5, low effort");
    for (const char* role : {"chat", "agents"}) EXPECT_EQ(PaneTexts::modelChoices(role).value(0).second, "Claude Code's default");
    // The default is stored as an empty id, not as the name of a model.
    EXPECT_EQ(PaneTexts::modelChoices("chat").value(0).first, "");
    EXPECT_EQ(PaneTexts::modelChoices("chat").size(), 5);
}
